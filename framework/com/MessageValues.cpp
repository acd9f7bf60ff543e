/*
 * Marshals dispatch calls and results directly with libdbus iterators. An Invoke call has
 * signature ssav: kind, member, then the arguments as variants. ReadInvokeArgs reads it on the
 * server and AppendInvokeArgs writes it on the client. A result travels as one variant, written by
 * AppendResult and read by ReadInvokeResult. Decoding goes through ReadValue, which unwraps
 * variants, turns arrays into QVariantList and keeps types it does not model as OpaqueWireValue.
 * Encoding goes through AppendVariant, which handles a fixed set of Qt types, reports any other as
 * having no wire form and encodes no value as an empty av.
 */
#include "framework/com/MessageValues.h"

#include <dbus/dbus.h>
#include <unistd.h>

#include <QDBusObjectPath>
#include <QDBusSignature>
#include <QStringList>
#include <cstring>

#include "framework/com/WireValue.h"

namespace korvex::com {
namespace {

// Reads the basic value at the iterator into a zero-initialised T. T must match the wire type's
// width, e.g. dbus_bool_t for BOOLEAN.
template <class T>
T Basic(DBusMessageIter* it) {
    T value{};
    dbus_message_iter_get_basic(it, &value);
    return value;
}

// The char pointer belongs to the message, so it is copied into a QString at once.
QString Text(DBusMessageIter* it) { return QString::fromUtf8(Basic<const char*>(it)); }

// Keeps only the signature of a value it cannot represent; e.g. a dictionary becomes an
// OpaqueWireValue holding "a{sv}". The signature string is allocated by libdbus and freed with
// dbus_free.
QVariant Opaque(DBusMessageIter* it) {
    char* signature = dbus_message_iter_get_signature(it);
    const QVariant value = QVariant::fromValue(OpaqueWireValue{QString::fromUtf8(signature)});
    dbus_free(signature);
    return value;
}

// Decodes the value at `it`: variants unwrapped, arrays as QVariantList of decoded elements.
QVariant ReadValue(DBusMessageIter* it) {
    // Each basic type maps to the Qt type of the same width and sign, so Coerce later sees uchar,
    // short, ushort and so on rather than one common integer type.
    switch (dbus_message_iter_get_arg_type(it)) {
        case DBUS_TYPE_BYTE:
            return QVariant::fromValue<uchar>(Basic<unsigned char>(it));
        case DBUS_TYPE_BOOLEAN:
            // Any non-zero 32-bit value reads as true.
            return QVariant(Basic<dbus_bool_t>(it) != 0);
        case DBUS_TYPE_INT16:
            return QVariant::fromValue<short>(Basic<dbus_int16_t>(it));
        case DBUS_TYPE_UINT16:
            return QVariant::fromValue<ushort>(Basic<dbus_uint16_t>(it));
        case DBUS_TYPE_INT32:
            return QVariant::fromValue<int>(Basic<dbus_int32_t>(it));
        case DBUS_TYPE_UINT32:
            return QVariant::fromValue<uint>(Basic<dbus_uint32_t>(it));
        case DBUS_TYPE_INT64:
            return QVariant::fromValue<qlonglong>(Basic<dbus_int64_t>(it));
        case DBUS_TYPE_UINT64:
            return QVariant::fromValue<qulonglong>(Basic<dbus_uint64_t>(it));
        case DBUS_TYPE_DOUBLE:
            return QVariant(Basic<double>(it));
        case DBUS_TYPE_STRING:
            return QVariant(Text(it));
        case DBUS_TYPE_OBJECT_PATH:
            return QVariant::fromValue(QDBusObjectPath(Text(it)));
        case DBUS_TYPE_SIGNATURE:
            return QVariant::fromValue(QDBusSignature(Text(it)));
        case DBUS_TYPE_UNIX_FD: {
            const int fd = Basic<int>(it);  // a duplicate owned by the reader
            // Closed at once, since only the signature is kept.
            if (fd >= 0) ::close(fd);
            return Opaque(it);
        }
        // Nested variants unwrap down to the innermost value.
        case DBUS_TYPE_VARIANT: {
            DBusMessageIter inner;
            dbus_message_iter_recurse(it, &inner);
            return ReadValue(&inner);
        }
        case DBUS_TYPE_ARRAY: {
            // Dictionaries are not turned into lists; they stay opaque.
            if (dbus_message_iter_get_element_type(it) == DBUS_TYPE_DICT_ENTRY) return Opaque(it);
            DBusMessageIter element;
            dbus_message_iter_recurse(it, &element);
            QVariantList list;
            // Each element is decoded by the same rules, so an av of ints and an ai both give a
            // QVariantList of ints.
            while (dbus_message_iter_get_arg_type(&element) != DBUS_TYPE_INVALID) {
                list.push_back(ReadValue(&element));
                dbus_message_iter_next(&element);
            }
            return list;
        }
        default:
            // Structs and any other type not listed above.
            return Opaque(it);
    }
}

void AppendBasic(DBusMessageIter* it, int type, const void* value) {
    dbus_message_iter_append_basic(it, type, value);
}

// libdbus takes the address of the char pointer and copies the bytes, so utf8 only has to live
// through the call.
void AppendString(DBusMessageIter* it, const QString& s) {
    const QByteArray utf8 = s.toUtf8();
    const char* data = utf8.constData();
    AppendBasic(it, DBUS_TYPE_STRING, &data);
}

// Writes a QList<T> held in v as a D-Bus array of one basic type, casting each element to the wire
// type; for bool the cast gives 0 or 1 as dbus_bool_t.
template <class T, class Wire>
void AppendArray(DBusMessageIter* it, const char* elementSig, int elementType, const QVariant& v) {
    DBusMessageIter array;
    dbus_message_iter_open_container(it, DBUS_TYPE_ARRAY, elementSig, &array);
    for (const T& e : v.value<QList<T>>()) {
        const Wire w = static_cast<Wire>(e);
        AppendBasic(&array, elementType, &w);
    }
    dbus_message_iter_close_container(it, &array);
}

// Opens a variant of `signature` in `it`, runs `fill` on its content and closes it.
template <class Fill>
void InVariant(DBusMessageIter* it, const char* signature, Fill fill) {
    DBusMessageIter variant;
    dbus_message_iter_open_container(it, DBUS_TYPE_VARIANT, signature, &variant);
    fill(&variant);
    dbus_message_iter_close_container(it, &variant);
}

bool AppendVariant(DBusMessageIter* it, const QVariant& typedResult);

// `values` as an `av`; false when one of them has no wire type.
bool AppendVariantArray(DBusMessageIter* it, const QVariantList& values) {
    DBusMessageIter array;
    dbus_message_iter_open_container(it, DBUS_TYPE_ARRAY, "v", &array);
    bool ok = true;
    // Every element is appended even after one fails. Putting `&& ok` on the right keeps
    // AppendVariant from being skipped by short-circuiting.
    for (const QVariant& value : values) ok = AppendVariant(&array, value) && ok;
    dbus_message_iter_close_container(it, &array);
    return ok;
}

// One value as a variant (no value: an empty `av`); false for a value of no wire type.
bool AppendVariant(DBusMessageIter* it, const QVariant& typedResult) {
    const QMetaType type = typedResult.metaType();
    // An invalid QVariant is sent as an empty av, which ReadInvokeResult turns back into
    // QVariant().
    if (!typedResult.isValid()) return AppendVariant(it, QVariantList{});
    // Scalars are matched by type id here. Typed lists have no fixed id, so they are compared by
    // QMetaType below.
    switch (type.id()) {
        case QMetaType::Bool: {
            // TRUE and FALSE are libdbus's 1 and 0, the only values it accepts for a boolean.
            const dbus_bool_t b = typedResult.toBool() ? TRUE : FALSE;
            InVariant(it, "b", [&](DBusMessageIter* v) { AppendBasic(v, DBUS_TYPE_BOOLEAN, &b); });
            return true;
        }
        case QMetaType::Short: {
            const dbus_int16_t n = typedResult.value<short>();
            InVariant(it, "n", [&](DBusMessageIter* v) { AppendBasic(v, DBUS_TYPE_INT16, &n); });
            return true;
        }
        case QMetaType::Int: {
            const dbus_int32_t n = typedResult.toInt();
            InVariant(it, "i", [&](DBusMessageIter* v) { AppendBasic(v, DBUS_TYPE_INT32, &n); });
            return true;
        }
        case QMetaType::Double: {
            const double d = typedResult.toDouble();
            InVariant(it, "d", [&](DBusMessageIter* v) { AppendBasic(v, DBUS_TYPE_DOUBLE, &d); });
            return true;
        }
        case QMetaType::QString:
            InVariant(it, "s",
                      [&](DBusMessageIter* v) { AppendString(v, typedResult.toString()); });
            return true;
        // A QStringList travels as a typed as, not as av.
        case QMetaType::QStringList:
            InVariant(it, "as", [&](DBusMessageIter* v) {
                DBusMessageIter array;
                dbus_message_iter_open_container(v, DBUS_TYPE_ARRAY, "s", &array);
                for (const QString& s : typedResult.toStringList()) AppendString(&array, s);
                dbus_message_iter_close_container(v, &array);
            });
            return true;
        case QMetaType::LongLong: {
            const dbus_int64_t n = typedResult.toLongLong();
            InVariant(it, "x", [&](DBusMessageIter* v) { AppendBasic(v, DBUS_TYPE_INT64, &n); });
            return true;
        }
        case QMetaType::UInt: {
            const dbus_uint32_t n = typedResult.toUInt();
            InVariant(it, "u", [&](DBusMessageIter* v) { AppendBasic(v, DBUS_TYPE_UINT32, &n); });
            return true;
        }
        // Nested lists recurse through AppendVariantArray. A value without a wire form anywhere
        // inside makes the whole result false.
        case QMetaType::QVariantList: {
            bool ok = true;
            InVariant(it, "av", [&](DBusMessageIter* v) {
                ok = AppendVariantArray(v, typedResult.toList());
            });
            return ok;
        }
        default:
            break;
    }
    // Typed arrays keep their element type on the wire (ab, an, ai, ad), so an empty QList<int>
    // arrives as an empty ai rather than as no value.
    if (type == QMetaType::fromType<QList<bool>>()) {
        InVariant(it, "ab", [&](DBusMessageIter* v) {
            AppendArray<bool, dbus_bool_t>(v, "b", DBUS_TYPE_BOOLEAN, typedResult);
        });
    } else if (type == QMetaType::fromType<QList<short>>()) {
        InVariant(it, "an", [&](DBusMessageIter* v) {
            AppendArray<short, dbus_int16_t>(v, "n", DBUS_TYPE_INT16, typedResult);
        });
    } else if (type == QMetaType::fromType<QList<int>>()) {
        InVariant(it, "ai", [&](DBusMessageIter* v) {
            AppendArray<int, dbus_int32_t>(v, "i", DBUS_TYPE_INT32, typedResult);
        });
    } else if (type == QMetaType::fromType<QList<double>>()) {
        InVariant(it, "ad", [&](DBusMessageIter* v) {
            AppendArray<double, double>(v, "d", DBUS_TYPE_DOUBLE, typedResult);
        });
    } else {
        // Any other type, such as QByteArray or a map, has no wire form, and nothing is appended
        // for it.
        return false;
    }
    return true;
}

}  // namespace

bool ReadInvokeArgs(DBusMessage* call, QString& kind, QString& member, QList<QVariant>& args) {
    args.clear();
    // Any other signature is refused before reading, so the steps below can assume two strings
    // followed by an array of variants. args was cleared first, so a refusal leaves it empty.
    if (!dbus_message_has_signature(call, "ssav")) return false;
    DBusMessageIter it;
    dbus_message_iter_init(call, &it);
    kind = Text(&it);
    dbus_message_iter_next(&it);
    member = Text(&it);
    dbus_message_iter_next(&it);
    DBusMessageIter element;
    // Walks the av; ReadValue unwraps each element's variant.
    dbus_message_iter_recurse(&it, &element);
    while (dbus_message_iter_get_arg_type(&element) != DBUS_TYPE_INVALID) {
        args.push_back(ReadValue(&element));
        dbus_message_iter_next(&element);
    }
    return true;
}

// The result is written as the reply's single argument, one variant.
bool AppendResult(DBusMessage* reply, const QVariant& typedResult) {
    DBusMessageIter it;
    dbus_message_iter_init_append(reply, &it);
    return AppendVariant(&it, typedResult);
}

// Mirrors ReadInvokeArgs. Only the arguments can make this return false.
bool AppendInvokeArgs(DBusMessage* call, const QString& kind, const QString& member,
                      const QVariantList& args) {
    DBusMessageIter it;
    dbus_message_iter_init_append(call, &it);
    AppendString(&it, kind);
    AppendString(&it, member);
    return AppendVariantArray(&it, args);
}

QVariant ReadInvokeResult(DBusMessage* reply) {
    DBusMessageIter it;
    // A reply with no arguments gives QVariant().
    if (!dbus_message_iter_init(reply, &it)) return QVariant();
    // A first argument that is not a variant is decoded as it is.
    if (dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_VARIANT) return ReadValue(&it);
    DBusMessageIter inner;
    dbus_message_iter_recurse(&it, &inner);
    // No value travels as an empty `av`; an empty array of a type is an empty array.
    char* signature = dbus_message_iter_get_signature(&inner);
    // E.g. an empty av gives QVariant(), a non-empty av gives a QVariantList, and an empty ai
    // gives an empty QVariantList.
    const bool untyped = signature && std::strcmp(signature, "av") == 0;
    dbus_free(signature);
    const QVariant value = ReadValue(&inner);
    // Only an untyped, empty array means no value.
    if (untyped && value.toList().isEmpty()) return QVariant();
    return value;
}

}  // namespace korvex::com
