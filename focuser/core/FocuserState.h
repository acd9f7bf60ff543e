// The process-wide focuser state: one per program, owned by the program object and shared by the
// hardware layer, the compensation engine, the profiles, the device logic and the windows.
#pragma once

#include <QString>
#include <cstdint>

namespace korvex::focuser {

// Ticks of the main loop counted since the last compensation move, at start: 48 hours of ticks,
// so the first check of a resumed compensation comes at once.
inline constexpr int32_t kCompTicksAtStart = 48 * 3600;
// Subkey of the settings in use when no profile is selected.
inline constexpr auto kDefaultProfileKey = "TCP:Default";

struct FocuserState {
    // Motion; counts are the driver's own, written into the controller on every connection.
    int32_t position = 25000;
    int32_t targetPosition = 25000;
    bool isMoving = false;        // the polled count differs from the target
    bool lastMoveWasInc = false;  // the last move to another count went up
    int32_t minStep = 0;
    int32_t maxStep = 50000;   // also MaxIncrement
    double stepSize = 4.0;     // microns per step
    int32_t backlash = 0;      // steps handed to the controller on a reversal
    int32_t moveRate = 10000;  // microseconds between steps
    int32_t stoppedDuty = 0;   // 0..1024
    int32_t maxDuty = 1024;    // 0..1024
    int32_t model = 0;         // 0 Unipolar, 1 Bipolar, 2 DC, 3 Step&Dir
    int32_t halfstep = 0;      // 0 full steps, 1 half steps
    int32_t stepMode = 0;      // wiring mode 0..3

    // Temperatures, degrees Celsius.
    bool extProbeInUse = false;
    double intTemp = 0;
    double extTemp = 0;
    double currentTemp = 0;  // the sensor in use, copied at each refresh and tick

    // Compensation: the line steps = tcPendiente * temperature + tcOffset, and the origin of the
    // relative mode.
    bool tempCompActive = false;
    double tcPendiente = 0;
    double tcOffset = 0;
    double tcOriTemp = 0;
    int32_t tcOriPos = 0;
    int16_t tcCheckEvery = 1800;  // seconds
    int16_t tcMinDelta = 5;       // steps
    bool tcAbsolute = false;
    int32_t compTickCount = kCompTicksAtStart;

    // Hand box.
    int16_t buttonStepInc = 26;
    bool revButtons = false;

    // Limit calibration marks of the configuration dialog; -1 = not set.
    int32_t innerMark = -1;
    int32_t outerMark = -1;

    // "TCP:" + the name of the profile in use.
    QString currentProfileKey = QString::fromLatin1(kDefaultProfileKey);
};

}  // namespace korvex::focuser
