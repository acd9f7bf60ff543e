/*
 * Builds and tears down the end-to-end surroundings: a World with its private bus and hub, D-Bus
 * activation files for each driver program found in the build directory, and a korvex-alpaca
 * process on a system-chosen HTTP port and a chosen discovery port. The constructor runs these
 * stages in order and stops at the first failure, leaving the reason in why_ and ready_ false.
 * StartGateway learns the HTTP port from the gateway's stderr announcement and opens the one
 * keep-alive HttpProbe that Get, Put, Member and Do all go through. Restart and the destructor
 * drop that probe before stopping the process.
 */
#include "alpaca/tests/GatewayWorld.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QUdpSocket>

#include "korvex/testing/WaitFor.h"

namespace korvex::alpaca::testing {
namespace {

// Directory of the built programs, fixed at compile time through KORVEX_BIN_DIR.
const QString kBin = QStringLiteral(KORVEX_BIN_DIR);

// Binds a loopback UDP socket to port 0 to get an unused port. The socket closes on return,
// leaving the port free for the gateway to bind.
uint16_t FreeUdpPort() {
    QUdpSocket socket;
    socket.bind(QHostAddress::LocalHost, 0);
    return socket.localPort();
}

}  // namespace

GatewayWorld::GatewayWorld() : world_(std::make_unique<korvex::testing::World>()) {
    QString why;
    if (!world_->Start(&why)) {
        why_ = "world: " + why.toStdString();
        return;
    }
    // Instant moves are switched on before any driver or the gateway starts.
    if (!Ctl({QStringLiteral("instant"), QStringLiteral("on")})) {
        why_ = "korvex-hub ctl instant on failed";
        return;
    }
    // corrindale and ashgrove each serve several bus names from one program, so each name gets its
    // own activation file.
    for (const auto& [program, progId] : std::vector<std::pair<const char*, const char*>>{
             {"rotator", "KorvexRotator.Rotator"},
             {"wexmoor", "KorvexEXPRotator.Rotator"},
             {"hallowby", "KorvexTHIRDRotator.Rotator"},
             {"pellworth", "KorvexTHIRDPinByPin.PinByPin"},
             {"brantley", "KorvexTHIRDFocuser.Focuser"},
             {"dunmere", "KorvexTHIRDFW.FilterWheel"},
             {"corrindale", "Corrindale.Dome"},
             {"corrindale", "Corrindale.Switch"},
             {"corrindale", "Corrindale.Help"},
             {"ashgrove", "Ashgrove.Dome"},
             {"ashgrove", "Ashgrove.Help"}}) {
        // A program missing from the build is skipped, and its bus names get no activation file.
        if (Built(program)) Install(program, progId);
    }
    ready_ = StartGateway();
}

// The HTTP connection closes first. The gateway then gets 10 s to end on SIGTERM before it is
// killed. The World, with its bus and hub, is destroyed only after the gateway has stopped.
GatewayWorld::~GatewayWorld() {
    probe_.reset();
    if (process_ && process_->state() != QProcess::NotRunning) {
        process_->terminate();
        if (!process_->waitForFinished(10000)) process_->kill();
        process_->waitForFinished(2000);
    }
    process_.reset();
    world_.reset();
}

bool GatewayWorld::Built(const char* program) {
    return QFileInfo(kBin + QLatin1Char('/') + QLatin1String(program)).isExecutable();
}

void GatewayWorld::Install(const char* program, const char* progId) {
    QDir().mkpath(world_->ServicesDir());
    QFile file(world_->ServicesDir() + QLatin1Char('/') + QLatin1String(progId) +
               QStringLiteral(".service"));
    // Truncate makes a second install of the same progId replace the file instead of appending to
    // it.
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // The file gives the bus name and the command, ending in -Embedding, that the bus runs to
    // start the program on demand.
    file.write(QStringLiteral("[D-BUS Service]\nName=%1\nExec=%2/%3 -Embedding\n")
                   .arg(QLatin1String(progId), kBin, QLatin1String(program))
                   .toUtf8());
}

bool GatewayWorld::StartGateway() {
    probe_.reset();
    // A fresh discovery port is chosen on every start, restarts included.
    discoveryPort_ = FreeUdpPort();
    process_ = std::make_unique<QProcess>();
    process_->setProcessEnvironment(world_->Environment());
    // HTTP port 0 makes the gateway pick its own port, which it then announces on stderr.
    process_->start(kBin + QStringLiteral("/korvex-alpaca"),
                    {QStringLiteral("--port"), QStringLiteral("0"),
                     QStringLiteral("--discovery-port"), QString::number(discoveryPort_)});
    if (!process_->waitForStarted(10000)) {
        why_ = "korvex-alpaca did not start";
        return false;
    }
    // "korvex-alpaca: serving on http://127.0.0.1:PORT/ ..."
    QByteArray err;
    // Standard error is gathered until the announcement line is complete, that is, until both
    // "serving on" and a newline have arrived.
    const bool announced = korvex::testing::WaitFor([&] {
        err += process_->readAllStandardError();
        return err.contains("serving on") && err.contains('\n');
    });
    if (!announced) {
        why_ = "korvex-alpaca did not announce its port: " + err.toStdString();
        return false;
    }
    const int colon = err.indexOf(':', err.indexOf("http://") + 7);
    port_ = static_cast<uint16_t>(err.mid(colon + 1, err.indexOf('/', colon) - colon - 1).toUInt());
    probe_ = std::make_unique<HttpProbe>(port_);
    // Connected() is false when nothing accepts a connection on the parsed port.
    if (!probe_->Connected()) {
        why_ = "cannot connect to the gateway's port " + std::to_string(port_);
        return false;
    }
    return true;
}

bool GatewayWorld::Restart() {
    // The probe is dropped before the old process stops; StartGateway opens a new one on the new
    // port.
    probe_.reset();
    process_->terminate();
    // If the old process does not stop within 10 s, no new gateway is started and Restart reports
    // failure.
    if (!process_->waitForFinished(10000)) return false;
    return StartGateway();
}

// A reply that is not HTTP 200 with a JSON object is recorded as a non-fatal failure. The empty
// object returned has no ErrorNumber, so ALPACA_OK and WaitForValue see -1 and fail or keep
// waiting.
Json GatewayWorld::Envelope(const HttpReply& reply, const std::string& what) {
    Json body = reply.Json();
    if (reply.status != 200 || !body.is_object()) {
        ADD_FAILURE() << what << ": HTTP " << reply.status << " " << reply.body;
        return Json::object();
    }
    return body;
}

// Succeeds only when the hub's ctl exits with status 0.
bool GatewayWorld::Ctl(const QStringList& words) { return world_->Ctl(words).status == 0; }

Json GatewayWorld::HubState() {
    // Converts the hub's Qt JSON state to nlohmann JSON. With exceptions off, unparsable text
    // gives a discarded value instead of throwing.
    return Json::parse(QJsonDocument(world_->HubState()).toJson().toStdString(), nullptr, false);
}

// Polls the member until it answers ErrorNumber 0 and a Value the predicate accepts. Error answers
// only keep the wait going, until timeoutMs.
bool WaitForValue(GatewayWorld& g, const std::string& device, const std::string& member,
                  const std::function<bool(const Json&)>& predicate, int timeoutMs) {
    return korvex::testing::WaitFor(
        [&] {
            const Json e = g.Member(device, member);
            return e.is_object() && e.value("ErrorNumber", -1) == 0 && predicate(e["Value"]);
        },
        timeoutMs);
}

}  // namespace korvex::alpaca::testing
