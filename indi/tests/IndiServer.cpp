/*
 * Runs indiserver as a child process for bridge tests and watches everything it sends. Start
 * launches it on a probed port with the given programs, and the watcher socket subscribes with
 * getProperties; Pump appends whatever arrived to stream_. Reads and writes go through
 * indi_getprop and indi_setprop child processes run in the bus environment. Tests call Mark for a
 * byte offset into stream_, act, then wait for states or messages found by regular expressions in
 * the text after that offset. Standard error accumulates in log_ through ServerLog.
 */
#include "IndiServer.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpServer>
#include <cmath>

#include "korvex/testing/Processes.h"
#include "korvex/testing/WaitFor.h"

namespace korvex::indi::e2e {
namespace {

using testing::WaitFor;

// Longest a getprop or setprop run may take before it is killed.
constexpr int kToolMs = 20000;

// A port below the range the system hands out for outgoing connections, free right now.
int FreePort() {
    // A port in 20000..31999. The probe closes when this returns, so the port is only known to be
    // free at that moment; 0 means listen failed.
    const int port = 20000 + static_cast<int>(QRandomGenerator::global()->bounded(12000));
    QTcpServer probe;
    return probe.listen(QHostAddress::Any, static_cast<quint16>(port)) ? port : 0;
}

// &amp; is replaced last, so "&amp;lt;" becomes "&lt;" rather than "<".
QString Unescape(QString text) {
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&apos;"), QLatin1String("'"));
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

}  // namespace

// status is set only on a normal exit; if the tool does not start, crashes or is killed, it keeps
// ToolRun's default.
testing::ToolRun IndiServer::RunTool(const QString& tool, const QStringList& args) const {
    QProcess process;
    process.setProcessEnvironment(bus_.Environment());
    process.start(tool, args);
    testing::ToolRun run;
    if (!process.waitForStarted(10000)) return run;
    // A tool that reads standard input sees end of file instead of waiting.
    process.closeWriteChannel();
    if (!process.waitForFinished(kToolMs)) {
        process.kill();
        process.waitForFinished(5000);
    }
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    if (process.exitStatus() == QProcess::NormalExit) run.status = process.exitCode();
    return run;
}

IndiServer::~IndiServer() {
    // The watcher is dropped before the server child is ended.
    watcher_.abort();
    testing::EndChild(server_);
}

bool IndiServer::Start(const QStringList& programs, QString* why) {
    if (!home_.isValid()) {
        *why = QStringLiteral("no temporary folder");
        return false;
    }
    QProcessEnvironment env = bus_.Environment();
    env.insert(QStringLiteral("HOME"), home_.path());
    server_.setProcessEnvironment(env);
    server_.setProcessChannelMode(QProcess::SeparateChannels);
    // A port that was free when probed can be taken before indiserver binds it (tests run side
    // by side): then it says so and ends, and another port is tried.
    for (int attempt = 0; attempt < 5; ++attempt) {
        port_ = FreePort();
        // A failed probe uses up an attempt without starting anything.
        if (port_ == 0) continue;
        // Its local socket too is one of this test's own (the default name is shared).
        QStringList args{QStringLiteral("-p"), QString::number(port_), QStringLiteral("-u"),
                         home_.path() + QStringLiteral("/indiserver")};
        for (const QString& program : programs) {
            // Absolute paths are passed as given; bare names are taken from the test binary
            // folder.
            args << (program.startsWith(QLatin1Char('/'))
                         ? program
                         : testing::BinDir() + QLatin1Char('/') + program);
        }
        server_.start(QStringLiteral("indiserver"), args);
        if (!server_.waitForStarted(10000)) {
            *why = QStringLiteral("indiserver did not start: %1").arg(server_.errorString());
            return false;
        }
        const bool up = WaitFor(
            [&] {
                // A server that exited ends the wait early; the check below tells this apart from
                // a connection.
                if (server_.state() == QProcess::NotRunning) return true;
                // Each retry starts from a reset socket, since the previous connect attempt may
                // have failed.
                watcher_.abort();
                watcher_.connectToHost(QHostAddress::LocalHost, port_);
                return watcher_.waitForConnected(200);
            },
            10000);
        if (up && server_.state() != QProcess::NotRunning) {
            // Subscribes the watcher to every device, so definitions and updates for all of them
            // reach stream_.
            watcher_.write("<getProperties version=\"1.7\"/>\n");
            watcher_.flush();
            return true;
        }
        // Collects this attempt's standard error into log_ before the child ends, so the final
        // reason includes it.
        ServerLog();
        testing::EndChild(server_);
    }
    *why = QStringLiteral("indiserver did not listen: %1").arg(QString::fromUtf8(ServerLog()));
    return false;
}

void IndiServer::Pump() {
    // A zero timeout lets the socket take in pending data without blocking.
    watcher_.waitForReadyRead(0);
    stream_ += watcher_.readAll();
}

QByteArray IndiServer::ServerLog() {
    log_ += server_.readAllStandardError();
    return log_;
}

// -1 prints only the value and -t 2 bounds the wait; a failure returns an empty string.
QString IndiServer::Get(const QString& item) const {
    const testing::ToolRun run =
        RunTool(QStringLiteral("indi_getprop"),
                {QStringLiteral("-p"), QString::number(port_), QStringLiteral("-t"),
                 QStringLiteral("2"), QStringLiteral("-1"), item});
    return QString::fromUtf8(run.out).trimmed();
}

bool IndiServer::Set(const QString& assignment) const {
    const testing::ToolRun run = RunTool(QStringLiteral("indi_setprop"),
                                         {QStringLiteral("-p"), QString::number(port_),
                                          QStringLiteral("-t"), QStringLiteral("5"), assignment});
    return run.status == 0;
}

// Waits for the device's definitions (counted from offset 0), requests the switch, then returns
// the last non-Busy CONNECTION state seen after the request. It returns an empty string if the set
// fails or no such state arrives in time.
QString IndiServer::Connect(const QString& device, bool on, int timeoutMs) {
    // The device is known once its definitions reached the watcher.
    WaitFor([&] { return !StatesSeen(device, QStringLiteral("CONNECTION"), 0, true).isEmpty(); });
    const qsizetype from = Mark();
    const QString element = on ? QStringLiteral("CONNECT") : QStringLiteral("DISCONNECT");
    if (!Set(QStringLiteral("%1.CONNECTION.%2=On").arg(device, element))) return QString();
    QString state;
    WaitFor(
        [&] {
            const QStringList states = StatesSeen(device, QStringLiteral("CONNECTION"), from);
            for (const QString& s : states) {
                if (s != QLatin1String("Busy")) state = s;
            }
            return !state.isEmpty();
        },
        timeoutMs);
    return state;
}

bool IndiServer::WaitValue(const QString& item, const QString& value, int timeoutMs) const {
    return WaitFor([&] { return Get(item) == value; }, timeoutMs);
}

// A value that does not parse never matches, whatever the tolerance.
bool IndiServer::WaitNumber(const QString& item, double value, double tolerance,
                            int timeoutMs) const {
    return WaitFor(
        [&] {
            bool ok = false;
            const double read = Get(item).toDouble(&ok);
            return ok && std::abs(read - value) <= tolerance;
        },
        timeoutMs);
}

// The offset counts everything received so far, so later searches from it skip earlier traffic.
qsizetype IndiServer::Mark() {
    Pump();
    return stream_.size();
}

// Only opening tags are matched: set vectors, or def vectors too when definitions is true. It
// returns their state attributes in arrival order.
QStringList IndiServer::StatesSeen(const QString& device, const QString& property, qsizetype from,
                                   bool definitions) {
    Pump();
    static const QRegularExpression anyVector(QStringLiteral("<(?:set|def)\\w+Vector\\b([^>]*)>"));
    static const QRegularExpression updateVector(QStringLiteral("<set\\w+Vector\\b([^>]*)>"));
    const QRegularExpression& vector = definitions ? anyVector : updateVector;
    QStringList states;
    const QString text = QString::fromUtf8(stream_.mid(from));
    // The closing quote keeps device "Korvex Focuser" from matching a longer name that starts the
    // same way.
    const QString dev = QStringLiteral("device=\"%1\"").arg(device);
    const QString name = QStringLiteral("name=\"%1\"").arg(property);
    static const QRegularExpression stateAttr(QStringLiteral("state=\"(\\w+)\""));
    for (const QRegularExpressionMatch& m : vector.globalMatch(text)) {
        const QString attrs = m.captured(1);
        if (!attrs.contains(dev) || !attrs.contains(name)) continue;
        const QRegularExpressionMatch s = stateAttr.match(attrs);
        if (s.hasMatch()) states << s.captured(1);
    }
    return states;
}

QStringList IndiServer::Messages(const QString& device, qsizetype from) {
    Pump();
    static const QRegularExpression message(QStringLiteral("message=\"([^\"]*)\""));
    QStringList messages;
    const QString text = QString::fromUtf8(stream_.mid(from));
    const QString dev = QStringLiteral("device=\"%1\"").arg(device);
    // A message travels as the attribute of any element of its device.
    static const QRegularExpression element(QStringLiteral("<\\w+\\b[^>]*>"));
    // Only opening tags are scanned, and every one naming the device is checked for a message
    // attribute.
    for (const QRegularExpressionMatch& e : element.globalMatch(text)) {
        const QString tag = e.captured(0);
        if (!tag.contains(dev)) continue;
        const QRegularExpressionMatch m = message.match(tag);
        if (m.hasMatch()) messages << Unescape(m.captured(1));
    }
    return messages;
}

bool IndiServer::WaitState(const QString& device, const QString& property, const QString& state,
                           qsizetype from, int timeoutMs) {
    // Any matching state after from counts, even if a later update has replaced it.
    return WaitFor([&] { return StatesSeen(device, property, from).contains(state); }, timeoutMs);
}

bool IndiServer::WaitMessage(const QString& device, const QString& text, qsizetype from,
                             int timeoutMs) {
    return WaitFor(
        [&] {
            for (const QString& m : Messages(device, from)) {
                if (m.contains(text)) return true;
            }
            return false;
        },
        timeoutMs);
}

}  // namespace korvex::indi::e2e
