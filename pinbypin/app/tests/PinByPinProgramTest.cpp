// The pin-by-pin program on the framework's start-up, in this process: the configuration dialog
// opened from the hand box, loaded only while open and run with the main loop paused, and a
// shutdown asked while it is open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

#include "framework/app/Inicio.h"
#include "framework/core/ProgramFolder.h"
#include "framework/testing/AppTestSupport.h"
#include "korvex/sim/link.h"
#include "korvex/store.h"
#include "pinbypin/app/PinByPinProgram.h"
#include "pinbypin/core/PinByPinConstants.h"
#include "pinbypin/texts/PinByPinTexts.h"
#include "pinbypin/ui/frmHandBox.h"
#include "pinbypin/ui/frmSetup.h"

namespace korvex::pinbypin {
namespace {

class PinByPinProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid() && programFolder.isValid() && dataHome.isValid());
        qputenv("KORVEX_HOME", home.path().toUtf8());
        qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
        SetProgramFolderOverride(programFolder.path());
        sim::BindInProcess(link, controller);
        program = std::make_unique<PinByPinProgram>();
        Inicio::Options options;
        options.arguments = QStringList{QStringLiteral("pellworth")};
        options.boxes = &boxes;
        options.launcher = &launcher;
        options.profileStore = std::make_shared<apptest::TestProfileStore>();
        options.link = link;
        options.serveBus = false;
        inicio = std::make_unique<Inicio>(constants, PinByPinStringTable(), *program, options);
        ASSERT_EQ(inicio->Main(), Inicio::Outcome::Running);
    }

    void TearDown() override {
        inicio.reset();
        program.reset();
        sim::UnbindInProcess();
        SetProgramFolderOverride({});
        store::Close();
        qunsetenv("KORVEX_HOME");
    }

    // Clicks "Configuration" on the hand box; `inDialog` runs inside the dialog's modal loop.
    void ClickConfiguration(const std::function<void(ui::frmSetup&)>& inDialog) {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            ui::frmSetup* setup = program->Setup();
            ASSERT_NE(setup, nullptr);
            ran = true;
            EXPECT_TRUE(setup->isVisible());
            EXPECT_TRUE(inicio->Loop().IsPaused());
            inDialog(*setup);
        });
        program->HandBox()->findChild<QPushButton*>(QStringLiteral("cmdSetup"))->click();
        EXPECT_TRUE(ran);
    }

    const DriverConstants constants = PinByPinConstants();
    QTemporaryDir home, programFolder, dataHome;
    sim::Controller controller;
    LinkTable link;
    ScriptedMessageBoxes boxes;
    RecordingProcessLauncher launcher;
    std::unique_ptr<PinByPinProgram> program;  // before inicio: start-up refers to it
    std::unique_ptr<Inicio> inicio;
};

TEST_F(PinByPinProgramTest, ConfigurationButtonRunsTheDialogWithTheLoopPausedAndUnloadsIt) {
    EXPECT_EQ(program->Setup(), nullptr) << "loaded only while open";
    ClickConfiguration([](ui::frmSetup& setup) {
        setup.findChild<QLineEdit*>(QStringLiteral("txtPinName(1)"))
            ->setText(QStringLiteral("Fan"));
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
        EXPECT_TRUE(inicio->UnloadHandBox(false));
    });
    EXPECT_EQ(program->Setup(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return inicio->Context().state.ClosingDown; }, 5000));
    EXPECT_TRUE(inicio->Context().settings.Read({}, QStringLiteral("PinName0")).isEmpty())
        << "the cancelled name is not stored by the shutdown";
}

}  // namespace
}  // namespace korvex::pinbypin
