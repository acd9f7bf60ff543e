/*
 * Turns a KorvexError into the tab-separated message of a D-Bus error reply, reads it back, and
 * renders it for display. ParseError splits at the first two tabs, so tabs in the description
 * survive the round trip. FormatErrorMessage turns tabs in the source into spaces.
 */
#include "framework/com/ComError.h"

namespace korvex::com {
namespace {

// Eight upper-case hex digits, as COM error numbers are written.
QString HexNumber(uint32_t number) {
    // E.g. 0x8002000A gives "8002000A", and a short number such as 0x57 is padded to "00000057".
    return QString::number(number, 16).toUpper().rightJustified(8, QLatin1Char('0'));
}

}  // namespace

QString FormatErrorMessage(const KorvexError& error) {
    QString source = error.Source();
    source.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return QStringLiteral("0x%1\t%2\t%3")
        .arg(HexNumber(error.Number()), source, error.Description());
}

std::optional<KorvexError> ParseError(const QString& errorName, const QString& message) {
    if (errorName != QLatin1String(kErrorName)) return std::nullopt;
    const qsizetype tab1 = message.indexOf(QLatin1Char('\t'));
    if (tab1 < 0) return std::nullopt;
    const qsizetype tab2 = message.indexOf(QLatin1Char('\t'), tab1 + 1);
    if (tab2 < 0) return std::nullopt;
    const QStringView number = QStringView(message).left(tab1);
    // The prefix test ignores case, so "0X8002000A" is accepted as well.
    if (!number.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) return std::nullopt;
    bool ok = false;
    // toUInt fails on empty text or a non-hex digit, so "0x" alone or "0xZZ" gives nullopt.
    const uint32_t value = number.mid(2).toUInt(&ok, 16);
    if (!ok) return std::nullopt;
    return KorvexError(value, message.mid(tab1 + 1, tab2 - tab1 - 1), message.mid(tab2 + 1));
}

QString ToDisplayText(const KorvexError& error) {
    return QStringLiteral("0x%1 %2: %3")
        .arg(HexNumber(error.Number()), error.Source(), error.Description());
}

}  // namespace korvex::com
