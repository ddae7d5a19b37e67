#pragma once

#include <functional>

#include "platform/core/Object.h"
#include "platform/core/ProcessState.h"
#include "platform/math/Color.h"
#include "platform/scene/Component.h"

namespace platform {
class Image;
}

namespace Game::Scripts::Behaviours::Transitions {

// The full-screen fade that hides level loads: fades its image in to the image's own colour,
// then back out to transparent, in real time.
class CrossfadeBehaviour : public platform::Component {
public:
    static CrossfadeBehaviour* Instance() { return _instance.Get(); }

    float CrossfadeIn = 0.35f;
    float CrossfadeOut = 0.35f;

    // Covers the screen; transitionActiveCallback runs once it is fully covered.
    void BeginTransition(std::function<void()> transitionActiveCallback);
    // Uncovers the screen; the overlay is deactivated at the end, then the callback runs.
    void EndTransition(std::function<void()> transitionCompleteCallback = {});

    void OnCreate() override;
    std::string TypeName() const override { return "CrossfadeBehaviour"; }

    platform::Color OpenColor() const { return _openColor; }

private:
    platform::Image* ImageOnce();
    void KillRunningTweens();
    void TweenColor(platform::Color to, float duration, std::function<void()> onComplete);

    static inline platform::Ref<CrossfadeBehaviour> _instance;
    static inline platform::ResetEntry _resetInstance{[] { _instance.Reset(); }};

    platform::Ref<platform::Image> _image;
    bool _imageLooked = false;
    platform::Color _openColor;
    platform::Color _closeColor;
    bool _triggered = false;
};

}  // namespace Game::Scripts::Behaviours::Transitions
