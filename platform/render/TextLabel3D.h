#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Math.h"
#include "platform/render/RenderRegistry.h"
#include "platform/scene/Component.h"
#include "platform/texture/Texture2D.h"

namespace platform {

// Text floating in the scene, centred on its object: `fontSize` is the world height of one em
// (times the object's scale). Faces the camera unless `faceCamera` is off, then it lies in the
// object's XY plane, readable from its -Z side.
class TextLabel3D : public Component {
public:
    struct Glyph {
        Rect rect;  // in ems, centred on the label's origin, y up
        Rect uv;    // in the atlas
        Color color;
    };
    struct Layout {
        std::shared_ptr<Texture2D> atlas;
        std::vector<Glyph> glyphs;
    };
    // Turns text into glyph quads; the default (also restored by setting none) uses the UI
    // layer's default font.
    using LayoutFunction = std::function<Layout(const std::string& text, Color color)>;

    TextLabel3D() = default;
    explicit TextLabel3D(std::string t, float size = 0.5f) : fontSize(size), _text(std::move(t)) {}
    ~TextLabel3D() override;

    const std::string& text() const { return _text; }
    void SetText(std::string t);
    Color color() const { return _color; }
    void SetColor(Color c);

    float fontSize = 0.5f;
    bool faceCamera = true;

    // The glyphs for the current text and colour, laid out again only when either changed.
    const Layout& GetLayout();

    static void SetLayoutFunction(LayoutFunction fn);
    static LayoutFunction& layoutFunction();

    std::string TypeName() const override { return "TextLabel3D"; }
    void OnActivated() override;
    void OnDeactivated() override;

private:
    template <typename>
    friend class RegistryList;
    int _registryIndex = -1;
    std::string _text;
    Color _color = Color::white();
    Layout _layout;
    bool _dirty = true;
    uint64_t _layoutGeneration = 0;
};

}  // namespace platform
