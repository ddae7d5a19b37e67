/*
 * Covers a result type that carries either a value or a failure text. Half serves as the sample
 * operation: even input gives a value, odd input a failure. The tests then read results, move a
 * value out, pass a failure on to another result type, and let Catching turn a thrown Failure back
 * into a result.
 */
#include "platform/core/Result.h"

#include <memory>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

using platform::Failure;
using platform::Result;

namespace {

Result<int> Half(int n) {
    // The remainder is nonzero for negative odd numbers too (-3 % 2 is -1), so these also fail.
    if (n % 2) return Failure{"n.json: value: must be even, got " + std::to_string(n)};
    return n / 2;
}

}  // namespace

TEST(Result, HoldsTheValueOrTheFailureText) {
    Result<int> good = Half(8);
    ASSERT_TRUE(good.Ok());
    EXPECT_TRUE(static_cast<bool>(good));
    EXPECT_EQ(*good, 4);
    EXPECT_EQ(good.Error(), "");

    Result<int> bad = Half(3);
    EXPECT_FALSE(bad.Ok());
    EXPECT_FALSE(static_cast<bool>(bad));
    EXPECT_EQ(bad.Error(), "n.json: value: must be even, got 3");
}

TEST(Result, ReadingAFailedResultThrowsWithItsText) {
    Result<int> bad = Half(3);
    try {
        (void)bad.Value();
        FAIL() << "expected a throw";
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("must be even"), std::string::npos) << e.what();
    }
    EXPECT_THROW((void)*Half(5), std::logic_error);
}

TEST(Result, MovesItsValueOut) {
    Result<std::unique_ptr<int>> held = std::make_unique<int>(7);
    // A unique_ptr cannot be copied, so this compiles only if Value on an expiring result hands
    // over the stored pointer.
    std::unique_ptr<int> taken = std::move(held).Value();
    ASSERT_TRUE(taken);
    EXPECT_EQ(*taken, 7);
}

TEST(Result, VoidResultSaysOnlyWhetherItWorked) {
    Result<void> fine;
    EXPECT_TRUE(fine.Ok());
    // The value types differ, int against void, so only the failure text is carried across.
    Result<void> broken = platform::FailureOf(Half(1));
    EXPECT_FALSE(broken.Ok());
    EXPECT_EQ(broken.Error(), "n.json: value: must be even, got 1");
}

TEST(Result, CatchingTurnsANestedFailureIntoTheResult) {
    auto read = [](bool fault) {
        return platform::Catching([&] {
            if (fault) throw Failure::At("t.json", "runners.bots[1]", "expected an object");
            return 3;
        });
    };
    EXPECT_EQ(*read(false), 3);
    EXPECT_EQ(read(true).Error(), "t.json: runners.bots[1]: expected an object");
    // With an empty path its separator is left out as well, giving one colon instead of two.
    EXPECT_EQ(Failure::At("t.json", "", "cannot be read").text, "t.json: cannot be read");

    Result<void> done = platform::Catching([] {});
    EXPECT_TRUE(done.Ok());
    // A failed step inside the body ends it with that step's text.
    auto sum = platform::Catching([] { return Half(4).ValueOrFailure() + Half(7).ValueOrFailure(); });
    // Half(4) alone would give 2; the failure of Half(7) discards it, so no partial sum is
    // returned.
    EXPECT_EQ(sum.Error(), "n.json: value: must be even, got 7");
    // Other exceptions are not failures of the content: they pass through.
    EXPECT_THROW((void)platform::Catching([]() -> int { throw std::runtime_error("bug"); }), std::runtime_error);
}
