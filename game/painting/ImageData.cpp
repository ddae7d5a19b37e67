#include "game/painting/ImageData.h"

namespace Game::Scripts::Data {

ImageData ImageData::FromTexture(const platform::Texture2D& texture) {
    ImageData data;
    const auto& pixels = texture.GetPixels32();
    const int w = texture.width(), h = texture.height();
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            if (pixels[static_cast<size_t>(y) * w + x].a > 0) data.Pixels.emplace_back(x, y);
    data.Width = w;
    data.Height = h;
    data.Offsets.reserve(data.Pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i)
        if (pixels[i].a > 0) data.Offsets.push_back(static_cast<uint32_t>(i));
    return data;
}

int ImageData::CountCovered(const platform::Texture2D& painted) const {
    const auto& pixels = painted.GetPixels32();
    const int w = painted.width(), h = painted.height();
    int count = 0;
    if (w == Width && h == Height && Offsets.size() == Pixels.size()) {
        for (uint32_t offset : Offsets) count += pixels[offset].a > 0;
        return count;
    }
    for (const PixelData& p : Pixels)
        if (p.X() < w && p.Y() < h && pixels[static_cast<size_t>(p.Y()) * w + p.X()].a > 0) ++count;
    return count;
}

}  // namespace Game::Scripts::Data
