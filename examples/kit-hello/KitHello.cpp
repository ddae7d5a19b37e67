#include "examples/kit-hello/KitHello.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>
#include <utility>

#include "examples/kit-hello/HelloPanel.h"
#include "examples/kit-hello/HelloPopup.h"
#include "examples/kit-hello/LaunchCounter.h"
#include "kit/analytics/AnalyticsStartup.h"
#include "kit/analytics/ZepAnalyticsController.h"
#include "kit/backend/BackendStartup.h"
#include "kit/backend/ZepGm.h"
#include "kit/backend/ZepGmControllerBase.h"
#include "kit/navigation/CommonScreens.h"
#include "kit/navigation/CommonUiController.h"
#include "kit/navigation/Nav.h"
#include "kit/runtime/InternetConnectionController.h"
#include "kit/runtime/ZepLog.h"
#include "kit/runtime/coroutines/CoroutineController.h"
#include "platform/core/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/Screenshots.h"
#include "platform/scene/Layers.h"
#include "platform/startup/Display.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

namespace kithello {

namespace {

std::atomic<bool> g_stop{false};
void OnSignal(int) { g_stop = true; }

constexpr int FramesPerSecond = 60;
// The welcome card closes itself after this many seconds of real time unless closed before.
constexpr float PopupSeconds = 5.0f;
constexpr const char* ClosePopupKey = "kit-hello.ClosePopup";

using platform::GameObject;
using platform::Log;
using namespace ZephyrNavigation;

}  // namespace

KitHello::KitHello(HelloOptions options) : _options(std::move(options)) {}

KitHello::~KitHello() {
    _connections.clear();
    _renderer.reset();
    _engine.reset();
    _window.reset();
    platform::Prefs::Close();
}

bool KitHello::Setup() {
    ZephyrLog::ZepLog::IsDebugModeOn = _options.verbose;
    // The window size and data folder come from the settings file, as for the game.
    auto display = platform::LoadDisplaySettings(_options.configFile);
    if (!display.Ok()) {
        Log::Error(display.Error());
        return false;
    }
    _display = *display;
    _options.dataDir = platform::DataDirFor(_options, _display, HelloDataDirName);
    try {
        // The preferences store: stats, the backend's identity and records, the analytics outboxes' folder.
        platform::Prefs::Open(_options.dataDir);
    } catch (const std::exception& e) {
        Log::Error(e.what());
        return false;
    }
    _engine = std::make_unique<platform::Engine>(std::make_unique<platform::MonotonicClock>());
    if (!_options.screenshotDir.empty()) platform::Screenshots::Enable(_options.screenshotDir);
    if (!OpenDisplay() || !StartBackend()) return false;
    Log::Info("kit-hello: launch " + std::to_string(LaunchCounter::CountLaunch()));
    BuildScene();
    return true;
}

bool KitHello::StartBackend() {
    // The game's settings file: tracker URL, game id, CA bundle, secret key (the environment wins).
    auto loaded = ZephyrGM::LoadSettings(_options.configFile);
    if (!loaded.Ok()) {
        Log::Error(loaded.Error());
        return false;
    }
    ZephyrGM::ApplySettings(*loaded);
    ZephyrGM::SetOffline(_options.offline);
    ZephyrGM::InstallStatusLog();
    return true;
}

bool KitHello::OpenDisplay() {
    auto window = platform::OpenDisplay(_options.Mode(), _display);
    if (!window.Ok()) {
        Log::Error(window.Error());
        return false;
    }
    _window = std::move(window).Value();
    _connections.emplace_back(_window->QuitRequested.Subscribe([] { g_stop = true; }));
    _renderer = std::make_unique<platform::Renderer>(_window->HasGlContext() ? _window.get() : nullptr);
    _renderer->SetUiProvider([this]() -> const platform::UiDrawList* {
        _uiList.Clear();
        platform::UiSystem::BuildDrawList(_uiList);
        return &_uiList;
    });
    return true;
}

void KitHello::BuildScene() {
    // The backend controller lives for the whole run: it starts the connectivity monitor and the
    // handshake, reports sessions, and opens the start-up gate once remote settings are ready.
    ZephyrGM::CreateBackendController();
    ZephyrAnalytics::CreateAnalyticsController();

    // Navigation: the holder, a panel manager and a canvas for its panels; the common screens add
    // the popup and overlay managers, the dimming and the kit's own views (loading panel included).
    GameObject& navigation = GameObject::Create("Navigation");
    auto& holder = navigation.AddComponent<KorNavigation>();
    auto& panels = GameObject::Create("PanelManager", &navigation.transform()).AddComponent<PanelManager>();
    holder.PanelManager = &panels;
    GameObject& panelCanvas = GameObject::Create("PanelCanvas", &navigation.transform());
    panelCanvas.SetLayer(platform::Layers::NameToLayer("UI"));
    panelCanvas.AddComponent<platform::Canvas>().SetSortingOrder(10);
    platform::RectTransform::Of(panelCanvas);

    CommonScreensSetup setup;
    setup.parent = &navigation.transform();
    setup.navigation = &holder;
    setup.panelManager = &panels;
    setup.panelRoot = &panelCanvas.transform();
    CommonScreens common = BuildCommonScreens(setup);
    CommonUiController::Initialize();

    // The example's own views, defined under their content types.
    panels.AddDefinition(HelloPanel::ContentTypeName, &HelloPanel::Build(panelCanvas.transform()));
    common.popupManager->AddDefinition(HelloPopup::ContentTypeName, &HelloPopup::Build(common.popupRoot->transform()));

    WatchProgress();
    Nav::Panel()->Open("LoadingPanel");
    // The start-up gate opens after the handshake (or from stored settings when offline): the
    // loading panel gives way to the example's panel then.
    _connections.emplace_back(ZephyrGM::ZepGmControllerBase::DoAfterInitialized([] {
        Nav::Panel()->ChangePanel(HelloPanel::ContentTypeName);
        ZephyrAnalytics::AnalyticsParameters parameters;
        parameters.Set("launch", LaunchCounter::Count());
        ZephyrAnalytics::ZepAnalyticsController::Report("HelloStarted", std::nullopt, parameters);
    }));
}

// Plain log lines for what the kit does, and the popup's life: queued when the panel opens,
// closed after a few seconds by a keyed delayed action.
void KitHello::WatchProgress() {
    PanelManager* panels = Nav::Panel();
    _connections.emplace_back(panels->Opened.Subscribe([](const std::string& type) {
        Log::Info("kit-hello: panel opened: " + type);
        if (type == HelloPanel::ContentTypeName && !Nav::Popup()->ExistsInQueue(HelloPopup::ContentTypeName))
            Nav::Popup()->Register(HelloPopup::ContentTypeName, NavigationType::Queue);
    }));
    _connections.emplace_back(PopupManager::PopupOpened.Subscribe([this](const std::string& type) {
        Log::Info("kit-hello: popup opened: " + type);
        if (type != HelloPopup::ContentTypeName) return;
        _popupShown = true;
        _screenshotDue = platform::Screenshots::Enabled();
        // Keyed: a second popup before the first timed out replaces the pending close.
        ZephyrCoroutine::CoroutineController::DoAfterGivenTime(
            PopupSeconds,
            [] {
                PopupManager* popups = Nav::Popup();
                if (popups && popups->CompareActiveContentType(HelloPopup::ContentTypeName)) popups->Close();
            },
            ClosePopupKey, true);
    }));
    _connections.emplace_back(PopupManager::PopupClosed.Subscribe(
        [](const std::string& type) { Log::Info("kit-hello: popup closed: " + type); }));
    _connections.emplace_back(ZephyrUtils::InternetConnectionController::StatusChanged().Subscribe([](bool connected) {
        Log::Info(connected ? "kit-hello: connection available" : "kit-hello: connection lost");
    }));
}

int KitHello::Run() {
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    if (!Setup()) return 1;

    long frames = 0;
    bool done = false;
    while (!g_stop && !_engine->QuitRequested()) {
        const double start = _engine->clock().Now();
        _engine->Frame();
        ++frames;
        // The frame just drawn shows the popup fully open.
        if (std::exchange(_screenshotDue, false)) platform::Screenshots::Take("kit-hello-popup");
        done = _popupShown && ZephyrGM::ZepGm::IsInitialized();
        if (_options.quitAfterHandshake && done) break;
        if (_options.frames && frames >= *_options.frames) break;
        const double left = 1.0 / FramesPerSecond - (_engine->clock().Now() - start);
        if (left > 0) std::this_thread::sleep_for(std::chrono::duration<double>(left));
    }
    // The quit callbacks: the backend controller stores the last-active time and ends the session.
    _engine->SendAppQuit();
    if (_options.quitAfterHandshake && !done) {
        Log::Error("kit-hello: stopped after " + std::to_string(frames) +
                   " frames without a handshake and the popup (GM status: " +
                   ZephyrGM::ToString(ZephyrGM::ZepGm::Status()) + ")");
        return 3;
    }
    return _engine->ExitCode();
}

}  // namespace kithello
