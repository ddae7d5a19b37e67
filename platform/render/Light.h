#pragma once

#include "platform/math/Color.h"
#include "platform/math/Vector.h"
#include "platform/render/RenderRegistry.h"
#include "platform/scene/Component.h"

namespace platform {

// The scene's directional light: it shines along its transform's forward axis.
class Light : public Component {
public:
    Light() = default;
    Light(Color c, float i) : color(c), intensity(i) {}
    ~Light() override;

    Color color = Color::white();
    float intensity = 1.0f;

    Vector3 Direction() const;

    // The light the renderer uses: the first active and enabled one, none without.
    static Light* Main();

    std::string TypeName() const override { return "Light"; }
    void OnActivated() override;
    void OnDeactivated() override;

private:
    template <typename>
    friend class RegistryList;
    int _registryIndex = -1;
};

}  // namespace platform
