// The relay box core on the driver-core fixture: the in-process simulated controller on a
// manual clock, a manual tick count for the poll step, the settings read as start-up reads them
// (defaults in an empty store), scripts looked for in a temporary folder and started through
// the recording launcher, and the tick wired as the program wires it.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "framework/core/StartupAndTicks.h"
#include "framework/testing/DriverCoreFixture.h"
#include "relaybox/core/OuterWorldControl.h"
#include "relaybox/core/RelayBoxConstants.h"
#include "relaybox/core/RelayBoxControl.h"
#include "relaybox/core/RelayBoxSettings.h"
#include "relaybox/core/ScriptRunner.h"
#include "relaybox/texts/RelayBoxTexts.h"

namespace korvex::relaybox {

inline constexpr int32_t kPort = port::Third;

class RelayBoxFixture : public korvex::testing::DriverCoreFixture {
  protected:
    RelayBoxFixture()
        : DriverCoreFixture(kPort, kind::RelayBox, QStringLiteral("Corrindale.Dome"),
                            RelayBoxStringTable(), LanguageFollow::AfterPoll) {
        texts.InitTexts();
        control.ResetForStart();
        ReadSettings(settings, state);
        WireTick([this] { hw.ConfigureController(); }, [this] { control.PollStep(); });
        cycle.SetAfterPoll([this](OWCSub::Comms comms) {
            if (comms == OWCSub::Comms::Down) control.PollStep();
        });
    }

    // One tick of the main loop, `ms` after the previous one.
    void Tick(uint32_t ms = 1000) {
        ticks.Advance(ms);
        Poll();
    }
    void Ticks(int n, uint32_t ms = 1000) {
        for (int i = 0; i < n; ++i) Tick(ms);
    }
    // A full round: every item polled once.
    void Round() { Ticks(kItems); }

    // An executable-looking script NAME.sh in the script folder.
    void AddScript(const QString& name) {
        QFile f(scriptDir.path() + QLatin1Char('/') + name + QStringLiteral(".sh"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("exit 0\n");
    }

    // The scripts started since the last call (file names without folder), then forgotten.
    QStringList TakeStarted() {
        QStringList names;
        for (const auto& launch : launcher.launches) {
            EXPECT_EQ(launch.program, "/bin/sh");
            names << QFileInfo(launch.args.value(0)).completeBaseName();
        }
        launcher.launches.clear();
        return names;
    }

    ManualTickClock ticks{5000};
    QTemporaryDir scriptDir;
    RelayBoxState state;
    OuterWorldControl hw{state, link, kPort};
    ScriptRunner scripts{launcher, {scriptDir.path()}};
    RelayBoxControl control{state, hw, scripts, boxes, texts};
};

}  // namespace korvex::relaybox
