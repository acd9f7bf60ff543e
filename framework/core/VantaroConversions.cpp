// The tolerant text conversions of VantaroUtils.
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "framework/core/NumberText.h"
#include "framework/core/TextTrim.h"
#include "framework/core/VantaroUtils.h"

namespace korvex {
namespace {

bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Parses as a C number, rounds halves to even, then range-checks: "2.5" gives 2, "1e2" gives 100,
// "40000" as a 16-bit value gives the default.
template <typename Int>
Int ToInteger(const QString& text, Int defaultValue) {
    const QString trimmed = TrimSpaces(text);
    if (trimmed.isEmpty()) return defaultValue;
    const std::optional<double> value = ParseCNumber(trimmed);
    if (!value) return defaultValue;
    const double rounded = RoundHalfEven(*value);
    if (rounded < std::numeric_limits<Int>::min() || rounded > std::numeric_limits<Int>::max()) {
        return defaultValue;
    }
    return static_cast<Int>(rounded);
}

}  // namespace

bool StrToBool(const QString& text, bool defaultValue) {
    // Only the exact untrimmed texts False, Falso and 0 are false; any other non-blank text, "
    // False" with a space included, is true.
    if (TrimSpaces(text).isEmpty()) return defaultValue;
    return !(text == QLatin1String("False") || text == QLatin1String("Falso") ||
             text == QLatin1String("0"));
}

int16_t StrToShort(const QString& text, int16_t defaultValue) {
    return ToInteger<int16_t>(text, defaultValue);
}

int32_t StrToLong(const QString& text, int32_t defaultValue) {
    return ToInteger<int32_t>(text, defaultValue);
}

double StrToDouble(const QString& text, double defaultValue) {
    const QString trimmed = TrimSpaces(text);
    if (trimmed.isEmpty()) return defaultValue;
    double value = 0;
    qsizetype lastSeparator = 0;  // 1-based position of the last "," or "."; 0: none
    // Every comma or point only marks a position; digits accumulate as one integer, and any other
    // character, a sign included, gives the default.
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed.at(i);
        if (c == QLatin1Char(',') || c == QLatin1Char('.')) {
            lastSeparator = i + 1;
        } else if (IsDigit(c)) {
            value = value * 10 + (c.unicode() - '0');
        } else {
            return defaultValue;
        }
    }
    // A very long run of digits overflows to infinity and gives the default.
    if (!std::isfinite(value)) return defaultValue;
    if (lastSeparator > 0) {
        // The digits after the last separator set the scale: "1,234.5" gathers 12345 with
        // lastSeparator 6 in a size of 7, so dividing by 10 gives 1234.5.
        const double scale = std::pow(10.0, double(trimmed.size() - lastSeparator));
        if (!std::isfinite(scale)) return defaultValue;
        value /= scale;
    }
    return value;
}

}  // namespace korvex
