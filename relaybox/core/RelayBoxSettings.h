// The relay box settings under "Software\Vantaro\Korvex\<dome ProgID>": per item index i, in
// load order, "Relay" i, "Sensor" i, "RelayOpen" i, "RelayClosed" i, "SensorOpen" i,
// "SensorClosed" i, "RelayPulsed" i, "RelayPulsePeriod" i, "RelayProtected" i, "SensIsAnalog" i,
// "SensAnalogMin" i, "SensAnalogMax" i; then "Refresh" in the subkey "IPData", "SensorScripts"
// and "RelayScripts". "Left" and "Top" are the framework's.
#pragma once

#include "framework/core/SettingsTable.h"
#include "relaybox/core/RelayBoxState.h"

namespace korvex::relaybox {

// The twelve rows of item `index` (0..7), in load order.
const SettingsTable<RelayBoxState>& ItemSettingsTable(int index);
// "Refresh" (subkey "IPData", range rule after the read), "SensorScripts", "RelayScripts".
const SettingsTable<RelayBoxState>& GlobalSettingsTable();

// Start-up: item by item its twelve values, then the three process-wide ones. A missing, blank
// or unreadable value takes its default.
void ReadSettings(const DriverSettings& settings, RelayBoxState& state);

// What the settings dialogs write when confirmed: relay `index`'s name, labels, pulsed, pulse
// period and protected; sensor `index`'s name, labels, analog flag and bounds; the refresh
// period.
void SaveRelaySettings(const DriverSettings& settings, const RelayBoxState& state, int index);
void SaveSensorSettings(const DriverSettings& settings, const RelayBoxState& state, int index);
void SaveRefreshPeriod(const DriverSettings& settings, const RelayBoxState& state);
// At shutdown: "SensorScripts" and "RelayScripts" as "1" or "0".
void SaveScriptSwitches(const DriverSettings& settings, const RelayBoxState& state);

}  // namespace korvex::relaybox
