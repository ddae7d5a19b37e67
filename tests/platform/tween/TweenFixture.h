#pragma once

#include <gtest/gtest.h>

#include "platform/tween/TweenManager.h"

namespace platform::testing {

// A manager made current for the test, driven with fixed deltas.
class TweenFixture : public ::testing::Test {
protected:
    TweenFixture() { TweenManager::SetCurrent(&manager); }
    ~TweenFixture() override { TweenManager::SetCurrent(nullptr); }

    // `frames` updates of `dt` on both clocks.
    void Step(float dt, int frames = 1) {
        for (int i = 0; i < frames; ++i) manager.Update(dt, dt);
    }

    TweenManager manager;
};

}  // namespace platform::testing
