#pragma once

#include <vector>

namespace platform {

class MeshRenderer;
class ParticleSystem;
class Billboard;
class TextLabel3D;
class Light;
class Camera;
class VirtualCamera;

// Drawables that are active and enabled, kept by their own activation callbacks so a frame's
// draw list is built without walking the scene.
template <typename T>
class RegistryList {
public:
    void Add(T* item) {
        if (item->_registryIndex >= 0) return;
        item->_registryIndex = static_cast<int>(_items.size());
        _items.push_back(item);
    }
    void Remove(T* item) {
        int i = item->_registryIndex;
        if (i < 0) return;
        _items[i] = _items.back();
        _items[i]->_registryIndex = i;
        _items.pop_back();
        item->_registryIndex = -1;
    }
    const std::vector<T*>& Items() const { return _items; }

private:
    std::vector<T*> _items;
};

struct RenderRegistry {
    static RegistryList<MeshRenderer>& MeshRenderers();
    static RegistryList<ParticleSystem>& ParticleSystems();
    static RegistryList<Billboard>& Billboards();
    static RegistryList<TextLabel3D>& TextLabels();
    static RegistryList<Light>& Lights();
    static RegistryList<Camera>& Cameras();
    static RegistryList<VirtualCamera>& VirtualCameras();
};

}  // namespace platform
