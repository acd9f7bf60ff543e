/*
 * Converts between PinByPinState and the dialog's texts and list indexes. FillSetup turns stored
 * values into texts and indexes. ApplySetupFields reads them back through ReadShortBox and
 * ApplyChoice. It leaves a field as it was when a box yields no 16-bit number or an index falls
 * outside its list.
 */
#include "pinbypin/core/SetupRules.h"

#include <limits>

#include "framework/core/NumberText.h"

namespace korvex::pinbypin {
namespace {

// A stored value outside the list, such as slowPwm 12 with 10 choices, shows as -1.
int ListIndex(int16_t value, int choices) { return value >= 0 && value < choices ? value : -1; }

void ApplyBox(const QString& text, const char* fallback, int16_t& field) {
    if (const auto read = ReadShortBox(text, QString::fromLatin1(fallback)).value) field = *read;
}

void ApplyChoice(int index, int choices, int16_t& field) {
    if (index >= 0 && index < choices) field = static_cast<int16_t>(index);
}

}  // namespace

ShortBox ReadShortBox(const QString& text, const QString& fallbackText) {
    QString used = text;
    std::optional<double> number = ParseCNumber(text.trimmed());
    if (!number) {
        used = fallbackText;
        number = ParseCNumber(fallbackText.trimmed());
    }
    // Both the text and its fallback failed to parse, so there is no value and `used` holds the
    // fallback.
    if (!number) return {std::nullopt, used};
    const double whole = RoundHalfEven(*number);
    // The range is checked after rounding: "32767.4" gives 32767 and fits, while "32767.5" rounds
    // to even 32768 and is refused.
    if (whole < std::numeric_limits<int16_t>::min() || whole > std::numeric_limits<int16_t>::max())
        return {std::nullopt, used};
    return {static_cast<int16_t>(whole), used};
}

SetupFields FillSetup(const PinByPinState& state) {
    SetupFields fields;
    for (int i = 0; i < kPins; ++i) {
        SetupRow& row = fields.rows[i];
        row.pinName = state.pinName[i];
        row.activate = QString::number(state.deltaToActivate[i]);
        row.deactivate = QString::number(state.deltaToDeActivate[i]);
        row.slowPwm = ListIndex(state.slowPwm[i], kSlowPwmChoices);
        row.pinMode = ListIndex(state.pinMode[i], kPinModeChoices);
    }
    fields.intOffset = QString::number(state.sIntOffset);
    fields.isV2 = state.isV2;
    return fields;
}

void ApplySetupFields(const SetupFields& fields, PinByPinState& state) {
    for (int i = 0; i < kPins; ++i) {
        const SetupRow& row = fields.rows[i];
        ApplyBox(row.activate, kActivateFallback, state.deltaToActivate[i]);
        ApplyBox(row.deactivate, kDeactivateFallback, state.deltaToDeActivate[i]);
        ApplyChoice(row.slowPwm, kSlowPwmChoices, state.slowPwm[i]);
        // The name is taken as typed, without trimming.
        state.pinName[i] = row.pinName;
        ApplyChoice(row.pinMode, kPinModeChoices, state.pinMode[i]);
    }
    ApplyBox(fields.intOffset, kIntOffsetFallback, state.sIntOffset);
    state.isV2 = fields.isV2;
}

}  // namespace korvex::pinbypin
