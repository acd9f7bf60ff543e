// What the focuser program declares to the framework's start-up, and the names it is known by.
#pragma once

#include "framework/core/DriverConstants.h"

namespace korvex::focuser {

inline constexpr auto kProgId = "KorvexTHIRDFocuser.Focuser";
inline constexpr auto kRegistrationDescription = "Korvex Focuser (THIRD port)";
inline constexpr auto kRefusalTrace = "Focuser slot not empty!";
inline constexpr auto kErrorSource = "Korvex Focuser Control";
inline constexpr auto kNotConnectedText = "The focuser is not connected";

// THIRD port (2), kind 1, registered as an ASCOM "Focuser", 250 ms main loop, first window by
// rule A, language taken from the first language event, followed before the poll.
DriverConstants FocuserConstants();

}  // namespace korvex::focuser
