// korvex-alpaca: the drivers served as ASCOM Alpaca devices over HTTP, found by UDP discovery.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHostAddress>
#include <QSocketNotifier>
#include <cstdio>

#include "alpaca/app/Discovery.h"
#include "alpaca/app/Gateway.h"
#include "alpaca/devices/Catalog.h"
#include "alpaca/wire/HttpServer.h"
#include "korvex/paths.h"

namespace {

// Self-pipe: the signal handler only writes one byte here and the event loop reads it, so the quit
// happens outside signal context.
int signalPipe[2] = {-1, -1};

void OnSignal(int) {
    const char byte = 1;
    // write is one of the calls allowed in a signal handler. Its result is ignored because a full
    // non-blocking pipe already holds a pending byte.
    [[maybe_unused]] const ssize_t n = write(signalPipe[1], &byte, 1);
}

// Accepts only a whole decimal number up to 65535, so "70000" or "abc" fail. 0 passes only with
// allowZero, and both options here allow it.
bool ParsePort(const QString& text, bool allowZero, uint16_t* port) {
    bool ok = false;
    const uint value = text.toUInt(&ok);
    if (!ok || value > 65535 || (value == 0 && !allowZero)) return false;
    *port = static_cast<uint16_t>(value);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("korvex-alpaca"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KORVEX_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Serves the Korvex drivers running on this session bus as ASCOM Alpaca devices: HTTP "
        "and JSON on ADDR:PORT, UDP discovery on the discovery port. Stop it with SIGTERM or "
        "Ctrl+C."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("HTTP port (default 11111)."),
                                        QStringLiteral("N"), QStringLiteral("11111"));
    const QCommandLineOption listenOption(
        QStringLiteral("listen"),
        QStringLiteral("Address to listen on (default 127.0.0.1, this computer only). 0.0.0.0 "
                       "(every IPv4 interface), :: (IPv6 and IPv4) or a network address shares "
                       "every device with that network, with no password: anyone who reaches "
                       "it can move the devices."),
        QStringLiteral("ADDR"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption discoveryOption(
        QStringLiteral("discovery-port"),
        QStringLiteral("UDP discovery port (default 32227); 0 turns discovery off. Discovery "
                       "listens on the same address as HTTP: IPv4 broadcasts, and with :: or an "
                       "IPv6 address the IPv6 multicast group ff12::a1:9aca too (on every "
                       "interface, or on that address's)."),
        QStringLiteral("N"), QStringLiteral("32227"));
    parser.addOption(portOption);
    parser.addOption(listenOption);
    parser.addOption(discoveryOption);
    parser.process(app);

    uint16_t port = 0;
    uint16_t discoveryPort = 0;
    // Port 0 is accepted because the gateway bench runs this program with --port 0 and reads the
    // bound port from the serving line printed below.
    if (!ParsePort(parser.value(portOption), true, &port)) {
        std::fprintf(stderr, "korvex-alpaca: --port must be a number from 0 to 65535\n");
        return 2;
    }
    if (!ParsePort(parser.value(discoveryOption), true, &discoveryPort)) {
        std::fprintf(stderr, "korvex-alpaca: --discovery-port must be a number from 0 to 65535\n");
        return 2;
    }
    const std::string listen = parser.value(listenOption).toStdString();

    // The pipe is non-blocking so the handler never stalls and the drain loop below stops once the
    // pipe is empty. Close-on-exec keeps it out of child processes. A failure here exits with 1
    // before anything is served.
    if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return 1;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    // Ignored so that writing to a peer that has closed returns an error instead of ending the
    // process.
    signal(SIGPIPE, SIG_IGN);
    QSocketNotifier signalNotifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, [] {
        char byte;
        // Drains every byte, so several signals arriving together cause only one quit.
        while (read(signalPipe[0], &byte, 1) > 0) {
        }
        QCoreApplication::quit();
    });

    // Beside the settings store: the unique ids and the rotators' sync offsets.
    const std::string folder = QFileInfo(QString::fromStdString(korvex::paths::RegistryFile()))
                                   .absolutePath()
                                   .toStdString();
    korvex::alpaca::Catalog catalog(folder + "/alpaca-ids.json", folder + "/alpaca-offsets.txt");
    // The facts start with the requested port, which may be 0, and SetFacts below replaces it once
    // HTTP is bound.
    korvex::alpaca::Gateway gateway(catalog, {listen, port, discoveryPort});
    korvex::alpaca::wire::Router router(gateway);
    korvex::alpaca::wire::HttpServer http(
        [&router](const korvex::alpaca::wire::Request& request) { return router.Handle(request); });
    std::string why;
    if (!http.Start(listen, port, &why)) {
        std::fprintf(stderr, "korvex-alpaca: %s\n", why.c_str());
        return 1;
    }
    // Given HTTP's bound port, so discovery replies name the port clients can reach even when
    // --port was 0.
    korvex::alpaca::Discovery discovery(http.Port());
    if (discoveryPort != 0) {
        QString whyNot;
        // Discovery listens where HTTP does, over IPv6 too when HTTP does.
        if (!discovery.Start(QHostAddress(QString::fromStdString(listen)), discoveryPort,
                             &whyNot)) {
            std::fprintf(stderr, "korvex-alpaca: discovery on UDP port %u: %s\n", discoveryPort,
                         qPrintable(whyNot));
            // A discovery port that cannot be bound stops the program with status 1, just as an
            // HTTP failure does.
            return 1;
        }
    }
    gateway.SetFacts({listen, http.Port(), discoveryPort});
    const std::string host = listen.find(':') == std::string::npos ? listen : "[" + listen + "]";
    const std::string discoveryText =
        discoveryPort ? std::to_string(discoveryPort) + " " + discovery.Protocols().toStdString()
                      : std::string("off");
    // The gateway bench waits for "serving on" and parses the port after the host, so the shape of
    // this line matters.
    std::fprintf(stderr, "korvex-alpaca: serving on http://%s:%u/ (discovery %s)\n", host.c_str(),
                 http.Port(), discoveryText.c_str());

    const int status = app.exec();
    // HTTP stops first, so no new request reaches a device while DisconnectAll invokes each one's
    // disconnect.
    http.Stop();
    catalog.DisconnectAll();
    return status;
}
