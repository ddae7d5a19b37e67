/*
 * Turns graphics' triangles into entries of the frame's shared draw list, and gives a graphic its
 * hit test, layout and canvas lookups. AddQuad expands a rectangle to four vertices and six
 * indices and hands them to Add, which transforms, tints and appends them to the draw command for
 * the texture and clip.
 */
#include "platform/ui/Graphic.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

namespace platform {

void UiMeshWriter::AddQuad(const std::shared_ptr<Texture2D>& texture, Rect r, Rect uv, Color color) {
    Color32 c = Color32::From(color);
    const UiVertex v[4] = {{{r.xMin(), r.yMin()}, {uv.xMin(), uv.yMin()}, c},
                           {{r.xMax(), r.yMin()}, {uv.xMax(), uv.yMin()}, c},
                           {{r.xMax(), r.yMax()}, {uv.xMax(), uv.yMax()}, c},
                           {{r.xMin(), r.yMax()}, {uv.xMin(), uv.yMax()}, c}};
    static constexpr uint32_t kQuad[6] = {0, 1, 2, 0, 2, 3};
    Add(texture, v, 4, kQuad, 6);
}

void UiMeshWriter::Add(const std::shared_ptr<Texture2D>& texture, const UiVertex* vertices, size_t vertexCount,
                       const uint32_t* indices, size_t indexCount) {
    if (vertexCount == 0 || indexCount == 0) return;
    UiDrawCommand& command = _list.CommandFor(texture, _clip);
    // Incoming indices count from this batch's first vertex, so they are shifted by the vertices
    // already listed. With 8 present, 0, 1, 2 become 8, 9, 10. Must be read before the loop
    // appends.
    const uint32_t base = static_cast<uint32_t>(_list.vertices.size());
    for (size_t i = 0; i < vertexCount; ++i) {
        UiVertex v = vertices[i];
        Vector3 p = _matrix.MultiplyPoint3x4({v.position.x, v.position.y, 0.0f});
        v.position = {p.x, p.y};
        v.color = Color32::From(v.color.ToColor() * _multiply);
        _list.vertices.push_back(v);
    }
    for (size_t i = 0; i < indexCount; ++i) _list.indices.push_back(base + indices[i]);
    command.indexCount += static_cast<uint32_t>(indexCount);
}

RectTransform& Graphic::rectTransform() { return RectTransform::Of(gameObject()); }

const RectTransform& Graphic::rectTransform() const { return RectTransform::Of(gameObject()); }

Canvas* Graphic::canvas() {
    Canvas* c = gameObject().GetComponentInParent<Canvas>();
    return c ? c->rootCanvas() : nullptr;
}

bool Graphic::Raycast(Vector2 screenPoint) const { return rectTransform().ContainsScreenPoint(screenPoint); }

void Graphic::OnCreate() {
    // Called for its side effect: it adds the RectTransform when the object has none.
    RectTransform::Of(gameObject());
    UiSystem::Attach();
}

}  // namespace platform
