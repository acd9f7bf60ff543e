/*
 * Turns a QVariant into the exact form a ValueType calls for, or reports why it cannot (Mismatch
 * for the wrong kind of value, Overflow for one out of range). Coerce and CoerceResult both go
 * through Convert and differ only in whether non-finite doubles pass. Convert sends scalars to
 * CoerceScalar; for arrays it gathers the elements with Elements, coerces each one and builds a
 * typed QList. DescribeValue gives a readable account of any value for messages.
 */
#include "framework/com/Coercion.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusSignature>
#include <QLocale>
#include <cmath>
#include <limits>

#include "framework/com/WireValue.h"

namespace korvex::com {
namespace {

// A double holds every integer up to this magnitude exactly, so Double coercion of a larger
// integer reports Overflow instead of losing digits.
constexpr double kExactIntegerLimit = 9007199254740992.0;  // 2^53

// Keeping NotInteger apart from TooLarge lets ToInteger answer Mismatch for the first and Overflow
// for the second.
enum class IntStatus { NotInteger, Ok, TooLarge };

// Integers of every D-Bus width, and doubles with a whole value.
IntStatus AsInteger(const QVariant& in, int64_t& out) {
    // Goes by the stored type only, so a string such as "5" is NotInteger and is never parsed.
    switch (in.metaType().id()) {
        case QMetaType::UChar:
            out = in.value<uchar>();
            return IntStatus::Ok;
        case QMetaType::Short:
            out = in.value<short>();
            return IntStatus::Ok;
        case QMetaType::UShort:
            out = in.value<ushort>();
            return IntStatus::Ok;
        case QMetaType::Int:
            out = in.toInt();
            return IntStatus::Ok;
        case QMetaType::UInt:
            out = in.toUInt();
            return IntStatus::Ok;
        case QMetaType::LongLong:
            out = in.toLongLong();
            return IntStatus::Ok;
        // A ULongLong above the int64_t maximum reports TooLarge rather than wrapping to a
        // negative number.
        case QMetaType::ULongLong: {
            const qulonglong v = in.toULongLong();
            if (v > static_cast<qulonglong>(std::numeric_limits<int64_t>::max())) {
                return IntStatus::TooLarge;
            }
            out = static_cast<int64_t>(v);
            return IntStatus::Ok;
        }
        case QMetaType::Double: {
            const double d = in.toDouble();
            // NaN, the infinities and fractional values are NotInteger, so 2.5 is a Mismatch for
            // Int16 while 3.0 gives 3.
            if (!std::isfinite(d) || std::trunc(d) != d) return IntStatus::NotInteger;
            // The cast below is reached only for magnitudes under 9.2e18, which lie inside
            // int64_t's range.
            if (std::fabs(d) >= 9.2e18) return IntStatus::TooLarge;
            out = static_cast<int64_t>(d);
            return IntStatus::Ok;
        }
        default:
            return IntStatus::NotInteger;
    }
}

// Unlike AsInteger this leaves out Double, so Bool, Double and String coercion treat a double such
// as 1.0 as a double, not as an integer.
bool IsIntegerType(const QVariant& in) {
    switch (in.metaType().id()) {
        case QMetaType::UChar:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            return true;
        default:
            return false;
    }
}

// Example for Int16: an int 40000 comes back Ok from AsInteger, lies outside [-32768, 32767] and
// gives Overflow; a double 12.0 gives Ok with out = 12. out may be written even when Overflow is
// returned, so callers read it only on Ok.
CoerceStatus ToInteger(const QVariant& in, int64_t lo, int64_t hi, int64_t& out) {
    switch (AsInteger(in, out)) {
        case IntStatus::NotInteger:
            return CoerceStatus::Mismatch;
        case IntStatus::TooLarge:
            return CoerceStatus::Overflow;
        case IntStatus::Ok:
            return (out < lo || out > hi) ? CoerceStatus::Overflow : CoerceStatus::Ok;
    }
    return CoerceStatus::Mismatch;
}

// Refused is used for arguments through Coerce; Kept is used for results through CoerceResult.
enum class NonFinite { Refused, Kept };

CoerceStatus CoerceScalar(const QVariant& in, ValueType type, NonFinite nonFinite, QVariant& out) {
    const int id = in.metaType().id();
    switch (type) {
        case ValueType::Bool: {
            if (id == QMetaType::Bool) {
                out = QVariant(in.toBool());
                return CoerceStatus::Ok;
            }
            int64_t v = 0;
            // Only integer types are tried: 0 gives false, while 1 and -1 both give true; 2 or a
            // double 1.0 is a Mismatch.
            if (IsIntegerType(in) && AsInteger(in, v) == IntStatus::Ok &&
                (v == 0 || v == 1 || v == -1)) {
                out = QVariant(v != 0);
                return CoerceStatus::Ok;
            }
            return CoerceStatus::Mismatch;
        }
        case ValueType::Int16: {
            int64_t v = 0;
            const CoerceStatus s = ToInteger(in, std::numeric_limits<int16_t>::min(),
                                             std::numeric_limits<int16_t>::max(), v);
            if (s == CoerceStatus::Ok) out = QVariant::fromValue(static_cast<int16_t>(v));
            return s;
        }
        case ValueType::Int32: {
            int64_t v = 0;
            const CoerceStatus s = ToInteger(in, std::numeric_limits<int32_t>::min(),
                                             std::numeric_limits<int32_t>::max(), v);
            if (s == CoerceStatus::Ok) out = QVariant(static_cast<int32_t>(v));
            return s;
        }
        case ValueType::Double: {
            // A Float is widened here; NaN and the infinities are refused only for arguments.
            if (id == QMetaType::Double || id == QMetaType::Float) {
                const double d = in.toDouble();
                if (nonFinite == NonFinite::Refused && !std::isfinite(d)) {
                    return CoerceStatus::Mismatch;
                }
                out = QVariant(d);
                return CoerceStatus::Ok;
            }
            int64_t v = 0;
            if (!IsIntegerType(in)) return CoerceStatus::Mismatch;
            // An integer beyond 2^53 in magnitude is Overflow: 2^53 itself passes because the test
            // is >, but 2^53 + 1 as a LongLong fails.
            if (AsInteger(in, v) != IntStatus::Ok ||
                std::fabs(static_cast<double>(v)) > kExactIntegerLimit) {
                return CoerceStatus::Overflow;
            }
            out = QVariant(static_cast<double>(v));
            return CoerceStatus::Ok;
        }
        // A bool becomes "True" or "False" and a double becomes its shortest round-trip text, so
        // 0.1 gives "0.1". A Float is not listed here and is a Mismatch.
        case ValueType::String: {
            if (id == QMetaType::QString) {
                out = in;
                return CoerceStatus::Ok;
            }
            if (id == QMetaType::Bool) {
                out = QVariant(in.toBool() ? QStringLiteral("True") : QStringLiteral("False"));
                return CoerceStatus::Ok;
            }
            if (id == QMetaType::Double) {
                out = QVariant(QString::number(in.toDouble(), 'g', QLocale::FloatingPointShortest));
                return CoerceStatus::Ok;
            }
            if (IsIntegerType(in)) {
                out = QVariant(in.toString());
                return CoerceStatus::Ok;
            }
            return CoerceStatus::Mismatch;
        }
        default:
            return CoerceStatus::Mismatch;
    }
}

// The elements of any list-like value; false for scalars.
bool Elements(const QVariant& in, QVariantList& out) {
    // Plain lists are matched by type id. The typed QLists below are matched by comparing meta
    // types and then turned into a QVariantList through Qt's sequential conversion. Any other list
    // type, such as QList<ushort>, counts as a scalar here.
    switch (in.metaType().id()) {
        case QMetaType::QVariantList:
            out = in.toList();
            return true;
        case QMetaType::QStringList:
            out.clear();
            for (const QString& s : in.toStringList()) out.push_back(s);
            return true;
        default:
            break;
    }
    const QMetaType type = in.metaType();
    if (type == QMetaType::fromType<QList<bool>>() || type == QMetaType::fromType<QList<short>>() ||
        type == QMetaType::fromType<QList<int>>() || type == QMetaType::fromType<QList<double>>() ||
        type == QMetaType::fromType<QList<qlonglong>>() ||
        type == QMetaType::fromType<QList<uint>>()) {
        out = in.value<QVariantList>();
        return true;
    }
    return false;
}

// The elements were already coerced to T, so value<T>() only unwraps each one.
template <class T>
QVariant ListOf(const QVariantList& typed) {
    QList<T> list;
    list.reserve(typed.size());
    for (const QVariant& v : typed) list.push_back(v.value<T>());
    return QVariant::fromValue(list);
}

CoerceStatus Convert(const QVariant& in, ValueType type, NonFinite nonFinite, QVariant& out) {
    // Empty accepts any input and yields an invalid QVariant, as for a void result.
    if (type == ValueType::Empty) {
        out = QVariant();
        return CoerceStatus::Ok;
    }
    if (!IsArray(type)) return CoerceScalar(in, type, nonFinite, out);

    QVariantList elements;
    // A scalar where an array is expected is a Mismatch. An empty list gives an empty typed array.
    if (!Elements(in, elements)) return CoerceStatus::Mismatch;
    const ValueType element = ElementType(type);
    QVariantList typed;
    typed.reserve(elements.size());
    for (const QVariant& e : elements) {
        QVariant converted;
        const CoerceStatus s = CoerceScalar(e, element, nonFinite, converted);
        // The first element that fails decides the status, and out is left untouched.
        if (s != CoerceStatus::Ok) return s;
        typed.push_back(std::move(converted));
    }
    switch (element) {
        case ValueType::Bool:
            out = ListOf<bool>(typed);
            break;
        case ValueType::Int16:
            out = ListOf<int16_t>(typed);
            break;
        case ValueType::Int32:
            out = ListOf<int32_t>(typed);
            break;
        case ValueType::Double:
            out = ListOf<double>(typed);
            break;
        // Reached for String elements, which are already QString after coercion.
        default: {
            QStringList list;
            list.reserve(typed.size());
            for (const QVariant& v : typed) list.push_back(v.toString());
            out = QVariant(list);
        }
    }
    return CoerceStatus::Ok;
}

}  // namespace

// Arguments refuse NaN and the infinities, so a NaN double for a Double parameter is a Mismatch.
CoerceStatus Coerce(const QVariant& in, ValueType type, QVariant& out) {
    return Convert(in, type, NonFinite::Refused, out);
}

// Results keep non-finite doubles, so a device may return NaN.
CoerceStatus CoerceResult(const QVariant& in, ValueType type, QVariant& out) {
    return Convert(in, type, NonFinite::Kept, out);
}

QString DescribeValue(const QVariant& value) {
    const int id = value.metaType().id();
    // Checked first, because an invalid QVariant has no meta type worth reading.
    if (!value.isValid()) return QStringLiteral("nothing");
    if (id == QMetaType::QString) return QStringLiteral("\"%1\" (string)").arg(value.toString());
    if (id == QMetaType::Bool) {
        return value.toBool() ? QStringLiteral("True (boolean)")
                              : QStringLiteral("False (boolean)");
    }
    if (id == QMetaType::Double) {
        const double d = value.toDouble();
        return QString::number(d, 'g', QLocale::FloatingPointShortest) +
               (std::isfinite(d) ? QStringLiteral(" (double)")
                                 : QStringLiteral(" (not a finite number)"));
    }
    // Integers are tested before arrays, so a number never reaches Elements.
    if (IsIntegerType(value)) return value.toString() + QStringLiteral(" (integer)");
    QVariantList elements;
    // Only the element count is shown, never the contents, so long arrays stay short in messages.
    if (Elements(value, elements)) return QStringLiteral("an array of %1").arg(elements.size());
    if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
        return QStringLiteral("a D-Bus value of type %1")
            .arg(value.value<QDBusArgument>().currentSignature());
    }
    if (value.metaType() == QMetaType::fromType<OpaqueWireValue>()) {
        return QStringLiteral("a D-Bus value of type %1")
            .arg(value.value<OpaqueWireValue>().signature);
    }
    if (id == qMetaTypeId<QDBusObjectPath>()) return QStringLiteral("an object path");
    if (id == qMetaTypeId<QDBusSignature>()) return QStringLiteral("a type signature");
    // Falls back to the Qt type name for anything not recognised above.
    return QStringLiteral("a value of type %1").arg(QLatin1String(value.typeName()));
}

}  // namespace korvex::com
