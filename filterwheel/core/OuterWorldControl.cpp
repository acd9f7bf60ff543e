/*
 * Drives the wheel's stepper over the link and tracks slot moves in the shared FilterWheelState.
 * In stepper mode a slot is a stored step position: GotoSlot sends the motor there, and
 * CheckSlotArrival ends the move once PollWheel sees the target reached. In mark-counting mode
 * GotoSlot resets the step counter and runs toward kSearchEnd on the fast tick, and
 * CheckSlotArrival counts sensor marks. Slot 1 is found by two close marks, other slots by
 * counting marks from the current slot, and reaching kSearchEnd is reported as a slip.
 */
#include "filterwheel/core/OuterWorldControl.h"

#include <cstdlib>

#include "filterwheel/core/FilterWheelConstants.h"
#include "filterwheel/core/FilterWheelSettings.h"
#include "filterwheel/texts/FilterWheelTexts.h"
#include "framework/core/KorvexError.h"
#include "framework/core/OWCSub.h"
#include "framework/core/PollLoop.h"

namespace korvex::filterwheel {

// Any mode other than the two known ones shows the error text.
int ModeTextId(int16_t mode) {
    switch (mode) {
        case mode::Stepper:
            return txt::ModeStepper;
        case mode::Atik:
            return txt::ModeAtik;
        default:
            return txt::ModeError;
    }
}

OuterWorldControl::OuterWorldControl(FilterWheelState& state, const LinkTable& link, int32_t port,
                                     const DriverSettings& settings, OWCSub& owc, PollLoop& loop)
    : state_(state), link_(link), port_(port), settings_(settings), owc_(owc), loop_(loop) {}

bool OuterWorldControl::LinkUp() const { return korvex::LinkUp(link_); }

void OuterWorldControl::SetOperatingMode(int16_t mode) {
    // A search run left for another mode would end as that mode's arrival, at a slot the wheel
    // was never found at, and keep the fast tick.
    const bool leavesSearch =
        state_.slotMoveInProgress && state_.operatingMode == mode::Atik && mode != mode::Atik;
    state_.operatingMode = mode;
    if (leavesSearch) {
        HaltWheel();
        AbandonSlotMove();
    }
    // Pushed before GotoSlot below, so the search runs at atikMoveRate.
    PushWheelConfiguration(mode);
    if (mode == mode::Atik) {
        // On entering mark-counting mode the slot is unknown, so slot 1 is searched from anywhere.
        // The test start shows targetSlot 1, currentSlot 0 and the 50 ms tick.
        state_.currentSlot = 0;
        GotoSlot(1);
    }
}

void OuterWorldControl::PushWheelConfiguration(int16_t mode) {
    // Mark-counting mode pushes these fixed values and takes only the speed from the state. An
    // unknown mode pushes nothing.
    int32_t model = 0, half = 0, speed = 0, stopPow = 0, movePow = 1024;
    if (mode == mode::Stepper) {
        model = state_.model;
        half = state_.halfstep;
        speed = state_.moveRate;
        stopPow = state_.stoppedDuty;
        movePow = state_.maxDuty;
    } else if (mode == mode::Atik) {
        speed = state_.atikMoveRate;
    } else {
        return;
    }
    link_.StepperSetModel(port_, model);
    link_.StepperSetHalfstep(port_, half);
    link_.StepperSetSpeed(port_, speed);
    link_.StepperSetStopPow(port_, stopPow);
    link_.StepperSetMovePow(port_, movePow);
}

void OuterWorldControl::ConfigureWheel() {
    // Only when the saved counter is accepted (0): the state then reads at rest, and hasConnected
    // lets a later drop show Unconnected rather than Waiting.
    if (link_.StepperSetPos(port_, state_.position) == 0) {
        state_.isMoving = false;
        state_.targetPosition = state_.position;
        state_.hasConnected = true;
    }
    // Every configuration re-pushes the motor values and, in mark-counting mode, starts a search
    // for slot 1.
    SetOperatingMode(state_.operatingMode);
}

void OuterWorldControl::MoveToSteps(int32_t target) {
    // With the link down, nothing changes, including isMoving and targetPosition.
    if (!LinkUp()) return;
    link_.StepperGoto(port_, target);
    state_.isMoving = true;
    state_.targetPosition = target;
}

void OuterWorldControl::SetStepPosition(int32_t p) {
    if (p == -1) {
        throw KorvexError(err::OutOfRange, QStringLiteral("Korvex"),
                          QStringLiteral("Can't SetFocuserPosition at -1"));
    }
    if (!LinkUp()) return;
    // The motor is stopped before its counter is rewritten.
    link_.StepperStop(port_);
    state_.position = p;
    state_.targetPosition = p;
    link_.StepperSetPos(port_, p);
}

void OuterWorldControl::HaltWheel() {
    if (!LinkUp()) return;
    link_.StepperStop(port_);
    int32_t p = 0;
    // If the position cannot be read, the link is closed and the state keeps its old values.
    if (link_.StepperGetPos(port_, &p) != 0) {
        owc_.CloseLink();
        return;
    }
    state_.isMoving = false;
    state_.targetPosition = p;
    state_.position = p;
}

int16_t OuterWorldControl::ReadWheelSensor() {
    if (!LinkUp()) return 0;
    int32_t v = 0;
    link_.ReadAnalog(1, 8, &v);
    // The truncation to int16_t is what is compared with kMarkThreshold.
    return static_cast<int16_t>(v);
}

void OuterWorldControl::HaltForClose() {
    if (!state_.isMoving) return;
    HaltWheel();
    // A halted slot move never arrives, so the slot becomes unknown (0), as the close test
    // expects.
    if (state_.slotMoveInProgress) AbandonSlotMove();
}

void OuterWorldControl::AbandonSlotMove() {
    // Also restores the normal tick a search run had shortened.
    loop_.SetInterval(kIntervalMs);  // the end of a search run
    state_.currentSlot = 0;
    state_.slotMoveInProgress = false;
    state_.pendingSlot = 0;
}

bool OuterWorldControl::GotoSlot(int16_t slot) {
    // During a slot move the wheel has left CurrentSlot: asking for it again is a move too.
    if (slot == state_.currentSlot && !state_.slotMoveInProgress) return true;
    if (state_.operatingMode == mode::Stepper) {
        // A slot without a stored position would send the motor to step -1.
        if (slot < 1 || slot > kSlotEntries) return false;
        const int32_t target = state_.slotTable[slot - 1].position;
        if (target == kNotCalibrated) return false;
        state_.targetSlot = slot;
        MoveToSteps(target);
        state_.slotMoveInProgress = true;
    } else if (state_.operatingMode == mode::Atik) {
        if (slot < 1 || slot > kAtikSlots) return false;
        // A run counts marks from the slot it started at, which the wheel has left: a slot other
        // than 1 (found by its double mark from anywhere) waits for the run to find its own.
        if (state_.slotMoveInProgress && slot != 1) {
            state_.pendingSlot = slot == state_.targetSlot ? 0 : slot;
            return true;
        }
        state_.pendingSlot = 0;
        state_.targetSlot = slot;
        // Marks are counted on a fresh counter, so each run spans kSearchStart to kSearchEnd.
        SetStepPosition(kSearchStart);
        state_.lastMarkPosition = 0;
        // From slot 2, slot 4 needs 2 marks; slot 2 needs 0, which becomes a full turn of
        // kMarksPerTurn. From slot 0, slot 3 needs 3.
        int16_t marks = static_cast<int16_t>(slot - state_.currentSlot);
        if (marks <= 0) marks = static_cast<int16_t>(marks + kMarksPerTurn);
        state_.marksToGo = marks;
        state_.sensorLatched = true;  // a mark under the sensor at the start is not counted
        state_.slotMoveInProgress = true;
        // The sensor is sampled only once per tick in CheckSlotArrival.
        loop_.SetInterval(kSearchIntervalMs);
        MoveToSteps(kSearchEnd);
    } else {
        // Other modes only record the target; nothing moves.
        state_.targetSlot = slot;
    }
    return true;
}

void OuterWorldControl::BeforeCheck() {
    if (!LinkUp()) owc_.OpenLink();  // configures the wheel when the link is up again
    // The function pointer is tested before the call.
    const bool up = link_.TKLCommIsUp && link_.TKLCommIsUp() != 0;
    state_.connection = up                    ? ConnectionShown::Connected
                        : state_.hasConnected ? ConnectionShown::Unconnected
                                              : ConnectionShown::Waiting;
}

void OuterWorldControl::PollWheel() {
    int32_t p = 0;
    // A failed read (-1) leaves the state as it was.
    if (link_.StepperGetPos(port_, &p) == -1) return;
    state_.position = p;
    if (p == state_.targetPosition) {
        // Position is saved only on the moving-to-arrived change, not on every tick at rest.
        if (state_.isMoving) {
            state_.isMoving = false;
            SavePosition(settings_, state_);
        }
    } else {
        // Any position off target counts as moving, even without a command.
        state_.isMoving = true;
    }
}

void OuterWorldControl::AfterPoll() {
    state_.movingShown = state_.isMoving;
    // During a slot move the shown slot is left as it is.
    if (!state_.slotMoveInProgress) state_.slotShown = QString::number(state_.currentSlot);
    CheckSlotArrival();
}

void OuterWorldControl::CheckSlotArrival() {
    if (!state_.slotMoveInProgress) return;
    if (state_.operatingMode == mode::Stepper) {
        // A stepper slot move ends on the first tick PollWheel reports at rest.
        if (state_.isMoving) return;
        state_.currentSlot = state_.targetSlot;
        HaltWheel();
        state_.slotMoveInProgress = false;
        return;
    }
    if (state_.operatingMode != mode::Atik) return;

    // The counter reached the run's end without finding the slot.
    if (state_.position == kSearchEnd) {
        Slip();
        return;
    }
    if (ReadWheelSensor() < kMarkThreshold) {
        // No mark under the sensor, so the latch is released and the next mark counts.
        state_.sensorLatched = false;
        return;
    }
    // Each mark counts once, on the first tick it is seen.
    if (state_.sensorLatched) return;  // still the same mark
    state_.sensorLatched = true;

    if (state_.targetSlot == 1) {
        // lastMarkPosition starts at 0, so the first mark counts as single unless the position is
        // within kDoubleMarkSpacing of 0.
        if (std::abs(state_.lastMarkPosition - state_.position) >= kDoubleMarkSpacing) {
            state_.lastMarkPosition = state_.position;  // a single mark
            return;
        }
        EndSearch(1);
        return;
    }
    state_.marksToGo = static_cast<int16_t>(state_.marksToGo - 1);
    if (state_.marksToGo != 0) {
        // The run goes on toward kSearchEnd for the remaining marks.
        MoveToSteps(kSearchEnd);
        return;
    }
    EndSearch(state_.targetSlot);
}

void OuterWorldControl::EndSearch(int16_t slot) {
    // The normal tick is restored before the halt.
    loop_.SetInterval(kIntervalMs);
    state_.currentSlot = slot;
    HaltWheel();  // the motor stops right after the mark
    state_.slotMoveInProgress = false;
    // The pending slot is searched now that a slot is known, counting from it.
    if (state_.pendingSlot != 0) {
        const int16_t next = state_.pendingSlot;
        state_.pendingSlot = 0;
        GotoSlot(next);
    }
}

void OuterWorldControl::Slip() {
    loop_.SetInterval(kIntervalMs);
    HaltWheel();
    state_.slotMoveInProgress = false;
    state_.pendingSlot = 0;
    // Stopping the loop also stops PollWheel and CheckSlotArrival.
    loop_.Stop();  // polling stops until the configuration dialog closes
    // Nothing is reported while no report function is set.
    if (reportSlip_) reportSlip_(QString::fromLatin1(kSlipText));
}

}  // namespace korvex::filterwheel
