/*
 * Pins down how coin amounts are shortened for display, with one table for the 32-bit form and
 * single checks for the 64-bit form.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "game/screens/KiloFormatter.h"

using Game::ZephyrTemplates::UI::KiloFormatter;

// Below 10,000 the full number appears, with a dot between thousands; from there on one decimal is
// kept, cut rather than rounded, and dropped when zero. So 999,999 gives "999.9K", not "1000K".
// The limit goes by magnitude, hence "-9.999" but "-10K". The smallest value matters because its
// positive counterpart does not fit in 32 bits.
TEST(KiloFormatter, FormatsCoinAmountsShortAndTruncated) {
    const struct {
        int32_t value;
        const char* text;
    } cases[] = {{0, "0"},
                 {150, "150"},
                 {9'999, "9.999"},
                 {10'000, "10K"},
                 {12'345, "12.3K"},
                 {999'999, "999.9K"},
                 {1'250'000, "1.2M"},
                 {-5'000, "-5.000"},
                 {-9'999, "-9.999"},
                 {-10'000, "-10K"},
                 {-15'000, "-15K"},
                 {2'147'483'647, "2.1B"},
                 {1'000'000'000, "1B"},
                 {std::numeric_limits<int32_t>::min(), "-2.1B"}};
    for (const auto& c : cases) EXPECT_EQ(KiloFormatter::KiloFormat(c.value), c.text) << c.value;
}

TEST(KiloFormatter, TheLongFormGoesOnToTrillions) {
    EXPECT_EQ(KiloFormatter::KiloFormat(int64_t{999'999'999'999}), "999.9B");
    EXPECT_EQ(KiloFormatter::KiloFormat(int64_t{1'000'000'000'000}), "1T");
    EXPECT_EQ(KiloFormatter::KiloFormat(int64_t{1'560'000'000'000}), "1.5T");
    EXPECT_EQ(KiloFormatter::KiloFormat(int64_t{-2'500'000'000'000}), "-2.5T");
    // Trillions are the last unit, so the number before the "T" just grows; the decimal here is
    // zero and is dropped.
    EXPECT_EQ(KiloFormatter::KiloFormat(std::numeric_limits<int64_t>::max()), "9223372T");
    // The 32-bit form has no "T": its range ends in the billions.
    EXPECT_EQ(KiloFormatter::KiloFormat(int64_t{12'345}), "12.3K");
}
