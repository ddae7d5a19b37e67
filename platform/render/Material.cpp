/*
 * Holds the one default material, built on first use and shared by every caller.
 */
#include "platform/render/Material.h"

namespace platform {

const std::shared_ptr<Material>& Material::Default() {
    static const std::shared_ptr<Material> material = std::make_shared<Material>(Color::white(), "Default-Material");
    return material;
}

}  // namespace platform
