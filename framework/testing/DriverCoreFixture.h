// What a driver's core tests stand on: an in-process simulated controller on a manual clock,
// reached through a recording link; a fresh KORVEX_HOME; the process state, the attachment and
// the main loop's tick wired as start-up wires them; scripted message boxes; a recording call
// spy; the driver's settings object. A driver's fixture derives from it and builds its core.
#pragma once

#include <gtest/gtest.h>

#include "framework/core/CallSpy.h"
#include "framework/core/DriverSettings.h"
#include "framework/core/InicioState.h"
#include "framework/core/LanguageService.h"
#include "framework/core/MessageBoxService.h"
#include "framework/core/MlStringModule.h"
#include "framework/core/OWCSub.h"
#include "framework/core/PollCycle.h"
#include "framework/core/ProcessLauncher.h"
#include "framework/testing/RecordingLink.h"
#include "framework/testing/RecordingSpy.h"
#include "korvex/sim/clock.h"
#include "korvex/sim/controller.h"
#include "korvex/sim/link.h"
#include "korvex/testing/TempHome.h"

namespace korvex::testing {

class DriverCoreFixture : public ::testing::Test {
  protected:
    // `port` and `kind` as the driver attaches; `settingsKey` under "Software\Vantaro\Korvex".
    DriverCoreFixture(int32_t port, int32_t kind, const QString& settingsKey,
                      const StringTable& table, LanguageFollow follow = LanguageFollow::BeforePoll)
        : texts(table),
          owc(link, process, port, kind, boxes, launcher),
          cycle(owc, language, follow),
          settings(link, settingsKey) {
        sim::BindInProcess(simLink, controller);
        link = RecordingLink(simLink);
    }
    ~DriverCoreFixture() override { sim::UnbindInProcess(); }

    // The driver's on-connect configuration and device poll, as start-up wires them. A fresh
    // link reports one connection at its first check, as at start-up: it is taken here.
    void WireTick(std::function<void()> configure, std::function<void()> poll) {
        owc.SetOnConnect(std::move(configure));
        cycle.SetPoll(std::move(poll));
        owc.CheckComms();
        gLinkCalls.clear();
    }

    // One tick of the main loop: the reconnection check, then the device poll.
    void Poll() { cycle.Tick(); }

    // Opens the spy window with every category ticked.
    void OpenSpy() {
        spy.TickAll();
        spyHolder.Set(&spy);
    }

    korvex::testing::TempHome home;
    sim::ManualClock clock;
    sim::Controller controller{clock};
    LinkTable simLink;
    LinkTable link;
    InicioState process;
    ScriptedMessageBoxes boxes;
    RecordingProcessLauncher launcher;
    CallSpyHolder spyHolder;
    RecordingSpy spy;
    MlStringModule texts;
    LanguageService language{&texts};
    OWCSub owc;
    PollCycle cycle;
    DriverSettings settings;
};

}  // namespace korvex::testing
