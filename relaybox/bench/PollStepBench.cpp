// The relay box's main-loop tick (reconnection check, poll step, language follow) against a
// running korvex-hub through libtkl.so, as the program runs it minus the window repaint.
// Reports the link calls one tick makes and the driver's CPU use at the default 1000 ms period
// and at the shortest 50 ms period (CPU time per tick divided by the period).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <QCoreApplication>
#include <cstdio>
#include <string>

#include "framework/core/DriverConstants.h"
#include "framework/core/InicioState.h"
#include "framework/core/LanguageService.h"
#include "framework/core/MessageBoxService.h"
#include "framework/core/MlStringModule.h"
#include "framework/core/OWCSub.h"
#include "framework/core/PollCycle.h"
#include "framework/core/ProcessLauncher.h"
#include "framework/testing/RecordingLink.h"
#include "hub_process.h"
#include "relaybox/core/OuterWorldControl.h"
#include "relaybox/core/RelayBoxControl.h"
#include "relaybox/core/ScriptRunner.h"
#include "relaybox/texts/RelayBoxTexts.h"
#include "tkl.h"

namespace {

using namespace korvex;
using namespace korvex::relaybox;

constexpr char kInstance[] = "KorvexMutex";
constexpr int32_t kPort = 2;

LinkTable LibraryTable() {
    LinkTable table;
#define KORVEX_BENCH_BIND_(ret, name, params, args) table.name = &::name;
    TKL_OPERATIONS(KORVEX_BENCH_BIND_)
#undef KORVEX_BENCH_BIND_
    return table;
}

double ProcessCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

// The driver's tick wired as start-up wires it, on `link`.
struct Driver {
    explicit Driver(const LinkTable& table) : link(table) {
        texts.InitTexts();
        cycle.SetPoll([this] { control.PollStep(); });
        cycle.SetAfterPoll([this](OWCSub::Comms c) {
            if (c == OWCSub::Comms::Down) control.PollStep();
        });
        owc.SetOnConnect([this] { hw.ConfigureController(); });
        control.ResetForStart();
    }
    LinkTable link;
    InicioState process;
    ScriptedMessageBoxes boxes;
    RecordingProcessLauncher launcher;
    MlStringModule texts{RelayBoxStringTable(), kLanguageEnglish};
    LanguageService language{&texts};
    OWCSub owc{link, process, kPort, kind::RelayBox, boxes, launcher};
    PollCycle cycle{owc, language, LanguageFollow::AfterPoll};
    RelayBoxState state;
    relaybox::OuterWorldControl hw{state, link, kPort};
    ScriptRunner scripts{launcher, {}};
    RelayBoxControl control{state, hw, scripts, boxes, texts};
};

void BM_RelayBoxTick(benchmark::State& state) {
    // The calls of one tick, counted once through a recording table.
    double callsPerTick = 0;
    {
        Driver counted(korvex::testing::RecordingLink(LibraryTable()));
        counted.state.hasConnected = true;
        counted.cycle.Tick();
        korvex::testing::gLinkCalls.clear();
        for (int i = 0; i < 16; ++i) counted.cycle.Tick();
        callsPerTick = korvex::testing::gLinkCalls.size() / 16.0;
    }
    Driver driver(LibraryTable());
    driver.state.hasConnected = true;  // the link was up at start-up: the label follows it
    driver.cycle.Tick();
    const double cpuStart = ProcessCpuSeconds();
    for (auto _ : state) driver.cycle.Tick();
    const double cpuPerTickMs = (ProcessCpuSeconds() - cpuStart) * 1000.0 / state.iterations();
    state.counters["link_calls_per_tick"] = callsPerTick;
    state.counters["cpu_ms_per_tick"] = cpuPerTickMs;
    state.counters["cpu_pct_at_1000ms"] = cpuPerTickMs / 1000.0 * 100.0;
    state.counters["cpu_pct_at_50ms"] = cpuPerTickMs / 50.0 * 100.0;
}

BENCHMARK(BM_RelayBoxTick)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    char home[] = "/tmp/korvex-bench-XXXXXX";
    if (!mkdtemp(home)) return 1;
    setenv("KORVEX_HOME", home, 1);
    int rc = 0;
    {
        korvex::test::HubProcess hub(kInstance);
        if (!hub.Start() || TKLSubArrives(kPort, kind::RelayBox, kInstance) != 0) {
            fprintf(stderr, "cannot start or join korvex-hub in %s\n",
                    korvex::test::BinDir().c_str());
            rc = 1;
        } else {
            TKLSubOpen();
            benchmark::RunSpecifiedBenchmarks();
            TKLSubClose();
            TKLSubExits();
        }
    }
    benchmark::Shutdown();
    const std::string cleanup = std::string("rm -rf ") + home;
    return rc != 0 ? rc : system(cleanup.c_str());
}
