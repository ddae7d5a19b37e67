/*
 * Plays a timeline of nested tweens and callbacks by sweeping a cursor over items sorted by start
 * time. The building calls check whether the change is allowed, then place an item and stretch the
 * duration; they are refused once the sequence has been updated. From then on the base class's
 * timing drives PlayCycle, ApplySilently and BeginLoop, which convert loop time to timeline time
 * and leave the work to MoveTo. Since callbacks may jump or kill the sequence in mid-sweep, MoveTo
 * compares epochs after each one and gives up when they differ.
 */
#include "platform/tween/internal/SequenceCore.h"

#include <algorithm>

#include "platform/core/Log.h"

namespace platform::internal {

SequenceCore::SequenceCore() : TweenCore(0.0, Ease::Linear) {}

std::string SequenceCore::CanChange() const {
    if (IsKilled()) return "the sequence was killed";
    if (HasBeenUpdated()) return "the sequence has already started";
    return {};
}

// The null test must precede the calls on the tween. The last test walks up the parents, so an
// outer sequence cannot be put inside one of its own nested sequences either.
std::string SequenceCore::CanNest(const std::shared_ptr<TweenCore>& tween) const {
    if (auto why = CanChange(); !why.empty()) return why;
    if (!tween || tween->IsKilled()) return "the tween is not alive";
    if (tween->Parent()) return "the tween is already nested in a sequence";
    if (tween->HasBeenUpdated()) return "the tween has already started";
    if (IsSelfOrAncestor(tween.get())) return "a sequence cannot contain itself";
    return {};
}

// Loops are limited before the span is measured, and the span is kept from then on: delay 0.5 with
// two loops of 1 second gives 2.5. Callbacks move _lastInsert too, so a Join after InsertCallback
// starts at the callback's time.
void SequenceCore::Place(Item item) {
    if (item.tween) {
        if (item.tween->options.loops < 0) {
            Log::Warning("Tween nested in a sequence with infinite loops: it plays one loop");
            item.tween->options.loops = 1;
        }
        item.span = item.tween->Footprint();
        item.tween->SetParent(this);
    }
    // An item beyond the current end leaves a gap: span 2 inserted at 5 makes a 3-second sequence
    // last 7.
    _duration = std::max(_duration, item.start + item.span);
    _lastInsert = item.start;
    auto at =
        std::upper_bound(_items.begin(), _items.end(), item.start, [](double t, const Item& i) { return t < i.start; });
    _items.insert(at, std::move(item));
}

// _lastInsert is not shifted, because both callers set it to 0 right afterwards.
void SequenceCore::Shift(double by) {
    for (auto& i : _items) i.start += by;
    _duration += by;
}

std::string SequenceCore::Append(const std::shared_ptr<TweenCore>& tween) {
    if (auto why = CanNest(tween); !why.empty()) return why;
    Place({_duration, 0.0, tween, nullptr});
    return {};
}

std::string SequenceCore::Prepend(const std::shared_ptr<TweenCore>& tween) {
    if (auto why = CanNest(tween); !why.empty()) return why;
    Shift(tween->options.loops < 0 ? tween->LoopDuration() + tween->options.delay : tween->Footprint());
    Place({0.0, 0.0, tween, nullptr});
    return {};
}

std::string SequenceCore::Join(const std::shared_ptr<TweenCore>& tween) {
    if (auto why = CanNest(tween); !why.empty()) return why;
    Place({_lastInsert, 0.0, tween, nullptr});
    return {};
}

std::string SequenceCore::Insert(double atTime, const std::shared_ptr<TweenCore>& tween) {
    if (auto why = CanNest(tween); !why.empty()) return why;
    Place({std::max(0.0, atTime), 0.0, tween, nullptr});
    return {};
}

std::string SequenceCore::AppendInterval(double interval) {
    if (auto why = CanChange(); !why.empty()) return why;
    // With duration 2 and interval 1, a following Join starts at 2, alongside the gap, while an
    // Append starts at 3.
    _lastInsert = _duration;
    _duration += std::max(0.0, interval);
    return {};
}

std::string SequenceCore::PrependInterval(double interval) {
    if (auto why = CanChange(); !why.empty()) return why;
    Shift(std::max(0.0, interval));
    _lastInsert = 0.0;
    return {};
}

std::string SequenceCore::InsertCallback(double atTime, Callback callback) {
    if (auto why = CanChange(); !why.empty()) return why;
    if (!callback) return "the callback is empty";
    Place({std::max(0.0, atTime), 0.0, nullptr, std::move(callback)});
    return {};
}

// On a backward loop of a 4-second linear sequence, position 1 maps to time 3. Other eases may
// overshoot and return times below 0 or past the duration.
double SequenceCore::TimeAt(double pos, double progress) const {
    if (options.ease.ease == Ease::Linear && !options.ease.curve) return Backward() ? _duration - pos : pos;
    return _duration * options.ease.Evaluate(static_cast<float>(Directed(progress)));
}

void SequenceCore::PlayCycle(double pos, double progress, bool fresh, bool fire, bool) {
    // The turning point of a yoyo was passed at the end of the previous loop.
    bool inclusive = fresh && (_loop == 0 || options.loopType != LoopType::Yoyo);
    MoveTo(TimeAt(pos, progress), fire, inclusive);
}

void SequenceCore::ApplySilently(double pos, double progress) { MoveTo(TimeAt(pos, progress), false, false); }

// Without the rewind the cursor would still be at the loop's end, and the next PlayCycle would run
// backward. Rewinding also marks the nested tweens fresh, so their callbacks can fire again.
void SequenceCore::BeginLoop() {
    // Restart (and incremental, which sequences treat as restart): rewind everything silently.
    if (options.loopType != LoopType::Yoyo) MoveTo(0.0, false, false);
}

void SequenceCore::OnKilled() {
    for (auto& i : _items)
        if (i.tween) i.tween->KillSilently();
}

void SequenceCore::MoveTo(double to, bool fire, bool inclusive) {
    const double from = _cursor;
    // Items are visited by index: callbacks cannot add to a started sequence, so the list holds still.
    if (to >= from) {
        for (size_t k = 0; k < _items.size(); ++k) {
            Item& item = _items[k];
            if (item.start > to) break;
            if (item.callback) {
                // A callback exactly at the old cursor was run by the move that ended there, so it
                // is skipped unless the loop has just begun; one exactly at `to` runs now.
                bool passed = item.start > from || (inclusive && item.start == from);
                if (!passed) continue;
                // The cursor is set before the call, so a jump made inside the callback starts
                // from the callback's own time.
                _cursor = item.start;
                if (fire) {
                    uint64_t epoch = Epoch();
                    Invoke(item.callback);
                    if (Aborted(epoch)) return;
                }
            } else if (item.start + item.span >= from) {
                uint64_t epoch = Epoch();
                // Clamping to the span lands a passed tween exactly on its end: start 1, span 2
                // and a move to 5 give local time 2, not 4.
                item.tween->ChildGoto(std::min(to - item.start, item.span), true, fire);
                if (Aborted(epoch)) return;
            }
        }
    } else {
        // Reverse order matters when nested tweens drive the same variable: the earliest one
        // writes last, so its value stands.
        for (size_t k = _items.size(); k-- > 0;) {
            Item& item = _items[k];
            if (item.start > from) continue;
            if (item.callback) {
                bool passed = item.start < from || (inclusive && item.start == from);
                if (!passed || item.start < to) continue;
                _cursor = item.start;
                if (fire) {
                    uint64_t epoch = Epoch();
                    Invoke(item.callback);
                    if (Aborted(epoch)) return;
                }
            } else if (item.start + item.span >= to) {
                uint64_t epoch = Epoch();
                item.tween->ChildGoto(std::max(0.0, to - item.start), false, fire);
                if (Aborted(epoch)) return;
            }
        }
    }
    // Reached only by an uninterrupted move; an aborted one returns earlier, so it cannot
    // overwrite the cursor a jump has set.
    _cursor = to;
}

}  // namespace platform::internal
