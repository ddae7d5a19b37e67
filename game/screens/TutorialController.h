#pragma once

#include <functional>
#include <string>

#include "game/core/ITutorialPlayer.h"
#include "game/screens/TutorialBase.h"
#include "kit/runtime/SerializableDictionary.h"
#include "kit/runtime/SingletonBehaviour.h"
#include "platform/core/Object.h"

namespace Game::Scripts::Tutorials {

using Game::Scripts::TutorialType;

// Hint type to the hint that plays it.
class TutorialDictionary
    : public ZephyrUtils::SerializableDictionary::SerializableDictionary<TutorialType, platform::Ref<TutorialBase>> {};

const char* TutorialTypeName(TutorialType type);

// Plays at most one hand hint at a time; the scene hands it to the hints' users.
class TutorialController : public ZephyrUtils::SingletonBehaviour<TutorialController>, public ITutorialPlayer {
public:
    // Scene data.
    TutorialDictionary _tutorialDictionary;

    TutorialBase* ActiveTutorial() const { return _activeTutorial.Get(); }
    // False when refused (another hint runs, or none of that type): onComplete never runs then.
    bool Play(TutorialType type, std::function<void()> onComplete, const std::string& text,
              float speedMultiplier) override;
    void StopActive() override { StopActiveTutorial(); }
    void StopActiveTutorial();

    std::string TypeName() const override { return "TutorialController"; }

protected:
    void OnAwake() override {}

private:
    platform::Ref<TutorialBase> _activeTutorial;
    // Play requests get a number, so a completion only clears its own hint.
    uint64_t _playCount = 0;
    uint64_t _activePlay = 0;
};

}  // namespace Game::Scripts::Tutorials
