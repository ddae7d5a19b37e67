#include "platform/ui/Graphic.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

namespace platform {

void UiMeshWriter::AddQuad(const std::shared_ptr<Texture2D>& texture, Rect r, Rect uv, Color color) {
    std::vector<UiVertex> v = {{{r.xMin(), r.yMin()}, {uv.xMin(), uv.yMin()}, Color32::From(color)},
                               {{r.xMax(), r.yMin()}, {uv.xMax(), uv.yMin()}, Color32::From(color)},
                               {{r.xMax(), r.yMax()}, {uv.xMax(), uv.yMax()}, Color32::From(color)},
                               {{r.xMin(), r.yMax()}, {uv.xMin(), uv.yMax()}, Color32::From(color)}};
    Add(texture, std::move(v), {0, 1, 2, 0, 2, 3});
}

void UiMeshWriter::Add(const std::shared_ptr<Texture2D>& texture, std::vector<UiVertex> vertices,
                       const std::vector<uint32_t>& indices) {
    if (vertices.empty() || indices.empty()) return;
    for (UiVertex& v : vertices) {
        Vector3 p = _matrix.MultiplyPoint3x4({v.position.x, v.position.y, 0.0f});
        v.position = {p.x, p.y};
        v.color = Color32::From(v.color.ToColor() * _multiply);
    }
    _list.Add(texture, _clip, vertices.data(), vertices.size(), indices.data(), indices.size());
}

RectTransform& Graphic::rectTransform() { return RectTransform::Of(gameObject()); }

const RectTransform& Graphic::rectTransform() const { return RectTransform::Of(gameObject()); }

Canvas* Graphic::canvas() {
    Canvas* c = gameObject().GetComponentInParent<Canvas>();
    return c ? c->rootCanvas() : nullptr;
}

bool Graphic::Raycast(Vector2 screenPoint) const { return rectTransform().ContainsScreenPoint(screenPoint); }

void Graphic::OnCreate() {
    RectTransform::Of(gameObject());
    UiSystem::Attach();
}

}  // namespace platform
