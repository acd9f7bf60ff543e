// The process-wide skeleton state: one per program, owned by the program object and passed to
// the hardware layer, the settings routines, the device logic and the hand box.
#pragma once

#include <cstdint>

namespace korvex::skeleton {

struct SkeletonState {
    int32_t position = 0;         // controller step count as last read ("Position")
    int32_t target = 0;           // step count of the last move target
    bool moving = false;          // a move is believed to be under way
    int32_t stepDelayUs = 10000;  // microseconds between steps ("StepDelayUs")
};

}  // namespace korvex::skeleton
