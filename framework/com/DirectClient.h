// One device object of one ProgID, seen from a client that calls from its own threads (a
// gateway serving network requests): the same protocol and results as ComClient, over a private
// libdbus connection whose calls are made and answered in the calling thread, with no hand-over
// to a bus thread. Calls may come from several threads at once.
#pragma once

#include <QString>
#include <QVariant>

#include "framework/com/ComClient.h"

struct DBusConnection;

namespace korvex::com {

class DirectClient {
  public:
    DirectClient() = default;
    ~DirectClient();  // closes the connection (the server drops the object if not released)
    DirectClient(const DirectClient&) = delete;
    DirectClient& operator=(const DirectClient&) = delete;

    // Connects to the session bus and creates the object; the bus starts the program when it
    // is registered but not running.
    bool Create(const QString& progId, ClientFailure* failure);
    // As ComClient::Invoke: `result` is QVariant() for no value, arrays come as QVariantList.
    bool Invoke(const QString& kind, const QString& member, const QVariantList& args,
                QVariant* result, ClientFailure* failure);
    bool Release(ClientFailure* failure);
    // True when no program served the ProgID before Create (the bus started one for it).
    bool StartedProgram() const { return startedProgram_; }

    // Longest wait for an Invoke's answer; none by default (a member may open a dialog).
    void SetInvokeTimeout(int milliseconds) { invokeTimeoutMs_ = milliseconds; }

  private:
    bool Connect(ClientFailure* failure);

    DBusConnection* bus_ = nullptr;
    QString progId_;
    QByteArray server_;  // unique bus name of the serving process
    QByteArray path_;
    int invokeTimeoutMs_ = -1;  // -1: no limit
    bool startedProgram_ = false;
};

}  // namespace korvex::com
