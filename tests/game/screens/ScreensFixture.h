/*
 * Starts an engine on a temporary data folder, builds the screens under a canvas and lets tests
 * step the frames by hand. SetUp leaves out the screens, so Build has to run before a test uses
 * panels, screens or Level. Level passes the built tutorial controller on to the in-game
 * controller. Game events go to a trace file in the same folder, which Events reads back as JSON.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/data/PlayerData.h"
#include "game/loop/InGameController.h"
#include "game/loop/VyxLevelBehaviour.h"
#include "game/screens/ScreenBuilder.h"
#include "game/screens/ScreensTuning.h"
#include "game/screens/TutorialController.h"
#include "game/trace/Trace.h"
#include "kit/navigation/PanelManager.h"
#include "kit/stats/PlayerStats.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/screen/Screen.h"
#include "platform/time/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "testsupport/tempdir/TempDir.h"

// The screens in a bare scene on the manual clock: a panel manager with the in-game and
// game-over panels, the tutorial hints and, on request, a race level whose phases tests drive
// (it plays its hints on the screens' tutorial controller).
class ScreensFixture : public ::testing::Test {
protected:
    using Phase = CpiTemplate::Game::Scripts::Behaviours::GamePhaseType;

    void SetUp() override {
        platform::Prefs::Open(_dir);
        platform::Screen::SetSize(540, 960);
        _engine = std::make_unique<platform::Engine>();
        // A fixed seed makes random choices repeat from run to run.
        platform::Random::Seed(11);
        Plugins::KorStats::PlayerStats::Initialize(Game::Scripts::Models::PlayerData::CreateDefaultStats());
        _tracePath = _dir + "/trace.jsonl";
        game::Trace::Open(_tracePath);
    }
    // The engine is destroyed while Prefs is still open, so components can still reach the
    // preferences as they go.
    void TearDown() override {
        game::Trace::Close();
        _engine.reset();
        platform::Prefs::Close();
    }

    void Build(const Game::Scripts::UI::ScreensTuning& tuning = {}, int countdownStart = 3) {
        auto& nav = platform::GameObject::Create("Navigation");
        panels = &nav.AddComponent<ZephyrNavigation::PanelManager>();
        auto& canvas = platform::GameObject::Create("PanelCanvas");
        canvas.AddComponent<platform::Canvas>().SetSortingOrder(10);
        platform::RectTransform::Of(canvas);
        screens = game::BuildScreens(canvas.transform(), *panels, tuning, countdownStart).Value();
        // One frame passes here so that the new components have been updated before the test
        // touches them.
        engine().RunFrame(1 / 60.0f);
    }
    // A race level with no track: only its phase clock is used.
    CpiTemplate::Game::Scripts::Behaviours::VyxLevelBehaviour& Level() {
        // Created on first use. Later calls return the same level, so its phase carries on from
        // where the test left it.
        if (!_level.Get()) {
            _level = &platform::GameObject::Create("Level")
                          .AddComponent<CpiTemplate::Game::Scripts::Behaviours::VyxLevelBehaviour>();
            auto& inGame = platform::GameObject::Create("InGameController")
                               .AddComponent<Game::Scripts::Controllers::InGameController>();
            // Assigned before SetCurrentLevel, so the controller already has its hints when the
            // level arrives.
            inGame._tutorials = screens.tutorialController;
            inGame.SetCurrentLevel(_level.Get());
        }
        return *_level.Get();
    }
    // A fresh painting phase (the phase clock wraps from Finished).
    void StartPainting() {
        // Passing through Finished forces a new round. If the level were already painting,
        // advancing straight to that phase would complete nothing and leave the old phase running.
        AdvanceTo(Phase::Finished);
        Level().CompleteCurrentGamePhase();
    }
    // Does nothing when the level is already in the wanted phase, and reaches an earlier phase
    // through the wrap.
    void AdvanceTo(Phase phase) {
        while (Level().GamePhase() != phase) Level().CompleteCurrentGamePhase();
    }
    // Reads the whole trace again on each call, while it is still open for writing. An object
    // without an "event" key compares as null and is left out.
    std::vector<nlohmann::json> Events(const std::string& event) const {
        std::vector<nlohmann::json> out;
        std::ifstream in(_tracePath);
        std::string line;
        while (std::getline(in, line)) {
            auto j = nlohmann::json::parse(line);
            if (j["event"] == event) out.push_back(j);
        }
        return out;
    }

    platform::Engine& engine() { return *_engine; }
    ZephyrNavigation::PanelManager* panels = nullptr;
    game::Screens screens;

private:
    testsupport::TempDir _tempDir{"screens"};
    // Members are initialised in declaration order, so _tempDir must stay above this line, which
    // takes its path.
    std::string _dir = _tempDir.String(), _tracePath;
    std::unique_ptr<platform::Engine> _engine;
    platform::Ref<CpiTemplate::Game::Scripts::Behaviours::VyxLevelBehaviour> _level;
};
