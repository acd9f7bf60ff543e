// The pin control rules, free of state and link: rounding of temperatures, the value a pin
// compares with its thresholds, the hysteresis step and the slow duty cycle.
#pragma once

#include <cstdint>
#include <optional>

namespace korvex::pinbypin {

// Ticks of one duty cycle (500 ms each: 5 s); pin i's cycle starts at phase 2 * i.
inline constexpr int16_t kDutyTicks = 10;
// Temperatures are read on ticks whose phase before the tick is a multiple of this.
inline constexpr int16_t kReadEvery = 5;

// Tenths of a degree to the nearest whole degree, halves to the even neighbour.
int32_t WholeDegrees(int32_t tenths);

// `TempDelta`: (external - internal) in whole degrees, rounded as WholeDegrees.
int32_t TempDelta(int32_t externalTenths, int32_t internalTenths);

// `ControlValue` of a pin with reference `pinMode` (0 delta, 1 external, 2 internal); any other
// reference compares the delta.
int32_t ControlValue(int16_t pinMode, int32_t externalTenths, int32_t internalTenths);

// The state a pin goes to from `state` (-1, 0, 1) in operating mode `mode`: forced on, forced
// off, or, in automatic mode, by `value` against the activation threshold `activate` and the
// deactivation threshold `deactivate` with hysteresis. Activation is rising when activate >
// deactivate, falling otherwise; on a tie with both thresholds the pin is off. Between the
// thresholds, and for an unknown mode, the state is kept.
int16_t NextPinState(int16_t state, int16_t mode, int32_t value, int16_t activate,
                     int16_t deactivate);

// What the duty cycle writes for an on pin `index` at `phase` (the phase after this tick's
// increment) with `slowPwm` (0..9): 1 at the start of the pin's cycle, 0 after 10 - slowPwm
// ticks of it, nothing otherwise. With slowPwm 0 the pin is never switched off by the cycle.
std::optional<int32_t> DutyWrite(int16_t phase, int index, int16_t slowPwm);

// The status text's percentage for `slowPwm` k > 0: 100 - 10 * k.
int DutyPercent(int16_t slowPwm);

}  // namespace korvex::pinbypin
