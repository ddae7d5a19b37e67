#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Engine.h"

namespace platform {

// Polls WebClient::Default() in the Network stage of every frame of the engine it lives in.
// Ensure() adds one (on a hidden object that survives scene loads) unless the scene has one.
class WebClientPump : public Component {
public:
    static constexpr const char* ObjectName = "_WebClientPump";

    static void Ensure();

    void OnCreate() override;
    void OnDestroyed() override;

private:
    Engine* _engine = nullptr;
    Engine::HookId _hook = 0;
};

}  // namespace platform
