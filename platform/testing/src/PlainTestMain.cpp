// The test entry of the tests that run without Qt (store, simulated controller, hub, link
// library): a fresh KORVEX_HOME for the whole program.
#include <gtest/gtest.h>

#include "korvex/testing/TempHome.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new korvex::testing::TempHomeEnvironment);
    return RUN_ALL_TESTS();
}
