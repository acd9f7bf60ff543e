/*
 * Adds a korvex-hub child to the private bus. Start brings up the bus first and then the hub, and
 * the hub counts as ready once `ctl ping` succeeds. Each query runs a tool again: HubState,
 * Stepper and HubClientOf parse a fresh `ctl state` answer every time, Setting runs korvex-reg,
 * and LogLines rereads the whole trace file.
 */
#include "korvex/testing/World.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include "korvex/testing/Processes.h"
#include "korvex/testing/WaitFor.h"

namespace korvex::testing {

World::~World() {
    // Programs first: they hold connections to the hub and names on the bus.
    EndPrograms();
    // The hub ends here, before the base destructor stops the daemon.
    EndChild(hub_);
}

bool World::Start(QString* why) { return PrivateBus::Start(why) && StartHub(why); }

void World::KillHub() {
    // SIGKILL without a chance to clean up. The QProcess is left finished, so StartHub can reuse
    // it.
    hub_.kill();
    hub_.waitForFinished(10000);
}

bool World::StartHub(QString* why) {
    hub_.setProcessEnvironment(Environment());
    hub_.setStandardOutputFile(QProcess::nullDevice());
    hub_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    hub_.start(BinDir() + QStringLiteral("/korvex-hub"), {});
    if (!hub_.waitForStarted(10000)) {
        *why = QStringLiteral("korvex-hub did not start");
        return false;
    }
    // Started does not mean serving, so ping is repeated until the hub answers or 10 s pass.
    if (!WaitFor([this] { return Ctl({QStringLiteral("ping")}).status == 0; }, 10000)) {
        *why = QStringLiteral("korvex-hub does not answer");
        return false;
    }
    return true;
}

ToolRun World::Ctl(const QStringList& words) const {
    return Run(QStringLiteral("korvex-hub"), QStringList{QStringLiteral("ctl")} + words, 10000);
}

ToolRun World::Call(const QString& progId, const QStringList& words) const {
    return Run(QStringLiteral("korvex-call"), QStringList{progId} + words);
}

QString World::Setting(const QString& key, const QString& name) const {
    const ToolRun run = Run(QStringLiteral("korvex-reg"), {QStringLiteral("get"), key, name});
    // A non-zero status gives a null QString. A trailing newline is dropped, so "42\n" becomes
    // "42".
    if (run.status != 0) return {};
    QString value = QString::fromUtf8(run.out);
    if (value.endsWith(QLatin1Char('\n'))) value.chop(1);
    return value;
}

bool World::DeleteSetting(const QString& key, const QString& name) const {
    return Run(QStringLiteral("korvex-reg"), {QStringLiteral("delete"), key, name}).status == 0;
}

QJsonObject World::HubState() const {
    const ToolRun run = Ctl({QStringLiteral("state")});
    if (run.status != 0) return {};
    return QJsonDocument::fromJson(run.out).object();
}

QJsonObject World::Stepper(int port) const {
    for (const QJsonValue& s : HubState().value(QStringLiteral("steppers")).toArray()) {
        // A default of -1 keeps a record without a port from matching port 0.
        if (s.toObject().value(QStringLiteral("port")).toInt(-1) == port) return s.toObject();
    }
    return {};
}

QJsonObject World::HubClientOf(qint64 pid) const {
    for (const QJsonValue& c : HubState().value(QStringLiteral("clients")).toArray()) {
        if (c.toObject().value(QStringLiteral("pid")).toInteger() == pid) return c.toObject();
    }
    return {};
}

QByteArray World::Log() const {
    QFile log(Home() + QStringLiteral("/tkl.log"));
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

int World::LogLines(qint64 pid, const QByteArray& text) const {
    // Lines read "<date> <time> [<pid> <program>] <text>".
    const QByteArray writer = '[' + QByteArray::number(pid) + ' ';
    int count = 0;
    for (const QByteArray& line : Log().split('\n')) {
        if (line.contains(writer) && line.contains(text)) ++count;
    }
    return count;
}

}  // namespace korvex::testing
