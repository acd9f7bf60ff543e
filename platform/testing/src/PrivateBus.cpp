/*
 * Starts a private dbus-daemon from a generated config that listens on a socket in the test's
 * temporary folder, and builds one environment for every program started through it: the bus
 * address, KORVEX_HOME, the runtime and data folders, and offscreen Qt. Start must succeed before
 * Bus, HasOwner, OwnerPid or EndPrograms can reach the bus. Until then connectionName_ and env_
 * stay empty, and the destructor checks them. Run launches a tool from the program folder and
 * collects its output. Teardown ends adopted processes and owners of well-known names, then the
 * connection, then the daemon, then stragglers with this KORVEX_HOME.
 */
#include "korvex/testing/PrivateBus.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <atomic>

#include "korvex/testing/Processes.h"
#include "korvex/testing/WaitFor.h"

namespace korvex::testing {
namespace {

// %1 takes the listen address and %2 the services folder. The policy lets any client own any name
// and send to any destination.
constexpr auto kBusConfig =
    "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
    " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
    "<busconfig>\n"
    "  <type>session</type>\n"
    "  <listen>%1</listen>\n"
    "  <auth>EXTERNAL</auth>\n"
    "  <servicedir>%2</servicedir>\n"
    "  <policy context=\"default\">\n"
    "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
    "    <allow eavesdrop=\"true\"/>\n"
    "    <allow own=\"*\"/>\n"
    "  </policy>\n"
    "</busconfig>\n";

// Stores the reason and returns false, so a caller can fail with one return statement. `why` must
// not be null.
bool Fail(QString* why, const QString& text) {
    *why = text;
    return false;
}

}  // namespace

PrivateBus::~PrivateBus() {
    EndPrograms();
    if (!connectionName_.isEmpty()) QDBusConnection::disconnectFromBus(connectionName_);
    EndChild(daemon_);
    // With the bus gone nothing new starts: end what started late on its own (a driver a
    // detached script's call activated while the test ended, the hub that driver started).
    if (!env_.isEmpty()) {
        EndProcessesWithEnvironment(QStringLiteral("KORVEX_HOME"), Home(), 2000);
    }
}

bool PrivateBus::Start(QString* why) {
    // Gives each bus a distinct connection name in this process, because QDBusConnection keeps
    // connections by name: the first Start uses "korvex-private-bus-1" and the next
    // "korvex-private-bus-2".
    static std::atomic<int> buses{0};
    if (!dir_.isValid()) return Fail(why, QStringLiteral("no temporary folder"));
    const QString runtime = dir_.path() + QStringLiteral("/runtime");
    for (const QString& folder : {Home(), ServicesDir(), runtime}) {
        if (!QDir().mkpath(folder)) return Fail(why, QStringLiteral("cannot make ") + folder);
    }
    // Mode 0700. The link library refuses a hub whose socket folder another user owns or can write
    // (TKLSubArrives answers 3).
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // A socket path known before the bus starts, so that the bus and every program it starts
    // get the address in their environment.
    address_ = QStringLiteral("unix:path=") + dir_.path() + QStringLiteral("/bus");
    QFile config(dir_.path() + QStringLiteral("/bus.conf"));
    if (!config.open(QIODevice::WriteOnly)) return Fail(why, QStringLiteral("no bus config"));
    config.write(QString::fromLatin1(kBusConfig).arg(address_, ServicesDir()).toUtf8());
    config.close();

    env_ = QProcessEnvironment::systemEnvironment();
    env_.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
    env_.insert(QStringLiteral("XDG_DATA_HOME"), DataHome());
    env_.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env_.insert(QStringLiteral("KORVEX_HOME"), Home());
    env_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // A value set in the test runner's own environment does not reach the programs under test.
    env_.remove(QStringLiteral("KORVEX_START_MINIMIZED"));

    daemon_.setProcessEnvironment(env_);
    daemon_.setStandardOutputFile(QProcess::nullDevice());
    daemon_.setStandardErrorFile(QProcess::nullDevice());
    daemon_.start(
        QStringLiteral("dbus-daemon"),
        {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork")});
    // Being started means only that the process began running. The socket may not accept yet, so
    // the connection below is retried until it succeeds.
    if (!daemon_.waitForStarted(10000)) {
        return Fail(why, QStringLiteral("dbus-daemon did not start: ") + daemon_.errorString());
    }
    connectionName_ = QStringLiteral("korvex-private-bus-%1").arg(++buses);
    // Each check calls Bus(), which makes a new connection attempt while the daemon is not yet
    // listening.
    if (!WaitFor([this] { return Bus().isConnected(); }, 10000)) {
        return Fail(why, QStringLiteral("cannot connect to the test's bus"));
    }
    return true;
}

// Returns the named connection when it is up. Otherwise it connects again, so repeated calls
// recover from an attempt made too early.
QDBusConnection PrivateBus::Bus() {
    QDBusConnection bus(connectionName_);
    if (bus.isConnected()) return bus;
    // A failed attempt stays registered under the name: drop it before trying again.
    QDBusConnection::disconnectFromBus(connectionName_);
    return QDBusConnection::connectToBus(address_, connectionName_);
}

// A tool that reads stdin sees end of file once the write channel closes, whether or not input was
// given. On timeout the tool is killed and given 5 s to exit. Output written before the kill is
// still returned.
ToolRun PrivateBus::Run(const QString& program, const QStringList& args, int timeoutMs,
                        const QByteArray& input) const {
    QProcess process;
    process.setProcessEnvironment(env_);
    process.start(BinDir() + QLatin1Char('/') + program, args);
    ToolRun run;
    if (!process.waitForStarted(10000)) return run;
    if (!input.isEmpty()) process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
    }
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    // Status is set only on a normal exit. A tool that never started, crashed or was killed leaves
    // ToolRun's default.
    if (process.exitStatus() == QProcess::NormalExit) run.status = process.exitCode();
    return run;
}

bool PrivateBus::HasOwner(const QString& name) {
    // A failed call counts as no owner.
    const QDBusReply<bool> reply = Bus().interface()->isServiceRegistered(name);
    return reply.isValid() && reply.value();
}

qint64 PrivateBus::OwnerPid(const QString& name) {
    // 0 on a failed call, which EndProcess ignores.
    const QDBusReply<uint> reply = Bus().interface()->servicePid(name);
    return reply.isValid() ? qint64(reply.value()) : 0;
}

void PrivateBus::Adopt(qint64 pid) {
    if (pid > 0) adopted_.push_back(pid);
}

void PrivateBus::EndAdopted() {
    for (const qint64 pid : adopted_) EndProcess(pid);
    adopted_.clear();
}

// Adopted processes first, then the owner of each well-known name. A process owning several names
// is asked again, but EndProcess returns at once for one already ended.
void PrivateBus::EndPrograms() {
    EndAdopted();
    if (connectionName_.isEmpty() || !Bus().isConnected()) return;
    const QDBusReply<QStringList> names = Bus().interface()->registeredServiceNames();
    for (const QString& name : names.value()) {
        // Unique names (":1.5") belong to connections, this test's own included. The
        // org.freedesktop names belong to the bus itself.
        if (name.startsWith(QLatin1Char(':')) ||
            name.startsWith(QLatin1String("org.freedesktop."))) {
            continue;
        }
        const qint64 pid = OwnerPid(name);
        if (pid != QCoreApplication::applicationPid()) EndProcess(pid);  // never the test itself
    }
}

}  // namespace korvex::testing
