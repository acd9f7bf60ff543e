// The configuration dialog's rules that are not widgets: what its rows show, how its number
// boxes are read, and how OK applies them to the state. The dialog holds texts and list indexes;
// these functions turn them into state values and back.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

#include "pinbypin/core/PinByPinState.h"

namespace korvex::pinbypin {

// Choices of the duty-cycle list ("Always ON", "90%" .. "10%") and of the reference list.
inline constexpr int kSlowPwmChoices = 10;
inline constexpr int kPinModeChoices = 3;

// Texts a number box takes when what it holds is not a number.
inline constexpr auto kActivateFallback = "1";
inline constexpr auto kDeactivateFallback = "0";
inline constexpr auto kIntOffsetFallback = "0";

// One pin's row of the dialog.
struct SetupRow {
    QString pinName;     // txtPinName, as typed
    QString activate;    // txtDeltaToActivate, whole degrees
    QString deactivate;  // txtDeltaToDeactivate, whole degrees
    int slowPwm = 0;     // cmbSlowPWM list index, -1 when nothing is chosen
    int pinMode = 0;     // cmbPinMode list index, -1 when nothing is chosen
};

// What the dialog shows and hands back on OK.
struct SetupFields {
    std::array<SetupRow, kPins> rows;
    QString intOffset;  // txtIntOffset, whole degrees
    bool isV2 = false;  // chkIsV2
};

// A number box read as a 16-bit whole number. A text that is not a number is replaced by
// `fallbackText`, which is read instead; a number is rounded to the nearest whole one, halves to
// even ("2.5" -> 2). `value` is empty when the number does not fit 16 bits (the box keeps its
// text, for the dialog to refuse); `text` is what the box holds afterwards.
struct ShortBox {
    std::optional<int16_t> value;
    QString text;
};
ShortBox ReadShortBox(const QString& text, const QString& fallbackText);

// The fill step: thresholds, offset and list indexes as stored (an index outside its list gives
// -1, nothing chosen), names as they are.
SetupFields FillSetup(const PinByPinState& state);

// The apply step of OK on the state alone (the store is written by the caller): per pin the
// name, both thresholds, the duty-cycle choice and the reference; then the offset and the
// controller generation. Number boxes go through ReadShortBox first (a box whose number does not
// fit 16 bits keeps the current value; the dialog refuses OK before that); a list with nothing
// chosen keeps the current choice. The applied pin states are kept: a pin that is on stays on
// until the new thresholds switch it off, so no output is left on behind a state that says off.
void ApplySetupFields(const SetupFields& fields, PinByPinState& state);

}  // namespace korvex::pinbypin
