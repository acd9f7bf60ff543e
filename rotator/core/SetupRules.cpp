/*
 * Converts the configuration dialog's box texts and option indexes into rotator state values and
 * back. Every numeric box goes through ParseLong, which tells a real conversion from StrToLong's
 * silent fallback. ReadNumberBox puts a fallback text in place of a non-number, and the Check
 * functions add range rules on top of it. FillSetup builds the shown texts from the state, and
 * ApplySetupFields runs each box through its focus-loss check before reading it.
 */
#include "rotator/core/SetupRules.h"

#include <algorithm>
#include <utility>

#include "framework/core/VantaroUtils.h"
#include "rotator/core/RotatorNumbers.h"

namespace korvex::rotator {
namespace {

// StrToLong falls back silently; two different defaults tell a conversion from a fallback.
std::optional<int32_t> ParseLong(const QString& text) {
    // A text that converts gives the same value with either default, and one that does not gives 0
    // then 1. So "abc" yields nothing, while "0" reads 0 twice and yields 0.
    const int32_t a = StrToLong(text, 0);
    const int32_t b = StrToLong(text, 1);
    if (a != b) return std::nullopt;
    return a;
}

// Reads the box with `fallback` used for a non-number, then returns `outside` when the value
// leaves [low, high]. The in-range result is read.text, so "abc" with fallback "100" comes back as
// "100".
QString CheckRange(const QString& text, const char* fallback, int32_t low, int32_t high,
                   const char* outside) {
    const BoxRead read = ReadNumberBox(text, QString::fromLatin1(fallback));
    if (read.value < low || read.value > high) return QString::fromLatin1(outside);
    return read.text;
}

// Only values above 359 and exactly 0 change; fractional and negative bounds pass through
// unchanged.
double ClampZoneBound(double bound) {
    if (bound > 359) return 359;
    if (bound == 0) return 1;
    return bound;
}

}  // namespace

int32_t PowerToPercent(int32_t power) { return RoundToInt32(power * 100.0 / 1024.0); }

int32_t PercentToPower(int32_t percent) { return RoundToInt32(percent * 1024.0 / 100.0); }

// When the fallback text does not convert either, value is 0 while text is still the fallback.
BoxRead ReadNumberBox(const QString& text, const QString& fallbackText) {
    if (const auto value = ParseLong(text)) return {*value, text};
    return {ParseLong(fallbackText).value_or(0), fallbackText};
}

QString CheckMaxDutyBox(const QString& text) {
    return CheckRange(text, kMaxDutyFallback, 0, 100, "100");
}

QString CheckStoppedDutyBox(const QString& text) {
    return CheckRange(text, kStoppedDutyFallback, 0, 100, "0");
}

// Only a lower bound applies: any value above 0 is kept, and a non-number reads as the fallback
// and so returns "10000".
QString CheckMoveRateBox(const QString& text) {
    const BoxRead read = ReadNumberBox(text, QString::fromLatin1(kMoveRateFallback));
    return read.value <= 0 ? QString::fromLatin1(kMoveRateFallback) : read.text;
}

// Any non-zero backlash mode or direction shows as option 1, and zone bounds lose their fraction,
// so 180.0001 shows as "180".
SetupFields FillSetup(const RotatorState& state, bool alwaysOnTop) {
    SetupFields fields;
    fields.alwaysOnTop = alwaysOnTop;
    fields.stepsPerDegree = DefaultText(state.stepsPerDegree);
    fields.zoneLow = QString::number(RoundToInt32(state.zoneLow));
    fields.zoneHigh = QString::number(RoundToInt32(state.zoneHigh));
    fields.backlash = QString::number(state.backlash);
    fields.backlashMode = state.backlashMode == kBacklashTwoDirection ? 0 : 1;
    fields.applyOneDirectionOn = state.applyOneDirectionOn == kApplyOnIncreasing ? 0 : 1;
    fields.motorModel = state.motorModel;
    fields.halfStep = state.halfStep != 0 ? 1 : 0;
    fields.maxDuty = QString::number(PowerToPercent(state.movingPower));
    fields.stoppedDuty = QString::number(PowerToPercent(state.stoppedPower));
    fields.moveRateMin = QString::number(state.slowRate);
    fields.moveRateMax = QString::number(state.fastRate);
    fields.wiringMode = state.wiringMode;
    return fields;
}

void ApplySetupFields(const SetupFields& fields, RotatorState& state) {
    if (fields.motorModel >= 0 && fields.motorModel <= 3) state.motorModel = fields.motorModel;
    state.halfStep = fields.halfStep != 0 ? 1 : 0;

    const auto readBox = [](const QString& checked, const char* fallback) {
        return ReadNumberBox(checked, QString::fromLatin1(fallback)).value;
    };
    // Each box first passes its focus-loss check and is then read: "150" in the max duty box
    // becomes "100", reads 100 and is stored as power 1024.
    state.movingPower = PercentToPower(readBox(CheckMaxDutyBox(fields.maxDuty), kMaxDutyFallback));
    state.stoppedPower =
        PercentToPower(readBox(CheckStoppedDutyBox(fields.stoppedDuty), kStoppedDutyFallback));
    // The slow rate is the larger number of microseconds between steps.
    state.slowRate = readBox(CheckMoveRateBox(fields.moveRateMin), kMoveRateFallback);
    state.fastRate = readBox(CheckMoveRateBox(fields.moveRateMax), kMoveRateFallback);
    if (state.slowRate < state.fastRate) std::swap(state.slowRate, state.fastRate);

    if (fields.wiringMode >= 0 && fields.wiringMode <= 3) state.wiringMode = fields.wiringMode;
    state.backlashMode = fields.backlashMode == 0 ? kBacklashTwoDirection : kBacklashOneDirection;
    state.applyOneDirectionOn =
        fields.applyOneDirectionOn == 0 ? kApplyOnIncreasing : kApplyOnDecreasing;
    state.stepsPerDegree = UsableStepsPerDegree(StrToDouble(fields.stepsPerDegree, 1));
    state.zoneLow = StrToDouble(fields.zoneLow, 180);
    state.zoneHigh = StrToDouble(fields.zoneHigh, 180);
    state.backlash = StrToShort(fields.backlash, 0);

    // Clamping runs before the swap, so bounds 400 and 10 become 359 and 10, then 10..359; bounds
    // 0 and 0 both become 1.
    state.zoneLow = ClampZoneBound(state.zoneLow);
    state.zoneHigh = ClampZoneBound(state.zoneHigh);
    if (state.zoneLow > state.zoneHigh) std::swap(state.zoneLow, state.zoneHigh);
}

std::optional<int32_t> ValidateNewPosition(const QString& text) {
    const auto value = ParseLong(text);
    if (!value || *value < 0 || *value > 359) return std::nullopt;
    return value;
}

// Unlike ApplySetupFields, nothing is clamped here: "abc" reads as 180 and the pair is only
// ordered.
ZoneSpan CheckZoneBoxes(const QString& low, const QString& high) {
    const int a = StrToShort(low, 180);
    const int b = StrToShort(high, 180);
    return {std::min(a, b), std::max(a, b)};
}

}  // namespace korvex::rotator
