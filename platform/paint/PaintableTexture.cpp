/*
 * Keeps two equally sized textures per component: strokes write into one, while the other holds
 * the starting pixels that Clear copies back. OnCreate hands the live texture to the renderer's
 * material, so later writes go into that shared object rather than a replacement. Activation and
 * deactivation add and remove the component in one static list, which ClearAllActive walks.
 */
#include "platform/paint/PaintableTexture.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/GameObject.h"

namespace platform {

namespace {
// Built on first use and shared by all instances; the pointers do not own, so OnDeactivated has to
// take each one out.
std::vector<PaintableTexture*>& Registry() {
    static std::vector<PaintableTexture*> registry;
    return registry;
}

std::shared_ptr<Texture2D> HalfSize(const Texture2D& src) {
    const int w = std::max(1, src.width() / 2), h = std::max(1, src.height() / 2);
    auto out = std::make_shared<Texture2D>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int sum[4] = {0, 0, 0, 0}, n = 0;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    // The clamp matters for a source one pixel wide or high: at width 1, columns 0
                    // and 1 both read column 0, so n still reaches 4. With width 5 the result is 2
                    // wide and column 4 is not read.
                    const int sx = std::min(src.width() - 1, 2 * x + dx), sy = std::min(src.height() - 1, 2 * y + dy);
                    const Color32 c = src.GetPixel32(sx, sy);
                    sum[0] += c.r, sum[1] += c.g, sum[2] += c.b, sum[3] += c.a, ++n;
                }
            out->SetPixel32(x, y,
                            {static_cast<uint8_t>(sum[0] / n), static_cast<uint8_t>(sum[1] / n),
                             static_cast<uint8_t>(sum[2] / n), static_cast<uint8_t>(sum[3] / n)});
        }
    return out;
}
}  // namespace

PaintableTexture::PaintableTexture(int width, int height, Color32 initial)
    : _texture(std::make_shared<Texture2D>(width, height, initial)),
      _initial(std::make_shared<Texture2D>(width, height, initial)) {
    _texture->SetName("PaintableTexture");
}

PaintableTexture::PaintableTexture(const Texture2D& initial) : _texture(initial.Clone()), _initial(initial.Clone()) {
    _texture->SetName("PaintableTexture");
}

void PaintableTexture::OnCreate() {
    if (auto* renderer = gameObject().GetComponent<MeshRenderer>()) renderer->material().mainTexture = _texture;
}

void PaintableTexture::OnActivated() {
    auto& r = Registry();
    // The search keeps a repeated activation from listing the component twice.
    if (std::find(r.begin(), r.end(), this) == r.end()) r.push_back(this);
}

void PaintableTexture::OnDeactivated() {
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

void PaintableTexture::Clear() {
    _texture->SetPixels32(_initial->GetPixels32());
    _texture->Apply();
}

std::shared_ptr<Texture2D> PaintableTexture::GetReadableCopy(int mipLevel) const {
    if (mipLevel < 0) {
        Log::Error("PaintableTexture: no mip level " + std::to_string(mipLevel));
        return nullptr;
    }
    std::shared_ptr<Texture2D> copy = _texture->Clone();
    // Each pass halves the previous result, so 256x64 at level 2 gives 64x16; the loop ends at 1x1
    // however high the level.
    for (int i = 0; i < mipLevel && (copy->width() > 1 || copy->height() > 1); ++i) copy = HalfSize(*copy);
    copy->SetName(gameObject().Name() + " (Copy)");
    return copy;
}

int PaintableTexture::PaintLine(Vector2 uvFrom, Vector2 uvTo, const Brush& brush) {
    return BrushStamp::Line(*_texture, BrushStamp::UvToPixel(*_texture, uvFrom), BrushStamp::UvToPixel(*_texture, uvTo),
                            brush);
}

const std::vector<PaintableTexture*>& PaintableTexture::ActiveTextures() { return Registry(); }

void PaintableTexture::ClearAllActive() {
    // A copy: clearing never changes the registry, but stay safe against re-entry.
    std::vector<PaintableTexture*> textures = Registry();
    for (auto* t : textures) t->Clear();
}

}  // namespace platform
