/*
 * Keeps a renderer's material non-null and copies it on first write access, while activation and
 * destruction maintain the registry that BuildFrameDrawList walks.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/render/RenderRegistry.h"

namespace platform {

namespace {
std::shared_ptr<Material> OrDefault(std::shared_ptr<Material> material) {
    if (!material) return Material::Default();
    return material;
}
}  // namespace

MeshRenderer::MeshRenderer(PrimitiveType mesh, std::shared_ptr<Material> material)
    : _mesh(mesh), _material(OrDefault(std::move(material))) {}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    _material = OrDefault(std::move(material));
    // The new material may be shared, so the next material() call must copy again.
    _ownsInstance = false;
}

Material& MeshRenderer::material() {
    if (!_ownsInstance) {
        // The copy still points to the same main texture, so changes to the texture's pixels reach
        // the other users.
        auto instance = std::make_shared<Material>(*_material);
        instance->SetName(_material->name() + " (Instance)");
        _material = std::move(instance);
        _ownsInstance = true;
    }
    return *_material;
}

void MeshRenderer::OnActivated() { RenderRegistry::MeshRenderers().Add(this); }
void MeshRenderer::OnDeactivated() { RenderRegistry::MeshRenderers().Remove(this); }
MeshRenderer::~MeshRenderer() { RenderRegistry::MeshRenderers().Remove(this); }

}  // namespace platform
