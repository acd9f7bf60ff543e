// The filter wheel program on the framework's start-up, in this process: the search for slot 1
// that a connection in mark-counting mode starts, the unload handler with a turning wheel and
// connected clients, and what the shutdown leaves in the store.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <string>

#include "filterwheel/app/FilterWheelProgram.h"
#include "filterwheel/core/FilterWheelConstants.h"
#include "filterwheel/texts/FilterWheelTexts.h"
#include "filterwheel/ui/frmHandBox.h"
#include "framework/app/Inicio.h"
#include "framework/core/ProgramFolder.h"
#include "framework/core/VantaroUtils.h"
#include "framework/testing/ProgramFixture.h"
#include "korvex/sim/link.h"
#include "korvex/store.h"

namespace korvex::filterwheel {
namespace {

class FilterWheelProgramTest : public testing::ProgramFixture<FilterWheelProgram> {
  protected:
    Inicio& Start() {
        EXPECT_EQ(StartProgram(std::make_unique<FilterWheelProgram>(), FilterWheelConstants(),
                               FilterWheelStringTable(), QStringLiteral("dunmere")),
                  Inicio::Outcome::Running);
        return *inicio;
    }

    static std::string Key() {
        return SettingsPath("Korvex", QString::fromLatin1(kProgId), {}).toStdString();
    }
    static void Store(const char* name, const char* value) {
        ASSERT_TRUE(store::Set(Key(), name, value));
    }
    static std::optional<std::string> Stored(const char* name) { return store::Get(Key(), name); }
};

// The link is up at start-up: the connection searches for slot 1 at once, on the fast tick,
// and the search is still running when the hand box is shown.
TEST_F(FilterWheelProgramTest, StartingInMarkCountingModeSearchesForSlotOne) {
    Store("OperatingMode", "1");
    Store("CurrentSlot", "3");
    Start();
    const FilterWheelState& s = program->State();
    EXPECT_TRUE(s.slotMoveInProgress);
    EXPECT_EQ(s.targetSlot, 1);
    EXPECT_EQ(s.currentSlot, 0);
    EXPECT_TRUE(inicio->Loop().IsRunning());
    EXPECT_EQ(inicio->Loop().Interval(), kSearchIntervalMs);
    EXPECT_TRUE(controller.Stepper(port::Third).moving);
    EXPECT_EQ(controller.Stepper(port::Third).target, 0);
    EXPECT_EQ(controller.Stepper(port::Third).speedMs, 30);  // the fixed configuration
    inicio->UnloadHandBox(false);
}

TEST_F(FilterWheelProgramTest, StartingInStepperModeRestoresTheCounterAndStays) {
    Store("Position", "1200");
    Store("MoveRate", "7");
    Start();
    EXPECT_EQ(controller.Stepper(port::Third).position, 1200);
    EXPECT_EQ(controller.Stepper(port::Third).speedMs, 7);
    EXPECT_FALSE(controller.Stepper(port::Third).moving);
    EXPECT_FALSE(program->State().slotMoveInProgress);
    EXPECT_EQ(inicio->Loop().Interval(), kIntervalMs);
    inicio->UnloadHandBox(false);
}

TEST_F(FilterWheelProgramTest, ClosingHaltsASlotMoveThenAsksWhileClientsAreConnected) {
    Store("Position", "1000");
    Store("SlotPos0", "1000");
    Store("SlotPos1", "3000");
    Store("SlotName1", "Red");
    Start();
    inicio->Cycle().Tick();
    program->HandBox()->findChild<QPushButton*>(QStringLiteral("cmd_GotoPos(1)"))->click();
    ASSERT_TRUE(controller.Stepper(port::Third).moving);
    inicio->State().ClientCount = 2;

    boxes.Enqueue(MsgResult::Cancel);
    program->HandBox()->close();
    EXPECT_FALSE(controller.Stepper(port::Third).moving);  // halted before the question
    ASSERT_EQ(boxes.Asked().size(), 1);
    EXPECT_EQ(boxes.Asked()[0].text,
              "There are still 2 connections active, closing now\n"
              "can result in unpredictable behaviour, please confirm!");
    EXPECT_EQ(boxes.Asked()[0].title, "Attention");
    EXPECT_FALSE(inicio->IsShutDown());
    EXPECT_TRUE(inicio->Loop().IsRunning());
    // The halted move will not arrive: no slot known, not slot 2.
    inicio->Cycle().Tick();
    EXPECT_FALSE(program->State().slotMoveInProgress);
    EXPECT_EQ(program->State().currentSlot, 0);

    boxes.Enqueue(MsgResult::OK);
    program->HandBox()->close();
    EXPECT_TRUE(inicio->IsShutDown());
    EXPECT_FALSE(inicio->Loop().IsRunning());
    const int32_t halted = controller.Stepper(port::Third).position;
    EXPECT_GE(halted, 1000);
    EXPECT_LT(halted, 3000);
    EXPECT_EQ(Stored("Position"), std::to_string(halted));
    EXPECT_EQ(Stored("CurrentSlot"), "0");
    EXPECT_EQ(Stored("SlotName1"), "Red");
    EXPECT_EQ(Stored("SlotPos1"), "3000");
    EXPECT_EQ(Stored("SlotName4"), "Filter 4");
    EXPECT_EQ(Stored("SlotPos4"), "-1");
    EXPECT_EQ(Stored("SlotName5"), std::nullopt);  // past TotalSlots
    EXPECT_EQ(Stored("Halfstep"), "0");
    EXPECT_EQ(Stored("AtikMoveRate"), "30");
    EXPECT_EQ(Stored("Left"), "100");
    EXPECT_EQ(Stored("AlwaysOnTop"), std::nullopt);  // only the configuration dialog writes it
}

}  // namespace
}  // namespace korvex::filterwheel
