// The rotator's three programs, one source built once per port: what tells them apart, and what
// each declares to the framework's start-up.
#pragma once

#include <cstdint>

#include "framework/core/DriverConstants.h"

namespace korvex::rotator {

struct RotatorBuild {
    const char* program;  // the program's file name
    int32_t port;         // passed to TKLSubArrives and to every stepper operation
    const char* progId;   // bus name, and the settings key under "Software\Vantaro\Korvex"
    const char* registrationDescription;
    int titleTextId;        // hand box title
    const char* titleText;  // its English text
};

// rotator (MAIN, 0), wexmoor (EXP, 1), hallowby (THIRD, 2), in port order.
inline constexpr RotatorBuild kRotatorBuilds[] = {
    {"rotator", 0, "KorvexRotator.Rotator", "Korvex Rotator (MAIN port)", 229,
     "MAIN Korvex Rotator"},
    {"wexmoor", 1, "KorvexEXPRotator.Rotator", "Korvex Rotator (EXP port)", 230,
     "EXP Korvex Rotator"},
    {"hallowby", 2, "KorvexTHIRDRotator.Rotator", "Korvex Rotator (THIRD port)", 235,
     "THIRD Korvex Rotator"},
};

// The build of a port; null for a port outside 0..2.
const RotatorBuild* RotatorBuildForPort(int32_t port);

// What a build declares to start-up: kind 3, its ProgID registered as a "Rotator", 250 ms main
// loop, first window by rule A, "AlwaysOnTop" read, the link library error shown with the
// prompt alone.
const DriverConstants& RotatorConstants(const RotatorBuild& build);

}  // namespace korvex::rotator
