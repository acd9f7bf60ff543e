// What the filter wheel program declares to the framework's start-up, and the names it is known
// by.
#pragma once

#include "framework/core/DriverConstants.h"

namespace korvex::filterwheel {

inline constexpr auto kProgId = "KorvexTHIRDFW.FilterWheel";
inline constexpr auto kRegistrationDescription = "Korvex FilterWheel (THIRD port)";
inline constexpr auto kRefusalTrace = "Filter wheel slot not empty!";
// Source of the start-up and slip reports, and of the class's own errors.
inline constexpr auto kReportSource = "Korvex Filter Wheel";
inline constexpr auto kErrorSource = "Korvex Filter Wheel Control";
inline constexpr int kIntervalMs = 500;
inline constexpr int kSearchIntervalMs = 50;

// THIRD port (2), kind 2, registered as a "FilterWheel", 500 ms main loop, first window by
// rule A, English from the start, the hub's language followed after the poll; start-up and
// slip failures reported as text and prompt, raised when started by the bus.
DriverConstants FilterWheelConstants();

}  // namespace korvex::filterwheel
