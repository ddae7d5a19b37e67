#pragma once

#include <memory>
#include <optional>

#include "platform/math/Math.h"
#include "platform/scene/Component.h"
#include "platform/uidraw/UiDrawList.h"

namespace platform {

class Canvas;
class RectTransform;

// Writes a graphic's triangles into the frame's draw list: takes positions in the graphic's
// local rect space and colours as the graphic means them, and applies the object's transform
// (to screen pixels) and the tint and group alpha on top.
class UiMeshWriter {
public:
    UiMeshWriter(UiDrawList& list, const Matrix4x4& localToScreen, Color multiply,
                 std::optional<Rect> clip = std::nullopt)
        : _list(list), _matrix(localToScreen), _multiply(multiply), _clip(clip) {}

    void AddQuad(const std::shared_ptr<Texture2D>& texture, Rect local, Rect uv, Color color);
    // `vertices` in local space; colours are multiplied here. Written straight into the list.
    void Add(const std::shared_ptr<Texture2D>& texture, const UiVertex* vertices, size_t vertexCount,
             const uint32_t* indices, size_t indexCount);
    void Add(const std::shared_ptr<Texture2D>& texture, std::initializer_list<UiVertex> vertices,
             std::initializer_list<uint32_t> indices) {
        Add(texture, vertices.begin(), vertices.size(), indices.begin(), indices.size());
    }

private:
    UiDrawList& _list;
    Matrix4x4 _matrix;
    Color _multiply;
    std::optional<Rect> _clip;
};

// Base of every drawn UI element: a colour, whether it takes pointer hits, and its mesh.
class Graphic : public Component {
public:
    Color color() const { return _color; }
    void SetColor(Color c) { _color = c; }
    bool raycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool on) { _raycastTarget = on; }
    // Multiplied into the colour when drawn (a button's pressed or disabled tint).
    Color tint() const { return _tint; }
    void SetTint(Color c) { _tint = c; }
    // Cut by the RectMasks above it (the default), or drawn whole.
    bool maskable() const { return _maskable; }
    void SetMaskable(bool on) { _maskable = on; }

    RectTransform& rectTransform();
    const RectTransform& rectTransform() const;
    // The canvas whose sorting applies, or none when not under a canvas.
    Canvas* canvas();

    // Whether a screen point hits this graphic.
    virtual bool Raycast(Vector2 screenPoint) const;
    // Appends the graphic's triangles in local rect space.
    virtual void Populate(UiMeshWriter& writer) = 0;

    void OnCreate() override;

private:
    Color _color = Color::white();
    Color _tint = Color::white();
    bool _raycastTarget = true;
    bool _maskable = true;
};

}  // namespace platform
