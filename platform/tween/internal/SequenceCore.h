#pragma once

// Internal: a timeline of nested tweens and callbacks.

#include <memory>
#include <string>
#include <vector>

#include "platform/tween/internal/TweenCore.h"

namespace platform::internal {

class SequenceCore final : public TweenCore {
public:
    SequenceCore();

    bool IsSequence() const override { return true; }

    // Each returns an empty text on success, else why the request was refused.
    std::string Append(const std::shared_ptr<TweenCore>& tween);
    std::string Prepend(const std::shared_ptr<TweenCore>& tween);
    std::string Join(const std::shared_ptr<TweenCore>& tween);
    std::string Insert(double atTime, const std::shared_ptr<TweenCore>& tween);
    std::string AppendInterval(double interval);
    std::string PrependInterval(double interval);
    std::string InsertCallback(double atTime, Callback callback);
    std::string AppendCallback(Callback callback) { return InsertCallback(_duration, std::move(callback)); }

    size_t ItemCount() const { return _items.size(); }

protected:
    void PlayCycle(double pos, double progress, bool fresh, bool fire, bool last) override;
    void ApplySilently(double pos, double progress) override;
    void BeginLoop() override;
    void OnKilled() override;

private:
    struct Item {
        double start;
        double span;  // 0 for callbacks
        std::shared_ptr<TweenCore> tween;
        Callback callback;
    };

    std::string CanChange() const;
    std::string CanNest(const std::shared_ptr<TweenCore>& tween) const;
    void Place(Item item);
    void Shift(double by);
    // Timeline time at `pos` (`progress`) of the current loop, through the ease and the yoyo
    // direction. Linear stays in seconds so items land exactly on their times.
    double TimeAt(double pos, double progress) const;
    // Moves the timeline cursor to `to`, playing what lies between in time order (backward in
    // reverse order). `inclusive`: an item exactly at the cursor counts as not yet passed.
    void MoveTo(double to, bool fire, bool inclusive);

    std::vector<Item> _items;  // sorted by start; equal starts keep insertion order
    double _cursor = 0.0;
    double _lastInsert = 0.0;
};

}  // namespace platform::internal
