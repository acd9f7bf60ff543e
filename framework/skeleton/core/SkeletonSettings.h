// The skeleton's settings: its rows of the framework's settings table, read and written in the
// table's order under "Software\Vantaro\Korvex\<ProgID>\Default".
#pragma once

#include <cstdint>

#include "framework/core/SettingsTable.h"
#include "framework/skeleton/core/SkeletonState.h"

namespace korvex::skeleton {

inline constexpr auto kSettingsSubkey = "Default";

// "Position" (the step count) first, then "StepDelayUs".
const SettingsTable<SkeletonState>& SkeletonSettingsTable();

// Every row into `state`; a missing or unreadable value takes its default.
void ReadSettings(const DriverSettings& settings, SkeletonState& state);
// Every row, in order.
void SaveSettings(const DriverSettings& settings, const SkeletonState& state);
// "Position" := `steps` alone.
void SavePosition(const DriverSettings& settings, int32_t steps);

}  // namespace korvex::skeleton
