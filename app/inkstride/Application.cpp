/*
 * Builds one run of the game, turns its frame loop and takes it down again. Setup goes through
 * settings, data folder, log, engine, display, audio, backend and scene, and stops at the first
 * step that fails; sound alone may be missing. Turn then runs a frame and Pace ends it, by
 * sleeping or by moving the simulated clock. Signals, the window's close button and RequestStop
 * share one process-wide flag, while the level limit and a failed trace ask the engine to quit.
 */
#include "app/inkstride/Application.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include "game/config/Tuning.h"
#include "game/debug/SROptions.h"
#include "game/loop/InGameController.h"
#include "game/scene/GameComponents.h"
#include "game/scene/MainScene.h"
#include "game/trace/Trace.h"
#include "kit/analytics/ZepFacebookController.h"
#include "kit/backend/BackendStartup.h"
#include "kit/debug/ZepDebugActions.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/Screenshots.h"
#include "platform/screen/Screen.h"
#include "platform/startup/Display.h"
#include "platform/ui/UiSystem.h"

namespace app {

namespace {
// Written from a signal handler, so it has to be atomic. Nothing here clears it again.
std::atomic<bool> g_stop{false};

void OnSignal(int) { g_stop = true; }

// One frame of 1/60 s per loop turn: simulations and soaks run as fast as the machine allows.
class FastClock final : public platform::Clock {
public:
    double Now() const override { return _now; }
    // Time moves only here, so a frame sees one constant time, and 60 turns make one second
    // however long they really take.
    void Tick() { _now += 1.0 / 60.0; }

private:
    double _now = 0;
};
}  // namespace

Application::Application(Options options) : _options(std::move(options)) {}

// The order is written out because the members' own order would destroy the window before the
// engine. The engine goes while audio, window and preferences still exist; the log, being a
// member, goes after this body.
Application::~Application() {
    // The callback uses _report and _engine, so it is cut off before either is gone.
    _levelEnded.Disconnect();
    _report.reset();
    _debugPanel.reset();
    _renderer.reset();
    _engine.reset();
    _audio.reset();
    _window.reset();
    platform::Prefs::Close();
}

void Application::RequestStop() { g_stop = true; }

bool Application::Setup() {
    // A given seed makes the random source repeatable; otherwise the system picks one.
    platform::Random::Seed(_options.seed ? *_options.seed : std::random_device{}());
    try {
        auto display = platform::LoadDisplaySettings(_options.configFile);
        if (!display.Ok()) {
            platform::Log::Error(display.Error());
            return false;
        }
        _display = *display;
        // Settled before the next two steps, because the preferences and the log file both live in
        // this folder.
        _options.dataDir = platform::DataDirFor(_options, _display, DataDirName);
        platform::Prefs::Open(_options.dataDir);
        _log = std::make_unique<GameLog>(_options.dataDir, _options.verbose);
    } catch (const std::exception& e) {
        platform::Log::Error(e.what());
        return false;
    }
    // Pace casts the clock to FastClock on the strength of this same flag, so the two choices must
    // stay in step.
    if (_options.fast)
        _engine = std::make_unique<platform::Engine>(std::make_unique<FastClock>());
    else
        _engine = std::make_unique<platform::Engine>(std::make_unique<platform::MonotonicClock>());

    if (!_options.screenshotDir.empty()) platform::Screenshots::Enable(_options.screenshotDir);
    if (!OpenDisplay()) return false;
    OpenAudio();
    if (!StartBackend()) return false;
    return BuildGame();
}

bool Application::BuildGame() {
    // Opened before the scene is built, so an unusable trace file ends the start-up early.
    if (!_options.traceFile.empty() && !game::Trace::Open(_options.traceFile)) return false;
    // Malformed content stops the game before anything is shown.
    auto tuning = game::LoadGameContent(game::DefaultTuningPath());
    if (!tuning.Ok()) {
        platform::Log::Error(tuning.Error());
        return false;
    }
    // Start-up steps of the kit's services that run before the scene's own.
    ZephyrFacebook::ZepFacebookController::OnStartup();
    SROptions::OnStartup();
    if (auto scene = game::BuildGame(*tuning, _options.autoplay, _audio.get()); !scene.Ok()) {
        platform::Log::Error(scene.Error());
        return false;
    }
    _report = std::make_unique<PlayReport>();
    _levelEnded = _report->LevelFinished.Subscribe([this] {
        // With --levels 3 the third finished level asks for the quit, with exit code 0. Turn sees
        // the request before it starts another frame.
        if (_options.levels && _report->LevelsFinished() >= *_options.levels) _engine->RequestQuit(0);
    });
    return true;
}

bool Application::StartBackend() {
    auto loaded = ZephyrGM::LoadSettings(_options.configFile);
    if (!loaded.Ok()) {
        platform::Log::Error(loaded.Error());
        return false;
    }
    ZephyrGM::ApplySettings(*loaded);
    ZephyrGM::SetOffline(_options.offline);
    ZephyrGM::InstallStatusLog();
    return true;
}

// The two renderer callbacks capture this and run during frames, so _debugPanel and _uiList must
// outlive the last frame.
bool Application::OpenDisplay() {
    auto window = platform::OpenDisplay(_options.Mode(), _display);
    if (!window.Ok()) {
        platform::Log::Error(window.Error());
        return false;
    }
    _window = std::move(window).Value();
    _window->QuitRequested.Subscribe([] { g_stop = true; });
    _debugPanel = std::make_unique<platform::DebugPanel>();
    // Without a GL context the renderer gets no window at all.
    _renderer = std::make_unique<platform::Renderer>(_window->HasGlContext() ? _window.get() : nullptr);
    _renderer->SetUiLayout([this] {
        auto start = std::chrono::steady_clock::now();
        platform::UiSystem::UpdateLayout();
        _stats.uiSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    });
    _renderer->SetUiProvider([this]() -> const platform::UiDrawList* {
        auto start = std::chrono::steady_clock::now();
        _uiList.Clear();
        platform::UiSystem::BuildDrawList(_uiList);
        _debugPanel->AppendDrawList(_uiList);
        _stats.uiSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Points at a member that is cleared and refilled on the next call, so the renderer may
        // use it only until then.
        return &_uiList;
    });
    return true;
}

// Returns nothing because a run without sound is still a run: a device that fails to open gives a
// warning, and a headless run, which never asks for one, stays quiet.
void Application::OpenAudio() {
    platform::AudioDeviceOptions options;
    options.open = !_options.headless;
    // Offscreen runs have no one listening: SDL's dummy driver mixes in silence unless
    // SDL_AUDIODRIVER asks for another (disk, to hear what was mixed).
    if (_options.offscreen) options.driver = "dummy";
    _audio = std::make_unique<platform::AudioDevice>(options);
    if (_audio->IsOpen())
        platform::Log::Info("Sound: " + _audio->Driver() + " at " + std::to_string(_audio->Frequency()) + " Hz");
    else if (options.open)
        platform::Log::Warning("No sound: " + _audio->Error());
}

// At 60 frames per second the budget is 16.7 ms, so a frame that took 10 ms sleeps about 6.7 ms. A
// late frame does not sleep, and the lost time is not made up later.
void Application::Pace(double frameStart) {
    if (_options.fast) {
        static_cast<FastClock&>(_engine->clock()).Tick();
        return;
    }
    int fps = platform::Screen::targetFrameRate();
    // A target of zero or less means no cap.
    if (fps <= 0) return;
    double budget = 1.0 / fps;
    double elapsed = _engine->clock().Now() - frameStart;
    if (elapsed < budget) std::this_thread::sleep_for(std::chrono::duration<double>(budget - elapsed));
}

int Application::Run() {
    // Installed before Start, so an interrupt during set-up is kept and ends the run at the first
    // Turn.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    if (!Start()) return 1;
    while (Turn()) {}
    return Finish();
}

bool Application::Start() { return Setup(); }

bool Application::Turn() {
    if (g_stop || _engine->QuitRequested()) return false;
    double start = _engine->clock().Now();
    _engine->Frame();
    ++_stats.frames;
    // Tested after counting, so --frames 1 runs exactly one frame, and the last frame is not
    // paced.
    if (_options.frames && _stats.frames >= *_options.frames) return false;
    // The trace was asked for: a run that can no longer write it stops rather than go on unseen.
    if (game::Trace::Failed()) {
        _engine->RequestQuit(1);
        return false;
    }
    Pace(start);
    return true;
}

int Application::Finish() {
    // Set-up can fail before the engine exists, and then there are no quit callbacks to send.
    if (!_engine) return 1;
    _engine->SendAppQuit();
    // A "clear all data" debug action wipes again after the quit callbacks have saved.
    ZephyrUtils::ZepDebugActions::CompletePendingWipe();
    return _engine->ExitCode();
}

}  // namespace app
