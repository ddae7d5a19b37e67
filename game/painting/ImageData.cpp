/*
 * Turns a texture's visible pixels into a silhouette and counts how many of them another texture
 * covers. FromTexture stores the same pixels twice, and CountCovered picks the list that suits the
 * painted texture's size.
 */
#include "game/painting/ImageData.h"

#include <algorithm>

namespace Game::Scripts::Data {

ImageData ImageData::FromTexture(const platform::Texture2D& texture) {
    ImageData data;
    const auto& pixels = texture.GetPixels32();
    const int w = texture.width(), h = texture.height();
    data.Width = w;
    data.Height = h;
    if (w <= 0 || h <= 0) return data;
    // One pass in memory order finds the offsets and counts each column's pixels; the pixel list,
    // column by column, is then filled from the offsets (which run y ascending within a column).
    std::vector<uint32_t> columnStart(static_cast<size_t>(w) + 1, 0);
    const size_t count = std::min(pixels.size(), static_cast<size_t>(w) * static_cast<size_t>(h));
    for (size_t i = 0; i < count; ++i)
        if (pixels[i].a > 0) {
            data.Offsets.push_back(static_cast<uint32_t>(i));
            // Counts go one slot to the right, so that the running sum below turns them into start
            // positions. In a 2 x 2 texture with offsets 0, 1 and 3 visible, the counts are 0, 1,
            // 2 and the starts 0, 1, 3.
            ++columnStart[i % static_cast<size_t>(w) + 1];
        }
    for (size_t x = 1; x < columnStart.size(); ++x) columnStart[x] += columnStart[x - 1];
    data.Pixels.assign(data.Offsets.size(), PixelData(0, 0));
    for (uint32_t offset : data.Offsets) {
        const int x = static_cast<int>(offset % static_cast<uint32_t>(w)),
                  y = static_cast<int>(offset / static_cast<uint32_t>(w));
        data.Pixels[columnStart[static_cast<size_t>(x)]++] = PixelData(x, y);
    }
    return data;
}

int ImageData::CountCovered(const platform::Texture2D& painted) const {
    const auto& pixels = painted.GetPixels32();
    const int w = painted.width(), h = painted.height();
    int count = 0;
    // Offsets are valid only for the width they were built with; any other size takes the slower
    // path by coordinates, with a bounds check per pixel.
    if (w == Width && h == Height && Offsets.size() == Pixels.size()) {
        for (uint32_t offset : Offsets) count += pixels[offset].a > 0;
        return count;
    }
    for (const PixelData& p : Pixels)
        if (p.X() < w && p.Y() < h && pixels[static_cast<size_t>(p.Y()) * w + p.X()].a > 0) ++count;
    return count;
}

}  // namespace Game::Scripts::Data
