/*
 * Converts between stored setting texts and the typed values of SettingsTable rows, by kind. As
 * coerces the variant to the type a kind needs: the held type as is, a number cast to another
 * number or formatted as text, and text becoming a zero value, so a default of another numeric
 * type still serves as the fallback.
 */
#include "framework/core/SettingsTable.h"

#include <limits>

#include "framework/core/NumberText.h"
#include "framework/core/TextTrim.h"
#include "framework/core/VantaroUtils.h"

namespace korvex {
namespace {

template <class T>
T As(const SettingValue& value) {
    if (const T* v = std::get_if<T>(&value)) return *v;
    return std::visit(
        [](const auto& v) -> T {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, QString>) {
                // Text is never parsed into a number here; it yields T{} (0 or false).
                return T{};
            } else if constexpr (std::is_same_v<T, QString>) {
                return QString::number(v);
            } else {
                return static_cast<T>(v);
            }
        },
        value);
}

}  // namespace

SettingValue ReadSettingValue(SettingKind kind, const QString& text, const SettingValue& fallback) {
    switch (kind) {
        case SettingKind::Long:
        case SettingKind::Flag:
            return StrToLong(text, As<int32_t>(fallback));
        case SettingKind::Short: {
            const int16_t def = As<int16_t>(fallback);
            const int32_t wide = StrToLong(text, def);
            // Example: "70000" reads as 70000, outside the 16-bit range, so the default is kept
            // instead of a wrapped value.
            const bool fits = wide >= std::numeric_limits<int16_t>::min() &&
                              wide <= std::numeric_limits<int16_t>::max();
            return fits ? static_cast<int16_t>(wide) : def;
        }
        case SettingKind::Bool:
            return StrToBool(text, As<bool>(fallback));
        case SettingKind::Real:
            return StrToDouble(text, As<double>(fallback));
        case SettingKind::CReal:
            // Trimmed first because ParseCNumber accepts no surrounding spaces; an unparsable or
            // non-finite text gives the fallback.
            return ParseCNumber(TrimSpaces(text)).value_or(As<double>(fallback));
        case SettingKind::Text: {
            const QString trimmed = TrimSpaces(text);
            // A blank text gives the fallback; any other text is returned untrimmed.
            return trimmed.isEmpty() ? As<QString>(fallback) : text;
        }
    }
    return fallback;
}

QString SettingValueText(SettingKind kind, const SettingValue& value) {
    switch (kind) {
        case SettingKind::Long:
            return QString::number(As<int32_t>(value));
        case SettingKind::Short:
            return QString::number(As<int16_t>(value));
        case SettingKind::Flag:
            // Flag and Bool always write "1" or "0" (5 is saved as "1").
            return As<int32_t>(value) != 0 ? QStringLiteral("1") : QStringLiteral("0");
        case SettingKind::Bool:
            return As<bool>(value) ? QStringLiteral("1") : QStringLiteral("0");
        case SettingKind::Real:
            return SettingText(As<double>(value));
        case SettingKind::CReal:
            return DefaultText(As<double>(value));
        case SettingKind::Text:
            return As<QString>(value);
    }
    return {};
}

}  // namespace korvex
