// What the pin-by-pin program declares to the framework's start-up, and the names it is known by.
#pragma once

#include "framework/core/DriverConstants.h"

namespace korvex::pinbypin {

inline constexpr auto kProgId = "KorvexTHIRDPinByPin.PinByPin";
// The settings key under "Software\Vantaro\Korvex": the driver's own, not its ProgID.
inline constexpr auto kSettingsKey = "KorvexTHIRDPinByPin";
inline constexpr auto kRefusalTrace = "PinByPin slot not empty!";
inline constexpr auto kErrorSource = "Korvex PinByPin";

// THIRD port (2), kind 7, the one ProgID served and registered nowhere, 500 ms main loop, first
// window by rule B, English from the start, the hub's language followed after the poll; start-up
// failures shown as text and prompt, also when started by the bus.
DriverConstants PinByPinConstants();

}  // namespace korvex::pinbypin
