#pragma once

#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/scene/Component.h"
#include "platform/ui/Image.h"

namespace Game::Scripts::UI {

// A fill bar: the ink bar (hidden after creation, shown while a canvas is selected) or the race
// bar (shown exactly while running).
class ProgressBarElement : public platform::Component {
public:
    // Scene data.
    platform::Ref<platform::Image> _fillImage;
    bool _hideAfterAwake = false;

    // Both set the fill to 0 at once.
    void Initialize();
    void FillwithoutAnimation();
    // Tweens the fill to `amount` over 0.2 s.
    void Fill(float amount);

    void OnCreate() override;
    void OnDestroyed() override;
    std::string TypeName() const override { return "ProgressBarElement"; }

    static constexpr float FillTime = 0.2f;

private:
    platform::ScopedConnection _connection;
};

}  // namespace Game::Scripts::UI
