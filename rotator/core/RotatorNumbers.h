// Number rules of the rotator: the steps-per-degree guard, beside the framework's rounding and
// number texts that every angle conversion and spy line uses.
#pragma once

#include <cmath>

#include "framework/core/NumberText.h"

namespace korvex::rotator {

// The steps per degree the conversions may divide and multiply by: `stepsPerDegree` when it is
// a positive finite number, else 1 (the value an unconvertible stored text gives). A zero,
// negative or NaN value therefore never reaches a conversion.
inline double UsableStepsPerDegree(double stepsPerDegree) {
    return std::isfinite(stepsPerDegree) && stepsPerDegree > 0 ? stepsPerDegree : 1.0;
}

}  // namespace korvex::rotator
