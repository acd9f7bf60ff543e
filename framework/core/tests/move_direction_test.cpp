// The reversal rule that picks the backlash move call.
#include <gtest/gtest.h>

#include "framework/core/MoveDirection.h"

namespace korvex {
namespace {

TEST(MoveDirection, AReversalIsAMoveAgainstTheLastMoveToAnotherCount) {
    const struct {
        int32_t target, current;
        bool lastWasInc;
        bool reversal, inc;
    } cases[] = {
        {110, 100, false, true, true},   // up after down
        {110, 100, true, false, true},   // up again
        {90, 100, true, true, false},    // down after up
        {90, 100, false, false, false},  // down again
        {100, 100, true, false, true},   // same count: none, flag kept
        {100, 100, false, false, false},
        {INT32_MIN, INT32_MAX, true, true, false},  // the widest move down
    };
    for (const auto& c : cases) {
        bool flag = c.lastWasInc;
        EXPECT_EQ(TakeMoveDirection(c.target, c.current, flag), c.reversal)
            << c.current << " -> " << c.target;
        EXPECT_EQ(flag, c.inc) << c.current << " -> " << c.target;
    }
}

}  // namespace
}  // namespace korvex
