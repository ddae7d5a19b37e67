#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Object.h"

namespace Game::Scripts {

// Kinds of hand hints the tutorial controller plays.
enum class TutorialType { Tap = 0, Drag = 1, Hold = 2 };

// What the race level, the game loop, the painting controller and the player's input need of
// the tutorials: a hint to play and a way to end the one that runs.
class ITutorialPlayer {
public:
    virtual ~ITutorialPlayer() = default;
    // Returns whether the hint was accepted; a refused hint never calls its onComplete.
    virtual bool Play(TutorialType type, std::function<void()> onComplete, const std::string& text,
                      float speedMultiplier) = 0;
    virtual void StopActive() = 0;
};

// Weak handle to a tutorial player living in the scene, handed to its users when the scene is
// built. With none, or once its object is destroyed, Play refuses and StopActive does nothing.
class TutorialPlayerRef {
public:
    TutorialPlayerRef() = default;
    template <typename T>
    requires std::derived_from<T, ITutorialPlayer> && std::derived_from<T, platform::Object> TutorialPlayerRef(
        T* player) {  // NOLINT: implicit, like platform::Ref
        if (player) {
            _player = player;
            _token = static_cast<const platform::Object*>(player)->LifeToken();
        }
    }
    template <typename T>
    requires std::derived_from<T, ITutorialPlayer> && std::derived_from<T, platform::Object> TutorialPlayerRef(
        const platform::Ref<T>& player)
        : TutorialPlayerRef(player.Get()) {}  // NOLINT

    ITutorialPlayer* Get() const { return _token.expired() ? nullptr : _player; }
    explicit operator bool() const { return Get() != nullptr; }

    bool Play(TutorialType type, std::function<void()> onComplete, const std::string& text,
              float speedMultiplier) const {
        ITutorialPlayer* player = Get();
        return player && player->Play(type, std::move(onComplete), text, speedMultiplier);
    }
    void StopActive() const {
        if (ITutorialPlayer* player = Get()) player->StopActive();
    }

private:
    ITutorialPlayer* _player = nullptr;
    std::weak_ptr<const void> _token;
};

}  // namespace Game::Scripts
