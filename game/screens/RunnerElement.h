#pragma once

#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/math/Vector.h"
#include "platform/scene/Component.h"
#include "platform/tween/Sequence.h"
#include "platform/ui/Text.h"

namespace CpiTemplate::Game::Scripts::Behaviours {
enum class GamePhaseType;
}

namespace Game::Scripts::UI {

class ProgressBarElement;

// The 3-2-1-GO countdown before the race: shown in CountDown; "GO!" completes the phase.
class RunnerElement : public platform::Component {
public:
    // Scene data.
    platform::Ref<ProgressBarElement> _runnerProgressBarElement;
    platform::Ref<platform::Text> _countdownText;
    int _countdownStartValue = 3;

    int CountdownCurrentValue() const { return _countdownCurrentValue; }
    // Raised with each number the countdown shows, and with 0 for "GO!".
    platform::Event<int> CountdownShown;
    // Tweens the race bar's fill over 0.2 s.
    void Fill(float amount);

    void OnCreate() override;
    void OnDestroyed() override;
    std::string TypeName() const override { return "RunnerElement"; }

    static constexpr float PulseScale = 1.4f;
    static constexpr float PulseHalfTime = 0.5f;

private:
    void OnPhaseChanged(CpiTemplate::Game::Scripts::Behaviours::GamePhaseType phase);
    void StartCountdown();
    void Tick();
    void StopCountdown();

    int _countdownCurrentValue = 0;
    platform::Vector3 _textScale{1, 1, 1};
    platform::Sequence _countdown;
    platform::ScopedConnection _phaseConnection;
};

}  // namespace Game::Scripts::UI
