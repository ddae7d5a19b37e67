#pragma once

#include <memory>
#include <vector>

#include "platform/paint/Brush.h"
#include "platform/scene/Component.h"
#include "platform/texture/Texture2D.h"

namespace platform {

// A texture that strokes paint into, shown by the MeshRenderer on the same object (its material's
// main texture is set at creation). It remembers its initial content so it can be cleared back to
// it, and hands out readable copies of what is painted. While active and enabled it is listed in
// the registry of active paintable textures.
class PaintableTexture : public Component {
public:
    // A blank surface of the given size, filled with `initial`.
    explicit PaintableTexture(int width = 256, int height = 256, Color32 initial = {0, 0, 0, 0});
    // A surface starting as a copy of `initial` (which is not modified).
    explicit PaintableTexture(const Texture2D& initial);

    // The live surface; strokes write into it.
    const std::shared_ptr<Texture2D>& texture() const { return _texture; }
    const Texture2D& InitialTexture() const { return *_initial; }

    // Back to the initial content.
    void Clear();
    // A new texture holding the current content, readable on the CPU. Level 0 is the full size;
    // each further level halves it (box filter). None for a negative level.
    std::shared_ptr<Texture2D> GetReadableCopy(int mipLevel = 0) const;

    // Paints the brush along the segment between two texture coordinates (0..1, bottom left);
    // equal coordinates paint one dab. Returns the number of pixels written.
    int PaintLine(Vector2 uvFrom, Vector2 uvTo, const Brush& brush);
    int PaintDab(Vector2 uv, const Brush& brush) { return PaintLine(uv, uv, brush); }

    // The active, enabled paintable textures of the current engine, in activation order.
    static const std::vector<PaintableTexture*>& ActiveTextures();
    // Clears every active paintable texture to its initial content.
    static void ClearAllActive();

    std::string TypeName() const override { return "PaintableTexture"; }
    void OnCreate() override;
    void OnActivated() override;
    void OnDeactivated() override;

private:
    std::shared_ptr<Texture2D> _texture;
    std::shared_ptr<Texture2D> _initial;
};

// Registers the prefab type "PaintableTexture" {"width", "height", "color"} and
// "ScreenPainter" {"radius", "color", "layers": [names], "maxDistance"}.
void RegisterPaintComponents();

}  // namespace platform
