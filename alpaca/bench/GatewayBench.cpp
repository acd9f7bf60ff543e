// What the gateway adds to a driver call: GET of the rotator's Position through korvex-alpaca
// over loopback HTTP (keep-alive) beside the same Invoke ("get Position") straight on the bus
// with the client the gateway itself uses (com::DirectClient), call by call in turn, median and
// 99th percentile of each and their ratio; then requests per second with 1 and with 8 keep-alive
// clients. Starts its own private bus, the hub, the MAIN rotator and the gateway:
//   build/bench/alpaca_gateway_bench
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QProcess>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "alpaca/tests/HttpProbe.h"
#include "framework/com/DirectClient.h"
#include "korvex/testing/UserProgram.h"
#include "korvex/testing/WaitFor.h"
#include "korvex/testing/World.h"

namespace {

using Clock = std::chrono::steady_clock;

const QString kProgId = QStringLiteral("KorvexRotator.Rotator");
uint16_t gatewayPort = 0;

struct Percentiles {
    double median = 0, p99 = 0;
};
Percentiles busTimes, gatewayTimes;

Percentiles Summarize(std::vector<double>& micros) {
    std::sort(micros.begin(), micros.end());
    return {micros[micros.size() / 2], micros[micros.size() * 99 / 100]};
}

// The two paths alternate call by call, so that both see the same load on a shared machine.
void BM_GatewayBesideBus(benchmark::State& state) {
    korvex::com::DirectClient client;
    korvex::com::ClientFailure failure;
    if (!client.Create(kProgId, &failure)) {
        state.SkipWithError(qPrintable(failure.message));
        return;
    }
    korvex::alpaca::testing::HttpProbe probe(gatewayPort);
    std::vector<double> direct, gateway;
    for (auto _ : state) {
        auto start = Clock::now();
        QVariant value;
        if (!client.Invoke(QStringLiteral("get"), QStringLiteral("Position"), {}, &value,
                           &failure)) {
            state.SkipWithError("Invoke failed");
            break;
        }
        direct.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        start = Clock::now();
        const auto reply = probe.Get("/api/v1/rotator/0/position?ClientID=1&ClientTransactionID=1");
        gateway.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        // Checked after the clock stops, as the bus side's value is.
        if (reply.status != 200 || reply.Json().value("ErrorNumber", -1) != 0) {
            state.SkipWithError("GET failed");
            break;
        }
    }
    client.Release(&failure);
    if (direct.empty() || gateway.empty()) return;
    busTimes = Summarize(direct);
    gatewayTimes = Summarize(gateway);
    state.counters["bus_median_us"] = busTimes.median;
    state.counters["bus_p99_us"] = busTimes.p99;
    state.counters["gateway_median_us"] = gatewayTimes.median;
    state.counters["gateway_p99_us"] = gatewayTimes.p99;
}
BENCHMARK(BM_GatewayBesideBus)->UseRealTime()->Iterations(3000);

// Each thread is one keep-alive client.
void BM_GatewayThroughput(benchmark::State& state) {
    korvex::alpaca::testing::HttpProbe probe(gatewayPort);
    for (auto _ : state) {
        if (probe.Get("/api/v1/rotator/0/position").status != 200) {
            state.SkipWithError("GET failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GatewayThroughput)->UseRealTime()->Threads(1)->MinTime(3.0);
BENCHMARK(BM_GatewayThroughput)->UseRealTime()->Threads(8)->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    korvex::testing::World world;
    QString why;
    if (!world.Start(&why)) {
        std::fprintf(stderr, "cannot start the bus and hub: %s\n", qPrintable(why));
        return 2;
    }
    // The direct client, like the gateway, joins the session bus its environment names.
    qputenv("DBUS_SESSION_BUS_ADDRESS", world.Address().toUtf8());
    korvex::testing::UserProgram rotator(world, QStringLiteral("rotator"));
    if (!korvex::testing::WaitFor([&] { return world.HasOwner(kProgId); }, 20000)) {
        std::fprintf(stderr, "the rotator did not start\n");
        return 2;
    }
    QProcess gateway;
    gateway.setProcessEnvironment(world.Environment());
    gateway.start(QStringLiteral(KORVEX_BIN_DIR "/korvex-alpaca"),
                  {QStringLiteral("--port"), QStringLiteral("0"),
                   QStringLiteral("--discovery-port"), QStringLiteral("0")});
    QByteArray err;
    korvex::testing::WaitFor([&] {
        err += gateway.readAllStandardError();
        return err.contains("serving on") && err.contains('\n');
    });
    const int colon = err.indexOf(':', err.indexOf("http://") + 7);
    gatewayPort =
        static_cast<uint16_t>(err.mid(colon + 1, err.indexOf('/', colon) - colon - 1).toUInt());
    {
        korvex::alpaca::testing::HttpProbe probe(gatewayPort);
        if (probe.Put("/api/v1/rotator/0/connect", "").status != 200) {
            std::fprintf(stderr, "cannot connect the gateway's rotator 0\n");
            return 2;
        }
    }

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (busTimes.median > 0 && gatewayTimes.median > 0) {
        std::printf("\nbus Invoke: median %.1f us, p99 %.1f us\n", busTimes.median, busTimes.p99);
        std::printf("gateway GET: median %.1f us, p99 %.1f us\n", gatewayTimes.median,
                    gatewayTimes.p99);
        std::printf("ratio gateway / bus: median %.2f, p99 %.2f\n",
                    gatewayTimes.median / busTimes.median, gatewayTimes.p99 / busTimes.p99);
    }
    gateway.terminate();
    gateway.waitForFinished(10000);
    return 0;
}
