#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/render/FrameDrawList.h"
#include "platform/texture/Texture2D.h"

namespace platform {

// The only place that talks to OpenGL: shaders, primitive meshes, textures and the frame target.
// Needs a current GL 3.3 core context for its whole life (the Window's); one exists at a time.
// Frames are drawn into an offscreen target at the render resolution, then shown in the window.
class RenderDevice {
public:
    RenderDevice();
    ~RenderDevice();
    RenderDevice(const RenderDevice&) = delete;
    RenderDevice& operator=(const RenderDevice&) = delete;

    // Devices made so far in this process and alive now: headless runs must leave both at 0.
    static int CreatedCount();
    static int LiveCount();

    const std::string& RendererName() const { return _renderer; }
    const std::string& VersionText() const { return _version; }

    // Draws a frame into the target, which is (re)sized to targetWidth x targetHeight.
    void Draw(const FrameDrawList& frame, int targetWidth, int targetHeight);
    // Copies the target to the window's framebuffer, scaled to its drawable size.
    void Present(int drawableWidth, int drawableHeight);
    // The last drawn frame (row 0 at the bottom, alpha 255); none before the first frame.
    std::shared_ptr<Texture2D> ReadTarget();
    // Waits until the GPU finished every command sent so far (benchmarks).
    void Finish();
    int TargetWidth() const { return _targetW; }
    int TargetHeight() const { return _targetH; }

    // Uploads the texture if it is new or changed since the last upload; returns its GL name.
    uint32_t Bind(Texture2D* texture, int unit = 0);
    size_t TextureCount() const { return _textures.size(); }

private:
    struct Program;
    void EnsureTarget(int w, int h);
    void EnsureShadowMap(int size);
    void DrawShadowMap(const FrameDrawList& frame);
    void DrawSky(const FrameDrawList& frame);
    void DrawMeshes(const FrameDrawList& frame);
    void DrawSprites(const FrameDrawList& frame);
    void DrawUi(const FrameDrawList& frame);
    void ReleaseTexture(uint32_t handle);
    static void ReleaseHook(uint32_t handle);

    std::string _renderer, _version;
    std::unique_ptr<Program> _lit, _sprite, _ui, _sky, _depth;
    uint32_t _meshVao[5] = {}, _meshVbo[5] = {}, _meshEbo[5] = {};
    uint32_t _meshIndexCount[5] = {};
    uint32_t _spriteVao = 0, _spriteVbo = 0, _spriteEbo = 0;
    uint32_t _uiVao = 0, _uiVbo = 0, _uiEbo = 0;
    uint32_t _emptyVao = 0;
    uint32_t _fbo = 0, _colorTex = 0, _depthRb = 0;
    uint32_t _shadowFbo = 0, _shadowTex = 0;
    int _shadowSize = 0;
    int _targetW = 0, _targetH = 0;
    bool _drewFrame = false;
    // Live textures this device uploaded, so it can forget them when it goes.
    std::unordered_map<uint32_t, Texture2D*> _textures;
};

}  // namespace platform
