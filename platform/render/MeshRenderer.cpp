#include "platform/render/MeshRenderer.h"

#include "platform/render/RenderRegistry.h"

namespace platform {

MeshRenderer::MeshRenderer(PrimitiveType mesh, std::shared_ptr<Material> material)
    : _mesh(mesh), _material(material ? std::move(material) : Material::Default()) {}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    _material = material ? std::move(material) : Material::Default();
    _ownsInstance = false;
}

Material& MeshRenderer::material() {
    if (!_ownsInstance) {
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
