// The rotator's settings: its rows of the framework's settings table, read and written in the
// table's order under "Software\Vantaro\Korvex\<ProgID>\Default".
#pragma once

#include <cstdint>

#include "framework/core/SettingsTable.h"
#include "rotator/core/RotatorState.h"

namespace korvex::rotator {

inline constexpr auto kSettingsSubkey = "Default";

// Older builds kept a single move rate in milliseconds: when "MoveRateMin" or "MoveRateMax" is
// missing or empty, "MoveRate" (default 10) x 1000 is used instead. "MoveRate" is never written.
inline constexpr auto kLegacyMoveRate = "MoveRate";
inline constexpr int32_t kLegacyMoveRateDefaultMs = 10;

// Every value, in the order it is written: "Position" first (that write alone is SavePosition).
const SettingsTable<RotatorState>& RotatorSettingsTable();

// Reads every value of the table into `state` (LoadSettings without its display step). Only the
// step count is restored; the angles stay as they are until the first poll or halt. A stored
// steps-per-degree that is not a positive number reads as 1.
void ReadSettings(const DriverSettings& settings, RotatorState& state);

// Writes every value of the table, in order.
void SaveSettings(const DriverSettings& settings, const RotatorState& state);

// Writes "Position" := `steps` alone (by default the held step count).
void SavePosition(const DriverSettings& settings, int32_t steps);
inline void SavePosition(const DriverSettings& settings, const RotatorState& state) {
    SavePosition(settings, state.stepCount);
}

}  // namespace korvex::rotator
