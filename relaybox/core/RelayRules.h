// The relay box rules, free of state and link: sensor thresholds, what a level shows, the
// helper timers' countdown, the firmware check and the dialogs' number conversions.
#pragma once

#include <QString>
#include <array>
#include <cstdint>

#include "relaybox/core/RelayBoxState.h"

namespace korvex::relaybox {

// `SensorLevelFromReading`: -1 stays -1 (unknown); a digital sensor is active above 512 (512
// itself is inactive); an analog one when analogMin <= reading <= analogMax, so a minimum above
// the maximum is never active. Active gives 1024, inactive 0.
int32_t SensorLevelFromReading(int32_t reading, const Sensor& sensor);

// How a status row looks.
enum class ItemShown { Unknown, Open, Closed };
// Relay: below 0 unknown, 0 open, anything else closed.
ItemShown RelayShown(int32_t level);
// Sensor: below 0 unknown, 0..512 open, 513 and above closed.
ItemShown SensorShown(int32_t level);

// Milliseconds from `last` to `now` on the 32-bit tick clock, modulo 2^32: true across the wrap.
uint32_t ElapsedMs(uint32_t now, uint32_t last);

// Every timer above 0 loses `elapsed` ms; timers at 0 or below are left alone. The flags are
// never touched.
void CountDownTimers(std::array<int32_t, kItems>& timers, uint32_t elapsed);

// A controller whose firmware number is above 0 and below 240 modulo 1000 is too old.
bool FirmwareTooOld(int16_t version);

// The settings dialogs' conversions: a pulse period (2000 when empty or not a number), an analog
// bound in 16 bits (`fallback` when empty, not a number or beyond 16 bits) and a refresh period
// (1000 when not a number, then the range rule).
int32_t PulsePeriodFromText(const QString& text);
int32_t AnalogBoundFromText(const QString& text, int32_t fallback);
int32_t RefreshPeriodFromText(const QString& text);

}  // namespace korvex::relaybox
