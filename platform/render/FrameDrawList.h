#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/math/Math.h"
#include "platform/render/Camera.h"
#include "platform/render/Mesh.h"
#include "platform/texture/Texture2D.h"
#include "platform/uidraw/UiDrawList.h"

namespace platform {

// One mesh to draw. Texture pointers stay valid for the frame the list was built in.
struct MeshDrawItem {
    PrimitiveType mesh;
    Matrix4x4 model;
    Color color;
    Color emission;
    Texture2D* texture = nullptr;  // none: plain colour
    bool unlit = false;
    bool castsShadow = false;  // opaque and lit
    float viewDepth = 0;       // distance in front of the camera
};

// Camera-facing quads of particles, billboards and 3D text, in world space.
struct SpriteVertex {
    Vector3 position;
    Vector2 uv;
    Color32 color;
};

struct SpriteBatch {
    Texture2D* texture = nullptr;  // none: plain colour
    bool additive = false;
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
};

// Everything one frame draws, built on the CPU from the scene; the GL device only submits it.
struct FrameDrawList {
    int width = 0, height = 0;  // window pixels the UI is laid out in
    bool hasCamera = false;
    Matrix4x4 view, projection, viewProjection;
    Vector3 cameraPosition;
    CameraClearFlags clear = CameraClearFlags::Skybox;
    Color skyTop, skyBottom;
    Vector3 lightDirection{0, -1, 0};   // the way the light travels
    Color lightColor = Color::black();  // colour times intensity; black without a light
    Color ambient;
    // Shadows: the light's orthographic view of the region around what the camera looks at.
    bool shadows = false;
    int shadowMapSize = 1024;
    Matrix4x4 lightViewProjection;
    std::vector<MeshDrawItem> opaque;       // sorted by mesh and texture
    std::vector<MeshDrawItem> transparent;  // far to near
    std::vector<SpriteVertex> spriteVertices;
    std::vector<uint32_t> spriteIndices;
    std::vector<SpriteBatch> spriteBatches;
    const UiDrawList* ui = nullptr;
    // Keeps textures made while building (text atlases of labels) alive for the frame.
    std::vector<std::shared_ptr<Texture2D>> keepAlive;

    void Clear();
    size_t DrawCount() const { return opaque.size() + transparent.size(); }
};

// Fills `out` from the active renderers, particle systems, billboards, labels, light and
// settings, seen from `camera` (none draws only the sky and the UI). No GL involved.
void BuildFrameDrawList(const Camera* camera, int width, int height, FrameDrawList& out);

// The light's view-projection for shadows covering a ball of `radius` around `center`, snapped to
// whole texels of a `mapSize` map so shadow edges stay put while the camera moves.
Matrix4x4 ShadowViewProjection(Vector3 lightDirection, Vector3 center, float radius, int mapSize);

// Built-in textures for sprites: opaque white, and a soft round spot for particles.
namespace BuiltinTextures {
const std::shared_ptr<Texture2D>& White();
const std::shared_ptr<Texture2D>& SoftCircle();
}  // namespace BuiltinTextures

}  // namespace platform
