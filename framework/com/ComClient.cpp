/*
 * Drives one object's life on the session bus through Qt D-Bus. Create asks the ProgID's class
 * factory for an object path and records which process answered; Invoke and Release then address
 * that process and path on the dispatch interface. Invoke and Release use server_ and path_, which
 * only Create sets, so Create must succeed first. Every reply passes through Check, which turns an
 * error reply into a ClientFailure through FailureFromBus and prefers the server's own KorvexError
 * when the message carries one.
 */
#include "framework/com/ComClient.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <climits>

#include "framework/com/ComError.h"
#include "framework/com/WireValue.h"

namespace korvex::com {
namespace {

// Release waits just as long as Create.
constexpr int kCreateTimeoutMs = 120000;  // includes starting the program
// Used when invokeTimeoutMs_ is negative, in place of -1, which QDBusConnection::call would read
// as its default timeout.
constexpr int kNoTimeout = INT_MAX;       // a member may open a dialog and wait for the user

}  // namespace

// Wire types are registered here, before any call can send or decode them.
ComClient::ComClient(QDBusConnection bus) : bus_(std::move(bus)) { RegisterWireTypes(); }

// Order of choice: a parsable server error wins and leaves message empty; then ServiceUnknown,
// then an empty name, then any other error shown as name and message.
ClientFailure FailureFromBus(const QString& errorName, const QString& errorMessage,
                             const QString& progId) {
    ClientFailure failure;
    failure.com = ParseError(errorName, errorMessage);
    if (failure.com) return failure;
    if (errorName == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")) {
        failure.message = QStringLiteral(
                              "no program serves %1 (not running, and not registered "
                              "for activation)")
                              .arg(progId);
    } else if (errorName.isEmpty()) {
        // An empty error name is taken to mean the call got no reply at all.
        failure.message = QStringLiteral("no answer from %1").arg(progId);
    } else {
        failure.message = QStringLiteral("%1: %2").arg(errorName, errorMessage);
    }
    return failure;
}

// Any reply type other than ReplyMessage counts as a failure, whether it is an error reply or an
// invalid message from a call that could not be made; progId_ is the ProgID last given to Create.
bool ComClient::Check(const QDBusMessage& reply, ClientFailure* failure) const {
    if (reply.type() == QDBusMessage::ReplyMessage) return true;
    *failure = FailureFromBus(reply.errorName(), reply.errorMessage(), progId_);
    return false;
}

bool ComClient::Create(const QString& progId, ClientFailure* failure) {
    // Stored first so that failures of this and later calls name the ProgID, even when Create
    // itself fails.
    progId_ = progId;
    if (!bus_.isConnected()) {
        failure->message =
            QStringLiteral("cannot reach the session bus: %1").arg(bus_.lastError().message());
        return false;
    }
    // Path "/" on the well-known name, as a blocking call of up to two minutes so that bus
    // activation of the program fits in.
    const QDBusMessage reply =
        bus_.call(QDBusMessage::createMethodCall(progId, QStringLiteral("/"),
                                                 QStringLiteral("org.korvex.ClassFactory"),
                                                 QStringLiteral("CreateObject")),
                  QDBus::Block, kCreateTimeoutMs);
    if (!Check(reply, failure)) return false;
    // The call can succeed and still be refused here: the answer must be exactly one argument, and
    // it must be an object path.
    if (reply.arguments().size() != 1 ||
        reply.arguments().first().metaType() != QMetaType::fromType<QDBusObjectPath>()) {
        failure->message =
            QStringLiteral("%1 answered CreateObject without an object path").arg(progId);
        return false;
    }
    path_ = reply.arguments().first().value<QDBusObjectPath>().path();
    // Later calls go to the process that made the object (its unique name): should it exit,
    // they fail instead of starting a new copy that does not know the object.
    server_ = reply.service().isEmpty() ? progId : reply.service();
    return true;
}

bool ComClient::Invoke(const QString& kind, const QString& member, const QVariantList& args,
                       QVariant* result, ClientFailure* failure) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        server_, path_, QStringLiteral("org.korvex.Dispatch"), QStringLiteral("Invoke"));
    // Signature ssav: kind, member, then the arguments as an array of variants, the layout
    // ReadInvokeArgs checks on the server.
    call << kind << member << QVariant(args);
    // A negative timeout (the default -1) maps to kNoTimeout; zero or any positive value is passed
    // unchanged.
    const QDBusMessage reply =
        bus_.call(call, QDBus::Block, invokeTimeoutMs_ < 0 ? kNoTimeout : invokeTimeoutMs_);
    if (!Check(reply, failure)) return false;
    *result = reply.arguments().isEmpty() ? QVariant() : DecodeResult(reply.arguments().first());
    return true;
}

bool ComClient::Release(ClientFailure* failure) {
    // Waits up to kCreateTimeoutMs. Unlike DirectClient::Release, path_ and server_ are kept
    // afterwards.
    const QDBusMessage reply = bus_.call(
        QDBusMessage::createMethodCall(server_, path_, QStringLiteral("org.korvex.Dispatch"),
                                       QStringLiteral("Release")),
        QDBus::Block, kCreateTimeoutMs);
    return Check(reply, failure);
}

}  // namespace korvex::com
