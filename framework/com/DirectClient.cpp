/*
 * Speaks the same create, invoke and release protocol as ComClient, but through raw libdbus on a
 * private session-bus connection. Create opens the connection on first use, and the destructor
 * closes it. Every round trip goes through Exchange, which consumes the outgoing message and turns
 * a failed call into a ClientFailure through FailureFromBus. Arguments and results are marshalled
 * by AppendInvokeArgs and ReadInvokeResult. Release clears path_; after that, Invoke fails and
 * Release does nothing until Create runs again.
 */
#include "framework/com/DirectClient.h"

#include <dbus/dbus.h>

#include <climits>
#include <cstdlib>

#include "framework/com/MessageValues.h"

namespace korvex::com {
namespace {

// Release waits just as long.
constexpr int kCreateTimeoutMs = 120000;  // includes starting the program
// Equal to libdbus's DBUS_TIMEOUT_INFINITE; used when invokeTimeoutMs_ is negative.
constexpr int kNoTimeout = INT_MAX;

// Sends `msg` (consumed) and waits for the answer; nullptr with `failure` filled in otherwise.
DBusMessage* Exchange(DBusConnection* bus, DBusMessage* msg, int timeoutMs, const QString& progId,
                      ClientFailure* failure) {
    DBusError err;
    dbus_error_init(&err);
    // The request is unreferenced right after sending, whether or not the call succeeded, so
    // callers must not touch msg again; on success the caller owns the reply.
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, msg, timeoutMs, &err);
    dbus_message_unref(msg);
    // When no error was set, err.name and err.message are null and become empty text, which
    // FailureFromBus reports as "no answer from" the ProgID.
    if (reply) return reply;
    *failure = FailureFromBus(QString::fromUtf8(err.name ? err.name : ""),
                              QString::fromUtf8(err.message ? err.message : ""), progId);
    dbus_error_free(&err);
    return nullptr;
}

}  // namespace

DirectClient::~DirectClient() {
    // A client that never connected has nothing to close.
    if (!bus_) return;
    // A private connection must be closed before its last reference is dropped.
    dbus_connection_close(bus_);
    dbus_connection_unref(bus_);
}

bool DirectClient::Connect(ClientFailure* failure) {
    // Connects once; every later Create reuses the connection.
    if (bus_) return true;
    DBusError err;
    dbus_error_init(&err);
    // Private, so this client does not share the process-wide session connection that other code
    // in the process may use.
    bus_ = dbus_bus_get_private(DBUS_BUS_SESSION, &err);
    if (!bus_) {
        failure->message = QStringLiteral("cannot reach the session bus: %1")
                               .arg(QString::fromUtf8(err.message ? err.message : "no bus"));
        dbus_error_free(&err);
        return false;
    }
    // Without this, libdbus would end the process when the bus disconnects.
    dbus_connection_set_exit_on_disconnect(bus_, false);
    return true;
}

bool DirectClient::Create(const QString& progId, ClientFailure* failure) {
    progId_ = progId;
    if (!Connect(failure)) return false;
    const QByteArray name = progId.toUtf8();
    // Checked before CreateObject: no owner at this point means the call below activates the
    // program. A null DBusError discards any error of the check.
    startedProgram_ = !dbus_bus_name_has_owner(bus_, name.constData(), nullptr);
    DBusMessage* reply =
        Exchange(bus_,
                 dbus_message_new_method_call(name.constData(), "/", "org.korvex.ClassFactory",
                                              "CreateObject"),
                 kCreateTimeoutMs, progId_, failure);
    if (!reply) return false;
    const char* path = nullptr;
    // Reads only the first argument, which must be an object path. path points into reply, so it
    // is copied into path_ before the unref.
    if (!dbus_message_get_args(reply, nullptr, DBUS_TYPE_OBJECT_PATH, &path, DBUS_TYPE_INVALID)) {
        dbus_message_unref(reply);
        failure->message =
            QStringLiteral("%1 answered CreateObject without an object path").arg(progId);
        return false;
    }
    path_ = path;
    // Later calls go to the process that made the object (its unique name): should it exit,
    // they fail instead of starting a new copy that does not know the object.
    const char* sender = dbus_message_get_sender(reply);
    // When the sender is missing or empty, later calls use the ProgID name.
    server_ = sender && *sender ? QByteArray(sender) : name;
    dbus_message_unref(reply);
    return true;
}

bool DirectClient::Invoke(const QString& kind, const QString& member, const QVariantList& args,
                          QVariant* result, ClientFailure* failure) {
    // True before a successful Create and after any Release.
    if (!bus_ || path_.isEmpty()) {
        failure->message = QStringLiteral("no object of %1").arg(progId_);
        return false;
    }
    DBusMessage* call = dbus_message_new_method_call(server_.constData(), path_.constData(),
                                                     "org.korvex.Dispatch", "Invoke");
    // A value with no wire form (see AppendVariant) fails here, before anything is sent.
    if (!AppendInvokeArgs(call, kind, member, args)) {
        dbus_message_unref(call);
        failure->message = QStringLiteral("%1: an argument has no bus form").arg(member);
        return false;
    }
    // Negative means no limit; zero or any positive value is passed unchanged.
    DBusMessage* reply = Exchange(bus_, call, invokeTimeoutMs_ < 0 ? kNoTimeout : invokeTimeoutMs_,
                                  progId_, failure);
    if (!reply) return false;
    *result = ReadInvokeResult(reply);
    dbus_message_unref(reply);
    return true;
}

bool DirectClient::Release(ClientFailure* failure) {
    // Nothing to release, so it succeeds without a call.
    if (!bus_ || path_.isEmpty()) return true;
    DBusMessage* reply =
        Exchange(bus_,
                 dbus_message_new_method_call(server_.constData(), path_.constData(),
                                              "org.korvex.Dispatch", "Release"),
                 kCreateTimeoutMs, progId_, failure);
    // Cleared even when the call failed, so a second Release does nothing and Invoke refuses.
    path_.clear();
    if (!reply) return false;
    dbus_message_unref(reply);
    return true;
}

}  // namespace korvex::com
