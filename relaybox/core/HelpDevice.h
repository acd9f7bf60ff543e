// The logic of the script helper class, independent of the bus: what the user's scripts (and
// any other client) use to read sensors and relays, command relays, keep timers, flags and
// variables in the driver, write to the log window and store the dome's shutter state. Every
// helper object shares one HelpDevice and the process-wide tables.
//
// Numbers from scripts are 1..8. `timer`, `timerActive`, `flag`, `UserVar`, `SensorName`,
// `RelayName` and `RelayChange` refuse any other number with kOutOfRange before anything
// changes; the relay commands and reads and the sensor reads hand number - 1 to the library
// unchecked. A number whose predecessor does not exist in its type (-32768 for the 16-bit ones,
// -2147483648 for the others) raises kOverflow, as does an analog reading beyond 16 bits.
#pragma once

#include <QString>
#include <cstdint>

#include "framework/core/DeviceBase.h"
#include "relaybox/core/RelayBoxState.h"

namespace korvex::relaybox {

class OuterWorldControl;
class ScriptLog;

// The run-time's own numbers for these two faults, so script writers recognise them.
inline constexpr uint32_t kOutOfRange = 0x800A0009u;  // "Subscript out of range"
inline constexpr uint32_t kOverflow = 0x800A0006u;    // "Overflow"

class HelpDevice : public DeviceBase {
  public:
    // Every reference must outlive this object.
    HelpDevice(RelayBoxState& state, OuterWorldControl& owc, ScriptLog& log, const LinkTable& link,
               CallSpyHolder& spy, QString versionText);

    bool Connected() const;  // TKLCommIsUp() non-zero

    int16_t SensorAnRead(int32_t sensor);  // raw reading; kOverflow beyond 16 bits
    bool SensorDigRead(int32_t sensor);    // true when the digital level is non-zero
    QString SensorName(int32_t sensor) const;
    QString RelayName(int32_t relay) const;

    // A value above 0 also sets the timer's flag; 0 or below leaves the flag alone.
    void SetTimer(int16_t id, int32_t value);
    int32_t Timer(int16_t id) const;
    void SetTimerActive(int16_t id, bool value);
    bool TimerActive(int16_t id) const;
    void SetFlag(int16_t id, bool value);
    bool Flag(int16_t id) const;
    void SetUserVar(int16_t id, int32_t value);
    int32_t UserVar(int16_t id) const;

    void RelayClose(int32_t relay);
    void RelayOpen(int32_t relay);
    void RelayChange(int32_t relay);  // pulsed with its own period, or toggled
    bool RelayRead(int32_t relay);    // true when closed

    void LogClear();
    void LogShow();
    void LogHide();
    void LogAddLine(const QString& text);
    void LogUpdateLine(const QString& text);
    void LogAddToLine(const QString& text);
    void LogSetForeColor(int32_t colour);
    void LogSetBackColor(int32_t colour);
    void LogSetBold(bool bold);

    // Stored unchecked; the dome answers it.
    void SetAscomShutterStatus(int32_t value);
    int32_t AscomShutterStatus() const;

  private:
    RelayBoxState& state_;
    OuterWorldControl& owc_;
    ScriptLog& log_;
};

}  // namespace korvex::relaybox
