// The rotator program on the framework's start-up, in this process: the caption of each build
// and instance, the unload handler with a moving rotator and connected clients, and what the
// shutdown leaves in the store.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>

#include "framework/app/Inicio.h"
#include "framework/core/ProgramFolder.h"
#include "framework/core/VantaroUtils.h"
#include "framework/testing/ProgramFixture.h"
#include "korvex/sim/link.h"
#include "korvex/store.h"
#include "rotator/app/RotatorProgram.h"
#include "rotator/core/RotatorState.h"
#include "rotator/texts/RotatorTexts.h"
#include "rotator/ui/frmHandBox.h"

namespace korvex::rotator {
namespace {

// The fixture supplies the simulated controller, message boxes and the start-up that StartProgram
// runs.
class RotatorProgramTest : public testing::ProgramFixture<RotatorProgram> {
  protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        // Instant moves make any start-up move finish at once.
        controller.SetInstantMoves(true);
    }

    Inicio& Start(const RotatorBuild& build) {
        // Any start that does not end running fails the test here.
        EXPECT_EQ(StartProgram(std::make_unique<RotatorProgram>(build), RotatorConstants(build),
                               RotatorStringTable(), QStringLiteral("rotator")),
                  Inicio::Outcome::Running);
        return *inicio;
    }

    std::optional<std::string> Stored(const RotatorBuild& build, const char* subkey,
                                      const char* name) {
        // Settings are read from the Korvex store under the build's progId and the given subkey.
        return store::Get(
            SettingsPath("Korvex", QString::fromLatin1(build.progId), QString::fromLatin1(subkey))
                .toStdString(),
            name);
    }
};

TEST_F(RotatorProgramTest, CaptionIsTheBuildTitleAfterTheInstancePrefix) {
    const struct {
        int port;
        const char* marker;
        const char* caption;
    } cases[] = {
        {0, nullptr, "MAIN Korvex Rotator"},
        {0, "Second.txt", "2 MAIN Korvex Rotator"},
        {1, "second", "2 EXP Korvex Rotator"},
        {2, nullptr, "THIRD Korvex Rotator"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        QTemporaryDir folder;
        SetProgramFolderOverride(folder.path());
        // A marker file in the program folder makes this the second instance, shown as a "2 "
        // prefix; both "Second.txt" and "second" count.
        if (c.marker) QFile(folder.filePath(c.marker)).open(QIODevice::WriteOnly);
        Start(*RotatorBuildForPort(c.port));
        EXPECT_EQ(program->HandBox()->windowTitle(), c.caption);
        EXPECT_TRUE(program->HandBox()->isVisible());
        inicio->UnloadHandBox(false);
        // The start-up object is dropped before the program whose windows it drives.
        inicio.reset();
        program.reset();
    }
}

TEST_F(RotatorProgramTest, ClosingHaltsAMoveThenAsksWhileClientsAreConnected) {
    const RotatorBuild& build = *RotatorBuildForPort(0);
    Inicio& started = Start(build);
    inicio->Cycle().Tick();  // the first tick follows the hub's language
    // With instant moves off, the click leaves the rotator moving, so the close has something to
    // halt.
    controller.SetInstantMoves(false);
    program->HandBox()->findChild<QPushButton*>("cmd45CCW")->click();
    ASSERT_TRUE(controller.Stepper(build.port).moving);
    started.State().ClientCount = 2;

    // Cancel keeps the program running with the window still shown.
    boxes.Enqueue(MsgResult::Cancel);
    program->HandBox()->close();
    EXPECT_FALSE(controller.Stepper(build.port).moving);  // halted before the question
    ASSERT_EQ(boxes.Asked().size(), 1);
    EXPECT_EQ(boxes.Asked()[0].text,
              "There are still 2 connections active, closing now\n"
              "can result in unpredictable behaviour, please confirm!");
    EXPECT_EQ(boxes.Asked()[0].title, "Attention");
    EXPECT_TRUE(program->HandBox()->isVisible());
    EXPECT_TRUE(inicio->Loop().IsRunning());
    EXPECT_FALSE(started.IsShutDown());

    // OK confirms the close and the program shuts down.
    boxes.Enqueue(MsgResult::OK);
    program->HandBox()->close();
    EXPECT_TRUE(started.IsShutDown());
    EXPECT_FALSE(program->HandBox()->isVisible());
    EXPECT_FALSE(inicio->Loop().IsRunning());
    // The halted count is what the next start loads into the controller.
    const int32_t halted = controller.Stepper(build.port).position;
    EXPECT_EQ(Stored(build, "Default", "Position"), std::to_string(halted));
}

TEST_F(RotatorProgramTest, ShutdownKeepsTheAngleForTheNextStart) {
    const RotatorBuild& build = *RotatorBuildForPort(2);
    Start(build);
    inicio->Cycle().Tick();
    ASSERT_TRUE(inicio->UnloadHandBox(true));  // no clients: no question
    EXPECT_TRUE(boxes.Asked().isEmpty());

    // Move the controller elsewhere meanwhile: the next start loads the stored count again.
    controller.StepperSetPos(build.port, 1234);
    Start(build);
    // The count stored at the earlier shutdown, 0 here, replaces the 1234 set meanwhile.
    EXPECT_EQ(controller.Stepper(build.port).position, 0);
    inicio->UnloadHandBox(false);
}

}  // namespace
}  // namespace korvex::rotator
