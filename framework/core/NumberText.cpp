/*
 * Formats and parses numbers without depending on the locale: std::to_chars and std::from_chars
 * always use '.' as the decimal point, and rounding is half-to-even. DefaultText gives 15 or 7
 * significant digits with an uppercase E. SettingText gives fixed notation without trailing zeros.
 * ParseCNumber accepts only a strict C-style literal with nothing around it.
 */
#include "framework/core/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace korvex {
namespace {

QString GeneralText(double value, int significantDigits) {
    if (std::isnan(value)) return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Turns -0.0 into +0.0, because -0.0 == 0 is true; otherwise to_chars would print "-0".
    if (value == 0) value = 0;  // no "-0"
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      std::chars_format::general, significantDigits);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    // to_chars writes general format such as "1.5e+20", which is returned here as "1.5E+20".
    return text.replace(QLatin1Char('e'), QLatin1Char('E'));
}

bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

}  // namespace

double RoundHalfEven(double x) {
    if (!std::isfinite(x)) return x;
    const double floor = std::floor(x);
    // The fraction lies in [0,1): 2.5 gives floor 2 and fraction 0.5, so the even floor 2 is kept,
    // while 3.5 gives 4.
    const double fraction = x - floor;  // exact for doubles
    if (fraction < 0.5) return floor;
    if (fraction > 0.5) return floor + 1;
    return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
}

int32_t RoundToInt32(double x) {
    if (std::isnan(x)) return 0;
    const double rounded = RoundHalfEven(x);
    // Clamps to the int32 range instead of casting an out-of-range double: 3e9 gives 2147483647
    // and -3e9 gives the minimum.
    if (rounded <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    if (rounded >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(rounded);
}

QString DefaultText(double value) { return GeneralText(value, 15); }

QString DefaultText(float value) { return GeneralText(static_cast<double>(value), 7); }

QString SettingText(double value) {
    if (!std::isfinite(value) || value == 0) return QStringLiteral("0");
    // Chooses decimals so about 15 significant digits appear: 123.456 has exponent 2 and gets 12
    // decimals. The clamp keeps tiny values at most 340 decimals and large ones at 0, within the
    // 720-character buffer.
    const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    const int decimals = std::clamp(14 - exponent, 0, 340);
    char buffer[720];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    // Trailing zeros are cut only after a decimal point, so "100" keeps its zeros while "2.500000"
    // becomes "2.5" and "3.000" becomes "3".
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0'))) text.chop(1);
        if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    }
    if (text == QLatin1String("-0")) text = QStringLiteral("0");
    return text;
}

QString BoolText(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

std::optional<double> ParseCNumber(const QString& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    std::string ascii;
    // A leading '+' is accepted but not copied, since from_chars does not take one.
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        if (text[i] == QLatin1Char('-')) ascii += '-';
        ++i;
    }
    // Digits before and after the point are counted together, so ".5" and "5." are accepted while
    // "." and "" are refused.
    int mantissaDigits = 0;
    auto takeDigits = [&] {
        int count = 0;
        for (; i < n && IsDigit(text[i]); ++i, ++count) ascii += char(text[i].unicode());
        return count;
    };
    mantissaDigits += takeDigits();
    if (i < n && text[i] == QLatin1Char('.')) {
        ascii += '.';
        ++i;
        mantissaDigits += takeDigits();
    }
    if (mantissaDigits == 0) return std::nullopt;
    // An exponent marker needs at least one digit after its optional sign: "1e" and "1e+" are
    // refused.
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        ascii += 'e';
        ++i;
        if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
            ascii += char(text[i++].unicode());
        }
        if (takeDigits() == 0) return std::nullopt;
    }
    // Any leftover character, including surrounding spaces, rejects the whole text.
    if (i != n) return std::nullopt;

    double value = 0;
    const auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    // Out-of-range text such as "1e999" is refused through the from_chars error, and the finite
    // check also rules out infinities.
    if (ec != std::errc() || end != ascii.data() + ascii.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace korvex
