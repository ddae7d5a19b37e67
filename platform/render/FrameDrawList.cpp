/*
 * Turns the registered scene components into flat lists that can be drawn without walking the
 * scene again. BuildFrameDrawList clears the list, takes over light and sky, and stops there
 * without a camera. Otherwise it gathers meshes, marks the shadow casters, sorts, and writes
 * particles, billboards and labels as quads through SpriteWriter. Items and batches hold raw
 * texture pointers, so the textures' owners, or keepAlive, must outlast the use of the list.
 */
#include "platform/render/FrameDrawList.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Billboard.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/TextLabel3D.h"
#include "platform/scene/GameObject.h"

namespace platform {

// The vectors keep their capacity, so a reused list soon stops allocating. ui is dropped too, so
// it has to be set after BuildFrameDrawList, which calls this first.
void FrameDrawList::Clear() {
    hasCamera = false;
    shadows = false;
    opaque.clear();
    transparent.clear();
    spriteVertices.clear();
    spriteIndices.clear();
    spriteBatches.clear();
    keepAlive.clear();
    ui = nullptr;
}

const std::shared_ptr<Texture2D>& BuiltinTextures::White() {
    static const std::shared_ptr<Texture2D> tex = [] {
        auto t = std::make_shared<Texture2D>(2, 2, Color32{255, 255, 255, 255});
        t->SetName("builtin-white");
        return t;
    }();
    return tex;
}

const std::shared_ptr<Texture2D>& BuiltinTextures::SoftCircle() {
    static const std::shared_ptr<Texture2D> tex = [] {
        const int n = 64;
        auto t = std::make_shared<Texture2D>(n, n);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // Pixel centres map to -1..1 across the texture: x = 0 gives -0.984. Alpha falls
                // from the centre to 0 at distance 1, so the corners stay clear; at distance 0.5
                // it is 128.
                float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
                float d = std::sqrt(dx * dx + dy * dy);
                float a = Mathf::Clamp01(1.0f - d);
                a = a * a * (3 - 2 * a);
                t->SetPixel32(x, y, {255, 255, 255, static_cast<uint8_t>(std::lround(a * 255.0f))});
            }
        t->SetName("builtin-soft-circle");
        return t;
    }();
    return tex;
}

namespace {

struct SpriteWriter {
    FrameDrawList& out;

    void Begin(Texture2D* texture, bool additive) {
        auto& b = out.spriteBatches;
        // Only the last batch may grow: joining an earlier one would draw the quad out of its
        // far-to-near place.
        if (!b.empty() && b.back().texture == texture && b.back().additive == additive) return;
        b.push_back({texture, additive, static_cast<uint32_t>(out.spriteIndices.size()), 0});
    }
    // Corners counter-clockwise from the bottom left.
    void Quad(Vector3 bl, Vector3 br, Vector3 tr, Vector3 tl, Rect uv, Color32 c) {
        auto base = static_cast<uint32_t>(out.spriteVertices.size());
        out.spriteVertices.push_back({bl, {uv.xMin(), uv.yMin()}, c});
        out.spriteVertices.push_back({br, {uv.xMax(), uv.yMin()}, c});
        out.spriteVertices.push_back({tr, {uv.xMax(), uv.yMax()}, c});
        out.spriteVertices.push_back({tl, {uv.xMin(), uv.yMax()}, c});
        // Two triangles share the diagonal from bl to tr. With 4 vertices already present, base is
        // 4 and the indices are 4, 5, 6 and 4, 6, 7. Begin must have run before, as the count goes
        // to the last batch.
        out.spriteIndices.insert(out.spriteIndices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        out.spriteBatches.back().indexCount += 6;
    }
};

struct SpriteGroup {
    float depth;
    int kind;  // 0 particles, 1 billboard, 2 label
    void* item;
};

void AddParticles(SpriteWriter& w, ParticleSystem& ps, Vector3 right, Vector3 up) {
    if (ps.particles().empty()) return;
    const auto& s = ps.settings;
    Texture2D* tex = s.texture ? s.texture.get()
                               : (s.look == ParticleLook::Square ? BuiltinTextures::White().get()
                                                                 : BuiltinTextures::SoftCircle().get());
    w.Begin(tex, s.additive);
    for (const Particle& p : ps.particles()) {
        float t = Mathf::Clamp01(p.NormalizedAge());
        // Half the edge length, since the corners lie this far to either side of the centre. A
        // start size of 0.2 with an end multiplier of 2.2 gives 0.2 * 1.6 * 0.5 = 0.16 at half
        // age.
        float size = p.startSize * Mathf::LerpUnclamped(1.0f, s.endSizeMultiplier, t) * 0.5f;
        Color c = p.startColor;
        c.a *= Mathf::LerpUnclamped(1.0f, s.endAlphaMultiplier, t);
        float rad = p.rotation * Mathf::Deg2Rad;
        float cs = std::cos(rad), sn = std::sin(rad);
        // Turning the axes within the camera's plane keeps the quad facing the camera: at 90
        // degrees, r points along up and u along minus right.
        Vector3 r = (right * cs + up * sn) * size;
        Vector3 u = (up * cs - right * sn) * size;
        w.Quad(p.position - r - u, p.position + r - u, p.position + r + u, p.position - r + u, {0, 0, 1, 1},
               Color32::From(c));
    }
}

void AddBillboard(SpriteWriter& w, Billboard& b, Vector3 camPos, Vector3 right, Vector3 up) {
    const Transform& t = b.transform();
    Vector3 pos = t.Position();
    Vector3 scale = t.LossyScale();
    if (b.lockUpAxis) {
        Vector3 f = pos - camPos;
        f.y = 0;
        // With the camera straight above or below, no horizontal direction is left to normalise,
        // so world forward stands in.
        if (f.sqrMagnitude() < 1e-10f) f = Vector3::forward();
        up = Vector3::up();
        right = Vector3::Cross(up, f.normalized());
    }
    Vector3 r = right * (b.size.x * scale.x * 0.5f);
    Vector3 u = up * (b.size.y * scale.y * 0.5f);
    w.Begin(b.texture ? b.texture.get() : BuiltinTextures::White().get(), false);
    w.Quad(pos - r - u, pos + r - u, pos + r + u, pos - r + u, b.uv, Color32::From(b.color));
}

void AddLabel(SpriteWriter& w, TextLabel3D& label, Vector3 right, Vector3 up) {
    const auto& layout = label.GetLayout();
    if (layout.glyphs.empty() || !layout.atlas) return;
    const Transform& t = label.transform();
    if (!label.faceCamera) {
        right = t.Right();
        up = t.Up();
    }
    Vector3 scale = t.LossyScale();
    Vector3 pos = t.Position();
    // Glyph rects are scaled by the font size: at size 0.5 and scale 2, a glyph edge at 1 lies 1
    // world unit from the object.
    Vector3 r = right * (label.fontSize * scale.x), u = up * (label.fontSize * scale.y);
    // The batch holds only a raw pointer; this share keeps the atlas alive even if the label lets
    // go of it before the frame is drawn.
    w.out.keepAlive.push_back(layout.atlas);
    w.Begin(layout.atlas.get(), false);
    for (const auto& g : layout.glyphs) {
        Vector3 bl = pos + r * g.rect.xMin() + u * g.rect.yMin();
        Vector3 br = pos + r * g.rect.xMax() + u * g.rect.yMin();
        Vector3 tr = pos + r * g.rect.xMax() + u * g.rect.yMax();
        Vector3 tl = pos + r * g.rect.xMin() + u * g.rect.yMax();
        w.Quad(bl, br, tr, tl, g.uv, Color32::From(g.color));
    }
}

// Shadows cover a ball this far ahead of the camera and this large: the runners and the
// track in front of them; far scenery goes without.
constexpr float kShadowCentreAhead = 12.0f;
constexpr float kShadowRadius = 16.0f;

}  // namespace

Matrix4x4 ShadowViewProjection(Vector3 lightDirection, Vector3 center, float radius, int mapSize) {
    Vector3 dir = lightDirection.normalized();
    // World up is nearly parallel to a steep light and would leave the roll of the rotation
    // undefined.
    Vector3 up = std::abs(dir.y) > 0.99f ? Vector3::forward() : Vector3::up();
    Matrix4x4 view = Matrix4x4::TRS({}, Quaternion::LookRotation(dir, up), Vector3::one()).inverse();
    Vector3 c = view.MultiplyPoint3x4(center);
    // Radius 16 and a 1024 map give texels of 0.03125, so a centre x of 5.04 snaps down to 161
    // texels, 5.03125. The view has no translation, which keeps this grid fixed while the light's
    // direction holds.
    const float texel = 2 * radius / static_cast<float>(std::max(mapSize, 1));
    c.x = std::floor(c.x / texel) * texel;
    c.y = std::floor(c.y / texel) * texel;
    // Deeper than the ball, so casters up to four radii from the centre toward the light still lie
    // inside the volume.
    const float depth = radius * 4;
    return Matrix4x4::Ortho(c.x - radius, c.x + radius, c.y - radius, c.y + radius, c.z - depth, c.z + depth) * view;
}

void BuildFrameDrawList(const Camera* camera, int width, int height, FrameDrawList& out) {
    out.Clear();
    out.width = width;
    out.height = height;
    out.ambient = RenderSettings::ambientLight();
    if (Light* light = Light::Main()) {
        out.lightDirection = light->Direction().normalized();
        out.lightColor = light->color * light->intensity;
        out.lightColor.a = 1;
    } else {
        // Black also turns shadows off below, so a direction left in the list by an earlier build
        // is not used for them.
        out.lightColor = Color::black();
    }
    out.clear = camera ? camera->clearFlags : CameraClearFlags::Skybox;
    // Without a camera the line above chose Skybox, so this branch can read from the pointer.
    if (out.clear == CameraClearFlags::SolidColor) {
        out.skyTop = out.skyBottom = camera->backgroundColor;
    } else {
        out.skyTop = RenderSettings::skyTopColor();
        out.skyBottom = RenderSettings::skyBottomColor();
    }
    if (!camera) return;

    out.hasCamera = true;
    const Transform& ct = camera->transform();
    Vector3 camPos = ct.Position();
    Quaternion camRot = ct.Rotation();
    Vector3 forward = camRot * Vector3::forward(), right = camRot * Vector3::right(), up = camRot * Vector3::up();
    out.cameraPosition = camPos;
    out.view = camera->worldToCameraMatrix();
    out.projection = camera->projectionMatrix();
    out.viewProjection = out.projection * out.view;

    for (MeshRenderer* mr : RenderRegistry::MeshRenderers().Items()) {
        // sharedMaterial() leaves the sharing intact where material() would make a copy;
        // MeshRenderer keeps it non-null.
        const Material& m = *mr->sharedMaterial();
        if (m.color.a <= 0.0f) continue;  // faded out entirely
        const Transform& t = mr->transform();
        MeshDrawItem item{mr->mesh(), t.LocalToWorldMatrix(), m.color, m.emission, m.mainTexture.get(), m.unlit};
        item.castsShadow = !m.unlit && !m.IsTransparent();
        // Depth along the view axis, not distance: an object 4 ahead and 3 to the side has 4, not
        // 5.
        item.viewDepth = Vector3::Dot(item.model.GetPosition() - camPos, forward);
        (m.IsTransparent() ? out.transparent : out.opaque).push_back(item);
    }
    if (RenderSettings::shadows() && std::max({out.lightColor.r, out.lightColor.g, out.lightColor.b}) > 0) {
        const Vector3 center = camPos + forward * kShadowCentreAhead;
        out.lightViewProjection = ShadowViewProjection(out.lightDirection, center, kShadowRadius, out.shadowMapSize);
        out.shadows = true;
        // Casters wholly outside the light's square draw nothing into the map: skip them.
        for (MeshDrawItem& item : out.opaque) {
            if (!item.castsShadow) continue;
            const Vector3 p = out.lightViewProjection.MultiplyPoint3x4(item.model.GetPosition());
            const Matrix4x4& m = item.model;
            const float size = Vector3(m.m[0], m.m[1], m.m[2]).magnitude() +
                               Vector3(m.m[4], m.m[5], m.m[6]).magnitude() +
                               Vector3(m.m[8], m.m[9], m.m[10]).magnitude();
            // The sum of the three axis lengths bounds how far the mesh extends from its origin. A
            // box at scale 1 gives 3, so reach is 1 + 3/16 = 1.1875, where the edge of the square
            // is 1. An item that fails the test is still drawn, only without casting a shadow.
            const float reach = 1 + size / kShadowRadius;
            item.castsShadow = std::abs(p.x) < reach && std::abs(p.y) < reach;
        }
    }
    // Equal meshes and textures end up side by side; std::less gives unrelated pointers a defined
    // order.
    std::sort(out.opaque.begin(), out.opaque.end(), [](const MeshDrawItem& a, const MeshDrawItem& b) {
        if (a.mesh != b.mesh) return a.mesh < b.mesh;
        return std::less<const Texture2D*>()(a.texture, b.texture);
    });
    std::stable_sort(out.transparent.begin(), out.transparent.end(),
                     [](const MeshDrawItem& a, const MeshDrawItem& b) { return a.viewDepth > b.viewDepth; });

    // Sprites: each system, billboard and label is sorted as one piece, far to near.
    std::vector<SpriteGroup> groups;
    for (ParticleSystem* ps : RenderRegistry::ParticleSystems().Items())
        if (ps->ParticleCount() > 0)
            groups.push_back({Vector3::Dot(ps->transform().Position() - camPos, forward), 0, ps});
    for (Billboard* b : RenderRegistry::Billboards().Items())
        groups.push_back({Vector3::Dot(b->transform().Position() - camPos, forward), 1, b});
    for (TextLabel3D* l : RenderRegistry::TextLabels().Items())
        if (!l->text().empty()) groups.push_back({Vector3::Dot(l->transform().Position() - camPos, forward), 2, l});
    // Stable, so pieces at equal depth keep the order they were gathered in: particles,
    // billboards, labels.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const SpriteGroup& a, const SpriteGroup& b) { return a.depth > b.depth; });
    SpriteWriter w{out};
    for (const auto& g : groups) {
        if (g.kind == 0)
            AddParticles(w, *static_cast<ParticleSystem*>(g.item), right, up);
        else if (g.kind == 1)
            AddBillboard(w, *static_cast<Billboard*>(g.item), camPos, right, up);
        else
            AddLabel(w, *static_cast<TextLabel3D*>(g.item), right, up);
    }
}

}  // namespace platform
