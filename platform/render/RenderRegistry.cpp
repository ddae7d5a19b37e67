/*
 * Each accessor owns one function-local static list, built on its first call, so an object that
 * registers during another file's static initialisation still finds a constructed list. The lists
 * hold raw pointers and own nothing, so an item must be removed before it is destroyed.
 */
#include "platform/render/RenderRegistry.h"

namespace platform {

RegistryList<MeshRenderer>& RenderRegistry::MeshRenderers() {
    static RegistryList<MeshRenderer> list;
    return list;
}
RegistryList<ParticleSystem>& RenderRegistry::ParticleSystems() {
    static RegistryList<ParticleSystem> list;
    return list;
}
RegistryList<Billboard>& RenderRegistry::Billboards() {
    static RegistryList<Billboard> list;
    return list;
}
RegistryList<TextLabel3D>& RenderRegistry::TextLabels() {
    static RegistryList<TextLabel3D> list;
    return list;
}
RegistryList<Light>& RenderRegistry::Lights() {
    static RegistryList<Light> list;
    return list;
}

RegistryList<Camera>& RenderRegistry::Cameras() {
    static RegistryList<Camera> list;
    return list;
}
RegistryList<VirtualCamera>& RenderRegistry::VirtualCameras() {
    static RegistryList<VirtualCamera> list;
    return list;
}

}  // namespace platform
