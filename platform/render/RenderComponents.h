#pragma once

namespace platform {

// Registers the prefab types "MeshRenderer", "Light", "SkyBox", "Camera", "VirtualCamera",
// "CameraBrain", "ParticleSystem", "Billboard" and "TextLabel3D" with the ComponentRegistry.
void RegisterRenderComponents();

}  // namespace platform
