// The focuser's device settings, per profile: every value lives in the subkey
// `currentProfileKey` ("TCP:" + profile name, or "TCP:Default") of the settings key
// "KorvexTHIRDFocuser.Focuser". The compensation line and origin are read and written only while
// "TempCompActive" is true.
#pragma once

#include <QString>

#include "focuser/core/FocuserState.h"
#include "framework/core/SettingsTable.h"

namespace korvex::focuser {

const SettingsTable<FocuserState>& FocuserSettingsTable();

// Every device setting of the current profile, in the table's order. A profile stored as
// compensating whose line or origin is missing or unreadable is loaded with compensation off
// (the line and origin keep their values): it cannot follow a line it does not have.
void ReadSettings(const DriverSettings& settings, FocuserState& state);
// SavePosition, then every value in its write order.
void SaveSettings(const DriverSettings& settings, const FocuserState& state);
// "Position", only when it is 0 or more.
void SavePosition(const DriverSettings& settings, const FocuserState& state);

// The registration-version step of start-up. "RegVer" is written only when it holds an older or
// other version than `versionText`; from a version below 4.5.0 ("4.4.0" reads 440) the stored
// move rates, then in milliseconds, become microseconds in every profile (or in "TCP:Default"
// when there are none). Returns true when the rates were converted.
bool UpgradeRegistrationVersion(const DriverSettings& settings, const QString& versionText);

}  // namespace korvex::focuser
