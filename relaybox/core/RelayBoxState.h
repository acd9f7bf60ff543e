// The process-wide relay box model: one per program, owned by the program object and passed to
// the hardware layer, the poll step, the settings routines, the device logic and the windows.
// Items are indexed 0..7 here, in the settings and on the link; users and scripts number them
// 1..8.
#pragma once

#include <QString>
#include <array>
#include <cstdint>

namespace korvex::relaybox {

inline constexpr int kItems = 8;

// Levels of the live states: -1 unknown (any negative relay level shows as unknown), 0 open or
// inactive; a relay is closed at any other value, a sensor active at kSensorActive.
inline constexpr int32_t kUnknown = -1;
inline constexpr int32_t kSensorActive = 1024;

struct Relay {
    QString name;                // "Relay" i
    QString openLabel;           // "RelayOpen" i
    QString closedLabel;         // "RelayClosed" i
    bool pulsed = false;         // "RelayPulsed" i: Change pulses instead of toggling
    int32_t pulsePeriod = 2000;  // "RelayPulsePeriod" i, milliseconds
    bool isProtected = false;    // "RelayProtected" i: the window's buttons ask first
    int32_t level = 0;           // `RelayLevel`
    int32_t levelSeen = -1;      // `RelayLevelSeen`: state the event scripts last considered
};

struct Sensor {
    QString name;              // "Sensor" i
    QString openLabel;         // "SensorOpen" i
    QString closedLabel;       // "SensorClosed" i
    bool analog = false;       // "SensIsAnalog" i: judged by its own window of readings
    int32_t analogMin = 512;   // "SensAnalogMin" i, inclusive
    int32_t analogMax = 1024;  // "SensAnalogMax" i, inclusive
    int32_t level = 0;         // `SensorLevel`: -1, 0 or 1024
    int32_t levelSeen = -1;    // `SensorLevelSeen`
};

// What the link state label shows.
enum class ConnectionShown { Waiting, Connected, Unconnected, NetworkDown };

// `t_ASCShutterStatus`.
namespace shutter {
inline constexpr int32_t Open = 0;
inline constexpr int32_t Closed = 1;
inline constexpr int32_t Opening = 2;
inline constexpr int32_t Closing = 3;
inline constexpr int32_t Error = 4;
}  // namespace shutter

struct RelayBoxState {
    std::array<Relay, kItems> relays;
    std::array<Sensor, kItems> sensors;

    int32_t refreshPeriod = 1000;  // ms, within 10..60000 once loaded ("IPData\Refresh")
    bool sensorScriptsOn = false;  // "SensorScripts", saved at shutdown
    bool relayScriptsOn = false;   // "RelayScripts", saved at shutdown

    int16_t pollIndex = 0;        // item the next poll step refreshes
    uint32_t lastTick = 0;        // tick count of the previous poll step
    int16_t firmwareVersion = 0;  // as last read
    bool firmwareWarned = false;  // the too-old message was shown in this run
    bool hasConnected = false;    // the link reported a connection in this run

    // The script helper's tables; never saved.
    std::array<int32_t, kItems> helperTimer{};  // countdowns in ms
    std::array<bool, kItems> helperTimerActive{};
    std::array<bool, kItems> helperFlag{};
    std::array<int32_t, kItems> helperUserVar{};

    // Written only by the helper's AscomShutterStatus; read by the dome. Never checked.
    int32_t shutterStatusValue = shutter::Open;

    // What the window shows, as the poll step last set it.
    ConnectionShown connection = ConnectionShown::Waiting;
    int16_t lastPolled = -1;  // item the last poll step refreshed, -1 before the first
    bool logShown = false;    // `LogShown`: what the window believes of the log window
};

}  // namespace korvex::relaybox
