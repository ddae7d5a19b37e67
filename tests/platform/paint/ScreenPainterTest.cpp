/*
 * Feeds pointer samples to a screen painter frame by frame and checks both the events it raises
 * and the pixels it leaves. The fixture builds a camera, a canvas with a collider and a texture,
 * and a painter whose three events are written to a text log. Tests turn canvas coordinates into
 * screen positions with At(), pass them to Send(), and compare the log or the painted pixels.
 * Stroke state carries over from one sample to the next, so the order of the calls matters.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/input/Input.h"
#include "platform/paint/PaintableTexture.h"
#include "platform/paint/ScreenPainter.h"
#include "platform/physics/Physics.h"
#include "platform/physics/QuadCollider.h"
#include "platform/render/Camera.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/screen/Screen.h"

using namespace platform;

namespace {

// A camera at z = -5 looking at a 2 x 2 canvas at the origin, a painter with a 2-pixel brush.
class ScreenPainterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The screen size is fixed before At() projects through the camera, so the positions don't
        // depend on the machine.
        Screen::SetSize(400, 400);
        auto& cam = GameObject::Create("Main Camera");
        cam.SetTag("MainCamera");
        cam.transform().SetPosition({0, 0, -5});
        camera = &cam.AddComponent<Camera>();
        auto& canvas = GameObject::Create("Canvas");
        canvas.SetLayer(Layers::NameToLayer("Paintable"));
        collider = &canvas.AddComponent<QuadCollider>();
        collider->SetSize({2, 2});
        texture = &canvas.AddComponent<PaintableTexture>(64, 64);
        painter = &GameObject::Create("Painter").AddComponent<ScreenPainter>();
        painter->brush = Brush{2, {0, 0, 0, 255}};
        painter->SetCanPaint(true);
        painter->OnPaintingStart.Subscribe([this](Vector2 p) { log.push_back("start " + Str(p)); });
        painter->OnPainting.Subscribe([this](Vector2 p) { log.push_back("paint " + Str(p)); });
        painter->OnPaintingEnd.Subscribe([this](bool moved) { log.push_back(moved ? "end moved" : "end still"); });
        // Brings the new collider's placement into the physics world before the first pointer
        // sample is tested against it.
        Physics::SyncTransforms();
    }

    // Cuts the coordinates to whole pixels; expected texts go through the same function, so they
    // agree without comparing floats.
    static std::string Str(Vector2 p) { return std::to_string(int(p.x)) + "," + std::to_string(int(p.y)); }
    // Screen position of a canvas texture coordinate.
    Vector2 At(float u, float v) const { return camera->WorldToScreenPoint({(u - 0.5f) * 2, (v - 0.5f) * 2, 0}).xy(); }
    void Send(PointerPhase phase, Vector2 p, int id = 0) {
        Input::Inject(PointerSample{phase, p, id});
        // Running a frame per sample has the painter handle it before Send() returns, so a test
        // can check the state between two samples.
        engine.RunFrame(1 / 60.0f);
    }
    int Painted() const {
        int n = 0;
        for (auto& c : texture->texture()->GetPixels32()) n += c.a > 0;
        return n;
    }

    // Declared as a member so that it exists before SetUp() creates the game objects.
    Engine engine;
    Camera* camera = nullptr;
    QuadCollider* collider = nullptr;
    PaintableTexture* texture = nullptr;
    ScreenPainter* painter = nullptr;
    std::vector<std::string> log;
};

}  // namespace

TEST_F(ScreenPainterTest, StrokeRaisesStartPaintingAndEndWithTheMovedFlag) {
    const Vector2 a = At(0.25f, 0.5f), b = At(0.75f, 0.5f);
    Send(PointerPhase::Down, a);
    Send(PointerPhase::Move, b);
    Send(PointerPhase::Up, b);
    // Pressing raises the start event without a paint event, and lifting adds no further paint
    // event.
    EXPECT_EQ(log, (std::vector<std::string>{"start " + Str(a), "paint " + Str(b), "end moved"}));
    // The two samples were half a canvas apart: the row between them is painted throughout.
    for (int x = 16; x <= 48; ++x) EXPECT_GT(texture->texture()->GetPixel32(x, 32).a, 0) << x;
}

TEST_F(ScreenPainterTest, DabAndStrokeThatReturnsToTheSamePointAreNotMoved) {
    const Vector2 a = At(0.5f, 0.5f);
    Send(PointerPhase::Down, a);
    Send(PointerPhase::Up, a);
    Send(PointerPhase::Down, a);
    // A move to the same point still raises a paint event, but the end flag depends on whether the
    // position changed.
    Send(PointerPhase::Move, a);
    Send(PointerPhase::Up, a);
    EXPECT_EQ(log, (std::vector<std::string>{"start " + Str(a), "end still", "start " + Str(a), "paint " + Str(a),
                                             "end still"}));
    EXPECT_GT(Painted(), 0);
}

TEST_F(ScreenPainterTest, FingerThatLandsWhileClosedStaysIgnoredUntilLifted) {
    painter->SetCanPaint(false);
    Send(PointerPhase::Down, At(0.5f, 0.5f));
    // Opening the gate under a resting finger doesn't start a stroke; the pointer is judged when
    // it lands and keeps that state until its lift.
    painter->SetCanPaint(true);
    Send(PointerPhase::Move, At(0.6f, 0.5f));
    EXPECT_TRUE(painter->IsPointerIgnored(0));
    Send(PointerPhase::Up, At(0.6f, 0.5f));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(Painted(), 0);
    // The next touch paints.
    Send(PointerPhase::Down, At(0.5f, 0.5f));
    Send(PointerPhase::Up, At(0.5f, 0.5f));
    // Two entries, the start and the end, show that the lift cleared the ignored state.
    EXPECT_EQ(log.size(), 2u);
    EXPECT_GT(Painted(), 0);
}

TEST_F(ScreenPainterTest, ClosingTheGateMidStrokeStopsPaintButTheLiftStillEndsIt) {
    Send(PointerPhase::Down, At(0.2f, 0.2f));
    // Closing the gate doesn't end the stroke by itself. The move that follows leaves no paint and
    // isn't counted as movement, so the lift far away still reports "end still".
    painter->SetCanPaint(false);
    const int before = Painted();
    Send(PointerPhase::Move, At(0.8f, 0.8f));
    EXPECT_EQ(Painted(), before);
    Send(PointerPhase::Up, At(0.8f, 0.8f));
    EXPECT_EQ(log, (std::vector<std::string>{"start " + Str(At(0.2f, 0.2f)), "end still"}));
}

TEST_F(ScreenPainterTest, OneStrokeAtATimeAndOnlyHitsOnEnabledCollidersCount) {
    const Vector2 off{5, 5};
    Send(PointerPhase::Down, off);  // misses the canvas: the stroke is owned but not started
    // Pointer 0 owns the stroke although it missed, so pointer 1 is passed over even while it is
    // on the canvas.
    Send(PointerPhase::Down, At(0.5f, 0.5f), 1);
    Send(PointerPhase::Move, At(0.6f, 0.5f), 1);
    EXPECT_TRUE(log.empty());
    // The owner's first hit starts the stroke, so a move raises the start event here and no paint
    // event. The lift of pointer 1 that follows doesn't end it.
    Send(PointerPhase::Move, At(0.5f, 0.5f));
    Send(PointerPhase::Up, At(0.5f, 0.5f), 1);
    Send(PointerPhase::Up, At(0.5f, 0.5f));
    EXPECT_EQ(log, (std::vector<std::string>{"start " + Str(At(0.5f, 0.5f)), "end still"}));

    log.clear();
    // With its collider off the canvas can't be hit, so a press over it raises no events and
    // leaves the pixels as they were.
    collider->SetEnabled(false);
    const int before = Painted();
    Send(PointerPhase::Down, At(0.3f, 0.3f));
    Send(PointerPhase::Up, At(0.3f, 0.3f));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(Painted(), before);
}

TEST_F(ScreenPainterTest, LeavingTheCanvasDoesNotBridgeTheOutsideStretch) {
    Send(PointerPhase::Down, At(0.1f, 0.1f));
    Send(PointerPhase::Move, At(-0.5f, 0.5f));  // off the canvas
    Send(PointerPhase::Move, At(0.1f, 0.9f));
    Send(PointerPhase::Up, At(0.1f, 0.9f));
    // Nothing painted in the middle of the left edge between the two hits.
    EXPECT_EQ(texture->texture()->GetPixel32(6, 32).a, 0);
    // The stroke itself goes on through the gap: its end still counts the change from the first
    // hit to the last as movement.
    EXPECT_EQ(log.back(), "end moved");
}
