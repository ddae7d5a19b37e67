#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/scene/Component.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Text.h"

namespace Game::ZephyrTemplates::UI {

// A word of praise that pops in, holds a second and shrinks away.
class SuccessWordsElement : public platform::Component {
public:
    // Scene data.
    platform::Ref<platform::Text> _successWord;

    const std::vector<std::string>& SuccessWords() const { return _successWords; }
    void ShootRandomWord(const std::function<void()>& onStartAction, const std::function<void()>& onCompleteAction);

    void OnBegin() override;
    std::string TypeName() const override { return "SuccessWordsElement"; }

private:
    std::vector<std::string> _successWords{"Great", "Excellent", "Perfect", "Amazing", "VeryGood"};
    platform::Tween _successWordTween;
};

}  // namespace Game::ZephyrTemplates::UI
