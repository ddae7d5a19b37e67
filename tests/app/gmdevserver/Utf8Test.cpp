/*
 * Feeds a table of byte strings to the UTF-8 check and the UTF-8 repair, and compares both with
 * one expected text per case.
 */
#include "app/gmdevserver/server/Utf8.h"

#include <gtest/gtest.h>

namespace gmdev {
namespace {

TEST(Utf8, WellFormedTextIsKeptAndEveryIllFormedSequenceIsReplaced) {
    // This is U+FFFD in UTF-8. One is expected for each bad byte, not for each sequence: the cut
    // "a\xE2\x82" becomes "a" and two of them.
    const std::string replacement = "\xEF\xBF\xBD";
    const struct {
        const char* what;
        std::string text;
        std::string repaired;
    } cases[] = {
        {"ascii", "abc", "abc"},
        {"two to four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\x89", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\x89"},
        {"empty", "", ""},
        {"a stray continuation", "a\x80z", "a" + replacement + "z"},
        {"a cut sequence at the end", "a\xE2\x82", "a" + replacement + replacement},
        {"overlong slash", "\xC0\xAF", replacement + replacement},
        {"overlong three bytes", "\xE0\x80\xAF", replacement + replacement + replacement},
        {"a surrogate", "\xED\xA0\x80", replacement + replacement + replacement},
        {"past U+10FFFF", "\xF4\x90\x80\x80", replacement + replacement + replacement + replacement},
        {"0xFF", "\xFF", replacement},
    };
    for (const auto& testCase : cases) {
        // The expected verdict is derived, not listed: a case is valid exactly when repairing it
        // changes nothing.
        EXPECT_EQ(IsValidUtf8(testCase.text), testCase.text == testCase.repaired) << testCase.what;
        EXPECT_EQ(ValidUtf8(testCase.text), testCase.repaired) << testCase.what;
    }
}

}  // namespace
}  // namespace gmdev
