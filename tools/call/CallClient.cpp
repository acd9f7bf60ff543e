/*
 * Calls a server program over the D-Bus session bus. Connect opens a private connection. Create
 * asks the program's class factory for an object and remembers its path and the unique name of the
 * process that answered. Invoke calls a member of that object with arguments packed as variants,
 * and Release or ReleaseUnanswered drops it. Create must succeed first, since those calls address
 * server_ and path_. Every blocking call goes through Exchange, which turns a failed reply into a
 * Failure holding either a parsed server error or a text.
 */
#include "tools/call/CallClient.h"

#include <dbus/dbus.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace korvex::call {
namespace {

constexpr int kCreateTimeoutMs = 120000;  // includes starting the program
constexpr int kNoTimeout = INT_MAX;       // a member may open a dialog and wait for the user
// Only errors with this name are parsed into a ServerError; every other error is reported as text.
constexpr char kErrorName[] = "org.korvex.Error";

// The server's "0x%08X<TAB>source<TAB>description"; nullopt for anything else.
std::optional<ServerError> ParseError(const char* name, const char* message) {
    // Rejects other error names and missing texts; the number must start with 0x or 0X and have at
    // least one digit, which is why tab1 must be at least 3.
    if (!name || std::strcmp(name, kErrorName) != 0 || !message) return std::nullopt;
    const std::string text(message);
    const size_t tab1 = text.find('\t');
    if (tab1 == std::string::npos) return std::nullopt;
    const size_t tab2 = text.find('\t', tab1 + 1);
    if (tab2 == std::string::npos) return std::nullopt;
    if (tab1 < 3 || (text[0] != '0') || (text[1] != 'x' && text[1] != 'X')) return std::nullopt;
    char* end = nullptr;
    const std::string hex = text.substr(2, tab1 - 2);
    // strtoul must consume the whole hex part, and values above 32 bits are refused where unsigned
    // long is wider.
    const unsigned long number = std::strtoul(hex.c_str(), &end, 16);
    if (*end != '\0' || number > 0xFFFFFFFFul) return std::nullopt;
    // For "0x00000010<TAB>Src<TAB>Bad value" this gives number 16, source "Src" and description
    // "Bad value"; a description may itself contain tabs.
    return ServerError{static_cast<uint32_t>(number), text.substr(tab1 + 1, tab2 - tab1 - 1),
                       text.substr(tab2 + 1)};
}

// The bus carries UTF-8 only: invalid bytes become U+FFFD, as a Qt client's text would.
std::string ValidUtf8(const std::string& in) {
    // Valid text is returned as is; otherwise each character is checked on its own.
    if (dbus_validate_utf8(in.c_str(), nullptr)) return in;
    std::string out;
    const auto* p = reinterpret_cast<const unsigned char*>(in.data());
    const size_t n = in.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        // Sequence length from the lead byte: 0xxxxxxx gives 1, 110xxxxx 2, 1110xxxx 3, 11110xxx
        // 4, and a stray continuation byte or 0xF8 and up gives 0.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // Rejects NUL, a sequence cut off by the end of the text, the leads 0xC0 and 0xC1 that can
        // only start overlong forms, and leads above 0xF4.
        bool ok = len > 0 && c != 0 && i + len <= n && !(c >= 0xC0 && c < 0xC2) && c <= 0xF4;
        for (size_t k = 1; ok && k < len; ++k) ok = (p[i + k] & 0xC0) == 0x80;
        if (ok && len > 1) {
            const std::string piece(in, i, len);
            // The bus validator then judges the whole sequence, catching invalid forms the lead
            // byte alone does not show.
            ok = dbus_validate_utf8(piece.c_str(), nullptr);
        }
        if (ok) {
            out.append(in, i, len);
            i += len;
        } else {
            // One replacement character per rejected byte, resuming at the next byte: "a", 0xFF,
            // "b" becomes "a", U+FFFD, "b".
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return out;
}

// Writes one value as a variant into the open container `it`; arrays become a variant holding av,
// filled recursively, and None writes nothing.
void AppendValue(DBusMessageIter* it, const Value& v) {
    const auto basic = [it](int type, const char* signature, const void* value) {
        DBusMessageIter variant;
        dbus_message_iter_open_container(it, DBUS_TYPE_VARIANT, signature, &variant);
        dbus_message_iter_append_basic(&variant, type, value);
        dbus_message_iter_close_container(it, &variant);
    };
    switch (v.kind) {
        case Value::Kind::Bool: {
            // The value is copied into a dbus_bool_t because the bus reads that type's width from
            // the address given.
            const dbus_bool_t b = v.b;
            basic(DBUS_TYPE_BOOLEAN, "b", &b);
            break;
        }
        case Value::Kind::Int32: {
            const dbus_int32_t i = static_cast<dbus_int32_t>(v.i);
            basic(DBUS_TYPE_INT32, "i", &i);
            break;
        }
        case Value::Kind::Int64: {
            const dbus_int64_t i = v.i;
            basic(DBUS_TYPE_INT64, "x", &i);
            break;
        }
        case Value::Kind::Double:
            basic(DBUS_TYPE_DOUBLE, "d", &v.d);
            break;
        case Value::Kind::String: {
            // The converted copy stays in scope until the append has copied the string.
            const std::string text = ValidUtf8(v.s);
            const char* s = text.c_str();
            basic(DBUS_TYPE_STRING, "s", &s);
            break;
        }
        case Value::Kind::Array: {
            // An array of variants: each element keeps the type its text gave it.
            DBusMessageIter variant, array;
            dbus_message_iter_open_container(it, DBUS_TYPE_VARIANT, "av", &variant);
            dbus_message_iter_open_container(&variant, DBUS_TYPE_ARRAY, "v", &array);
            for (const Value& item : v.items) AppendValue(&array, item);
            dbus_message_iter_close_container(&variant, &array);
            dbus_message_iter_close_container(it, &variant);
            break;
        }
        case Value::Kind::None:
            break;
    }
}

// T must match the width of the wire type, since dbus_message_iter_get_basic writes that many
// bytes into value.
template <class T>
T Basic(DBusMessageIter* it) {
    T value{};
    dbus_message_iter_get_basic(it, &value);
    return value;
}

// Integers up to 16 bits and signed 32 become Int32; unsigned 32 becomes Int64 so it stays
// non-negative.
Value ReadValue(DBusMessageIter* it) {
    switch (dbus_message_iter_get_arg_type(it)) {
        case DBUS_TYPE_BYTE:
            return Value::Int32(Basic<unsigned char>(it));
        case DBUS_TYPE_BOOLEAN:
            return Value::Bool(Basic<dbus_bool_t>(it) != 0);
        case DBUS_TYPE_INT16:
            return Value::Int32(Basic<dbus_int16_t>(it));
        case DBUS_TYPE_UINT16:
            return Value::Int32(Basic<dbus_uint16_t>(it));
        case DBUS_TYPE_INT32:
            return Value::Int32(Basic<dbus_int32_t>(it));
        case DBUS_TYPE_UINT32:
            return Value::Int64(Basic<dbus_uint32_t>(it));
        case DBUS_TYPE_INT64:
            return Value::Int64(Basic<dbus_int64_t>(it));
        case DBUS_TYPE_UINT64:
            return Value::Int64(static_cast<int64_t>(Basic<dbus_uint64_t>(it)));
        case DBUS_TYPE_DOUBLE:
            return Value::Double(Basic<double>(it));
        case DBUS_TYPE_STRING:
        case DBUS_TYPE_OBJECT_PATH:
        case DBUS_TYPE_SIGNATURE:
            // Object paths and signatures come back as plain strings.
            return Value::String(Basic<const char*>(it));
        case DBUS_TYPE_VARIANT: {
            DBusMessageIter inner;
            dbus_message_iter_recurse(it, &inner);
            return ReadValue(&inner);
        }
        case DBUS_TYPE_ARRAY: {
            std::vector<Value> items;
            // Arrays of dictionary entries come back as an empty array.
            if (dbus_message_iter_get_element_type(it) != DBUS_TYPE_DICT_ENTRY) {
                DBusMessageIter element;
                dbus_message_iter_recurse(it, &element);
                while (dbus_message_iter_get_arg_type(&element) != DBUS_TYPE_INVALID) {
                    items.push_back(ReadValue(&element));
                    dbus_message_iter_next(&element);
                }
            }
            return Value::Array(std::move(items));
        }
        default:
            return Value::String(std::string());  // structure, map, descriptor: no member has one
    }
}

// The result of Invoke: its `v` argument; an empty `av` inside is no value.
Value ReadResult(DBusMessage* reply) {
    // A reply without arguments yields None.
    DBusMessageIter it;
    if (!dbus_message_iter_init(reply, &it)) return Value();
    // A variant holding an empty av means the member returned nothing, so None is returned instead
    // of an empty Array; anything else is read below from the outer iterator.
    if (dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_VARIANT) {
        DBusMessageIter inner;
        dbus_message_iter_recurse(&it, &inner);
        // The signature is allocated for the caller and freed with dbus_free whatever it holds.
        char* signature = dbus_message_iter_get_signature(&inner);
        const bool noValue =
            signature && std::strcmp(signature, "av") == 0 && ReadValue(&inner).items.empty();
        dbus_free(signature);
        if (noValue) return Value();
    }
    return ReadValue(&it);
}

}  // namespace

// Formats the error as, for example, "0x00000010 Src: Bad value"; the buffer holds the ten
// characters and the terminator.
std::string DisplayText(const ServerError& error) {
    char number[16];
    std::snprintf(number, sizeof number, "0x%08X", error.number);
    return std::string(number) + ' ' + error.source + ": " + error.description;
}

// A private connection is closed before its last reference is dropped.
CallClient::~CallClient() {
    if (bus_) {
        dbus_connection_close(bus_);
        dbus_connection_unref(bus_);
    }
}

// Uses DBUS_SESSION_BUS_ADDRESS when it is set and not empty, opening it privately and registering
// by hand; otherwise libdbus finds the session bus and registers the private connection itself.
bool CallClient::Connect(Failure* failure) {
    DBusError err;
    dbus_error_init(&err);
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) {
        // Hello goes out without waiting: its answer arrives before that of the next call.
        bus_ = dbus_connection_open_private(address, &err);
        if (bus_) {
            // The bus expects Hello as the first message on a connection opened this way, and
            // dbus_connection_open_private does not send it.
            DBusMessage* hello = dbus_message_new_method_call(
                "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "Hello");
            dbus_connection_send(bus_, hello, nullptr);
            dbus_message_unref(hello);
        }
    } else {
        bus_ = dbus_bus_get_private(DBUS_BUS_SESSION, &err);
    }
    if (!bus_) {
        failure->message = std::string("cannot reach the session bus: ") +
                           (err.message ? err.message : "no connection");
        dbus_error_free(&err);
        return false;
    }
    // A lost bus then shows up as failed calls instead of ending the process.
    dbus_connection_set_exit_on_disconnect(bus_, false);
    return true;
}

namespace {

// Sends `msg` and waits for its answer; false with the failure filled in on an error.
bool Exchange(DBusConnection* bus, DBusMessage* msg, int timeoutMs, const std::string& progId,
              DBusMessage** reply, Failure* failure) {
    DBusError err;
    dbus_error_init(&err);
    *reply = dbus_connection_send_with_reply_and_block(bus, msg, timeoutMs, &err);
    // Exchange takes over msg and unreferences it in every case, so callers pass a freshly made
    // message directly.
    dbus_message_unref(msg);
    if (*reply) return true;
    // A server error of the expected name and shape becomes failure->com; anything else leaves it
    // empty and sets a text message.
    failure->com = ParseError(err.name, err.message);
    if (!failure->com) {
        if (err.name && std::strcmp(err.name, DBUS_ERROR_SERVICE_UNKNOWN) == 0) {
            failure->message =
                "no program serves " + progId + " (not running, and not registered for activation)";
        } else if (!err.name || !*err.name) {
            // An error without a name is reported as no answer.
            failure->message = "no answer from " + progId;
        } else {
            failure->message = std::string(err.name) + ": " + (err.message ? err.message : "");
        }
    }
    dbus_error_free(&err);
    return false;
}

}  // namespace

// progId_ is set before anything can fail so error texts name the program; an invalid bus name
// gets the unknown-service message without a round trip.
bool CallClient::Create(const std::string& progId, Failure* failure) {
    progId_ = progId;
    // Connects on the first Create; a later Create reuses the connection.
    if (!bus_ && !Connect(failure)) return false;
    if (!dbus_validate_bus_name(progId.c_str(), nullptr)) {
        failure->message =
            "no program serves " + progId + " (not running, and not registered for activation)";
        return false;
    }
    DBusMessage* reply = nullptr;
    // The factory sits at path / on the well-known name, which the bus may start within
    // kCreateTimeoutMs.
    if (!Exchange(bus_,
                  dbus_message_new_method_call(progId.c_str(), "/", "org.korvex.ClassFactory",
                                               "CreateObject"),
                  kCreateTimeoutMs, progId_, &reply, failure)) {
        return false;
    }
    const char* path = nullptr;
    const bool ok =
        dbus_message_get_args(reply, nullptr, DBUS_TYPE_OBJECT_PATH, &path, DBUS_TYPE_INVALID);
    if (ok) {
        // path points into the reply and is copied into path_ before the reply is freed below.
        path_ = path;
        // Later calls go to the process that made the object (its unique name): should it
        // exit, they fail instead of starting a new copy that does not know the object.
        const char* sender = dbus_message_get_sender(reply);
        // Falls back to the well-known name when the reply carries no sender.
        server_ = sender && *sender ? sender : progId;
    } else {
        failure->message = progId + " answered CreateObject without an object path";
    }
    dbus_message_unref(reply);
    return ok;
}

// Sends kind and member as strings and the arguments as an av array, then waits without a time
// limit.
bool CallClient::Invoke(const std::string& kind, const std::string& member,
                        const std::vector<Value>& args, Value* result, Failure* failure) {
    DBusMessage* call = dbus_message_new_method_call(server_.c_str(), path_.c_str(),
                                                     "org.korvex.Dispatch", "Invoke");
    DBusMessageIter it, array;
    dbus_message_iter_init_append(call, &it);
    // member is converted and kept alive in memberText; kind is sent unchanged, so it must already
    // be valid UTF-8.
    const std::string memberText = ValidUtf8(member);
    const char* k = kind.c_str();
    const char* m = memberText.c_str();
    dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &k);
    dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &m);
    dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "v", &array);
    for (const Value& v : args) AppendValue(&array, v);
    dbus_message_iter_close_container(&it, &array);
    DBusMessage* reply = nullptr;
    // Exchange unreferences call whether or not it succeeds.
    if (!Exchange(bus_, call, kNoTimeout, progId_, &reply, failure)) return false;
    *result = ReadResult(reply);
    dbus_message_unref(reply);
    return true;
}

// Waits for the server's answer with the same limit as Create.
bool CallClient::Release(Failure* failure) {
    DBusMessage* reply = nullptr;
    if (!Exchange(bus_,
                  dbus_message_new_method_call(server_.c_str(), path_.c_str(),
                                               "org.korvex.Dispatch", "Release"),
                  kCreateTimeoutMs, progId_, &reply, failure)) {
        return false;
    }
    dbus_message_unref(reply);
    return true;
}

// Release without waiting: does nothing without a connection or an object, asks for no reply, and
// flushes so the message is written before the connection is closed.
void CallClient::ReleaseUnanswered() {
    if (!bus_ || path_.empty()) return;
    DBusMessage* msg = dbus_message_new_method_call(server_.c_str(), path_.c_str(),
                                                    "org.korvex.Dispatch", "Release");
    if (!msg) return;
    dbus_message_set_no_reply(msg, true);
    dbus_connection_send(bus_, msg, nullptr);
    dbus_message_unref(msg);
    dbus_connection_flush(bus_);
}

}  // namespace korvex::call
