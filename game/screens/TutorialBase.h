#pragma once

#include <functional>
#include <string>

#include "platform/core/Object.h"
#include "platform/scene/Component.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace Game::Scripts::Tutorials {

// A hand hint drawn over the game. Inactive until played; runs until OnFinish, then hides
// itself and runs its completion at the next check (once per frame).
class TutorialBase : public platform::Component {
public:
    // Scene data.
    platform::Ref<platform::RectTransform> HandImage;
    platform::Ref<platform::Text> Text;

    float SpeedMultiplier = 1;
    bool IsClicked = false;

    virtual void Animate(std::function<void()> onComplete, const std::string& text, float speedMultiplier);
    virtual void OnFinish();
    bool IsWaiting() const { return _waiting; }

    void OnFrame() override;

    std::string TypeName() const override { return "TutorialBase"; }

private:
    std::function<void()> _onComplete;
    bool _waiting = false;
};

}  // namespace Game::Scripts::Tutorials
