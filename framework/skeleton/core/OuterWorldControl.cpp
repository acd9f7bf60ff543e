/*
 * Implements the stepper's hardware layer. Each routine sends commands for this port through the
 * link table and mirrors the outcome into the shared SkeletonState, which the device and the
 * windows read. MoveTo and Halt also save the step count through the settings.
 */
#include "framework/skeleton/core/OuterWorldControl.h"

#include "framework/core/OWCSub.h"
#include "framework/skeleton/core/SkeletonSettings.h"

namespace korvex::skeleton {

OuterWorldControl::OuterWorldControl(SkeletonState& state, const LinkTable& link, int32_t port,
                                     const DriverSettings& settings)
    : state_(state), link_(link), port_(port), settings_(settings) {}

bool OuterWorldControl::LinkUp() const { return korvex::LinkUp(link_); }

void OuterWorldControl::MoveTo(int32_t steps) {
    if (!LinkUp()) return;
    link_.StepperGoto(port_, steps);
    state_.target = steps;
    state_.moving = true;
    SavePosition(settings_, steps);
}

void OuterWorldControl::Halt() {
    if (!LinkUp()) return;
    link_.StepperStop(port_);
    int32_t p = 0;
    if (link_.StepperGetPos(port_, &p) != 0) return;
    state_.position = p;
    state_.target = p;
    state_.moving = false;
    SavePosition(settings_, p);
}

void OuterWorldControl::ConfigureController() {
    if (!LinkUp()) return;
    // Loading the counter ends any move the controller had under way.
    link_.StepperSetPos(port_, state_.position);
    // Using the same delay for both bounds of the speed range gives one fixed step rate.
    link_.StepperSetSpeedRangeUs(port_, state_.stepDelayUs, state_.stepDelayUs);
    state_.target = state_.position;
    state_.moving = false;
}

void OuterWorldControl::PollController() {
    if (!LinkUp()) return;
    int32_t p = 0;
    if (link_.StepperGetPos(port_, &p) != 0) return;
    state_.position = p;
    // Only an exact match ends the move: with target 500, a read of 480 keeps it moving and a read
    // of 500 stops it.
    if (state_.moving && p == state_.target) state_.moving = false;
}

}  // namespace korvex::skeleton
