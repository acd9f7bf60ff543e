// The direction rule of a stepper driver that hands backlash to the controller: the controller
// takes the backlash move call only when a move turns against the direction of the last move to
// another count.
#pragma once

#include <cstdint>

namespace korvex {

// True when a move from `current` to `target` reverses the direction kept in `lastMoveWasInc`,
// which becomes the move's direction. A move to `current` is no reversal and keeps the flag.
inline bool TakeMoveDirection(int32_t target, int32_t current, bool& lastMoveWasInc) {
    if (target > current) {
        const bool reversal = !lastMoveWasInc;
        lastMoveWasInc = true;
        return reversal;
    }
    if (target < current) {
        const bool reversal = lastMoveWasInc;
        lastMoveWasInc = false;
        return reversal;
    }
    return false;
}

}  // namespace korvex
