// The skeleton's hardware layer: one stepper on this build's port, the configuration pushed on
// every connection and the poll step. No widgets; the windows and the device logic call it.
//
// Every routine first checks that TKLCommIsUp() returns -1 and returns at once, changing
// nothing, otherwise.
#pragma once

#include <cstdint>

#include "framework/skeleton/core/SkeletonState.h"
#include "tkl_table.h"

namespace korvex {
class DriverSettings;
}

namespace korvex::skeleton {

class OuterWorldControl {
  public:
    // Every reference must outlive this object.
    OuterWorldControl(SkeletonState& state, const LinkTable& link, int32_t port,
                      const DriverSettings& settings);

    // True while TKLCommIsUp() returns -1.
    bool LinkUp() const;

    // Starts a move to step count `steps` and marks the stepper moving. The target is saved as
    // the position at once: the controller finishes the move on its own, so a driver killed
    // during it restarts with the count the controller will hold.
    void MoveTo(int32_t steps);

    // Stops, then re-reads the counter: on a good read position and target follow it, the move
    // ends and the count is saved; a failed read leaves the state as it was.
    void Halt();

    // On each (re)connection: the driver's step count loaded into the controller's counter
    // (the stepper keeps its position across restarts), the step delay, not moving.
    void ConfigureController();

    // The device poll of a tick (after the main loop's reconnection check): the position read;
    // a move ends when the count reaches the target.
    void PollController();

  private:
    SkeletonState& state_;
    const LinkTable& link_;
    int32_t port_;
    const DriverSettings& settings_;
};

}  // namespace korvex::skeleton
