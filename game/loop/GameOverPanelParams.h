#pragma once

#include <functional>

#include "game/loop/GameContentTypes.h"
#include "kit/navigation/ContentParams.h"

namespace Game::Scripts {

// The game-over request: the outcome, the base reward (-1 asks the panel to draw one) and what
// to run once the panel has paid out.
class GameOverPanelParams : public ZephyrNavigation::PanelParamsOf<GameOverPanelParams> {
public:
    GameOverPanelParams(bool isSuccess, int earnedCoin, std::function<void()> onCompleted)
        : PanelParamsOf(GameContentTypes::GameOverPanel),
          IsSuccess(isSuccess),
          EarnedCoin(earnedCoin),
          OnCompleted(std::move(onCompleted)) {}

    bool IsSuccess;
    int EarnedCoin;
    std::function<void()> OnCompleted;
};

}  // namespace Game::Scripts
