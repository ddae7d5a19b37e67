/*
 * Checks a logger that tags lines with a component name and filters them twice: by one switch
 * shared by all loggers and by a level held in each logger. The fixture captures what reaches the
 * engine log and turns the switch off after each test, so it can't leak into the next.
 */
#include <gtest/gtest.h>

#include "kit/runtime/ZepLog.h"
#include "platform/core/Log.h"

using platform::LogCapture;
using platform::LogChannel;
using ZephyrLog::DebugLevels;
using ZephyrLog::ZepLog;

namespace {

struct ZepLogTest : ::testing::Test {
    ~ZepLogTest() override { ZepLog::IsDebugModeOn = false; }
    LogCapture logs;
};

void WriteAll(const ZepLog& log) {
    log.Debug("d");
    log.Info("i");
    log.Warning("w");
    log.Error("e");
}

}  // namespace

TEST_F(ZepLogTest, WritesNothingWhileDebugModeIsOff) {
    EXPECT_FALSE(ZepLog::IsDebugModeOn);
    // The threshold None would let all four lines through, so the silence comes from the switch.
    WriteAll(ZepLog("PanelManager", DebugLevels::None));
    EXPECT_TRUE(logs.Lines().empty());
}

TEST_F(ZepLogTest, FormatsNamePrefixAndTextOnTheLevelsChannels) {
    ZepLog::IsDebugModeOn = true;
    ZepLog log("PanelManager", DebugLevels::Debug);
    log.Debug("Opening Panel: X");
    log.Info("Content Opened: X");
    log.Warning("careful", "Setup");
    log.Error("broken");
    ASSERT_EQ(logs.Lines().size(), 4u);
    // Debug lines travel on the warning channel and are told apart by their tag.
    EXPECT_EQ(logs.Lines()[0].channel, LogChannel::Warning);
    EXPECT_EQ(logs.Lines()[0].text, "[DEBUG] [PanelManager] : Opening Panel: X");
    EXPECT_EQ(logs.Lines()[1].channel, LogChannel::Log);
    EXPECT_EQ(logs.Lines()[1].text, "[PanelManager] : Content Opened: X");
    EXPECT_EQ(logs.Lines()[2].channel, LogChannel::Warning);
    // The second argument becomes a second bracket, and this form has no space before the colon.
    EXPECT_EQ(logs.Lines()[2].text, "[PanelManager] [Setup]: careful");
    EXPECT_EQ(logs.Lines()[3].channel, LogChannel::Error);
    EXPECT_EQ(logs.Lines()[3].text, "[PanelManager] : broken");
}

TEST_F(ZepLogTest, UnnamedLoggerHasNoComponentName) {
    ZepLog::IsDebugModeOn = true;
    ZepLog log("", DebugLevels::Info);
    EXPECT_EQ(log.ComponentName(), "");
    log.Info("hello");
    ASSERT_EQ(logs.Lines().size(), 1u);
    EXPECT_EQ(logs.Lines()[0].text, ": hello");
}

TEST_F(ZepLogTest, ThresholdDropsLowerLevels) {
    ZepLog::IsDebugModeOn = true;
    struct Case {
        DebugLevels threshold;
        size_t lines;
    };
    // A threshold keeps its own level and those above: Warning leaves warning and error, two of
    // the four lines. Special ranks above Error and leaves none.
    for (Case c : {Case{DebugLevels::None, 4}, Case{DebugLevels::Debug, 4}, Case{DebugLevels::Info, 3},
                   Case{DebugLevels::Warning, 2}, Case{DebugLevels::Exception, 1}, Case{DebugLevels::Error, 1},
                   Case{DebugLevels::Special, 0}}) {
        logs.Clear();
        WriteAll(ZepLog("X", c.threshold));
        EXPECT_EQ(logs.Lines().size(), c.lines) << "threshold " << static_cast<int>(c.threshold);
    }
    ZepLog log("X", DebugLevels::Warning);
    // The level is read at each write, so a change on an existing logger takes effect at once.
    log.DebugLevel = DebugLevels::Debug;
    logs.Clear();
    WriteAll(log);
    EXPECT_EQ(logs.Lines().size(), 4u);
}
