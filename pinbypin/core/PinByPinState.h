// The process-wide pin-by-pin state: one per program, owned by the program object and passed to
// the hardware layer, the control loop, the settings routines, the device logic and the windows.
#pragma once

#include <QString>
#include <array>
#include <cstdint>

namespace korvex::pinbypin {

// Pins are indexed 0..3; every table has a fifth entry (index 4) no pin uses, which stays 0.
inline constexpr int kPins = 4;
using PinTable = std::array<int16_t, kPins + 1>;

// Automatic reference of a pin (`PinMode`).
namespace reference {
inline constexpr int16_t Delta = 0;        // external minus internal
inline constexpr int16_t AbsExternal = 1;  // external temperature
inline constexpr int16_t AbsInternal = 2;  // internal temperature, offset included
}  // namespace reference

// `OperatingMode` of a pin; the hand box's option button 3 * i + mode selects it.
namespace operating {
inline constexpr int16_t On = 0;
inline constexpr int16_t Off = 1;
inline constexpr int16_t Auto = 2;
}  // namespace operating

// What a pin's status indicator shows: drawn when the applied state changes and again after a
// language switch, never in between.
enum class Indicator {
    None,  // not drawn yet
    On,    // green, "ON"
    Duty,  // cyan, the duty percentage
    Off,   // red, "OFF"
};

// What the connection label shows.
enum class ConnectionShown { Waiting, Connected, Unconnected };

struct PinByPinState {
    PinTable pinMode{};  // automatic reference ("PinMode")
    std::array<QString, kPins + 1> pinName;
    PinTable deltaToActivate{};    // whole degrees ("DeltaToActivate")
    PinTable deltaToDeActivate{};  // whole degrees ("DeltaToDeActivate")
    PinTable operatingMode{};      // operating::On / Off / Auto ("OperatingMode")
    PinTable slowPwm{};            // 0..9: off for that many of every 10 ticks ("SlowPWM")
    PinTable pinState{};           // last applied: -1 not yet, 0 off, 1 on
    int32_t internalTemp = 0;      // tenths of a degree, 10 * sIntOffset included
    int32_t externalTemp = 0;      // tenths of a degree
    int16_t sIntOffset = 0;        // whole degrees added to the internal sensor ("SIntOffset")
    bool isV2 = false;             // second-generation controller: pins shown as 1..4 ("IsV2")
    int16_t pwmPhase = 0;          // tick counter 0..9
    bool hasConnected = false;     // the link came up at least once since attachment

    // What the hand box shows, as the control loop last set it.
    int32_t tempDelta = 0;  // whole degrees
    ConnectionShown connection = ConnectionShown::Waiting;
    std::array<Indicator, kPins> indicator{};
    std::array<int16_t, kPins> indicatorSlowPwm{};  // SlowPWM when a Duty indicator was drawn
};

// The pin number shown to the user for pin index `index`: 2..5, or 1..4 on a v. 2 controller.
inline int PinNumberShown(int index, bool isV2) { return index + (isV2 ? 1 : 2); }

}  // namespace korvex::pinbypin
