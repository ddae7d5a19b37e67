#include "platform/ui/Image.h"

#include <cmath>

#include "platform/ui/RectTransform.h"

namespace platform {

Rect Image::DrawRect() const {
    Rect r = rectTransform().rect();
    if (!_preserveAspect || !_sprite || !_sprite->texture || r.width <= 0 || r.height <= 0) return r;
    float sw = _sprite->uv.width * static_cast<float>(_sprite->texture->width());
    float sh = _sprite->uv.height * static_cast<float>(_sprite->texture->height());
    if (sw <= 0 || sh <= 0) return r;
    float spriteAspect = sw / sh;
    if (r.width / r.height > spriteAspect) {
        float w = r.height * spriteAspect;
        return {r.x + (r.width - w) * rectTransform().pivot().x, r.y, w, r.height};
    }
    float h = r.width / spriteAspect;
    return {r.x, r.y + (r.height - h) * rectTransform().pivot().y, r.width, h};
}

void Image::Populate(UiMeshWriter& w) {
    Rect r = DrawRect();
    std::shared_ptr<Texture2D> tex = _sprite ? _sprite->texture : nullptr;
    Rect uv = _sprite ? _sprite->uv : Rect{0, 0, 1, 1};
    Color c = color();
    if (c.a <= 0.0f) return;  // an invisible input catcher draws nothing
    if (_type == Type::Simple || (_fillAmount >= 1.0f && _fillMethod != FillMethod::Radial360)) {
        w.AddQuad(tex, r, uv, c);
        return;
    }
    if (_fillAmount <= 0.0f) return;

    // Positions and uvs from normalised coordinates in the draw rect.
    auto vertex = [&](float u, float v) {
        return UiVertex{
            {r.x + r.width * u, r.y + r.height * v}, {uv.x + uv.width * u, uv.y + uv.height * v}, Color32::From(c)};
    };
    if (_fillMethod == FillMethod::Horizontal || _fillMethod == FillMethod::Vertical) {
        float a = _fillOrigin == 1 ? 1.0f - _fillAmount : 0.0f;
        float b = _fillOrigin == 1 ? 1.0f : _fillAmount;
        float u0 = 0, u1 = 1, v0 = 0, v1 = 1;
        if (_fillMethod == FillMethod::Horizontal) {
            u0 = a;
            u1 = b;
        } else {
            v0 = a;
            v1 = b;
        }
        w.Add(tex, {vertex(u0, v0), vertex(u1, v0), vertex(u1, v1), vertex(u0, v1)}, {0, 1, 2, 0, 2, 3});
        return;
    }

    // Radial: a fan from the centre through the boundary points of the swept angle, with the
    // rect's corners inserted so the covered area is exact.
    static constexpr float kStart[] = {-90.0f, 0.0f, 90.0f, 180.0f};
    float start = kStart[std::clamp(_fillOrigin, 0, 3)];
    float sweep = _fillAmount * 360.0f;
    float dir = _fillClockwise ? -1.0f : 1.0f;
    auto boundary = [&](float deg) {
        float rad = deg * Mathf::Deg2Rad;
        float cx = std::cos(rad), cy = std::sin(rad);
        float m = std::max(std::fabs(cx), std::fabs(cy));
        return vertex(0.5f + 0.5f * cx / m, 0.5f + 0.5f * cy / m);
    };
    // The centre, the start, at most four corners and the end.
    UiVertex verts[7] = {vertex(0.5f, 0.5f), boundary(start)};
    size_t count = 2;
    // Corners sit at 45 + 90k degrees from the start's frame; walk the ones strictly inside.
    for (int k = 0; k < 4; ++k) {
        // Travel distance from the start to the k-th corner met in the fill direction.
        float first = 45.0f;  // every start is mid-edge, so the first corner is 45 degrees away
        float travel = first + 90.0f * static_cast<float>(k);
        if (travel >= sweep) break;
        verts[count++] = boundary(start + dir * travel);
    }
    verts[count++] = boundary(start + dir * sweep);
    uint32_t idx[15];
    size_t indexCount = 0;
    for (uint32_t i = 1; i + 1 < count; ++i) {
        idx[indexCount++] = 0;
        idx[indexCount++] = i;
        idx[indexCount++] = i + 1;
    }
    if (_fillClockwise) {
        // Counter-clockwise triangles like every other UI quad, for renderers that cull.
        for (size_t i = 0; i < indexCount; i += 3) std::swap(idx[i + 1], idx[i + 2]);
    }
    w.Add(tex, verts, count, idx, indexCount);
}

void RawImage::Populate(UiMeshWriter& w) { w.AddQuad(_texture, rectTransform().rect(), _uvRect, color()); }

}  // namespace platform
