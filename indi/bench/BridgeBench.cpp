// A property set to its Ok answer, through the bridge and through INDI's own rotator simulator,
// in one run under one indiserver: ROTATOR_REVERSE toggled on "Korvex Rotator MAIN" (the bridge
// sets Reverse on the rotator driver over the session bus) and on "Rotator Simulator" (answers
// in its own process). Runs on a private bus with the real hub; prints one line per device.
//
//   dbus-run-session -- build/bench/indi_bridge_bench [rounds]
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTcpSocket>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "IndiServer.h"
#include "korvex/testing/WaitFor.h"
#include "korvex/testing/World.h"

namespace {

using korvex::indi::e2e::IndiServer;

// One INDI client connection on loopback, reading the stream as it comes.
class Client {
  public:
    bool Open(int port) {
        socket_.connectToHost(QHostAddress::LocalHost, port);
        if (!socket_.waitForConnected(5000)) return false;
        // One small request at a time: without this the request waits for the peer's delayed
        // acknowledgement, which would be all that is measured.
        socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        QuickAck();
        Send("<getProperties version=\"1.7\"/>\n");
        return true;
    }
    void Send(const QByteArray& xml) {
        socket_.write(xml);
        socket_.flush();
    }
    // Waits until the stream after `from` matches `pattern`; false after `timeoutMs`.
    bool WaitFor(const QRegularExpression& pattern, qsizetype from, int timeoutMs = 10000) {
        QElapsedTimer clock;
        clock.start();
        while (!pattern.match(QString::fromUtf8(stream_.mid(from))).hasMatch()) {
            if (clock.elapsed() > timeoutMs) return false;
            socket_.waitForReadyRead(50);
            stream_ += socket_.readAll();
            QuickAck();
        }
        return true;
    }
    qsizetype Mark() {
        socket_.waitForReadyRead(0);
        stream_ += socket_.readAll();
        return stream_.size();
    }

  private:
    // indiserver writes an answer in several pieces; acknowledging each at once keeps its
    // sending side from waiting for a delayed acknowledgement between them.
    void QuickAck() {
        const int on = 1;
        ::setsockopt(static_cast<int>(socket_.socketDescriptor()), IPPROTO_TCP, TCP_QUICKACK, &on,
                     sizeof on);
    }

    QTcpSocket socket_;
    QByteArray stream_;
};

QByteArray NewSwitch(const QByteArray& device, const QByteArray& property,
                     const QByteArray& element) {
    return "<newSwitchVector device=\"" + device + "\" name=\"" + property +
           "\"><oneSwitch name=\"" + element + "\">On</oneSwitch></newSwitchVector>\n";
}

// Microseconds from the request to the property's Ok answer, one per round.
std::vector<double> Toggle(Client& client, const QByteArray& device, int rounds) {
    std::vector<double> times;
    const QRegularExpression answer(
        QStringLiteral("<setSwitchVector\\s+device=\"%1\"\\s+name=\"ROTATOR_REVERSE\"\\s+"
                       "state=\"Ok\"")
            .arg(QString::fromUtf8(device)));
    for (int i = 0; i < rounds; ++i) {
        const QByteArray element = i % 2 == 0 ? "INDI_ENABLED" : "INDI_DISABLED";
        const qsizetype from = client.Mark();
        QElapsedTimer clock;
        clock.start();
        client.Send(NewSwitch(device, "ROTATOR_REVERSE", element));
        if (!client.WaitFor(answer, from)) {
            std::fprintf(stderr, "%s: no Ok answer in round %d\n", device.constData(), i);
            return {};
        }
        times.push_back(clock.nsecsElapsed() / 1000.0);
    }
    return times;
}

void Report(const char* what, std::vector<double> t) {
    if (t.empty()) return;
    std::sort(t.begin(), t.end());
    double sum = 0;
    for (double v : t) sum += v;
    std::printf("%-34s rounds %4zu  median %8.0f us  p90 %8.0f us  mean %8.0f us\n", what, t.size(),
                t[t.size() / 2], t[t.size() * 9 / 10], sum / t.size());
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;

    korvex::testing::World world;
    QString why;
    if (!world.Start(&why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 2;
    }
    IndiServer server(world);
    if (!server.Start({QStringLiteral("indi_korvex_rotator"),
                       QStringLiteral("/usr/bin/indi_simulator_rotator")},
                      &why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 2;
    }
    for (const char* device : {"Korvex Rotator MAIN", "Rotator Simulator"}) {
        if (server.Connect(QString::fromLatin1(device)) != QLatin1String("Ok")) {
            std::fprintf(stderr, "%s did not connect\n", device);
            return 2;
        }
    }
    Client client;
    if (!client.Open(server.Port())) return 2;
    // Warm-up: a few rounds each, not counted.
    Toggle(client, "Korvex Rotator MAIN", 10);
    Toggle(client, "Rotator Simulator", 10);
    // Interleaved halves, so that a change of the machine's load touches both alike.
    std::vector<double> bridge;
    std::vector<double> simulator;
    for (int half = 0; half < 2; ++half) {
        const auto b = Toggle(client, "Korvex Rotator MAIN", rounds / 2);
        const auto s = Toggle(client, "Rotator Simulator", rounds / 2);
        bridge.insert(bridge.end(), b.begin(), b.end());
        simulator.insert(simulator.end(), s.begin(), s.end());
    }
    Report("bridge (Korvex Rotator MAIN)", bridge);
    Report("INDI simulator (Rotator Simulator)", simulator);
    if (!bridge.empty() && !simulator.empty()) {
        std::sort(bridge.begin(), bridge.end());
        std::sort(simulator.begin(), simulator.end());
        std::printf("median ratio bridge / simulator: %.2f\n",
                    bridge[bridge.size() / 2] / simulator[simulator.size() / 2]);
    }
    return 0;
}
