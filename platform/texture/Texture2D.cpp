/*
 * Keeps an image in CPU memory with copy-on-write pixels. Clones share one buffer, and each writer
 * first makes sure it holds a buffer of its own. Writing does not by itself announce a change:
 * except in Resize, the caller must call Apply afterwards to raise the revision.
 */
#include "platform/texture/Texture2D.h"

#include <algorithm>
#include <cmath>

#include <stb_image.h>
#include <stb_image_write.h>

namespace platform {

namespace {
// Stays null until a hook is set; textures then die without any GPU call.
void (*g_releaseHook)(uint32_t) = nullptr;
}

void Texture2D::SetGpuReleaseHook(void (*hook)(uint32_t)) { g_releaseHook = hook; }

// Sizes below 1 become 1, so there is at least one pixel for clamped reads to land on.
Texture2D::Texture2D(int width, int height, Color32 fill)
    : _width(std::max(width, 1)),
      _height(std::max(height, 1)),
      _pixels(std::make_shared<std::vector<Color32>>(static_cast<size_t>(_width) * _height, fill)) {}

Texture2D::~Texture2D() {
    if (gpuHandle && g_releaseHook) g_releaseHook(gpuHandle);
}

std::shared_ptr<Texture2D> Texture2D::LoadPng(const std::string& path, std::string* error) {
    int w = 0, h = 0, n = 0;
    // This stb setting is global, so it is set before each load; it puts the bottom row first.
    stbi_set_flip_vertically_on_load(1);
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!data) {
        if (error) *error = path + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "cannot be read");
        return nullptr;
    }
    auto tex = std::make_shared<Texture2D>(w, h);
    // Relies on Color32 being four bytes in stb's RGBA order.
    std::copy_n(reinterpret_cast<const Color32*>(data), static_cast<size_t>(w) * h, tex->_pixels->begin());
    stbi_image_free(data);
    tex->_name = path;
    return tex;
}

bool Texture2D::SavePng(const std::string& path) const {
    // Row 0 is the bottom here, while PNG stores the top row first.
    stbi_flip_vertically_on_write(1);
    return stbi_write_png(path.c_str(), _width, _height, 4, _pixels->data(), _width * 4) != 0;
}

Texture2D::Texture2D(int width, int height, std::shared_ptr<std::vector<Color32>> pixels)
    : _width(width), _height(height), _pixels(std::move(pixels)) {}

// A count above one means a clone still uses the buffer, so it keeps the old pixels while this
// texture moves to a copy.
std::vector<Color32>& Texture2D::Own() {
    if (_pixels.use_count() > 1) _pixels = std::make_shared<std::vector<Color32>>(*_pixels);
    return *_pixels;
}

// The GPU handle and revisions are not copied, so the clone never releases the original's GPU
// object.
std::shared_ptr<Texture2D> Texture2D::Clone() const {
    std::shared_ptr<Texture2D> copy(new Texture2D(_width, _height, _pixels));
    copy->filterMode = filterMode;
    copy->wrapMode = wrapMode;
    copy->_name = _name;
    return copy;
}

Color32 Texture2D::GetPixel32(int x, int y) const {
    x = std::clamp(x, 0, _width - 1);
    y = std::clamp(y, 0, _height - 1);
    return (*_pixels)[static_cast<size_t>(y) * _width + x];
}

Color Texture2D::GetPixelBilinear(float u, float v) const {
    // Pixel centres lie at half steps: with width 4, u = 0.5 gives 1.5, an even mix of pixels 1
    // and 2. At u = 0, floor gives -1, which GetPixel clamps to 0.
    float fx = u * _width - 0.5f, fy = v * _height - 0.5f;
    int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    float tx = fx - x0, ty = fy - y0;
    Color a = Color::Lerp(GetPixel(x0, y0), GetPixel(x0 + 1, y0), tx);
    Color b = Color::Lerp(GetPixel(x0, y0 + 1), GetPixel(x0 + 1, y0 + 1), tx);
    return Color::Lerp(a, b, ty);
}

void Texture2D::SetPixel32(int x, int y, Color32 c) {
    // Writes outside are ignored, before Own could copy shared pixels for nothing.
    if (x < 0 || y < 0 || x >= _width || y >= _height) return;
    Own()[static_cast<size_t>(y) * _width + x] = c;
}

void Texture2D::SetPixels32(const std::vector<Color32>& pixels) {
    // A list of the wrong length is ignored, keeping the buffer at width times height.
    if (pixels.size() != _pixels->size()) return;
    if (_pixels.use_count() > 1)
        _pixels = std::make_shared<std::vector<Color32>>(pixels);
    else
        *_pixels = pixels;
}

void Texture2D::Fill(Color32 c) {
    // Shared pixels are left to the clone: a fresh fill needs nothing of them.
    if (_pixels.use_count() > 1)
        _pixels = std::make_shared<std::vector<Color32>>(_pixels->size(), c);
    else
        std::fill(_pixels->begin(), _pixels->end(), c);
}

// Discards the old content; clones keep the previous buffer.
void Texture2D::Resize(int width, int height, Color32 fill) {
    _width = std::max(width, 1);
    _height = std::max(height, 1);
    _pixels = std::make_shared<std::vector<Color32>>(static_cast<size_t>(_width) * _height, fill);
    Apply();
}

std::shared_ptr<Sprite> Sprite::FromTexture(std::shared_ptr<Texture2D> texture, std::string name) {
    auto s = std::make_shared<Sprite>();
    s->texture = std::move(texture);
    s->name = std::move(name);
    return s;
}

}  // namespace platform
