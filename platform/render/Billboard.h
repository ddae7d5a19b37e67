#pragma once

#include <memory>

#include "platform/math/Math.h"
#include "platform/render/RenderRegistry.h"
#include "platform/scene/Component.h"
#include "platform/texture/Texture2D.h"

namespace platform {

// A textured quad centred on its object that always faces the camera (or turns about the world
// up axis only, with `lockUpAxis`). Size is in world units, times the object's scale.
class Billboard : public Component {
public:
    Billboard() = default;
    Billboard(std::shared_ptr<Texture2D> tex, Vector2 s) : texture(std::move(tex)), size(s) {}
    ~Billboard() override;

    std::shared_ptr<Texture2D> texture;  // none draws plain colour
    Rect uv{0, 0, 1, 1};
    Color color = Color::white();
    Vector2 size{1, 1};
    bool lockUpAxis = false;

    std::string TypeName() const override { return "Billboard"; }
    void OnActivated() override;
    void OnDeactivated() override;

private:
    template <typename>
    friend class RegistryList;
    int _registryIndex = -1;
};

}  // namespace platform
