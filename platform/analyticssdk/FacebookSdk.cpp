/*
 * Runs initialization as a small state machine held in static fields and gates app activations on
 * its outcome. Init stores both callbacks and defers to a one-shot Network-stage hook, or finishes
 * at once without an engine; CompleteInit then decides success by the application id. SetAppId
 * therefore has to run before completion, and ActivateApp after it.
 */
#include "platform/analyticssdk/FacebookSdk.h"

#include <memory>

#include <nlohmann/json.hpp>

#include "platform/analyticssdk/AnalyticsOutbox.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"

namespace platform {

void FacebookSdk::Init(InitDelegate onInitComplete, HideGameDelegate onHideGame) {
    if (_initializing) {
        Log::Warning("Facebook: initialization is already under way");
        return;
    }
    _onInitComplete = std::move(onInitComplete);
    _onHideGame = std::move(onHideGame);
    _initializing = true;
    Engine* engine = Engine::Current();
    if (!engine) {
        CompleteInit();
        return;
    }
    // The hook has to remove itself, yet its id exists only after AddHook returns, so the lambda
    // reads it through shared storage filled in afterwards.
    auto id = std::make_shared<Engine::HookId>(0);
    *id = engine->AddHook(FrameStage::Network, [id] {
        if (Engine* current = Engine::Current()) current->RemoveHook(*id);
        CompleteInit();
    });
}

void FacebookSdk::CompleteInit() {
    _initializing = false;
    // The callback runs on failure too, so callers learn the outcome from IsInitialized.
    if (_appId.empty()) {
        Log::Error("Facebook: no application id is configured; the SDK stays uninitialized");
    } else {
        _initialized = true;
    }
    // The callback may start a new initialization: hand it over before calling.
    auto callback = std::move(_onInitComplete);
    _onInitComplete = {};
    if (callback) callback();
}

void FacebookSdk::ActivateApp() {
    if (!_initialized) {
        Log::Warning("Facebook: ActivateApp before the SDK is initialized; ignored");
        return;
    }
    ++_activations;
    nlohmann::ordered_json line;
    line["sdk"] = "Facebook";
    line["event"] = "fb_mobile_activate_app";
    line["appId"] = _appId;
    line["advertiserTrackingEnabled"] = _advertiserTracking;
    AnalyticsOutbox::Append(AnalyticsOutbox::FacebookFile, line);
}

void FacebookSdk::SetAdvertiserTrackingEnabled(bool enabled) { _advertiserTracking = enabled; }

void FacebookSdk::NotifyGameShown(bool isGameShown) {
    if (_onHideGame) _onHideGame(isGameShown);
}

void FacebookSdk::Reset() {
    _initialized = false;
    _initializing = false;
    _advertiserTracking = false;
    _activations = 0;
    _appId = DefaultAppId;
    _onInitComplete = {};
    _onHideGame = {};
}

}  // namespace platform
