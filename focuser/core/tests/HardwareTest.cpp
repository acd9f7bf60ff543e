// The hardware layer on the simulated controller: backlash by direction, halt, redefining the
// count, the reconnection push, the end of a move and the sensors.
#include "focuser/core/tests/FocuserFixture.h"
#include "framework/core/KorvexError.h"

namespace korvex::focuser {
namespace {

using HardwareTest = FocuserFixture;

// Backlash goes with a move only when its direction differs from lastMoveWasInc. A move to the
// current count is not a reversal and leaves the flag as it was.
TEST_F(HardwareTest, AReversalCarriesTheBacklashAndAMoveToTheSameCountKeepsTheDirection) {
    state.backlash = 70;
    // Starting at 25000 after a downward move makes the first move up a reversal.
    ASSERT_EQ(state.position, 25000);
    ASSERT_FALSE(state.lastMoveWasInc);
    const struct {
        int32_t target;
        const char* call;
        bool inc;
    } moves[] = {
        {26000, "StepperGotoBlash(2,26000,70)", true},  // the move before went down
        {27000, "StepperGoto(2,27000)", true},
        {27000, "StepperGoto(2,27000)", true},  // same count: no reversal, flag kept
        {20000, "StepperGotoBlash(2,20000,70)", false},
        {19000, "StepperGoto(2,19000)", false},
        {19500, "StepperGotoBlash(2,19500,70)", true},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(m.target);
        hw.FocuserGoto(m.target);
        EXPECT_EQ(Take("StepperGoto"), std::vector<std::string>{m.call});
        EXPECT_EQ(state.lastMoveWasInc, m.inc);
        EXPECT_TRUE(state.isMoving);
        EXPECT_EQ(state.targetPosition, m.target);
        // Instant moves end by the next tick.
        Ticks(1);
        EXPECT_FALSE(state.isMoving);
        EXPECT_EQ(state.position, m.target);
    }
    EXPECT_EQ(Stepper().lastKind, sim::MoveKind::Blash);
    EXPECT_EQ(Stepper().lastBacklash, 70);
}

TEST_F(HardwareTest, AMoveEndsOnTheFirstTickThatReadsTheTargetAndStoresThePosition) {
    controller.SetInstantMoves(false);
    hw.FocuserGoto(25100);
    // With timed moves the first tick still reads the stepper short of 25100, so no position is
    // stored yet.
    Ticks(1);
    EXPECT_TRUE(state.isMoving);
    EXPECT_EQ(Stored(QStringLiteral("TCP:Default"), QStringLiteral("Position")), QString());
    clock.AdvanceMs(100LL * 10000 / 1000 * 2);  // 100 steps at 10 ms, twice over
    Ticks(1);
    EXPECT_FALSE(state.isMoving);
    EXPECT_EQ(state.position, 25100);
    // The position is stored under the current profile key only once the tick sees the move end.
    EXPECT_EQ(Stored(QStringLiteral("TCP:Default"), QStringLiteral("Position")), "25100");
}

TEST_F(HardwareTest, HaltTakesTheReadCountAndAFailedReadKeepsTheMoveGoing) {
    controller.SetInstantMoves(false);
    hw.FocuserGoto(26000);
    clock.AdvanceMs(500);  // 50 steps
    // After 500 ms of 10 ms steps the halt reads 50 steps travelled and makes 25050 both position
    // and target.
    hw.FocuserHalt();
    EXPECT_FALSE(state.isMoving);
    EXPECT_EQ(state.position, 25050);
    EXPECT_EQ(state.targetPosition, 25050);
    EXPECT_FALSE(Stepper().moving);

    hw.FocuserGoto(26000);
    // With the position read made to fail, the halt takes no count, so the move stays open and the
    // target stays 26000.
    controller.InjectFailure(sim::Op::StepperGetPos, sim::kAny, sim::kAny, 1);
    hw.FocuserHalt();
    EXPECT_TRUE(state.isMoving) << "the count could not be read";
    EXPECT_EQ(state.targetPosition, 26000);
}

TEST_F(HardwareTest, SetFocuserPositionRefusesANegativeCountAndDoesNothingWithTheLinkDown) {
    hw.FocuserGoto(25000);  // nothing to move, a plain call
    // An empty prefix discards every call recorded so far.
    Take("");
    try {
        hw.SetFocuserPosition(-1);
        ADD_FAILURE() << "no error";
    } catch (const KorvexError& e) {
        EXPECT_EQ(e.Number(), 0x80040404u);
        // This refusal carries the source "Korvex", not the device's source name.
        EXPECT_EQ(e.Source(), "Korvex");
        EXPECT_EQ(e.Description(), "Can't SetFocuserPosition below 0");
    }
    EXPECT_EQ(Take("StepperSetPos").size(), 0u);
    EXPECT_EQ(state.position, 25000);

    hw.SetFocuserPosition(1234);
    EXPECT_EQ(Stepper().position, 1234);
    EXPECT_EQ(state.targetPosition, 1234);
    // Redefining the count sets the stepper's counter without any travel.
    EXPECT_EQ(Stepper().travel, 0) << "no motion";

    controller.Unplug();
    Take("");
    // With the link down, even the negative count raises nothing and neither call changes the
    // position, yet each call writes a trace line.
    hw.SetFocuserPosition(-5);  // no error with the link down
    hw.SetFocuserPosition(77);
    EXPECT_EQ(state.position, 1234);
    const std::vector<std::string> traces = Take("traza");
    EXPECT_EQ(traces.size(), 2u) << "the trace line is always sent";
}

TEST_F(HardwareTest, AFreshConnectionRewritesTheCounterAndEveryMotorSetting) {
    state.model = 1;
    state.halfstep = 1;
    state.stepMode = 3;
    state.stoppedDuty = 100;
    state.maxDuty = 900;
    state.moveRate = 4000;
    state.position = 31000;
    controller.Unplug();
    // Ticking while unplugged lets the driver see the link as lost, so the tick after Plug counts
    // as a fresh connection.
    Ticks(1);
    controller.Plug();
    controller.StepperSetPos(port::Third, 0);  // came back with its counter cleared
    Take("");
    Ticks(1);
    // The counter is written first from state.position, then every motor setting in turn, and last
    // the count is read back.
    EXPECT_EQ(Take("Stepper"),
              (std::vector<std::string>{
                  "StepperSetPos(2,31000)", "StepperSetModel(2,1)", "StepperSetHalfstep(2,1)",
                  "StepperSetWireMode(2,3)", "StepperSetStopPow(2,100)", "StepperSetMovePow(2,900)",
                  "StepperSetSpeedRangeUs(2,4000,4000)", "StepperGetPos(2,*)"}));
    EXPECT_EQ(Stepper().position, 31000);
    EXPECT_FALSE(state.isMoving);
}

TEST_F(HardwareTest, SensorsReadInTenthsAndAFailedReadKeepsTheLastValue) {
    controller.SetInternalTemp(215);
    controller.SetExternalTemp(-302);
    // Readings arrive in tenths: 215 is 21.5 and −302 is −30.2.
    Ticks(1);
    EXPECT_DOUBLE_EQ(state.intTemp, 21.5);
    EXPECT_DOUBLE_EQ(state.extTemp, -30.2);
    EXPECT_DOUBLE_EQ(state.currentTemp, 21.5);
    controller.InjectFailure(sim::Op::ReadCalibIntTempSensor);
    controller.SetInternalTemp(100);
    state.extProbeInUse = true;
    Ticks(1);
    // With the internal read failing, intTemp keeps 21.5 and currentTemp follows the external
    // probe now in use.
    EXPECT_DOUBLE_EQ(state.intTemp, 21.5);
    EXPECT_DOUBLE_EQ(state.currentTemp, -30.2);
}

}  // namespace
}  // namespace korvex::focuser
