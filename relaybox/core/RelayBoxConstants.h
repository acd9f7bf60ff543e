// What the relay box programs declare to the framework's start-up, and the names they are
// known by. One source, two builds: THIRD port (corrindale, with the switch) and EXP port
// (ashgrove).
#pragma once

#include <QString>

#include "framework/core/DriverConstants.h"

namespace korvex::relaybox {

struct RelayBoxNames {
    QString domeProgId;    // also the settings key
    QString switchProgId;  // empty: no switch class in this build
    QString helpProgId;
    QString description;  // registration description
    QString portName;     // "THIRD" or "EXP", in front of the window caption
};

// The names of the build for `port` (port::Third or port::Exp).
RelayBoxNames NamesForPort(int32_t port);

inline constexpr auto kRefusalTrace = "Quill slot not empty!";
inline constexpr auto kErrorSource = "Korvex";

// Port, kind 6, the dome (switch) and helper ProgIDs served, "Dome" (and "Switch") registered,
// the stored refresh period as the main loop's interval (1000 ms until it is read), the window
// shown normal, English from the start, the hub's language followed after the poll.
DriverConstants RelayBoxConstants(int32_t port);

}  // namespace korvex::relaybox
