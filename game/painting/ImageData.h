#pragma once

#include <cstdint>
#include <vector>

#include "platform/texture/Texture2D.h"

namespace Game::Scripts::Data {

// One pixel coordinate of a silhouette.
struct PixelData {
    PixelData(int x, int y) : _x(x), _y(y) {}
    int X() const { return _x; }
    int Y() const { return _y; }

private:
    int _x, _y;
};

// The pixels of a silhouette whose alpha is greater than 0, x ascending, then y ascending.
struct ImageData {
    std::vector<PixelData> Pixels;
    // The same pixels as row-major offsets into a texture of Width x Height, ascending, so a
    // count walks memory forward.
    std::vector<uint32_t> Offsets;
    int Width = 0, Height = 0;

    static ImageData FromTexture(const platform::Texture2D& texture);
    // How many of the pixels are opaque (alpha > 0) in `painted`; pixels outside it do not count.
    int CountCovered(const platform::Texture2D& painted) const;
};

}  // namespace Game::Scripts::Data
