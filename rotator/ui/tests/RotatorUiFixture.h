// The rotator's windows over the real core and an in-process simulated controller (manual
// clock, MAIN port), with the rotator's string table, a fresh KORVEX_HOME per test and scripted
// message boxes. Start-up is followed in its order: attach, hand box, settings, open the link,
// configuration dialog.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QUrl>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "framework/core/DriverSettings.h"
#include "framework/core/InicioState.h"
#include "framework/core/LanguageService.h"
#include "framework/core/MessageBoxService.h"
#include "framework/core/MlStringModule.h"
#include "framework/core/OWCSub.h"
#include "framework/core/PollCycle.h"
#include "framework/core/ProcessLauncher.h"
#include "framework/testing/ManualTickTimer.h"
#include "korvex/sim/clock.h"
#include "korvex/sim/controller.h"
#include "korvex/sim/link.h"
#include "korvex/testing/TempHome.h"
#include "rotator/core/OuterWorldControl.h"
#include "rotator/core/RotatorBuild.h"
#include "rotator/core/RotatorInicio.h"
#include "rotator/core/RotatorState.h"
#include "rotator/texts/RotatorTexts.h"
#include "rotator/ui/RotatorUiContext.h"
#include "rotator/ui/frmHandBox.h"
#include "rotator/ui/frmSetup.h"

namespace korvex::rotator::ui::testing {

class RotatorUiFixture : public ::testing::Test {
  protected:
    static constexpr int32_t kPort = 0;

    RotatorUiFixture() {
        sim::BindInProcess(link, controller);
        process.VersionText = QStringLiteral("4.7.0");
        owc.AttachToLink();
        handBox = std::make_unique<frmHandBox>(ctx);
        // Wired as the program wires the main loop's tick.
        owc.SetOnConnect([this] { hw.ConfigureController(); });
        cycle.SetPoll([this] { hw.PollController(); });
        cycle.SetLanguageFollowed([this] { handBox->LanguageFollowed(); });
        cycle.SetAfterPoll([this](OWCSub::Comms) { handBox->ShowPolled(); });
        inicio.LoadSettings();
        owc.OpenLink();
        setup = std::make_unique<frmSetup>(ctx);
        boxes.Clear();
    }
    ~RotatorUiFixture() override {
        setup.reset();
        handBox.reset();
        sim::UnbindInProcess();
    }

    // The controller's counter set to `steps` and taken over by one tick, as if the rotator
    // stood there.
    void PlaceAt(int32_t steps) {
        controller.StepperSetPos(kPort, steps);
        hw.HaltRotator();
        Tick();
    }

    // One tick of the main loop.
    void Tick() { cycle.Tick(); }

    // The control `name` of `window`; a missing control fails the test.
    template <class T>
    static T& Child(QWidget& window, const char* name) {
        T* control = window.findChild<T*>(QString::fromLatin1(name));
        if (!control) throw std::runtime_error(std::string("no control ") + name);
        return *control;
    }

    // Moves the simulated clock on and runs one tick.
    void AdvanceAndTick(int64_t ms) {
        clock.AdvanceMs(ms);
        Tick();
    }

    korvex::testing::TempHome home;
    sim::ManualClock clock;
    sim::Controller controller{clock};
    LinkTable link;
    const RotatorBuild& build = kRotatorBuilds[kPort];
    InicioState process;
    ScriptedMessageBoxes boxes;
    RecordingProcessLauncher launcher;
    OWCSub owc{link, process, kPort, 3, boxes, launcher};
    CallSpyHolder spy;
    RotatorState state;
    MlStringModule texts{RotatorStringTable()};
    LanguageService language{&texts};
    DriverSettings settings{link, QString::fromLatin1(build.progId)};
    OuterWorldControl hw{state, link, build, spy, settings};
    RotatorInicio inicio{state, settings, hw, boxes, texts};
    PollLoop loop{std::make_unique<korvex::testing::ManualTickTimer>()};
    PollCycle cycle{owc, language, LanguageFollow::BeforePoll};
    QList<QUrl> opened;
    RotatorUiContext ctx{
        state, hw, inicio, owc, loop, process, texts, language, boxes, [this](const QUrl& url) {
            opened.append(url);
            return true;
        }};
    std::unique_ptr<frmHandBox> handBox;
    std::unique_ptr<frmSetup> setup;
};

}  // namespace korvex::rotator::ui::testing
