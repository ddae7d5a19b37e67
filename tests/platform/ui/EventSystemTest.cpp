/*
 * Feeds pointer events into the UI and checks which object receives them, using recorders that
 * append the object's name and the event to a shared log. Pointer hands in a phase and a position,
 * Frame lets the system work through them in order, and Tap stands for a whole press and release.
 * Presses go to the topmost object or a parent that handles them, while drags may belong to a
 * different parent. The log keeps growing within a test until it is cleared, so some expected
 * lists include earlier stages.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/ui/Button.h"

using namespace platform;
using namespace uitest;

using Strings = std::vector<std::string>;
using EventSystemTest = UiFixture;

TEST_F(EventSystemTest, TheTopMostTargetAcrossCanvasesAndSiblingsGetsThePress) {
    Canvas& low = MakeCanvas("Low", 0);
    Canvas& high = MakeCanvas("High", 5);
    // Created first but sorted above: the popup canvas wins where it covers the catcher.
    Image& catcher = MakeImage(low.transform(), "Catcher", {540, 960}, {1080, 1920});
    catcher.SetColor(Color::clear());  // invisible, still a raycast target
    catcher.gameObject().AddComponent<Recorder>(log);
    Image& back = MakeImage(high.transform(), "Back", {540, 960}, {400, 400});
    // Back spans x 340 to 740 and Front 440 to 640, so a tap at x 690 meets Back but misses Front.
    Image& front = MakeImage(high.transform(), "Front", {540, 960}, {200, 200});
    back.gameObject().AddComponent<Recorder>(log);
    front.gameObject().AddComponent<Recorder>(log);
    // A child without handlers passes the event up to its parent's handler.
    Image& label = MakeImage(front.transform(), "Label", {100, 100}, {50, 50});
    (void)label;

    // Label sits at Front's centre, right under this tap, so Front's entries also show the event
    // being passed up.
    Tap({540, 960});        // centre: Front is the later sibling
    Tap({540 + 150, 960});  // only Back covers this
    Tap({50, 50});          // only the catcher
    EXPECT_EQ(log, (Strings{"Front:Down", "Front:Up", "Front:Click", "Back:Down", "Back:Up", "Back:Click",
                            "Catcher:Down", "Catcher:Up", "Catcher:Click"}));

    log.clear();
    // Hit order follows draw order: the later sibling is on top, so moving Front to first place
    // puts Back above it.
    front.transform().SetAsFirstSibling();  // now Back draws over Front
    Tap({540, 960});
    EXPECT_EQ(log, (Strings{"Back:Down", "Back:Up", "Back:Click"}));

    log.clear();
    high.SetSortingOrder(-1);  // the catcher's canvas is now on top everywhere
    Tap({540, 960});
    EXPECT_EQ(log, (Strings{"Catcher:Down", "Catcher:Up", "Catcher:Click"}));
    EXPECT_EQ(EventSystem::Raycast({540, 960}), &catcher.gameObject());
    // Catcher, Back, Front and Label all lie under this point, while the single raycast returns
    // the top one.
    EXPECT_EQ(EventSystem::RaycastAll({540, 960}).size(), 4u);
}

TEST_F(EventSystemTest, TargetsThatDoNotTakeRaycastsAreSkipped) {
    Canvas& canvas = MakeCanvas("Canvas", 0);
    Image& below = MakeImage(canvas.transform(), "Below", {540, 960}, {400, 400});
    below.gameObject().AddComponent<Recorder>(log);
    Image& above = MakeImage(canvas.transform(), "Above", {540, 960}, {400, 400});
    above.gameObject().AddComponent<Recorder>(log);

    // Three ways of letting a tap through are tried in turn: the graphic's own flag, its group's
    // flag and an inactive object. The first two are put back before the next, so one cause is at
    // work per tap.
    above.SetRaycastTarget(false);
    Tap({540, 960});
    above.SetRaycastTarget(true);
    CanvasGroup& group = above.gameObject().AddComponent<CanvasGroup>();
    group.SetBlocksRaycasts(false);
    Tap({540, 960});
    group.SetBlocksRaycasts(true);
    above.gameObject().SetActive(false);
    Tap({540, 960});
    EXPECT_EQ(log, (Strings{"Below:Down", "Below:Up", "Below:Click", "Below:Down", "Below:Up", "Below:Click",
                            "Below:Down", "Below:Up", "Below:Click"}));
    log.clear();
    Tap({10, 10});  // nothing there
    EXPECT_TRUE(log.empty());
}

TEST_F(EventSystemTest, DragBeginsAfterTheThresholdAndPointerUpGoesToThePressedObject) {
    Canvas& canvas = MakeCanvas("Canvas", 0);
    Image& pad = MakeImage(canvas.transform(), "Pad", {540, 960}, {200, 200});
    Recorder& rec = pad.gameObject().AddComponent<Recorder>(log);
    Image& other = MakeImage(canvas.transform(), "Other", {100, 100}, {100, 100});
    other.gameObject().AddComponent<Recorder>(log);

    Pointer(PointerPhase::Down, {540, 960});
    Frame();
    Pointer(PointerPhase::Move, {549, 960});  // 9 px: below the 10 px threshold
    Frame();
    EXPECT_EQ(log, (Strings{"Pad:Down"}));
    Pointer(PointerPhase::Move, {551, 960});
    Frame();
    EXPECT_EQ(log, (Strings{"Pad:Down", "Pad:BeginDrag", "Pad:Drag"}));
    EXPECT_TRUE(rec.last.dragging);
    EXPECT_EQ(rec.last.pressPosition, (Vector2{540, 960}));
    EXPECT_EQ(rec.last.position, (Vector2{551, 960}));
    // Delta counts from the previous position, 549, while the threshold counts from the press: 551
    // - 540 = 11.
    EXPECT_EQ(rec.last.delta, (Vector2{2, 0}));
    EXPECT_TRUE(EventSystem::PointerData(0)->dragging);

    // Released over another object: up and end-drag go to the pad, no click anywhere.
    Pointer(PointerPhase::Move, {100, 100});
    Pointer(PointerPhase::Up, {100, 100});
    Frame();
    // The release lands on Other, which records nothing. Up comes before EndDrag, and having
    // dragged rules out the click.
    EXPECT_EQ(log, (Strings{"Pad:Down", "Pad:BeginDrag", "Pad:Drag", "Pad:Drag", "Pad:Up", "Pad:EndDrag"}));
    // The pointer's data is gone once it is released.
    EXPECT_FALSE(EventSystem::PointerData(0).has_value());

    // A bigger threshold is honoured.
    log.clear();
    EventSystem::SetPixelDragThreshold(50);
    Pointer(PointerPhase::Down, {540, 960});
    // 40 px is still under the new 50 px, so the press stays a click with no drag events.
    Pointer(PointerPhase::Move, {540, 1000});
    Pointer(PointerPhase::Up, {540, 1000});
    Frame();
    EXPECT_EQ(log, (Strings{"Pad:Down", "Pad:Up", "Pad:Click"}));
}

TEST_F(EventSystemTest, ADragOwnedByAParentCancelsTheChildsClick) {
    Canvas& canvas = MakeCanvas("Canvas", 0);
    // A scrolling list (drag handler) holding a button.
    Image& list = MakeImage(canvas.transform(), "List", {540, 960}, {800, 800});
    list.gameObject().AddComponent<Recorder>(log);
    Image& item = MakeImage(list.transform(), "Item", {400, 400}, {300, 100});
    // The button takes the press but not the drag, so the drag goes up to the list. That is why
    // the log holds drag events but no List:Down.
    Button& button = item.gameObject().AddComponent<Button>();
    int clicks = 0;
    button.onClick.Subscribe([&] { ++clicks; });

    Pointer(PointerPhase::Down, {540, 960});
    Frame();
    EXPECT_TRUE(button.IsPressed());
    // 40 px starts the list's drag. Coming back to the exact press point does not undo it, so the
    // release makes no click.
    Pointer(PointerPhase::Move, {540, 1000});
    Pointer(PointerPhase::Move, {540, 960});  // back over the button
    Pointer(PointerPhase::Up, {540, 960});
    Frame();
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(button.IsPressed());
    EXPECT_EQ(log, (Strings{"List:BeginDrag", "List:Drag", "List:Drag", "List:EndDrag"}));

    // The cancellation covers one press; a fresh tap clicks again.
    Tap({540, 960});
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, ButtonsClickOnlyWhenReleasedOverThemAndInteractable) {
    Canvas& canvas = MakeCanvas("Canvas", 0);
    Image& img = MakeImage(canvas.transform(), "Play", {540, 960}, {300, 120});
    Button& button = img.gameObject().AddComponent<Button>();
    int clicks = 0;
    button.onClick.Subscribe([&] { ++clicks; });

    Tap({540, 960});
    EXPECT_EQ(clicks, 1);

    // Pressed, then released outside: no click, and the pressed tint goes away.
    Pointer(PointerPhase::Down, {540, 960});
    Frame();
    EXPECT_EQ(img.tint(), button.colors().pressed);
    // Well outside the button, which spans x 390 to 690 and y 900 to 1020.
    Pointer(PointerPhase::Up, {900, 100});
    Frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(img.tint(), button.colors().normal);

    button.SetInteractable(false);
    Tap({540, 960});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(img.tint(), button.colors().disabled);

    button.SetInteractable(true);
    // The group sits on the canvas, above the button, so the setting reaches down the hierarchy.
    // The count stays at 1 while it is off and becomes 2 once it is back on.
    CanvasGroup& group = canvas.gameObject().AddComponent<CanvasGroup>();
    group.SetInteractable(false);
    Tap({540, 960});
    EXPECT_EQ(clicks, 1);
    group.SetInteractable(true);
    Tap({540, 960});
    EXPECT_EQ(clicks, 2);

    // The last tap left the pointer over the button. A move without a press is enough to change
    // the answer.
    EXPECT_TRUE(EventSystem::IsPointerOverUI());
    Pointer(PointerPhase::Move, {10, 10});
    Frame();
    EXPECT_FALSE(EventSystem::IsPointerOverUI());
}
