#pragma once

#include <memory>

#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderRegistry.h"
#include "platform/scene/Component.h"

namespace platform {

// Draws one primitive mesh with a material at its object's transform.
class MeshRenderer : public Component {
public:
    explicit MeshRenderer(PrimitiveType mesh = PrimitiveType::Box, std::shared_ptr<Material> material = nullptr);

    PrimitiveType mesh() const { return _mesh; }
    void SetMesh(PrimitiveType mesh) { _mesh = mesh; }

    // The material as assigned, possibly shared with other renderers.
    const std::shared_ptr<Material>& sharedMaterial() const { return _material; }
    void SetSharedMaterial(std::shared_ptr<Material> material);
    // This renderer's own material: the first call copies the shared one (named "<name> (Instance)"),
    // so changes made through it affect this renderer only.
    Material& material();
    bool HasMaterialInstance() const { return _ownsInstance; }

    std::string TypeName() const override { return "MeshRenderer"; }
    void OnActivated() override;
    void OnDeactivated() override;
    ~MeshRenderer() override;

private:
    template <typename>
    friend class RegistryList;
    int _registryIndex = -1;
    PrimitiveType _mesh;
    std::shared_ptr<Material> _material;
    bool _ownsInstance = false;
};

}  // namespace platform
