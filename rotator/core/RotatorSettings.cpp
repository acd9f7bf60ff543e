/*
 * Describes the rotator's persisted values as one table of named fields with defaults, built once,
 * and reads or writes the whole table under the rotator subkey. SavePosition writes only the
 * Position value, leaving the others untouched. The hardware layer calls it whenever the count the
 * motor will end at changes.
 */
#include "rotator/core/RotatorSettings.h"

#include <limits>

#include "framework/core/VantaroUtils.h"
#include "rotator/core/RotatorNumbers.h"

namespace korvex::rotator {
namespace {

using S = RotatorState;

// A move rate missing in microseconds comes from the legacy milliseconds value; a legacy value
// too large for microseconds is damaged and reads as the legacy default.
std::optional<QString> LegacyMoveRate(const DriverSettings& settings, const QString& subkey) {
    const int64_t legacyMs = StrToLong(settings.Read(subkey, QString::fromLatin1(kLegacyMoveRate)),
                                       kLegacyMoveRateDefaultMs);
    // The product is held in 64 bits so the range check sees it before any narrowing. E.g. 3000000
    // ms gives 3000000000 µs, above the int32 maximum, so the default times 1000 is used instead.
    int64_t us = legacyMs * 1000;
    if (us < std::numeric_limits<int32_t>::min() || us > std::numeric_limits<int32_t>::max()) {
        us = int64_t{kLegacyMoveRateDefaultMs} * 1000;
    }
    // Always returns a value, so an upgrade never yields an empty result.
    return QString::number(us);
}

SettingsTable<S> MakeTable() {
    SettingsTable<S> t;
    // MoveRateMin and MoveRateMax both take LegacyMoveRate as their UpgradeFrom source. The FZMin
    // and FZMax defaults are equal, a single point that SetZone widens to 180 to 180.0001.
    t.Long("Position", &S::stepCount, 0)
        .Long("MoveRateMin", &S::slowRate, 10000)
        .UpgradeFrom(LegacyMoveRate)
        .Long("MoveRateMax", &S::fastRate, 10000)
        .UpgradeFrom(LegacyMoveRate)
        .Long("Backlash", &S::backlash, 0)
        .Bool("LastMoveWasInc", &S::lastMoveWasIncreasing, false)
        .Long("StoppedDuty", &S::stoppedPower, 0)
        .Long("MaxDuty", &S::movingPower, 1024)
        .Long("Model", &S::motorModel, 0)
        .Flag("Halfstep", &S::halfStep, 0)
        .Long("StepMode", &S::wiringMode, 0)
        .Real("FZMin", &S::zoneLow, 180, QStringLiteral("180"))
        .Real("FZMax", &S::zoneHigh, 180, QStringLiteral("180"))
        .Real("StepsPerDegree", &S::stepsPerDegree, 1, QStringLiteral("40"))
        // "0" converts, but no conversion may divide by it: it reads like an unconvertible text.
        .After([](S& s, int) { s.stepsPerDegree = UsableStepsPerDegree(s.stepsPerDegree); })
        .Bool("PierFlip", &S::pierFlip, false)
        .Long("BacklashMode", &S::backlashMode, 0)
        .Long("ApplyODBOn", &S::applyOneDirectionOn, 0);
    return t;
}

}  // namespace

const SettingsTable<RotatorState>& RotatorSettingsTable() {
    // A function-local static, so the table is built on the first call only and shared by every
    // read and write.
    static const SettingsTable<RotatorState> table = MakeTable();
    return table;
}

void ReadSettings(const DriverSettings& settings, RotatorState& state) {
    RotatorSettingsTable().Read(settings, QString::fromLatin1(kSettingsSubkey), state);
}

void SaveSettings(const DriverSettings& settings, const RotatorState& state) {
    RotatorSettingsTable().Write(settings, QString::fromLatin1(kSettingsSubkey), state);
}

// E.g. GotoAngle to 300 degrees at 40 steps per degree sends a high-side count of -2400, stored as
// the text "-2400".
void SavePosition(const DriverSettings& settings, int32_t steps) {
    settings.Save(QString::fromLatin1(kSettingsSubkey), QStringLiteral("Position"),
                  QString::number(steps));
}

}  // namespace korvex::rotator
