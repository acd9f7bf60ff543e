// The filter wheel settings under "Software\Vantaro\Korvex\KorvexTHIRDFW.FilterWheel": the
// motor and wheel values, then "SlotName" n and "SlotPos" n for every slot entry n below
// TotalSlots. "RegVer", "Left", "Top" and "AlwaysOnTop" are the framework's and the dialog's.
#pragma once

#include "filterwheel/core/FilterWheelState.h"
#include "framework/core/DriverSettings.h"

namespace korvex::filterwheel {

// Start-up: the slot defaults, then "Position", "AtikMoveRate", "MoveRate", "StoppedDuty",
// "MaxDuty", "TotalSlots", "OperatingMode", "CurrentSlot", "Model", "Halfstep", "StepMode", then
// per slot entry its name and position; TargetPosition := Position. A missing or unreadable
// value takes its default; a blank name the default name. Damaged values that would leave the
// tables: TotalSlots outside 1..9 takes 5, CurrentSlot outside 0..9 becomes 0 (no slot known),
// a slot position that is not a number or is negative is not calibrated.
void ReadSettings(const DriverSettings& settings, FilterWheelState& state);

// Shut-down: every value in its order, Halfstep as "1"/"0".
void SaveSettings(const DriverSettings& settings, const FilterWheelState& state);

// "Position" alone (on every arrival of a move).
void SavePosition(const DriverSettings& settings, const FilterWheelState& state);

}  // namespace korvex::filterwheel
