// Test main of the Qt-free libraries.
#include <gtest/gtest.h>

#include "support/TestEnv.h"

namespace {

// Puts back the process-wide state the test program registered before each
// test (see EachTestReset).
class ResetBeforeEachTest : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo&) override { RunEachTestResets(); }
};

}  // namespace

int main(int argc, char** argv)
{
    InitTestEnvironment();
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new ResetBeforeEachTest);
    return RUN_ALL_TESTS();
}
