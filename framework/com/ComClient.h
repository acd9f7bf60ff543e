// One device object of one ProgID, seen from a client program (korvex-call, a gateway): creates
// it through the class factory, invokes its members and releases it, over Qt D-Bus.
#pragma once

#include <QDBusConnection>
#include <QString>
#include <QVariant>
#include <optional>

#include "framework/core/KorvexError.h"

namespace korvex::com {

struct ClientFailure {
    std::optional<KorvexError> com;  // the server's error with number, source, description
    QString message;                 // otherwise: what went wrong on the bus
};

// The failure for a call the bus or the server refused: the server's error when the message
// carries one, otherwise what the bus said, told for `progId` (a name nobody serves, no answer).
ClientFailure FailureFromBus(const QString& errorName, const QString& errorMessage,
                             const QString& progId);

class ComClient {
  public:
    explicit ComClient(QDBusConnection bus);

    // Creates the object; the bus starts the program when it is registered but not running.
    bool Create(const QString& progId, ClientFailure* failure);
    // `args` are sent as they are and converted by the server to the parameter types.
    // `result` is QVariant() for no value, arrays come as QVariantList (see WireValue.h).
    bool Invoke(const QString& kind, const QString& member, const QVariantList& args,
                QVariant* result, ClientFailure* failure);
    bool Release(ClientFailure* failure);

    // Longest wait for an Invoke's answer; none by default (a member may open a dialog). A
    // client that must answer its own callers in bounded time sets one.
    void SetInvokeTimeout(int milliseconds) { invokeTimeoutMs_ = milliseconds; }

  private:
    bool Check(const QDBusMessage& reply, ClientFailure* failure) const;

    QDBusConnection bus_;
    QString progId_;
    QString server_;  // unique bus name of the serving process
    QString path_;
    int invokeTimeoutMs_ = -1;  // -1: no limit
};

}  // namespace korvex::com
