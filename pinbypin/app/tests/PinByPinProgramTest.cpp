// The pin-by-pin program on the framework's start-up, in this process: what start-up and shutdown
// write, the configuration dialog opened from the hand box, loaded only while open and run with
// the main loop still ticking, and a shutdown asked while it is open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>

#include "framework/app/Inicio.h"
#include "framework/core/ProgramFolder.h"
#include "framework/testing/ProgramFixture.h"
#include "framework/testing/RecordingLink.h"
#include "korvex/sim/link.h"
#include "korvex/store.h"
#include "pinbypin/app/PinByPinProgram.h"
#include "pinbypin/core/PinByPinConstants.h"
#include "pinbypin/texts/PinByPinTexts.h"
#include "pinbypin/ui/frmHandBox.h"
#include "pinbypin/ui/frmSetup.h"

namespace korvex::pinbypin {
namespace {

// Each test starts a fresh program on the framework's start-up, with a simulated controller and a
// link whose calls are recorded in gLinkCalls.
class PinByPinProgramTest : public testing::ProgramFixture<PinByPinProgram> {
  protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        // Every test relies on start-up ending in Running; any other outcome aborts the test
        // before its body runs.
        ASSERT_EQ(StartProgram(std::make_unique<PinByPinProgram>(), PinByPinConstants(),
                               PinByPinStringTable(), QStringLiteral("pellworth"),
                               testing::RecordingLink(link)),
                  Inicio::Outcome::Running);
    }

    // Clicks "Configuration" on the hand box; `inDialog` runs inside the dialog's modal loop.
    void ClickConfiguration(const std::function<void(ui::frmSetup&)>& inDialog) {
        bool ran = false;
        // The click below does not return until the dialog closes, so this queued timer is what
        // runs inside the dialog's modal loop, while the main loop keeps ticking.
        QTimer::singleShot(0, [&] {
            ui::frmSetup* setup = program->Setup();
            ASSERT_NE(setup, nullptr);
            ran = true;
            EXPECT_TRUE(setup->isVisible());
            EXPECT_TRUE(inicio->Loop().IsRunning());
            inDialog(*setup);
        });
        // This returns only once the dialog has closed.
        program->HandBox()->findChild<QPushButton*>(QStringLiteral("cmdSetup"))->click();
        // False means the dialog was never opened, so the timer never ran within the click.
        EXPECT_TRUE(ran);
    }
};

// The recorded link calls that start with one of `prefixes`, the settings writes shortened to
// "Save(name=value)".
std::vector<std::string> CallsOf(std::initializer_list<std::string> prefixes) {
    std::vector<std::string> calls;
    for (const std::string& call : korvex::testing::gLinkCalls) {
        for (const std::string& prefix : prefixes) {
            // rfind at position 0 is a prefix test.
            if (call.rfind(prefix, 0) != 0) continue;
            if (prefix == "SaveToRegHKCU(") {
                // SaveToRegHKCU(path,name,value)
                const auto name = call.find(',') + 1;
                const auto value = call.find(',', name) + 1;
                calls.push_back("Save(" + call.substr(name, value - 1 - name) + "=" +
                                call.substr(value, call.size() - 1 - value) + ")");
            } else {
                calls.push_back(call);
            }
        }
    }
    return calls;
}

TEST_F(PinByPinProgramTest, StartUpWritesTheRunningVersionBeforeReadingThePins) {
    const std::string version = inicio->Context().state.VersionText.toStdString();
    ASSERT_FALSE(version.empty());
    const auto& calls = korvex::testing::gLinkCalls;
    const auto at = [&](const std::string& text) {
        return std::find_if(calls.begin(), calls.end(), [&](const std::string& call) {
            return call.find(text) != std::string::npos;
        });
    };
    const auto written = at("SaveToRegHKCU(");
    ASSERT_NE(written, calls.end());
    EXPECT_NE(written->find(",RegVer," + version + ")"), std::string::npos) << *written;
    // Comparing iterators: the RegVer write comes earlier in the log than the first PinMode0 call.
    EXPECT_LT(written, at(",PinMode0,")) << "before the pins are read";
    EXPECT_EQ(inicio->Context().settings.Read({}, QStringLiteral("RegVer")).toStdString(), version);
}

TEST_F(PinByPinProgramTest, ShutdownSwitchesEachOutputOffJustBeforeStoringThatPin) {
    // All four outputs start on, so the off writes made at shutdown can be seen.
    for (int channel = 1; channel <= 4; ++channel) {
        ASSERT_EQ(controller.WriteDigital(port::Third, channel, 1), 0);
    }
    // From here on, only the calls made by shutdown are recorded.
    korvex::testing::gLinkCalls.clear();
    ASSERT_TRUE(inicio->UnloadHandBox(false));
    std::vector<std::string> expected;
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i);
        // Pin index i is channel i + 1 on port 2.
        expected.push_back("WriteDigital(2," + std::to_string(i + 1) + ",0)");
        for (const char* value : {"PinMode", "PinName", "DeltaToActivate", "DeltaToDeActivate",
                                  "OperatingMode", "SlowPWM"}) {
            expected.push_back("Save(" + std::string(value) + n + "=");
        }
    }
    expected.push_back("Save(SIntOffset=");
    expected.push_back("TKLSubClose(");
    expected.push_back("TKLSubExits(");
    std::vector<std::string> calls = CallsOf({"WriteDigital(", "SaveToRegHKCU(", "TKLSub"});
    // 4 pins × (1 write + 6 values) + SIntOffset + the two link calls make 31; IsV2, Left and Top
    // follow, 34 calls in all.
    ASSERT_EQ(calls.size(), expected.size() + 3);
    for (size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(calls[k].rfind(expected[k], 0), 0u) << calls[k] << " where " << expected[k];
    }
    // Then, once the link is left, the generation and the window's place.
    std::vector<std::string> last(calls.end() - 3, calls.end());
    for (std::string& call : last) call = call.substr(0, call.find('='));
    // The last three calls are sorted because their order is not checked.
    std::sort(last.begin(), last.end());
    EXPECT_EQ(last, (std::vector<std::string>{"Save(IsV2", "Save(Left", "Save(Top"}));
    for (int channel = 1; channel <= 4; ++channel) {
        EXPECT_EQ(controller.DigitalOutput(port::Third, channel), 0) << channel;
    }
}

TEST_F(PinByPinProgramTest, ClosingWithClientsConnectedAsksFirstAndCancelKeepsEverything) {
    ASSERT_EQ(controller.WriteDigital(port::Third, 3, 1), 0);
    // Two clients make the close ask for confirmation first.
    inicio->Context().state.ClientCount = 2;
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm ? "OK" : "Cancel");
        boxes.Clear();
        boxes.Enqueue(confirm ? MsgResult::OK : MsgResult::Cancel);
        // Cancel is answered on the first pass and OK on the second, on the same running program.
        EXPECT_EQ(inicio->UnloadHandBox(true), confirm);
        ASSERT_EQ(boxes.Asked().size(), 1);
        const MessageRequest& asked = boxes.Asked()[0];
        EXPECT_EQ(asked.text,
                  "There are still 2 connections active, closing now\n"
                  "can result in unpredictable behaviour, please confirm!");
        EXPECT_EQ(asked.title, "Attention");
        EXPECT_EQ(asked.icon, MsgIcon::Warning);
        EXPECT_EQ(asked.buttons, MsgButtons::OKCancel);
        // On Cancel nothing ends: output 3 stays on and no setting is written. On OK, shutdown
        // switches it off and stores OperatingMode2 as "2".
        EXPECT_EQ(inicio->Context().state.ClosingDown, confirm);
        EXPECT_EQ(inicio->Loop().IsRunning(), !confirm);
        EXPECT_EQ(controller.DigitalOutput(port::Third, 3), confirm ? 0 : 1);
        EXPECT_EQ(inicio->Context().settings.Read({}, QStringLiteral("OperatingMode2")),
                  confirm ? "2" : "");
    }
}

TEST_F(PinByPinProgramTest, ConfigurationButtonRunsTheDialogWithTheLoopRunningAndUnloadsIt) {
    EXPECT_EQ(program->Setup(), nullptr) << "loaded only while open";
    ClickConfiguration([](ui::frmSetup& setup) {
        setup.findChild<QLineEdit*>(QStringLiteral("txtPinName(1)"))
            ->setText(QStringLiteral("Fan"));
        // OK writes the settings straight away, not only at shutdown.
        setup.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
    });
    EXPECT_EQ(program->Setup(), nullptr);
    EXPECT_TRUE(inicio->Loop().IsRunning());
    EXPECT_TRUE(program->HandBox()->isVisible());
    EXPECT_EQ(inicio->Context().settings.Read({}, QStringLiteral("PinName1")), "Fan");
}

TEST_F(PinByPinProgramTest, ShutdownAskedWhileTheDialogIsOpenCancelsItAndEndsAfterwards) {
    ClickConfiguration([&](ui::frmSetup& setup) {
        setup.findChild<QLineEdit*>(QStringLiteral("txtPinName(0)"))->setText(QStringLiteral("x"));
        // The shutdown is asked for inside the modal loop; it closes the dialog through its
        // Cancel.
        EXPECT_TRUE(inicio->UnloadHandBox(false));
    });
    EXPECT_EQ(program->Setup(), nullptr);
    // The program finishes closing only after the dialog has closed, hence the wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return inicio->Context().state.ClosingDown; }, 5000));
    EXPECT_TRUE(inicio->Context().settings.Read({}, QStringLiteral("PinName0")).isEmpty())
        << "the cancelled name is not stored by the shutdown";
}

}  // namespace
}  // namespace korvex::pinbypin
