#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Rect.h"

namespace platform {

enum class FilterMode { Point, Bilinear };
enum class WrapMode { Clamp, Repeat };

// RGBA8 pixels held on the CPU, so reads and copies are plain memory. A GL renderer uploads the
// pixels when `Apply` marked them changed; without a renderer nothing touches the GPU.
// Row 0 is the bottom row (texture coordinates start at the bottom left). A clone shares the
// pixels until either side changes them, so a snapshot costs nothing until then.
class Texture2D {
public:
    Texture2D(int width, int height, Color32 fill = {0, 0, 0, 0});
    ~Texture2D();
    Texture2D(const Texture2D&) = delete;
    Texture2D& operator=(const Texture2D&) = delete;

    // None when the file is missing or not a readable image; `error` says why.
    static std::shared_ptr<Texture2D> LoadPng(const std::string& path, std::string* error = nullptr);
    bool SavePng(const std::string& path) const;
    std::shared_ptr<Texture2D> Clone() const;

    int width() const { return _width; }
    int height() const { return _height; }
    const std::string& name() const { return _name; }
    void SetName(std::string n) { _name = std::move(n); }

    Color32 GetPixel32(int x, int y) const;
    Color GetPixel(int x, int y) const { return GetPixel32(x, y).ToColor(); }
    // Bilinear sample at normalised coordinates.
    Color GetPixelBilinear(float u, float v) const;
    void SetPixel(int x, int y, Color c) { SetPixel32(x, y, Color32::From(c)); }
    void SetPixel32(int x, int y, Color32 c);
    const std::vector<Color32>& GetPixels32() const { return *_pixels; }
    void SetPixels32(const std::vector<Color32>& pixels);
    // The pixels to write, this texture's own from now on; do not keep the reference across a Clone.
    std::vector<Color32>& MutablePixels() { return Own(); }
    void Fill(Color32 c);
    void Resize(int width, int height, Color32 fill = {0, 0, 0, 0});

    // Marks the pixels as changed for the next upload.
    void Apply() { ++_revision; }
    uint64_t Revision() const { return _revision; }

    FilterMode filterMode = FilterMode::Bilinear;
    WrapMode wrapMode = WrapMode::Clamp;

    // Renderer-owned GPU object; released through the hook when the texture dies.
    uint32_t gpuHandle = 0;
    uint64_t gpuRevision = 0;
    static void SetGpuReleaseHook(void (*hook)(uint32_t handle));

private:
    // Takes the pixels as they are (w * h of them), with no fill first.
    Texture2D(int width, int height, std::shared_ptr<std::vector<Color32>> pixels);
    // The pixels, first copied when a clone shares them.
    std::vector<Color32>& Own();

    int _width, _height;
    std::shared_ptr<std::vector<Color32>> _pixels;  // never null
    uint64_t _revision = 1;
    std::string _name;
};

// A region of a texture used by UI images.
struct Sprite {
    std::shared_ptr<Texture2D> texture;
    Rect uv{0, 0, 1, 1};  // normalised
    std::string name;

    static std::shared_ptr<Sprite> FromTexture(std::shared_ptr<Texture2D> texture, std::string name = {});
};

}  // namespace platform
