// indiserver with bridge programs on a test's private bus and loopback, reached through INDI's
// own command-line clients (indi_getprop, indi_setprop) and a watching connection that keeps
// the protocol stream, to see a property's states one after another and the devices' messages.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTcpSocket>
#include <QTemporaryDir>

#include "korvex/testing/PrivateBus.h"

namespace korvex::indi::e2e {

class IndiServer {
  public:
    explicit IndiServer(const testing::PrivateBus& bus) : bus_(bus) {}
    ~IndiServer();
    IndiServer(const IndiServer&) = delete;
    IndiServer& operator=(const IndiServer&) = delete;

    // Starts indiserver with the bridge programs (names in the program folder, or absolute
    // paths) and the watcher;
    // false with the reason in *why.
    bool Start(const QStringList& programs, QString* why);

    // `indi_getprop` of one element ("device.property.element", also "._STATE"); empty when
    // it gave no answer.
    QString Get(const QString& item) const;
    // `indi_setprop "device.property.element=value"`; true when it exited with 0.
    bool Set(const QString& assignment) const;

    // Switches the device's CONNECTION and waits for the answer: the connection's state.
    QString Connect(const QString& device, bool on = true, int timeoutMs = 40000);
    // Waits until `item` reads `value`.
    bool WaitValue(const QString& item, const QString& value, int timeoutMs = 20000) const;
    // Waits until the number `item` is within `tolerance` of `value`.
    bool WaitNumber(const QString& item, double value, double tolerance = 0.001,
                    int timeoutMs = 20000) const;

    // What the watcher has seen: the states a property was sent with from protocol offset `from`
    // on, and the devices' messages.
    // Only updates (set...Vector) unless `definitions` is true.
    QStringList StatesSeen(const QString& device, const QString& property, qsizetype from = 0,
                           bool definitions = false);
    QStringList Messages(const QString& device, qsizetype from = 0);
    // The stream's current length, to look only at what comes after it.
    qsizetype Mark();
    // Waits until the property was sent with `state` after `from`.
    bool WaitState(const QString& device, const QString& property, const QString& state,
                   qsizetype from, int timeoutMs = 20000);
    bool WaitMessage(const QString& device, const QString& text, qsizetype from,
                     int timeoutMs = 20000);

    int Port() const { return port_; }
    // What indiserver and its drivers wrote on standard error.
    QByteArray ServerLog();

  private:
    void Pump();
    // An INDI tool from PATH with the bus's environment.
    testing::ToolRun RunTool(const QString& tool, const QStringList& args) const;

    const testing::PrivateBus& bus_;
    QTemporaryDir home_;  // the drivers' HOME: INDI keeps its configuration files there
    QProcess server_;
    QTcpSocket watcher_;
    QByteArray stream_;
    QByteArray log_;
    int port_ = 0;
};

}  // namespace korvex::indi::e2e
