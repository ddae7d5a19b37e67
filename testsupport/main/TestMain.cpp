#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/ProcessState.h"

namespace {

// Every test starts from a fresh process and leaves none of its handlers, hooks or stored
// values behind, whatever the order, the repeat count or an early failure.
class ProcessStateReset : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { platform::ProcessState::ResetAll(); }
    void OnTestEnd(const ::testing::TestInfo&) override { platform::ProcessState::ResetAll(); }
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleMock(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ProcessStateReset);
    return RUN_ALL_TESTS();
}
