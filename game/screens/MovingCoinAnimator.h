#pragma once

#include <functional>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/math/Vector.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace Game::ZephyrTemplates::UI {

// Coins that burst out around the animator and fly to the coin counter.
class MovingCoinAnimator : public platform::Component {
public:
    // Scene data.
    std::vector<platform::Ref<platform::GameObject>> _coins;
    platform::Ref<platform::GameObject> _targetPosition;
    platform::Vector3 _targetPositionOffset;

    // Bursts every coin out and flies it to the target; `onFirstCoinCollected` runs when coin 0
    // arrives, `onLastCoinCollected` when the last one does.
    void Move(std::function<void()> onFirstCoinCollected, std::function<void()> onLastCoinCollected);
    // Moves the target object to that object's world position.
    void SetTargetPosition(platform::GameObject& target);
    float GetDuration() const { return duration; }

    // Raised when the coins burst out, and as each coin reaches the target (with its index).
    platform::Event<> CoinsBurst;
    platform::Event<size_t> CoinArrived;

    void OnBegin() override;
    std::string TypeName() const override { return "MovingCoinAnimator"; }

    float duration = 0;

    static constexpr float BurstTime = 0.5f;
    static constexpr float BurstStagger = 0.05f;
    static constexpr float FlightDelay = 0.2f;
    static constexpr float FlightTime = 1.0f;

private:
    void Arrive(size_t index);

    std::function<void()> _firstCoinCollected;
    std::function<void()> _lastCoinCollected;
};

}  // namespace Game::ZephyrTemplates::UI
