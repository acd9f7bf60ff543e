// Rounding of fractions to integers and the text forms of numbers, for every driver: what a spy
// line shows, what a settings value holds, how a client's boolean reads.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace korvex {

// Nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2), whatever the
// FPU rounding mode. NaN and infinities come back unchanged.
double RoundHalfEven(double x);

// RoundHalfEven saturated to the 32-bit range; NaN gives 0. Conversions of reals to counts go
// through it, so an absurd factor can never overflow a count.
int32_t RoundToInt32(double x);

// Default text form of a number, as a client's spy line shows it: up to 15 significant digits
// for a 64-bit real, 7 for a 32-bit real, no trailing zeros, "." as separator, exponent form
// "1E-05" only for very large or small magnitudes (90 -> "90", 0.025 -> "0.025").
QString DefaultText(double value);
QString DefaultText(float value);

// A real as a settings value: 15 significant digits, plain decimal notation (never an
// exponent), no trailing zeros, "." as separator, so that StrToDouble reads it back.
QString SettingText(double value);

// "True" or "False".
QString BoolText(bool value);

// A number in the "C" locale: [+|-] digits [. digits] [(e|E) [+|-] digits], surrounding spaces
// already removed; nothing for anything else or a value that is not finite.
std::optional<double> ParseCNumber(const QString& text);

}  // namespace korvex
