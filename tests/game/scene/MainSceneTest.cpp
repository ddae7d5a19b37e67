/*
 * Starts the game scene and checks which panels, popups and level events follow: with a local
 * backend, without a network, and under the back button. Each test picks its connection state
 * first and then builds the scene, so that the start-up runs under that state. RunUntil steps the
 * frames, and the results are read partly from live objects and partly from the trace file, which
 * has to be open before the scene is built to hold the first events.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/gmdevserver/server/GmDevServer.h"
#include "game/data/PlayerData.h"
#include "game/loop/GameController.h"
#include "game/loop/InGameController.h"
#include "game/loop/VyxLevelBehaviour.h"
#include "game/painting/PaintableTriggerBehaviour.h"
#include "game/painting/PaintingController.h"
#include "game/scene/GameComponents.h"
#include "game/scene/MainScene.h"
#include "game/screens/PaintingElement.h"
#include "game/screens/SettingsPopup.h"
#include "game/trace/Trace.h"
#include "kit/backend/BackendStartup.h"
#include "kit/backend/GmSettings.h"
#include "kit/backend/ZepGm.h"
#include "kit/backend/ZepGmControllerBase.h"
#include "kit/navigation/Nav.h"
#include "kit/navigation/PanelManager.h"
#include "kit/navigation/PopupManager.h"
#include "platform/app/Application.h"
#include "platform/input/Input.h"
#include "platform/net/WebClient.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/Engine.h"
#include "testsupport/gamerun/GameRunState.h"
#include "testsupport/tempdir/TempDir.h"

namespace fs = std::filesystem;

namespace {

// The game's start-up as the program does it: content checked, backend settings applied, scene
// built, with the trace on.
class MainSceneRun : public ::testing::Test {
protected:
    void SetUp() override {
        scenetest::BeginGameRun(_dir / "data");
        _engine = std::make_unique<platform::Engine>();
        _trace = (_dir / "t.jsonl").string();
        game::Trace::Open(_trace);
        tuning = game::LoadGameContent(game::DefaultTuningPath()).Value();
    }
    // Undoes SetUp in reverse: trace, engine, run state. The scene is a local of the test body and
    // is already gone by then.
    void TearDown() override {
        game::Trace::Close();
        _engine.reset();
        scenetest::EndGameRun();
    }

    // Frames of 1/60 s; a short sleep while requests are in flight lets the server answer.
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 3000) {
        // The condition is asked before a frame and once more after the last, so one that already
        // holds costs no frame. A condition that stays false makes this a plain wait: 30 frames
        // are half a second of game time.
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            _engine->RunFrame(1.0f / 60);
            // Frames can run faster than real time, so without the pause the frame limit could be
            // used up before a reply arrives.
            if (platform::WebClient::Default().PendingCount() > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    std::vector<nlohmann::json> Events(const std::string& event) const {
        std::vector<nlohmann::json> out;
        // Reads the file from the start on each call, while the trace may still be open. A line
        // that isn't JSON makes parse throw, and the two time fields are checked on lines of other
        // events too.
        std::ifstream in(_trace);
        for (std::string line; std::getline(in, line);) {
            auto j = nlohmann::json::parse(line);
            EXPECT_TRUE(j.contains("gameTime") && j.contains("realTime")) << line;
            if (j["event"] == event) out.push_back(j);
        }
        return out;
    }
    bool LevelLoaded() {
        auto* inGame = Game::Scripts::Controllers::InGameController::Instance();
        return inGame && inGame->CurrentLevel();
    }

    game::Tuning tuning;
    testsupport::TempDir _tempDir{"scene"};
    fs::path _dir = _tempDir.Path();

private:
    std::string _trace;
    std::unique_ptr<platform::Engine> _engine;
};

TEST_F(MainSceneRun, WithTheBackendTheFirstLevelLoadsAfterTheHandshake) {
    gmdev::GmDevServerOptions options;
    // Port 0 lets the system pick a free one, so BaseUrl is read after Start.
    options.port = 0;
    options.dataDir = _dir / "gm";
    options.verbose = false;
    gmdev::GmDevServer server(options);
    server.Start();
    ZephyrGM::GmSettings settings;
    settings.TrackerUrl = server.BaseUrl();
    // The server's own certificate serves as the CA bundle, so the client can verify the local
    // connection.
    settings.CaBundle = server.CertificatePath().string();
    ASSERT_TRUE(ZephyrGM::ApplySettings(settings));
    // Keeps the outcome from depending on the network of the machine that runs the test.
    platform::Application::SetReachabilityOverride(platform::NetworkReachability::ReachableViaLocalAreaNetwork);

    game::MainScene scene = game::BuildMainScene(tuning).Value();
    ASSERT_TRUE(scene.backend);
    EXPECT_TRUE(scene.panelManager->CompareActiveContentType("LoadingPanel"));
    ASSERT_TRUE(RunUntil([&] { return LevelLoaded(); }));
    // The phase and panel events may come a little after the level itself, so they get half a
    // second.
    RunUntil([] { return false; }, 30);
    server.Stop();

    auto statuses = Events("BackendStatus");
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.back()["status"], "Initialized");
    auto loaded = Events("LevelLoaded");
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0]["playerLevel"], 1);
    EXPECT_EQ(loaded[0]["name"], tuning.levels[0]);
    auto phases = Events("PhaseChanged");
    ASSERT_FALSE(phases.empty());
    EXPECT_EQ(phases[0]["phase"], "Painting");
    auto opened = Events("PanelOpened");
    // The size is asserted first because opened[1] below is not bounds-checked.
    ASSERT_GE(opened.size(), 2u);
    EXPECT_EQ(opened[0]["contentType"], "LoadingPanel");
    EXPECT_EQ(opened[1]["contentType"], "InGamePanel");
    EXPECT_EQ(Events("PanelClosed").at(0)["contentType"], "LoadingPanel");
}

TEST_F(MainSceneRun, OfflineTheLevelLoadsFromTheStoredSettings) {
    ZephyrGM::SetOffline(true);
    game::MainScene scene = game::BuildMainScene(tuning).Value();
    ASSERT_TRUE(RunUntil([&] { return LevelLoaded(); }, 200));
    auto statuses = Events("BackendStatus");
    ASSERT_FALSE(statuses.empty());
    // The last status still waits for a network, so the level did not need a finished handshake.
    EXPECT_EQ(statuses.back()["status"], "WaitingToConnectInternet");
    EXPECT_EQ(Events("LevelLoaded").size(), 1u);
}

TEST_F(MainSceneRun, BackButtonPressesDoneInACanvasAndOpensTheSettingsOnTheBoard) {
    using CpiTemplate::Game::Scripts::Behaviours::BodyPartType;
    ZephyrGM::SetOffline(true);
    game::MainScene scene = game::BuildMainScene(tuning).Value();
    auto* painting = scene.painting.controller.Get();
    ASSERT_TRUE(RunUntil([&] { return LevelLoaded(); }, 200));
    RunUntil([] { return false; }, 120);
    // Press and release go in together, then 40 frames, two thirds of a second, leave time for the
    // popup or the canvas to react.
    auto back = [&] {
        platform::Input::Inject(platform::KeySample{platform::KeyCode::Escape, true});
        platform::Input::Inject(platform::KeySample{platform::KeyCode::Escape, false});
        RunUntil([] { return false; }, 40);
    };
    auto popupShown = [] {
        auto* popups = ZephyrNavigation::Nav::Popup();
        return popups && popups->CompareActiveContentType("SettingsPopup");
    };

    back();
    EXPECT_TRUE(popupShown()) << "back on the board opens the settings";
    ASSERT_EQ(Events("PopupOpened").size(), 1u);
    EXPECT_EQ(Events("PopupOpened")[0]["contentType"], "SettingsPopup");
    // Raising onClick runs the button's handlers without a pointer having to hit it.
    scene.settingsPopup->_soundButton->onClick.Raise();
    EXPECT_FALSE(Game::Scripts::Models::PlayerData::Instance().Sound());
    back();
    EXPECT_FALSE(popupShown()) << "back closes the settings again";
    EXPECT_TRUE(scene.panelManager->CompareActiveContentType("InGamePanel"));
    auto* settingsButton = scene.screens.paintingElement->_settingsButton.Get();
    ASSERT_TRUE(settingsButton->gameObject().ActiveInHierarchy());
    settingsButton->onClick.Raise();
    RunUntil([] { return false; }, 40);
    EXPECT_TRUE(popupShown()) << "the HUD's settings button opens the same card";
    scene.settingsPopup->_resumeButton->onClick.Raise();
    RunUntil([] { return false; }, 40);
    EXPECT_FALSE(popupShown());

    CpiTemplate::Game::Scripts::Behaviours::PaintableTriggerBehaviour::OnPaintableSelected.Raise(
        scene.painting.canvases[0].Get());
    // The selection may take effect some frames later, so the body part is awaited for up to five
    // seconds of game time.
    ASSERT_TRUE(RunUntil([&] { return painting->CurrentPaintingBodyPart() != BodyPartType::None; }, 300));
    EXPECT_FALSE(settingsButton->gameObject().ActiveInHierarchy()) << "no settings while a canvas is zoomed in";
    back();
    EXPECT_EQ(painting->CurrentPaintingBodyPart(), BodyPartType::None) << "back in a canvas does what DONE does";
    EXPECT_EQ(painting->CurrentPaintableElement(), nullptr);
    EXPECT_FALSE(popupShown());
    // Still the two from before, one by the back key and one by the HUD button; the press in the
    // canvas added none.
    EXPECT_EQ(Events("PopupOpened").size(), 2u);
    EXPECT_TRUE(settingsButton->gameObject().ActiveInHierarchy());
}

}  // namespace
