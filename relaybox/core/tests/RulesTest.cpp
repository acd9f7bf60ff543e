// The relay box rules as pure functions: thresholds, what a level shows, elapsed time across the
// tick wrap, the timer countdown, the firmware check and the dialogs' conversions.
#include <gtest/gtest.h>

#include "relaybox/core/RelayRules.h"

namespace korvex::relaybox {
namespace {

// A digital sensor gives 1024 above 512 and 0 at 512 or below. An analog sensor gives 1024 inside
// its inclusive window 512..1024 and 0 outside it, e.g. 511 or 1025. Negative readings pass
// through as -1. The inverted window with min 700 above max 300 gives 0 for every reading tried,
// bounds included.
TEST(SensorLevelFromReading, DigitalAndAnalogWindows) {
    Sensor digital;
    Sensor analog;
    analog.analog = true;  // default window 512..1024
    Sensor inverted;
    inverted.analog = true;
    inverted.analogMin = 700;
    inverted.analogMax = 300;
    struct Case {
        const Sensor* sensor;
        int32_t reading;
        int32_t level;
    } cases[] = {
        {&digital, -1, -1},     {&digital, 0, 0},   {&digital, 512, 0},  {&digital, 513, 1024},
        {&digital, 1023, 1024}, {&analog, -1, -1},  {&analog, 511, 0},   {&analog, 512, 1024},
        {&analog, 1024, 1024},  {&analog, 1025, 0}, {&inverted, 300, 0}, {&inverted, 500, 0},
        {&inverted, 700, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SensorLevelFromReading(c.reading, *c.sensor), c.level)
            << "analog " << c.sensor->analog << " reading " << c.reading;
    }
}

// A negative relay level is Unknown, 0 is Open and any positive value is Closed. A sensor is
// Closed only above 512, so 512 itself shows Open.
TEST(ItemShown, RelayAndSensorThresholds) {
    EXPECT_EQ(RelayShown(-5), ItemShown::Unknown);
    EXPECT_EQ(RelayShown(0), ItemShown::Open);
    EXPECT_EQ(RelayShown(1), ItemShown::Closed);
    EXPECT_EQ(RelayShown(1024), ItemShown::Closed);
    EXPECT_EQ(SensorShown(-1), ItemShown::Unknown);
    EXPECT_EQ(SensorShown(512), ItemShown::Open);
    EXPECT_EQ(SensorShown(513), ItemShown::Closed);
}

// The difference is unsigned, so 200 after 0xFFFFFF00 comes out as 256 + 200 = 456 instead of a
// huge value.
TEST(ElapsedMs, IsTheSmallDifferenceAcrossTheWrap) {
    EXPECT_EQ(ElapsedMs(1500, 500), 1000u);
    EXPECT_EQ(ElapsedMs(200, 0xFFFFFF00u), 456u);
}

// Only positive timers count down. Timer 3 goes from 1 to -999, not to 0. Zero, -20 and INT32_MIN
// + 5 are left unchanged. Timer 0 stops at -500 after expiring.
TEST(CountDownTimers, OnlyRunningTimersCountAndStopPastZero) {
    std::array<int32_t, kItems> timers{1500, 0, -20, 1, 700, 0, 0, INT32_MIN + 5};
    CountDownTimers(timers, 1000);
    EXPECT_EQ(timers[0], 500);
    EXPECT_EQ(timers[1], 0);
    EXPECT_EQ(timers[2], -20);
    EXPECT_EQ(timers[3], -999);
    EXPECT_EQ(timers[4], -300);
    EXPECT_EQ(timers[7], INT32_MIN + 5);
    CountDownTimers(timers, 1000);
    EXPECT_EQ(timers[0], -500);
    CountDownTimers(timers, 1000);
    EXPECT_EQ(timers[0], -500);  // stays where it expired
    // INT32_MAX minus UINT32_MAX would wrap back to a positive, still-running value. The result is
    // held at INT32_MIN, which stays expired.
    std::array<int32_t, kItems> big{INT32_MAX};
    CountDownTimers(big, UINT32_MAX);
    EXPECT_EQ(big[0], INT32_MIN);  // saturates instead of wrapping to a running value
}

// Too old means the version's positive remainder modulo 1000 is below 240. For example, 1230 gives
// 230 and 2239 gives 239, both too old. Versions 0, -5, 2999 (remainder 999) and 240 pass.
TEST(FirmwareTooOld, BelowTwoPointFourModuloThousand) {
    for (int16_t v : {1230, 230, 1, 2239}) EXPECT_TRUE(FirmwareTooOld(v)) << v;
    for (int16_t v : {1240, 240, 0, -5, 2999}) EXPECT_FALSE(FirmwareTooOld(v)) << v;
}

// Pulse text that is not a number, or is empty, gives 2000, while a negative number is kept. An
// analog bound falls back to the given second argument for "40000" and "x", but keeps -7. A
// refresh period outside 10..60000 gives 50, and a non-number gives 1000.
TEST(DialogConversions, FallBackToTheirDefaults) {
    EXPECT_EQ(PulsePeriodFromText(QStringLiteral("abc")), 2000);
    EXPECT_EQ(PulsePeriodFromText(QString()), 2000);
    EXPECT_EQ(PulsePeriodFromText(QStringLiteral("-300")), -300);  // stored as typed
    EXPECT_EQ(AnalogBoundFromText(QStringLiteral("40000"), 512), 512);
    EXPECT_EQ(AnalogBoundFromText(QStringLiteral("x"), 1024), 1024);
    EXPECT_EQ(AnalogBoundFromText(QStringLiteral("-7"), 512), -7);
    EXPECT_EQ(RefreshPeriodFromText(QStringLiteral("5")), 50);
    EXPECT_EQ(RefreshPeriodFromText(QStringLiteral("60001")), 50);
    EXPECT_EQ(RefreshPeriodFromText(QStringLiteral("10")), 10);
    EXPECT_EQ(RefreshPeriodFromText(QStringLiteral("abc")), 1000);
}

}  // namespace
}  // namespace korvex::relaybox
