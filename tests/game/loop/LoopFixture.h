#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/config/Tuning.h"
#include "game/data/PlayerData.h"
#include "game/loop/InGameController.h"
#include "game/loop/VyxLevelBehaviour.h"
#include "game/scene/GameComponents.h"
#include "game/scene/MainScene.h"
#include "game/trace/Trace.h"
#include "kit/backend/ZepGmControllerBase.h"
#include "platform/core/Random.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/Engine.h"
#include "testsupport/tempdir/TempDir.h"

// The main scene on the manual clock, without the backend controller: tests open the start-up
// gate themselves. The trace goes to a temp file that Events() reads back.
class LoopFixture : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Prefs::Open(_dir.String());
        _engine = std::make_unique<platform::Engine>();
        platform::Random::Seed(7);
        _tracePath = _dir.String() + "/trace.jsonl";
        game::Trace::Open(_tracePath);
        tuning = game::LoadGameContent(game::DefaultTuningPath()).Value();
    }
    void TearDown() override {
        game::Trace::Close();
        _engine.reset();
        platform::Prefs::Close();
    }

    // Builds the scene with these levels and the player at `playerLevel` (first-level flag off).
    void Build(std::vector<std::string> levels = {}, int playerLevel = 1) {
        if (!levels.empty()) tuning.levels = std::move(levels);
        scene =
            game::BuildMainScene(tuning, {.withBackendController = false, .withScreens = false, .withPainting = false})
                .Value();
        auto& player = Game::Scripts::Models::PlayerData::Instance();
        player.SetPlayerLevel(playerLevel);
        player.SetFirstLevelCompleted(false);
    }
    // Opens the start-up gate and runs until the crossfade has covered the screen and the level
    // is in place.
    void StartGame() {
        ZephyrGM::ZepGmControllerBase::SetIsInitialized(true);
        _engine->RunFor(tuning.crossfadeIn + 0.05f);
    }

    platform::Engine& engine() { return *_engine; }
    CpiTemplate::Game::Scripts::Behaviours::VyxLevelBehaviour* Level() {
        auto* inGame = Game::Scripts::Controllers::InGameController::Instance();
        return inGame ? inGame->CurrentLevel() : nullptr;
    }
    void AdvanceTo(CpiTemplate::Game::Scripts::Behaviours::GamePhaseType phase) {
        while (Level()->GamePhase() != phase) Level()->CompleteCurrentGamePhase();
    }

    // Every trace line as JSON; `event` filters.
    std::vector<nlohmann::json> Events(const std::string& event = {}) const {
        std::vector<nlohmann::json> out;
        std::ifstream in(_tracePath);
        std::string line;
        while (std::getline(in, line)) {
            auto j = nlohmann::json::parse(line);
            if (event.empty() || j["event"] == event) out.push_back(j);
        }
        return out;
    }

    game::Tuning tuning;
    game::MainScene scene;

private:
    testsupport::TempDir _dir{"loop"};
    std::string _tracePath;
    std::unique_ptr<platform::Engine> _engine;
};
