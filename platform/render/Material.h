#pragma once

#include <memory>
#include <string>

#include "platform/math/Color.h"
#include "platform/texture/Texture2D.h"

namespace platform {

// Surface of a mesh: colour times main texture, lit by the scene light unless `unlit`. An alpha
// below 1 (or `transparent`) draws it blended, after the opaque objects, back to front.
class Material {
public:
    Material() = default;
    explicit Material(Color c, std::string name = "Material") : color(c), _name(std::move(name)) {}

    // The material every renderer starts with; shared, so change it through `material()`.
    static const std::shared_ptr<Material>& Default();

    const std::string& name() const { return _name; }
    void SetName(std::string n) { _name = std::move(n); }

    bool IsTransparent() const { return transparent || color.a < 1.0f; }
    float alpha() const { return color.a; }
    void SetAlpha(float a) { color.a = a; }

    Color color = Color::white();
    std::shared_ptr<Texture2D> mainTexture;
    bool unlit = false;
    bool transparent = false;
    Color emission = Color::black();

private:
    std::string _name = "Material";
};

}  // namespace platform
