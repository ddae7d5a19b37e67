/*
 * Drives a Vector3 along waypoint paths with fixed time steps and compares it with points worked
 * out from the path's length. Progress is measured by distance travelled, not by waypoint count,
 * so a linear ease gives constant speed across segments of unequal length.
 */
#include <gtest/gtest.h>

#include "TweenFixture.h"
#include "platform/tween/ValueShorthands.h"

namespace platform {
namespace {

class PathTweenTest : public testing::TweenFixture {
protected:
    static void ExpectNear(Vector3 got, Vector3 want) {
        EXPECT_NEAR(got.x, want.x, 1e-4f) << got << " vs " << want;
        EXPECT_NEAR(got.y, want.y, 1e-4f) << got << " vs " << want;
        EXPECT_NEAR(got.z, want.z, 1e-4f) << got << " vs " << want;
    }
    Vector3 pos{0, 0, 0};
};

TEST_F(PathTweenTest, MovesFromTheCurrentPositionThroughThreePointsAtConstantSpeed) {
    // Segments of length 3, 1 and 2: 6 units over 3 s.
    DOPath(pos, {{3, 0, 0}, {3, 1, 0}, {1, 1, 0}}, 3.0f).SetEase(Ease::Linear);
    // 6 units in 3 s is 2 units per second, so half a second covers 1 unit.
    Step(0.5f);
    ExpectNear(pos, {1, 0, 0});
    Step(1.0f);  // 3 units: the first corner
    ExpectNear(pos, {3, 0, 0});
    Step(0.25f);
    ExpectNear(pos, {3, 0.5f, 0});
    Step(0.75f);  // 5 units
    ExpectNear(pos, {2, 1, 0});
    Step(0.5f);
    ExpectNear(pos, {1, 1, 0});
}

TEST_F(PathTweenTest, RestartLoopsBeginAgainAtTheStartAndRelativePathsOffsetFromIt) {
    pos = {10, 0, 0};
    DOPath(pos, {{0, 2, 0}, {2, 2, 0}}, 2.0f).SetEase(Ease::Linear).SetRelative().SetLoops(-1);
    // Relative to (10, 0, 0) the waypoints are (10, 2, 0) and (12, 2, 0): 4 units in 2 s. After
    // 1.5 s that is 3 units, one past the corner.
    Step(1.5f);
    ExpectNear(pos, {11, 2, 0});
    Step(0.5f);
    ExpectNear(pos, {12, 2, 0});
    // The second pass starts from the original x = 10, not from the 12 where the first one ended.
    Step(0.5f);
    ExpectNear(pos, {10, 1, 0});
}

TEST_F(PathTweenTest, AStartOnTheFirstWaypointAndOvershootingEasesStayOnTheLine) {
    // The first segment has no length, which must not lead to a division by zero. OutBack at 0.5
    // is about 1.088, so z runs past the last waypoint to about 4.35.
    DOPath(pos, {{0, 0, 0}, {0, 0, 4}}, 1.0f).SetEase(Ease::OutBack);
    Step(0.5f);
    ExpectNear(pos, {0, 0, 4.0f * EvaluateEase(Ease::OutBack, 0.5f)});
    EXPECT_GT(pos.z, 4.0f);
}

}  // namespace
}  // namespace platform
