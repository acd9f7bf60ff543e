// What the skeleton program declares to the framework's start-up, and the names it is known by.
#pragma once

#include <cstdint>

#include "framework/core/DriverConstants.h"

namespace korvex::skeleton {

// Bus name, and the settings key under "Software\Vantaro\Korvex".
inline constexpr auto kProgId = "KorvexSkeleton.Stepper";
inline constexpr auto kRefusalTrace = "Skeleton slot not empty!";

// `port` is the build's (KORVEX_SKELETON_PORT); kind 3, the one ProgID served and registered
// nowhere (no Profile steps, so no failures A and B), 250 ms main loop, first window by rule
// A, English until the hub's language is followed, before each poll.
DriverConstants SkeletonConstants(int32_t port);

}  // namespace korvex::skeleton
