/*
 * Creates one polling component per engine and ties its hook to the component's lifetime, added in
 * OnCreate and removed in OnDestroyed.
 */
#include "platform/app/WebClientPump.h"

#include "platform/net/WebClient.h"
#include "platform/scene/GameObject.h"

namespace platform {

void WebClientPump::Ensure() {
    Engine* engine = Engine::Current();
    if (!engine) return;
    for (WebClientPump* pump : engine->scene().FindAll<WebClientPump>(true))
        if (pump->_engine == engine) return;
    GameObject& host = GameObject::Create(ObjectName);
    host.SetSurvivesSceneLoad(true);
    host.AddComponent<WebClientPump>();
}

void WebClientPump::OnCreate() {
    _engine = Engine::Current();
    if (_engine) _hook = _engine->AddHook(FrameStage::Network, [] { WebClient::Default().Poll(); });
}

void WebClientPump::OnDestroyed() {
    // The stored pointer is only compared until it matches the current engine, so a hook id never
    // reaches a different engine.
    if (_engine && _hook != 0 && Engine::Current() == _engine) _engine->RemoveHook(_hook);
    _hook = 0;
    _engine = nullptr;
}

}  // namespace platform
