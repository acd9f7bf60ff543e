/*
 * Stateless rules for the control loop: whole-degree rounding, the compared value for each
 * reference, the hysteresis step and the duty-cycle write for each phase.
 */
#include "pinbypin/core/PinRules.h"

#include "framework/core/NumberText.h"

namespace korvex::pinbypin {

int32_t WholeDegrees(int32_t tenths) { return RoundToInt32(tenths / 10.0); }

int32_t TempDelta(int32_t externalTenths, int32_t internalTenths) {
    // Subtracting as double keeps extreme tenths from overflowing int32; 225 and 200 give 2.5,
    // which rounds to 2.
    return RoundToInt32((static_cast<double>(externalTenths) - internalTenths) / 10.0);
}

int32_t ControlValue(int16_t pinMode, int32_t externalTenths, int32_t internalTenths) {
    switch (pinMode) {
        case 1:
            return WholeDegrees(externalTenths);
        case 2:
            return WholeDegrees(internalTenths);
        default:
            return TempDelta(externalTenths, internalTenths);
    }
}

int16_t NextPinState(int16_t state, int16_t mode, int32_t value, int16_t activate,
                     int16_t deactivate) {
    switch (mode) {
        case 0:
            return 1;
        case 1:
            return 0;
        case 2:
            // The deactivation test comes second, so it wins where both hold.
            if (activate > deactivate) {
                if (value >= activate) state = 1;
                // A rising band, for example activate 6 and deactivate 2: 6 or more turns the pin
                // on, 2 or less turns it off, and 3..5 keeps the state.
                if (value <= deactivate) state = 0;
            } else {
                if (value <= activate) state = 1;
                if (value >= deactivate) state = 0;
            }
            return state;
        default:
            return state;
    }
}

std::optional<int32_t> DutyWrite(int16_t phase, int index, int16_t slowPwm) {
    const int start = 2 * index;
    if (phase == start) return 1;
    // The off write comes when the ticks since the pin's start plus slowPwm reach 10: index 1 with
    // slowPwm 3 at phase 9 gives 7 + 3. The offset is 0..9, so slowPwm 0 never writes off.
    if ((phase + kDutyTicks - start) % kDutyTicks + slowPwm == kDutyTicks) return 0;
    return std::nullopt;
}

int DutyPercent(int16_t slowPwm) { return 100 - 10 * slowPwm; }

}  // namespace korvex::pinbypin
