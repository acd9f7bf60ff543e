/*
 * Drives the stepper and the sensors through the link table and keeps position, target and
 * isMoving in the shared state in step with the controller. FocuserGoto starts a move by setting
 * the target and isMoving. PollController then follows the count until it equals the target,
 * clears isMoving and stores the position. ConfigureController sends the driver's count and
 * settings on each connection.
 */
#include "focuser/core/OuterWorldControl.h"

#include "focuser/core/FocuserSettings.h"
#include "framework/core/KorvexError.h"
#include "framework/core/MoveDirection.h"
#include "framework/core/OWCSub.h"

namespace korvex::focuser {

inline constexpr uint32_t kErrorNegativePosition = 0x80040404u;

OuterWorldControl::OuterWorldControl(FocuserState& state, const LinkTable& link, CallSpyHolder& spy,
                                     const DriverSettings& settings, int32_t port)
    : state_(state), link_(link), spy_(spy), settings_(settings), port_(port) {}

bool OuterWorldControl::LinkUp() const { return korvex::LinkUp(link_); }

void OuterWorldControl::Trace(const char* text) const {
    if (link_.traza) link_.traza(text);
}

void OuterWorldControl::FocuserGoto(int32_t target) {
    if (!LinkUp()) return;
    if (CallSpy* spy = Spy())
        spy->TrafficLine(QStringLiteral("FocuserGoto: ") + QString::number(target));
    // A true result picks the move that carries the backlash; the choice depends on the target,
    // the current position and the last direction.
    if (TakeMoveDirection(target, state_.position, state_.lastMoveWasInc)) {
        link_.StepperGotoBlash(port_, target, state_.backlash);
    } else {
        link_.StepperGoto(port_, target);
    }
    // Marks the move for the poll to end: a goto to the current count ends on the next poll, which
    // then stores the position.
    state_.isMoving = true;
    state_.targetPosition = target;
}

void OuterWorldControl::FocuserHalt() {
    if (!LinkUp()) return;
    if (CallSpy* spy = Spy()) spy->TrafficLine(QStringLiteral("FocuserHalt "));
    link_.StepperStop(port_);
    int32_t p = 0;
    // If the count cannot be read, the state stays moving and later polls keep tracking it.
    if (link_.StepperGetPos(port_, &p) == 0) {
        state_.isMoving = false;
        state_.position = p;
        state_.targetPosition = p;
    }
}

void OuterWorldControl::SetFocuserPosition(int32_t p) {
    Trace("ASCOM: llaman a SetFocuserPosition!");
    if (!LinkUp()) return;
    // Checked before the controller is touched, so a refused count changes nothing.
    if (p < 0) {
        throw KorvexError(kErrorNegativePosition, QStringLiteral("Korvex"),
                          QStringLiteral("Can't SetFocuserPosition below 0"));
    }
    link_.StepperSetPos(port_, p);
    state_.position = p;
    // The target matches the new count, so the poll sees no move.
    state_.targetPosition = p;
    if (CallSpy* spy = Spy())
        spy->TrafficLine(QStringLiteral("SetFocuserPosition: ") + QString::number(p));
}

void OuterWorldControl::PushConfiguration() {
    if (!LinkUp()) return;
    link_.StepperSetModel(port_, state_.model);
    link_.StepperSetHalfstep(port_, state_.halfstep);
    link_.StepperSetWireMode(port_, state_.stepMode);
    link_.StepperSetStopPow(port_, state_.stoppedDuty);
    link_.StepperSetMovePow(port_, state_.maxDuty);
    // The same rate at both ends of the speed range gives a single stepping speed.
    link_.StepperSetSpeedRangeUs(port_, state_.moveRate, state_.moveRate);
}

void OuterWorldControl::ConfigureController() {
    link_.SysGetFWVersion();
    link_.StepperSetPos(port_, state_.position);
    PushConfiguration();
    // The target equals the count just sent, so no move is reported after connecting.
    state_.targetPosition = state_.position;
    state_.isMoving = false;
}

void OuterWorldControl::PollController() {
    int32_t p = 0;
    if (link_.StepperGetPos(port_, &p) == 0) state_.position = p;
    if (state_.position == state_.targetPosition) {
        if (state_.isMoving) {
            state_.isMoving = false;
            SavePosition(settings_, state_);
        }
    } else if (!state_.isMoving) {
        state_.isMoving = true;
    }
    ReadTemperatures();
}

void OuterWorldControl::ReadTemperatures() {
    int32_t v = 0;
    // The library reports tenths of a degree: 215 reads as 21.5.
    if (link_.ReadCalibIntTempSensor(&v) == 0) state_.intTemp = v / 10.0;
    if (link_.ReadCalibExtTempSensor(&v) == 0) state_.extTemp = v / 10.0;
}

}  // namespace korvex::focuser
