/*
 * Builds the world that the runner tests play in: a seeded random source, an engine, a level with
 * its controller and silent hints, and helpers that lay down track boxes and spawn runners. SetUp
 * puts the level in place before the test body starts, and the engine owns the scene objects, so
 * the raw pointers and the references handed out last only until it is reset. A test lays its
 * track, adds runners, moves the level on with ToCountDown or StartRace, then advances time with
 * Steps. StartRace completes phases until Running is reached, so it must be called before the race
 * is over.
 */
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "game/characters/BotBehaviour.h"
#include "game/characters/CharacterAnimationController.h"
#include "game/characters/ICharacterSkin.h"
#include "game/characters/InputController.h"
#include "game/characters/PlayerBehaviour.h"
#include "game/characters/RunnerBuilder.h"
#include "game/characters/states/CharacterStates.h"
#include "game/config/Tuning.h"
#include "game/loop/InGameController.h"
#include "game/loop/SilentTutorialPlayer.h"
#include "game/loop/VyxLevelBehaviour.h"
#include "platform/animation/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Layers.h"
#include "platform/time/Time.h"
#include "platform/tween/Tweens.h"

namespace chars_test {

namespace B = CpiTemplate::Game::Scripts::Behaviours;
using platform::GameObject;
using platform::Vector3;

// Bonuses are set to zero for each listed mini game type, so a test's expectations depend on the
// base values alone.
inline game::RunnerTuning Tuning(const std::string& name, float run = 5, float swim = 4, float climb = 3,
                                 float hit = 20, float lift = 6) {
    game::RunnerTuning t;
    t.name = name;
    t.bodyColor = platform::Color(0.2f, 0.5f, 0.9f, 1);
    t.miniGameValues[B::MiniGameType::Swim] = swim;
    t.miniGameValues[B::MiniGameType::Climb] = climb;
    t.miniGameValues[B::MiniGameType::Run] = run;
    t.miniGameValues[B::MiniGameType::Hit] = hit;
    t.miniGameValues[B::MiniGameType::Lift] = lift;
    for (auto type : B::AllMiniGameTypes) t.bonusValues[type] = 0;
    t.rotationSpeed = 5;
    return t;
}

// A fresh engine with a race level that the runners play on, and helpers for track geometry.
class CharacterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Seeded before the engine and level exist, so that random draws made while building them
        // repeat from run to run. Fresh doesn't seed again: its new level carries on the same
        // sequence.
        platform::Random::Seed(7);
        engine = std::make_unique<platform::Engine>();
        BuildLevel();
    }
    void TearDown() override { engine.reset(); }

    // Starts over in a new engine (for tables of cases).
    void Fresh() {
        // The old engine is destroyed first. Assigning the new one directly would construct it
        // while the old one was still alive, leaving two for a moment.
        engine.reset();
        engine = std::make_unique<platform::Engine>();
        BuildLevel();
    }
    // The level, its controller and the hints without visuals that the level and the player share.
    void BuildLevel() {
        // Comes first because the controller below is given this pointer. A second call, through
        // Fresh, overwrites both raw pointers, which would otherwise point into the destroyed
        // engine.
        tutorials = &GameObject::Create("Tutorials").AddComponent<Game::Scripts::SilentTutorialPlayer>();
        GameObject& levelObject = GameObject::Create("Level");
        level = &levelObject.AddComponent<B::VyxLevelBehaviour>();
        auto& inGame =
            GameObject::Create("InGameController").AddComponent<Game::Scripts::Controllers::InGameController>();
        inGame._tutorials = tutorials;
        inGame.SetCurrentLevel(level);
    }

    static int Layer(const char* name) { return platform::Layers::NameToLayer(name); }

    // A solid or trigger box between two corners.
    GameObject& Box(const std::string& name, Vector3 min, Vector3 max, const char* layer, const std::string& tag = "",
                    bool trigger = false, platform::Transform* parent = nullptr) {
        GameObject& go = GameObject::Create(name, parent);
        go.SetLayer(Layer(layer));
        if (!tag.empty()) go.SetTag(tag);
        // The box is placed by its centre and sized by the span of its corners. Ground() runs from
        // (-10, -1, -10) to (10, 0, 200), which gives centre (0, -0.5, 95) and size (20, 1, 210),
        // with the upper face at y = 0.
        go.transform().SetPosition((min + max) * 0.5f);
        auto& box = go.AddComponent<platform::BoxCollider>();
        box.SetSize(max - min);
        box.SetIsTrigger(trigger);
        return go;
    }
    void Ground(float top = 0) { Box("Ground", {-10, top - 1, -10}, {10, top, 200}, "Ground"); }
    // Side walls with their inner faces at x = left and x = right.
    void Walls(float left, float right) {
        Box("LeftWall", {left - 1, 0, -10}, {left, 3, 200}, "Wall");
        Box("RightWall", {right, 0, -10}, {right + 1, 3, 200}, "Wall");
    }
    GameObject& Trigger(const std::string& tag, float zMin, float zMax) {
        return Box(tag + "Trigger", {-3, 0, zMin}, {3, 3, zMax}, "Trigger", tag, true);
    }

    B::CharacterBehaviour& Bot(const std::string& name = "Bot", Vector3 at = {}) {
        auto& runner = B::BuildRunner(Tuning(name), false);
        runner.transform().SetPosition(at);
        return runner;
    }
    B::PlayerBehaviour& Player(Vector3 at = {}) {
        // The cast is unchecked and relies on the true argument making BuildRunner attach a
        // PlayerBehaviour.
        auto& runner = static_cast<B::PlayerBehaviour&>(B::BuildRunner(Tuning("Player"), true));
        runner._tutorials = tutorials;
        runner.transform().SetPosition(at);
        return runner;
    }

    // Painting -> PreparingToRun -> CountDown.
    void ToCountDown() {
        // Three completions, one for each phase left behind or entered on the way, so this counts
        // from a level that is still in Painting.
        for (int i = 0; i < 3; ++i) level->CompleteCurrentGamePhase();
    }
    // Into Running, without the swerve slow motion (that belongs to the level's own tests).
    void StartRace() {
        while (level->GamePhase() != B::GamePhaseType::Running) level->CompleteCurrentGamePhase();
        // Tweens are killed before the scale is set, so that none left over can write over the 1.
        tutorials->StopActive();
        platform::Tweens::KillAll();
        platform::Time::SetTimeScale(1);
    }
    // Whole physics steps at the fixed step.
    void Steps(int count) {
        for (int i = 0; i < count; ++i) engine->RunFrame(platform::Time::fixedDeltaTime());
    }
    static bool Param(B::CharacterBehaviour& runner, const char* name) {
        return runner.CharacterAnimationController()->Anim()->GetBool(name);
    }

    std::unique_ptr<platform::Engine> engine;
    // Not owned: BuildLevel sets both pointers, and they are valid only as long as the engine.
    B::VyxLevelBehaviour* level = nullptr;
    Game::Scripts::SilentTutorialPlayer* tutorials = nullptr;
};

}  // namespace chars_test
