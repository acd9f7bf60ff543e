// Qt HTTP Server 6.4, on the Qt event loop (one thread).
#include <QCoreApplication>
#include <QHttpServer>
#include <QHttpServerResponse>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QHttpServer server;
    // One fixed route and body, matching the path that load.cpp requests.
    server.route("/api/v1/rotator/0/position", [] {
        return QHttpServerResponse(
            "application/json",
            "{\"ClientTransactionID\":1,\"ServerTransactionID\":1,\"ErrorNumber\":0,"
            "\"ErrorMessage\":\"\",\"Value\":137.5}");
    });
    // listen returns the bound port, or 0 on failure. It listens on loopback only, on the port
    // given as the first argument.
    if (server.listen(QHostAddress::LocalHost, static_cast<quint16>(atoi(argv[1]))) == 0) return 1;
    return app.exec();
}
