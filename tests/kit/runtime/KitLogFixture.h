#pragma once

#include <gtest/gtest.h>

#include "kit/runtime/ZepLog.h"
#include "platform/core/Log.h"

// Turns the kit's loggers on and captures every engine log line for one test.
struct KitLogFixture : ::testing::Test {
    KitLogFixture() { ZephyrLog::ZepLog::IsDebugModeOn = true; }
    platform::LogCapture logs;
};
