// Digital outputs as INDI switches: elements "OFF" and "ON", one of many.
#pragma once

#include <libindi/indiapi.h>

namespace korvex::indi {

inline constexpr int kOff = 0;
inline constexpr int kOn = 1;

inline bool IsOn(const ISwitch switches[2]) { return switches[kOn].s == ISS_ON; }

inline void ShowOn(ISwitch switches[2], bool on) {
    switches[kOn].s = on ? ISS_ON : ISS_OFF;
    switches[kOff].s = on ? ISS_OFF : ISS_ON;
}

}  // namespace korvex::indi
