/*
 * Implements the stateless relay box rules: turning raw sensor readings into levels, mapping
 * levels to display states, counting down the helper timers across the tick-clock wrap, checking
 * firmware numbers, and parsing dialog text with fixed fallbacks.
 */
#include "relaybox/core/RelayRules.h"

#include "framework/core/DriverConstants.h"
#include "framework/core/VantaroUtils.h"

namespace korvex::relaybox {

namespace {
constexpr int32_t kDigitalThreshold = 512;
constexpr int32_t kFirmwareMinimum = 240;
}  // namespace

// The unknown check comes first, so -1 is never compared against analog bounds that might include
// it. For example, a digital reading of 512 gives 0 and 513 gives 1024, and an analog sensor
// bounded 600..800 that reads 700 gives 1024.
int32_t SensorLevelFromReading(int32_t reading, const Sensor& sensor) {
    if (reading == kUnknown) return kUnknown;
    const bool active = sensor.analog ? sensor.analogMin <= reading && reading <= sensor.analogMax
                                      : reading > kDigitalThreshold;
    return active ? kSensorActive : 0;
}

ItemShown RelayShown(int32_t level) {
    if (level < 0) return ItemShown::Unknown;
    return level == 0 ? ItemShown::Open : ItemShown::Closed;
}

ItemShown SensorShown(int32_t level) {
    if (level < 0) return ItemShown::Unknown;
    return level <= kDigitalThreshold ? ItemShown::Open : ItemShown::Closed;
}

// Unsigned subtraction wraps, so now 5 after last 0xFFFFFFFB gives 10.
uint32_t ElapsedMs(uint32_t now, uint32_t last) { return now - last; }

// The loop skips timers at 0 or below, so a timer that crosses zero stays where it landed on later
// calls. The sum is done in 64 bits because elapsed can exceed INT32_MAX: t 100 with elapsed
// 3000000000 gives -2999999900, which clamps to INT32_MIN.
void CountDownTimers(std::array<int32_t, kItems>& timers, uint32_t elapsed) {
    for (int32_t& t : timers) {
        if (t <= 0) continue;
        // A long pause cannot push a timer past the 32-bit floor.
        const int64_t left = int64_t{t} - int64_t{elapsed};
        t = left < INT32_MIN ? INT32_MIN : static_cast<int32_t>(left);
    }
}

// Only the last three decimal digits are compared, so 1239 gives 239 and is too old, 2240 gives
// 240 and is not, and 0 or a negative number is never too old.
bool FirmwareTooOld(int16_t version) { return version > 0 && version % 1000 < kFirmwareMinimum; }

int32_t PulsePeriodFromText(const QString& text) { return StrToLong(text, 2000); }

int32_t AnalogBoundFromText(const QString& text, int32_t fallback) {
    return StrToShort(text, static_cast<int16_t>(fallback));
}

int32_t RefreshPeriodFromText(const QString& text) {
    return RefreshPeriodInterval(StrToLong(text, 1000));
}

}  // namespace korvex::relaybox
