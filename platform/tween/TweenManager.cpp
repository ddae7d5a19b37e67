#include "platform/tween/TweenManager.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/tween/internal/TweenCore.h"

namespace platform {

namespace {
TweenManager* g_current = nullptr;
// Cores live apart on the heap: asking for one a few places ahead hides most of the wait for it.
constexpr size_t kPrefetchAhead = 8;
}  // namespace

TweenManager::TweenManager() = default;

TweenManager::~TweenManager() {
    if (g_current == this) g_current = nullptr;
    // Dropped without callbacks: whatever they would touch may already be gone.
    for (auto& t : _tweens) t->SetManager(nullptr);
    for (auto& t : _pending) t->SetManager(nullptr);
}

TweenManager* TweenManager::Current() { return g_current; }
void TweenManager::SetCurrent(TweenManager* manager) { g_current = manager; }

void TweenManager::Add(std::shared_ptr<internal::TweenCore> core) {
    if (!core) return;
    core->SetManager(this);
    _pending.push_back(std::move(core));
}

void TweenManager::Compact() {
    auto dead = [](const std::shared_ptr<internal::TweenCore>& t) { return t->IsKilled() || t->Parent(); };
    std::erase_if(_tweens, dead);
    std::erase_if(_pending, dead);
}

void TweenManager::Update(float scaledDelta, float unscaledDelta) {
    if (_updating) {
        Log::Error("TweenManager::Update called from inside a tween callback: ignored");
        return;
    }
    _updating = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{_updating};

    if (!_pending.empty()) {
        _tweens.insert(_tweens.end(), std::make_move_iterator(_pending.begin()),
                       std::make_move_iterator(_pending.end()));
        _pending.clear();
    }
    // New tweens land in _pending and kills only mark, so _tweens holds still during the walk.
    // Dead tweens are skipped here and dropped after, in one sweep only when there are any.
    const size_t count = _tweens.size();
    bool dead = false;
    for (size_t i = 0; i < count; ++i) {
        if (i + kPrefetchAhead < count) _tweens[i + kPrefetchAhead]->Prefetch();
        internal::TweenCore* t = _tweens[i].get();
        // Advance itself passes over paused, killed and nested cores.
        t->Advance(t->options.realTime ? unscaledDelta : scaledDelta);
        dead = dead || t->IsKilled() || t->Parent();
    }
    reset.flag = false;
    if (dead || !_pending.empty()) Compact();
}

std::vector<std::shared_ptr<internal::TweenCore>> TweenManager::Matching(const void* target) const {
    std::vector<std::shared_ptr<internal::TweenCore>> found;
    if (!target) return found;
    for (const auto* list : {&_tweens, &_pending})
        for (const auto& t : *list)
            if (!t->IsKilled() && !t->Parent() && t->options.Rare().target == target) found.push_back(t);
    return found;
}

int TweenManager::Kill(const void* target, bool complete) {
    int n = 0;
    // A snapshot: tweens created by the callbacks of those killed survive.
    for (auto& t : Matching(target)) {
        if (t->IsKilled()) continue;
        t->Kill(complete);
        ++n;
    }
    if (!_updating) Compact();
    return n;
}

int TweenManager::Complete(const void* target) {
    int n = 0;
    for (auto& t : Matching(target))
        if (!t->IsKilled() && t->Complete()) ++n;
    return n;
}

int TweenManager::KillAll(bool complete) {
    std::vector<std::shared_ptr<internal::TweenCore>> all;
    for (const auto* list : {&_tweens, &_pending})
        for (const auto& t : *list)
            if (!t->IsKilled() && !t->Parent()) all.push_back(t);
    for (auto& t : all) t->Kill(complete);
    if (!_updating) Compact();
    return static_cast<int>(all.size());
}

bool TweenManager::IsTweening(const void* target, bool alsoCheckIfPlaying) const {
    for (auto& t : Matching(target))
        if (!alsoCheckIfPlaying || t->State() == TweenState::Running) return true;
    return false;
}

int TweenManager::Count() const {
    int n = 0;
    for (const auto* list : {&_tweens, &_pending})
        for (const auto& t : *list)
            if (!t->IsKilled() && !t->Parent()) ++n;
    return n;
}

}  // namespace platform
