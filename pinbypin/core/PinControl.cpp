/*
 * Drives the pins from the shared PinByPinState once per tick and keeps each pin's indicator
 * fields in step. PollTick advances the duty phase and lets OuterWorldControl read the sensors.
 * Only while communication is up does it ask PinRules for each pin's next state and duty-cycle
 * write. ShowPin sets the indicator fields only, and both redraw methods reuse it.
 */
#include "pinbypin/core/PinControl.h"

#include "pinbypin/core/PinRules.h"

namespace korvex::pinbypin {

PinControl::PinControl(PinByPinState& state, OuterWorldControl& owc) : state_(state), owc_(owc) {}

void PinControl::PollTick(bool linkChecked) {
    if (linkChecked) owc_.ReadTemperatures(state_.pwmPhase);
    // The phase is counted before the link test, so it keeps advancing while the link is down; 9
    // wraps to 0.
    state_.pwmPhase = static_cast<int16_t>((state_.pwmPhase + 1) % kDutyTicks);
    if (owc_.CommIsUp() == 0) {
        state_.connection =
            state_.hasConnected ? ConnectionShown::Unconnected : ConnectionShown::Waiting;
        return;
    }
    state_.connection = ConnectionShown::Connected;
    state_.tempDelta = TempDelta(state_.externalTemp, state_.internalTemp);

    for (int i = 0; i < kPins; ++i) {
        const int32_t value =
            ControlValue(state_.pinMode[i], state_.externalTemp, state_.internalTemp);
        const int16_t s = NextPinState(state_.pinState[i], state_.operatingMode[i], value,
                                       state_.deltaToActivate[i], state_.deltaToDeActivate[i]);
        // Only a change is written, and -1 to 0 counts as one, so a pin's first evaluation writes
        // it off. An on pin with a duty cycle is left for DutyWrite at its cycle start.
        if (s != state_.pinState[i]) {
            ShowPin(i, s);
            if (s == 0) {
                owc_.SetPinOutput(i, 0);
            } else if (s == 1 && state_.slowPwm[i] == 0) {
                owc_.SetPinOutput(i, 1);
            }
        }
        state_.pinState[i] = s;
        if (s == 1) {
            if (auto write = DutyWrite(state_.pwmPhase, i, state_.slowPwm[i]))
                owc_.SetPinOutput(i, *write);
        }
    }
}

void PinControl::UpdatePinDisplay() {
    for (int i = 0; i < kPins; ++i) {
        const int16_t s = state_.pinState[i] == 1 ? 1 : 0;
        ShowPin(i, s);
        if (s == 1 && state_.slowPwm[i] == 0) owc_.SetPinOutput(i, 1);
    }
}

void PinControl::ShowSettingsApplied() {
    for (int i = 0; i < kPins; ++i) {
        if (state_.pinState[i] != 1) continue;
        const bool wasCycling = state_.indicator[i] == Indicator::Duty;
        ShowPin(i, 1);
        if (wasCycling && state_.slowPwm[i] == 0) owc_.SetPinOutput(i, 1);
    }
}

void PinControl::ShowPin(int index, int16_t pinState) {
    if (pinState == 1) {
        state_.indicator[index] = state_.slowPwm[index] != 0 ? Indicator::Duty : Indicator::On;
        state_.indicatorSlowPwm[index] = state_.slowPwm[index];
    } else {
        state_.indicator[index] = Indicator::Off;
    }
}

}  // namespace korvex::pinbypin
