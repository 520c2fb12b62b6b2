// Test main of the Qt-free libraries.
#include <gtest/gtest.h>

#include "support/TestEnv.h"

int main(int argc, char** argv)
{
    InitTestEnvironment();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
