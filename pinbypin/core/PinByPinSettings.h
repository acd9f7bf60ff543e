// The pin-by-pin settings under "Software\Vantaro\Korvex\KorvexTHIRDPinByPin": per pin index i
// the six values "PinMode" i, "PinName" i, "DeltaToActivate" i, "DeltaToDeActivate" i,
// "OperatingMode" i, "SlowPWM" i, then "SIntOffset" and "IsV2". "Left" and "Top" are the
// framework's.
#pragma once

#include "framework/core/SettingsTable.h"
#include "pinbypin/core/PinByPinState.h"

namespace korvex::pinbypin {

// The six rows of pin index `index` (0..3), in their order.
const SettingsTable<PinByPinState>& PinSettingsTable(int index);

// Start-up: pin by pin its six values, its applied state set to -1; then "SIntOffset" and
// "IsV2". A missing or unreadable value takes its default, and so does a reference, operating
// mode or duty-cycle choice outside its range.
void ReadSettings(const DriverSettings& settings, PinByPinState& state);
// The six values of pin `index`.
void SavePinSettings(const DriverSettings& settings, const PinByPinState& state, int index);
void SaveIntOffset(const DriverSettings& settings, const PinByPinState& state);
void SaveIsV2(const DriverSettings& settings, const PinByPinState& state);
// After the configuration dialog's OK: every pin's six values, "SIntOffset" and "IsV2", so that
// what the user set survives a program that never reaches its shutdown.
void SaveSetup(const DriverSettings& settings, const PinByPinState& state);

}  // namespace korvex::pinbypin
