/*
 * Registers lights while they are active and uses the front entry as the main one; the destructor
 * also unregisters, so no dangling pointer stays listed.
 */
#include "platform/render/Light.h"

#include "platform/scene/Transform.h"

namespace platform {

Light::~Light() { RenderRegistry::Lights().Remove(this); }

Vector3 Light::Direction() const { return transform().Forward(); }

Light* Light::Main() {
    auto& items = RenderRegistry::Lights().Items();
    return items.empty() ? nullptr : items.front();
}

void Light::OnActivated() { RenderRegistry::Lights().Add(this); }
void Light::OnDeactivated() { RenderRegistry::Lights().Remove(this); }

}  // namespace platform
