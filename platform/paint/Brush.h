#pragma once

#include "platform/math/Color.h"
#include "platform/math/Vector.h"
#include "platform/texture/Texture2D.h"

namespace platform {

// A round brush: every pixel whose centre lies within `radius` pixels of the stroke is painted
// with `color` (blended over what is there by the colour's alpha).
struct Brush {
    float radius = 10.0f;  // in texture pixels
    Color32 color{20, 20, 30, 255};
};

namespace BrushStamp {
// Paints the round brush at a pixel position (x right, y up, pixel (0,0) centred at (0.5, 0.5)).
// Returns the number of pixels written.
int Dab(Texture2D& texture, Vector2 pixel, const Brush& brush);
// Paints every pixel within the brush radius of the segment from `from` to `to`: the swept
// circle, so a fast drag leaves no gaps however far apart its samples are.
int Line(Texture2D& texture, Vector2 from, Vector2 to, const Brush& brush);
// Texture coordinates (0..1 from the bottom left) to pixel position.
Vector2 UvToPixel(const Texture2D& texture, Vector2 uv);
}  // namespace BrushStamp

}  // namespace platform
