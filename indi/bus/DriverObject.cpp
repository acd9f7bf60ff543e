#include "indi/bus/DriverObject.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include "framework/com/ComClient.h"

namespace korvex::indi {
namespace {

constexpr int kProgramStartMs = 30000;

// Qt D-Bus wants an application object; the INDI event loop is the one that runs, so none of
// Qt's is ever entered and the calls block on the bus reply.
void EnsureApplication() {
    if (QCoreApplication::instance() != nullptr) return;
    static int argc = 1;
    static char name[] = "indi_korvex";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);  // lives as long as the program
}

QDBusConnection Bus() {
    EnsureApplication();
    return QDBusConnection::sessionBus();
}

QString FailureText(const com::ClientFailure& failure) {
    if (failure.com) {
        return QStringLiteral("%1 (%2, 0x%3)")
            .arg(failure.com->Description(), failure.com->Source())
            .arg(failure.com->Number(), 8, 16, QLatin1Char('0'));
    }
    return failure.message;
}

// The bus could not run the program its activation file names.
bool ActivationFileBroken(const com::ClientFailure& failure) {
    return !failure.com && (failure.message.startsWith(
                                QLatin1String("org.freedesktop.DBus.Error.Spawn.ExecFailed")) ||
                            failure.message.startsWith(
                                QLatin1String("org.freedesktop.DBus.Error.Spawn.FileInvalid")));
}

// The started program still runs (a zombie left unreaped counts as ended).
bool Running(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray line = stat.readAll();
    const qsizetype end = line.lastIndexOf(')');
    return end < 0 || line.mid(end + 2, 1) != "Z";
}

}  // namespace

QString OwnFolder() {
    return QFileInfo(QStringLiteral("/proc/self/exe"))
        .canonicalFilePath()
        .section(QLatin1Char('/'), 0, -2);
}

DriverObject::DriverObject(DriverTarget target) : target_(std::move(target)) {}

// No release here: at exit Qt's bus connection may already be gone, and a program that ends
// leaves the bus, which makes the driver release the objects it held for it.
DriverObject::~DriverObject() = default;

bool DriverObject::StartProgram() {
    const QString path = OwnFolder() + QLatin1Char('/') + target_.program;
    if (!QFileInfo(path).isExecutable()) {
        lastError_ = QStringLiteral("%1 is not installed beside this program (%2)")
                         .arg(target_.program, path);
        return false;
    }
    // Started as the bus would start it: it closes when its last object is released.
    qint64 pid = 0;
    if (!QProcess::startDetached(path, {QStringLiteral("-Embedding")}, OwnFolder(), &pid)) {
        lastError_ = QStringLiteral("cannot start %1").arg(path);
        return false;
    }
    QDBusConnectionInterface* names = Bus().interface();
    const QDeadlineTimer deadline(kProgramStartMs);
    while (!deadline.hasExpired()) {
        if (names->isServiceRegistered(target_.progId)) return true;
        // A program that ends before it offers its class (it cannot start here, or its port
        // is taken) is not waited for.
        if (!Running(pid)) {
            if (names->isServiceRegistered(target_.progId)) return true;
            lastError_ = QStringLiteral("%1 ended before it offered %2 (its trace says why)")
                             .arg(target_.program, target_.progId);
            return false;
        }
        QThread::msleep(50);
    }
    lastError_ = QStringLiteral("%1 did not offer %2 within %3 s")
                     .arg(target_.program, target_.progId)
                     .arg(kProgramStartMs / 1000);
    return false;
}

bool DriverObject::Attach() {
    if (client_) return true;
    QDBusConnection bus = Bus();
    if (!bus.isConnected()) {
        lastError_ =
            QStringLiteral("cannot reach the session bus: %1").arg(bus.lastError().message());
        return false;
    }
    // A program that is neither running nor registered for activation (it writes its activation
    // file the first time it runs) is started from the program folder.
    QDBusConnectionInterface* names = bus.interface();
    const bool known = names->isServiceRegistered(target_.progId) ||
                       names->activatableServiceNames().value().contains(target_.progId);
    if (!known && !StartProgram()) return false;

    auto client = std::make_unique<com::ComClient>(bus);
    com::ClientFailure failure;
    bool created = client->Create(target_.progId, &failure);
    // An activation file left by a copy of the driver that was moved or removed: the driver
    // beside this program is started instead (and writes its own file when it runs).
    if (!created && known && ActivationFileBroken(failure) && StartProgram()) {
        created = client->Create(target_.progId, &failure);
    }
    if (!created) {
        lastError_ = FailureText(failure);
        return false;
    }
    client_ = std::move(client);
    lastError_.clear();
    return true;
}

void DriverObject::Detach() {
    if (!client_) return;
    com::ClientFailure failure;
    if (!client_->Release(&failure)) lastError_ = FailureText(failure);
    client_.reset();
}

bool DriverObject::Invoke(const char* kind, const QString& member, const QVariantList& args,
                          QVariant* result) {
    if (!client_) {
        lastError_ = QStringLiteral("%1 is not connected").arg(target_.progId);
        return false;
    }
    com::ClientFailure failure;
    if (!client_->Invoke(QLatin1String(kind), member, args, result, &failure)) {
        lastError_ = FailureText(failure);
        return false;
    }
    return true;
}

QVariant DriverObject::Get(const QString& member, const QVariantList& args) {
    QVariant result;
    if (!Invoke("get", member, args, &result)) return QVariant();
    return result;
}

bool DriverObject::Let(const QString& member, const QVariantList& args) {
    QVariant ignored;
    return Invoke("let", member, args, &ignored);
}

bool DriverObject::Call(const QString& member, const QVariantList& args) {
    QVariant ignored;
    return Invoke("call", member, args, &ignored);
}

}  // namespace korvex::indi
