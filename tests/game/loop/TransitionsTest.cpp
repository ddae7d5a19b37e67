/*
 * Checks the two effects around a level change: the black overlay that fades in and out, and the
 * confetti that plays in timed batches. Each test builds its objects by code in a fresh engine,
 * starts the effect and steps the clock to just before and just after the moment something is due.
 * The overlay is reached through its single instance, the confetti through static calls and
 * events.
 */
#include <gtest/gtest.h>

#include <memory>

#include "game/loop/ConfettiBehaviour.h"
#include "game/loop/CrossfadeBehaviour.h"
#include "platform/core/Log.h"
#include "platform/render/ParticlePresets.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

using Game::Scripts::Behaviours::ConfettiBehaviour;
using Game::Scripts::Behaviours::Transitions::CrossfadeBehaviour;
using platform::GameObject;

namespace {

// Builds an overlay under its own canvas, stretched over the whole of it. The image starts opaque,
// and the fade takes over its alpha. Fading in takes 0.4 s and fading out 0.6 s, the numbers
// behind the waits in the tests.
GameObject& Overlay(const char* name) {
    auto& canvas = GameObject::Create(std::string(name) + "Canvas");
    canvas.AddComponent<platform::Canvas>();
    auto& go = GameObject::Create(name, &canvas.transform());
    platform::RectTransform::Of(go).Stretch();
    go.AddComponent<platform::Image>().SetColor({0, 0, 0, 1});
    auto& fade = go.AddComponent<CrossfadeBehaviour>();
    fade.CrossfadeIn = 0.4f;
    fade.CrossfadeOut = 0.6f;
    return go;
}

TEST(Crossfade, CoversThenUncoversInRealTime) {
    platform::Engine engine;
    platform::LogCapture log;
    auto& go = Overlay("Fade");
    auto* fade = CrossfadeBehaviour::Instance();
    ASSERT_EQ(fade, go.GetComponent<CrossfadeBehaviour>());
    EXPECT_FALSE(go.ActiveSelf());  // hidden until the first transition

    platform::Time::SetTimeScale(0);  // real time: a frozen game does not hold the fade
    bool covered = false;
    fade->BeginTransition([&] { covered = true; });
    EXPECT_TRUE(go.ActiveSelf());
    auto* image = go.GetComponent<platform::Image>();
    // The overlay turns transparent within the call, so showing it causes no black flash.
    EXPECT_FLOAT_EQ(image->color().a, 0.0f);
    engine.RunFor(0.2f);
    // 0.2 s of 0.4 s is half covered. The next wait brings the total to 0.45 s, past the end.
    EXPECT_NEAR(image->color().a, 0.5f, 0.05f);
    EXPECT_FALSE(covered);
    engine.RunFor(0.25f);
    EXPECT_TRUE(covered);
    EXPECT_FLOAT_EQ(image->color().a, 1.0f);

    bool uncovered = false;
    fade->EndTransition([&] { uncovered = true; });
    // Just short of the 0.6 s fade-out; the following 0.1 s passes it.
    engine.RunFor(0.55f);
    EXPECT_FALSE(uncovered);
    engine.RunFor(0.1f);
    EXPECT_TRUE(uncovered);
    EXPECT_FALSE(go.ActiveSelf());
    EXPECT_TRUE(log.Contains("Begin TRANSITION"));
    EXPECT_TRUE(log.Contains("End TRANSITION"));
}

TEST(Crossfade, BeginDuringAFadeOutFinishesItFirst) {
    platform::Engine engine;
    auto& go = Overlay("Fade");
    auto* fade = CrossfadeBehaviour::Instance();
    fade->BeginTransition({});
    engine.RunFor(0.5f);
    bool outDone = false, covered = false;
    fade->EndTransition([&] { outDone = true; });
    // A third of the way through the fade-out, so its callback is still pending.
    engine.RunFor(0.2f);
    fade->BeginTransition([&] { covered = true; });
    // No frame has run since the new transition began, so the old callback is called from within
    // BeginTransition and nobody waiting on it is left hanging.
    EXPECT_TRUE(outDone);
    EXPECT_TRUE(go.ActiveSelf());
    engine.RunFor(0.45f);
    EXPECT_TRUE(covered);
}

TEST(Crossfade, ASecondOverlayDestroysItself) {
    platform::Engine engine;
    auto& first = Overlay("First");
    // A Ref turns false when its object is destroyed, which a plain pointer could not show. The
    // frame below gives the destruction time to happen.
    platform::Ref<GameObject> second = &Overlay("Second");
    engine.RunFrame(1.0f / 60);
    EXPECT_EQ(CrossfadeBehaviour::Instance(), first.GetComponent<CrossfadeBehaviour>());
    EXPECT_FALSE(second);
}

TEST(Confetti, PlaysBatchesAfterTheirDelaysThenRaisesLaunchEnd) {
    platform::Engine engine;
    auto& go = GameObject::Create("Confetti");
    auto& confetti = go.AddComponent<ConfettiBehaviour>();
    std::vector<platform::ParticleSystem*> systems;
    for (int i = 0; i < 3; ++i) {
        auto settings = platform::ParticlePresets::Confetti();
        // Otherwise the systems could be playing before the launch, and the checks would prove
        // nothing.
        settings.playOnAwake = false;
        systems.push_back(
            &GameObject::Create("Burst", &go.transform()).AddComponent<platform::ParticleSystem>(settings));
    }
    // Each batch pairs its systems with a delay. The end is due at 0 + 0.5 + 1.0 = 1.5 s, and the
    // two waits below add up to 1.55 s.
    confetti._batches = {{{systems[0], systems[1]}, 0.0f}, {{systems[2]}, 0.5f}};
    confetti._delayAfterSequence = 1.0f;
    EXPECT_TRUE(ConfettiBehaviour::SceneHasConfetti());
    int ends = 0;
    platform::ScopedConnection end = ConfettiBehaviour::LaunchEnd.Subscribe([&] { ++ends; });

    ConfettiBehaviour::Launch();
    EXPECT_TRUE(systems[0]->IsPlaying());
    EXPECT_TRUE(systems[1]->IsPlaying());
    EXPECT_FALSE(systems[2]->IsPlaying());
    engine.RunFor(0.55f);
    EXPECT_TRUE(systems[2]->IsPlaying());
    EXPECT_EQ(ends, 0);
    engine.RunFor(1.0f);
    EXPECT_EQ(ends, 1);

    // An inactive confetti object does not count as present.
    go.SetActive(false);
    EXPECT_FALSE(ConfettiBehaviour::SceneHasConfetti());
}

TEST(Confetti, ALaunchDuringASequenceRestartsIt) {
    platform::Engine engine;
    auto& go = GameObject::Create("Confetti");
    auto& confetti = go.AddComponent<ConfettiBehaviour>();
    // A batch without systems is allowed; the sequence is then just the one-second delay at its
    // end.
    confetti._batches = {{{}, 0.0f}};
    confetti._delayAfterSequence = 1.0f;
    int ends = 0;
    platform::ScopedConnection end = ConfettiBehaviour::LaunchEnd.Subscribe([&] { ++ends; });
    ConfettiBehaviour::Launch();
    engine.RunFor(0.6f);
    ConfettiBehaviour::Launch();
    engine.RunFor(0.6f);
    // 1.2 s after the first launch its end would have been due, but the second launch is only 0.6
    // s old. The next wait makes that 1.1 s, and a single end is raised for both launches.
    EXPECT_EQ(ends, 0);
    engine.RunFor(0.5f);
    EXPECT_EQ(ends, 1);
}

}  // namespace
