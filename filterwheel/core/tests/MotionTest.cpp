// Wheel motion on the simulated controller: slot moves in stepper mode, the search by sensor
// marks (counting, the latch, the double mark of slot 1, the slip failure), the motor
// configuration per mode, the link closed after a failed read, and the main loop's interval.
#include <gtest/gtest.h>

#include "filterwheel/core/tests/FilterWheelFixture.h"
#include "framework/core/KorvexError.h"

namespace korvex::filterwheel {
namespace {

using korvex::testing::CallsStartingWith;
using korvex::testing::gLinkCalls;

class MotionTest : public FilterWheelFixture {
  protected:
    // Stepper wheel with slots 1 and 2 at steps 1000 and 2000, standing at slot 1.
    void StepperAtSlotOne() {
        state.slotTable[0].position = 1000;
        state.slotTable[1].position = 2000;
        hw->SetStepPosition(1000);
        state.currentSlot = 1;
        gLinkCalls.clear();
    }
    int32_t ControllerCount() const { return controller.Stepper(port::Third).position; }
};

TEST_F(MotionTest, StepperSlotMoveArrivesAndStoresThePosition) {
    StepperAtSlotOne();
    ASSERT_TRUE(hw->GotoSlot(2));
    EXPECT_EQ(CallsStartingWith("StepperGoto"), std::vector<std::string>{"StepperGoto(2,2000)"});
    EXPECT_TRUE(state.isMoving);
    EXPECT_TRUE(state.slotMoveInProgress);

    Tick();
    EXPECT_TRUE(state.isMoving);  // 10 ms a step: 50 steps of 1000 done
    EXPECT_EQ(state.currentSlot, 1);
    EXPECT_TRUE(settings.Read({}, QStringLiteral("Position")).isEmpty());

    ASSERT_TRUE(Settle());
    EXPECT_EQ(state.currentSlot, 2);
    EXPECT_EQ(state.position, 2000);
    EXPECT_FALSE(state.isMoving);
    EXPECT_EQ(settings.Read({}, QStringLiteral("Position")), "2000");
    EXPECT_EQ(ControllerCount(), 2000);
    Tick();
    EXPECT_EQ(state.slotShown, "2");
    EXPECT_EQ(loop->Interval(), kIntervalMs);  // stepper moves never speed the loop up
}

TEST_F(MotionTest, AMoveToTheCurrentSlotDoesNothingInEitherMode) {
    for (int16_t m : {mode::Stepper, mode::Atik}) {
        StepperAtSlotOne();
        state.operatingMode = m;
        EXPECT_TRUE(hw->GotoSlot(1));
        EXPECT_TRUE(gLinkCalls.empty()) << m;
        EXPECT_FALSE(state.slotMoveInProgress) << m;
        EXPECT_FALSE(state.isMoving) << m;
    }
}

TEST_F(MotionTest, StepperSlotWithoutAStoredPositionIsNotMovedTo) {
    StepperAtSlotOne();
    EXPECT_FALSE(hw->GotoSlot(3));
    EXPECT_TRUE(CallsStartingWith("StepperGoto").empty());
    EXPECT_FALSE(state.slotMoveInProgress);
}

TEST_F(MotionTest, ConfigurationSentPerMode) {
    state.model = 2;
    state.halfstep = 1;
    state.moveRate = 7;
    state.stoppedDuty = 100;
    state.maxDuty = 900;
    state.atikMoveRate = 25;
    const struct {
        int16_t mode;
        std::vector<std::string> calls;
    } cases[] = {
        {mode::Stepper,
         {"StepperSetModel(2,2)", "StepperSetHalfstep(2,1)", "StepperSetSpeed(2,7)",
          "StepperSetStopPow(2,100)", "StepperSetMovePow(2,900)"}},
        {mode::Atik,
         {"StepperSetModel(2,0)", "StepperSetHalfstep(2,0)", "StepperSetSpeed(2,25)",
          "StepperSetStopPow(2,0)", "StepperSetMovePow(2,1024)"}},
        {7, {}},
    };
    for (const auto& c : cases) {
        gLinkCalls.clear();
        hw->PushWheelConfiguration(c.mode);
        EXPECT_EQ(gLinkCalls, c.calls) << c.mode;
    }
}

TEST_F(MotionTest, SetStepPositionRefusesMinusOne) {
    try {
        hw->SetStepPosition(-1);
        FAIL() << "no error";
    } catch (const KorvexError& e) {
        EXPECT_EQ(e.Number(), err::OutOfRange);
        EXPECT_EQ(e.Source(), "Korvex");
        EXPECT_EQ(e.Description(), "Can't SetFocuserPosition at -1");
    }
    hw->SetStepPosition(0);
    EXPECT_EQ(ControllerCount(), 0);
    EXPECT_EQ(state.position, 0);
}

TEST_F(MotionTest, MarksToGoCountsForwardRoundTheTurn) {
    const struct {
        int16_t from, to, marks;
    } cases[] = {{2, 4, 2}, {4, 2, 4}, {3, 2, 5}, {5, 2, 3}, {1, 5, 4}, {0, 3, 3}};
    state.operatingMode = mode::Atik;
    for (const auto& c : cases) {
        hw->HaltForClose();  // each case a new run, not a slot asked for during the last one
        state.currentSlot = c.from;
        hw->GotoSlot(c.to);
        EXPECT_EQ(state.marksToGo, c.marks) << c.from << "->" << c.to;
        EXPECT_EQ(state.targetSlot, c.to);
        EXPECT_TRUE(state.sensorLatched);
        EXPECT_EQ(loop->Interval(), kSearchIntervalMs);
        EXPECT_EQ(state.targetPosition, kSearchEnd);
    }
}

TEST_F(MotionTest, ASearchRunStartsAt1800AndRunsTowardZero) {
    state.operatingMode = mode::Atik;
    state.currentSlot = 3;
    gLinkCalls.clear();
    hw->GotoSlot(2);
    EXPECT_EQ(gLinkCalls,
              (std::vector<std::string>{"TKLCommIsUp()", "StepperStop(2)", "StepperSetPos(2,1800)",
                                        "TKLCommIsUp()", "StepperGoto(2,0)"}));
}

// Every slot from every other, on the simulated wheel: the driver's slot is the slot whose
// mark stands under the sensor.
TEST_F(MotionTest, MarkCountingFindsEverySlotFromEveryOther) {
    AtSlotOneInAtikMode();
    EXPECT_EQ(PhysicalSlot(), 1);
    for (int16_t from = 1; from <= kAtikSlots; ++from) {
        for (int16_t to = 1; to <= kAtikSlots; ++to) {
            if (from == to) continue;
            hw->GotoSlot(from);
            ASSERT_TRUE(Settle());
            ASSERT_EQ(state.currentSlot, from);
            hw->GotoSlot(to);
            ASSERT_TRUE(Settle()) << from << "->" << to;
            EXPECT_EQ(state.currentSlot, to) << from << "->" << to;
            EXPECT_EQ(PhysicalSlot(), to) << from << "->" << to;
            EXPECT_FALSE(state.isMoving);
            EXPECT_EQ(loop->Interval(), kIntervalMs);
        }
    }
    EXPECT_TRUE(slipReports.empty());
}

// A second slot asked for while a slot move is under way, after the wheel has passed a mark (or,
// in stepper mode, left its slot): the wheel ends at the second slot, also when that is the slot
// the move started from.
TEST_F(MotionTest, ASlotAskedForDuringASlotMoveIsWhereTheWheelEnds) {
    const struct {
        int16_t mode, from, first, second;
    } cases[] = {
        {mode::Stepper, 1, 2, 1},  // back to the slot it is leaving
        {mode::Atik, 2, 4, 2},     // back to the slot it is leaving
        {mode::Atik, 2, 5, 3},     // another slot
        {mode::Atik, 1, 4, 1},     // slot 1, by its double mark
        {mode::Atik, 3, 5, 5},     // the run's own slot again
        {mode::Atik, 4, 3, 2},     // through slot 1's double mark
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.mode << ": " << c.from << "->" << c.first << "->" << c.second);
        if (c.mode == mode::Stepper) {
            StepperAtSlotOne();
            hw->SetOperatingMode(mode::Stepper);
            ASSERT_TRUE(hw->GotoSlot(c.first));
            Tick();
            ASSERT_TRUE(state.isMoving);
        } else {
            if (state.operatingMode != mode::Atik) AtSlotOneInAtikMode();
            hw->GotoSlot(c.from);
            ASSERT_TRUE(Settle());
            ASSERT_EQ(state.currentSlot, c.from);
            hw->GotoSlot(c.first);
            const int16_t marks = state.marksToGo;
            ASSERT_TRUE(TickUntil([&] { return state.marksToGo < marks; }));
        }
        ASSERT_TRUE(state.slotMoveInProgress);
        EXPECT_TRUE(hw->GotoSlot(c.second));
        ASSERT_TRUE(Settle());
        EXPECT_EQ(state.currentSlot, c.second);
        EXPECT_FALSE(state.isMoving);
        EXPECT_EQ(loop->Interval(), kIntervalMs);
        if (c.mode == mode::Stepper) {
            EXPECT_EQ(ControllerCount(), 1000);
        } else {
            EXPECT_EQ(PhysicalSlot(), c.second);
        }
    }
    EXPECT_TRUE(slipReports.empty());
}

TEST_F(MotionTest, AMarkCountsOnceWhileTheSensorStaysOnIt) {
    // Marks 150 steps wide: at 30 ms a step the sensor reads the same mark on ~90 ticks. The
    // wheel stands on slot 2's mark (phase 300 of 280..430), which is not counted either.
    sim::WheelMarks wide = controller.GetWheelMarks();
    wide.width = 150;
    wide.offset = 300;
    ASSERT_TRUE(controller.SetWheelMarks(wide));
    ASSERT_EQ(PhysicalSlot(), 2);
    hw->PushWheelConfiguration(mode::Atik);  // 30 ms a step
    state.operatingMode = mode::Atik;
    state.currentSlot = 2;
    hw->GotoSlot(4);
    int highTicks = 0;
    ASSERT_TRUE(TickUntil([&] {
        if (controller.WheelSensor() >= kMarkThreshold) ++highTicks;
        return !state.slotMoveInProgress;
    }));
    EXPECT_GT(highTicks, 100);  // slot 2's and slot 3's marks held the sensor high
    EXPECT_EQ(state.currentSlot, 4);
    EXPECT_EQ(PhysicalSlot(), 4);
}

// One arrival check during a search run at step 1000, with the sensor held at one reading: the
// mark threshold, the latch, the double-mark spacing at its edge, and the mark count.
TEST_F(MotionTest, OneArrivalCheckOfASearchRun) {
    const struct {
        const char* name;
        int32_t reading;
        bool latched;
        int16_t target;
        int32_t lastMark;  // LastMarkPosition before the check
        int16_t marksToGo;
        // After the check:
        bool found;
        bool latchedAfter;
        int32_t lastMarkAfter;
        int16_t marksToGoAfter;
    } cases[] = {
        {"995 is no mark and frees the latch", 995, true, 1, 1500, 0, false, false, 1500, 0},
        {"996 is a new mark (single)", 996, false, 1, 1500, 0, false, true, 1000, 0},
        {"a latched mark is not counted again", 1010, true, 1, 1500, 0, false, true, 1500, 0},
        {"59 steps after the last mark: slot 1", 1010, false, 1, 1059, 0, true, true, 1059, 0},
        {"60 steps after the last mark: single", 1010, false, 1, 1060, 0, false, true, 1000, 0},
        {"a mark counted toward slot 3", 1010, false, 3, 0, 2, false, true, 0, 1},
        {"the last mark to slot 3", 1010, false, 3, 0, 1, true, true, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim::WheelMarks steady = controller.GetWheelMarks();
        steady.markReading = c.reading;
        steady.gapReading = c.reading;
        ASSERT_TRUE(controller.SetWheelMarks(steady));
        state.operatingMode = mode::Atik;
        hw->SetStepPosition(1000);
        hw->MoveToSteps(kSearchEnd);
        state.currentSlot = 0;
        state.targetSlot = c.target;
        state.slotMoveInProgress = true;
        state.sensorLatched = c.latched;
        state.lastMarkPosition = c.lastMark;
        state.marksToGo = c.marksToGo;
        hw->CheckSlotArrival();
        EXPECT_EQ(state.currentSlot, c.found ? c.target : 0);
        EXPECT_EQ(state.slotMoveInProgress, !c.found);
        EXPECT_EQ(controller.Stepper(port::Third).moving, !c.found);
        EXPECT_EQ(state.sensorLatched, c.latchedAfter);
        EXPECT_EQ(state.lastMarkPosition, c.lastMarkAfter);
        EXPECT_EQ(state.marksToGo, c.marksToGoAfter);
        hw->HaltWheel();
    }
}

TEST_F(MotionTest, DoubleMarkUnderSixtyStepsEndsTheSearchForSlotOne) {
    // Marks 120 apart are single marks; 360 and 400 are the first pair under 60 steps.
    sim::WheelMarks marks = controller.GetWheelMarks();
    marks.marks = {0, 120, 240, 360, 400, 520};
    marks.offset = 1100;  // the wheel reaches 0 first
    ASSERT_TRUE(controller.SetWheelMarks(marks));
    hw->SetOperatingMode(mode::Atik);
    int singles = 0;
    int32_t lastSeen = state.lastMarkPosition;
    ASSERT_TRUE(TickUntil([&] {
        if (state.lastMarkPosition != lastSeen) {
            ++singles;
            lastSeen = state.lastMarkPosition;
        }
        return !state.slotMoveInProgress;
    }));
    EXPECT_EQ(singles, 4);  // 0, 120, 240, 360
    EXPECT_EQ(state.currentSlot, 1);
    const int64_t travel = controller.Stepper(port::Third).travel;
    const int64_t phase =
        ((marks.offset - travel) % marks.turnSteps + marks.turnSteps) % marks.turnSteps;
    EXPECT_GE(phase, 400);
    EXPECT_LT(phase, 400 + marks.width);
    EXPECT_TRUE(slipReports.empty());
}

// Mark models the search cannot satisfy: the run reaches step 0.
TEST_F(MotionTest, SearchReachingStepZeroIsASlipFailure) {
    const struct {
        const char* name;
        std::vector<int32_t> marks;
        int16_t from, to;
    } cases[] = {
        {"no double mark", {0, 200, 400, 600, 800, 1000}, 0, 1},
        {"no marks at all", {}, 2, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim::WheelMarks marks = controller.GetWheelMarks();
        marks.marks = c.marks;
        ASSERT_TRUE(controller.SetWheelMarks(marks));
        slipReports.clear();
        if (!Timer().Active()) loop->Start(kIntervalMs);
        state.operatingMode = mode::Atik;
        state.currentSlot = c.from;
        hw->GotoSlot(c.to);
        EXPECT_FALSE(TickUntil([] { return false; }, 200000));  // runs until the loop stops
        EXPECT_FALSE(Timer().Active());
        EXPECT_EQ(loop->Interval(), kIntervalMs);
        EXPECT_FALSE(state.slotMoveInProgress);
        EXPECT_FALSE(state.isMoving);
        EXPECT_EQ(state.position, 0);
        EXPECT_EQ(state.currentSlot, c.from);
        ASSERT_EQ(slipReports.size(), 1u);
        EXPECT_EQ(slipReports[0], "Slip problem with the ATIK MFW. Please check its operation");
        EXPECT_EQ(controller.Stepper(port::Third).moving, false);
    }
}

TEST_F(MotionTest, ConnectingInAtikModeSearchesForSlotOneEachTime) {
    state.operatingMode = mode::Atik;
    state.currentSlot = 3;
    controller.Unplug();
    Tick();
    EXPECT_EQ(state.connection, ConnectionShown::Unconnected);
    controller.Plug();
    ASSERT_TRUE(Tick());
    EXPECT_EQ(state.connection, ConnectionShown::Connected);
    EXPECT_EQ(state.currentSlot, 0);
    EXPECT_TRUE(state.slotMoveInProgress);
    EXPECT_EQ(state.targetSlot, 1);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(state.currentSlot, 1);
    EXPECT_EQ(PhysicalSlot(), 1);
}

TEST_F(MotionTest, ReconnectionRestoresTheCounterInStepperMode) {
    StepperAtSlotOne();
    controller.Unplug();
    Tick();
    EXPECT_FALSE(CallsStartingWith("TKLSubOpen").empty());  // each tick tries the link again
    EXPECT_TRUE(CallsStartingWith("StepperSetPos").empty());
    controller.Plug();
    controller.StepperSetPos(port::Third, 0);  // it came back with its counter cleared
    gLinkCalls.clear();
    Tick();
    EXPECT_FALSE(CallsStartingWith("StepperSetPos(2,1000)").empty());
    EXPECT_EQ(ControllerCount(), 1000);
    EXPECT_EQ(state.connection, ConnectionShown::Connected);
    EXPECT_FALSE(state.slotMoveInProgress);  // stepper mode does not move on connection
}

TEST_F(MotionTest, FailedReadInHaltClosesTheLink) {
    StepperAtSlotOne();
    hw->MoveToSteps(1500);
    controller.InjectFailure(sim::Op::StepperGetPos, port::Third, sim::kAny, 1);
    gLinkCalls.clear();
    hw->HaltWheel();
    EXPECT_EQ(gLinkCalls, (std::vector<std::string>{"TKLCommIsUp()", "StepperStop(2)",
                                                    "StepperGetPos(2,*)", "TKLSubClose()"}));
    EXPECT_TRUE(state.isMoving);  // nothing known about where it stopped
    EXPECT_EQ(state.targetPosition, 1500);
}

// A close that halts the motor mid-move, then is cancelled (or the next run starts): the slot the
// move was heading for is not where the wheel stands.
TEST_F(MotionTest, HaltForCloseEndsASlotMoveWithNoSlotKnown) {
    for (int16_t m : {mode::Stepper, mode::Atik}) {
        SCOPED_TRACE(m);
        StepperAtSlotOne();
        state.operatingMode = m;
        ASSERT_TRUE(hw->GotoSlot(2));
        Tick();
        ASSERT_TRUE(state.isMoving);
        hw->HaltForClose();
        EXPECT_FALSE(controller.Stepper(port::Third).moving);
        EXPECT_FALSE(state.isMoving);
        EXPECT_EQ(state.position, ControllerCount());
        for (int i = 0; i < 5; ++i) Tick();
        EXPECT_FALSE(state.slotMoveInProgress);
        EXPECT_EQ(state.currentSlot, 0);
        EXPECT_EQ(state.slotShown, "0");
        EXPECT_EQ(loop->Interval(), kIntervalMs);
    }
    // Standing still: nothing to halt, the slot stays.
    StepperAtSlotOne();
    hw->HaltForClose();
    EXPECT_TRUE(CallsStartingWith("StepperStop").empty());
    EXPECT_EQ(state.currentSlot, 1);
}

TEST_F(MotionTest, LeavingMarkCountingModeDuringASearchEndsItWithNoSlotKnown) {
    AtSlotOneInAtikMode();
    ASSERT_TRUE(hw->GotoSlot(3));
    Tick();
    ASSERT_EQ(loop->Interval(), kSearchIntervalMs);
    hw->SetOperatingMode(mode::Stepper);
    EXPECT_FALSE(controller.Stepper(port::Third).moving);
    EXPECT_TRUE(Settle());
    for (int i = 0; i < 5; ++i) Tick();
    EXPECT_EQ(state.currentSlot, 0);
    EXPECT_EQ(loop->Interval(), kIntervalMs);
    EXPECT_TRUE(slipReports.empty());
}

TEST_F(MotionTest, LinkDownMakesTheHardwareRoutinesDoNothing) {
    StepperAtSlotOne();
    controller.Unplug();
    gLinkCalls.clear();
    hw->MoveToSteps(500);
    hw->SetStepPosition(200);
    hw->HaltWheel();
    EXPECT_EQ(hw->ReadWheelSensor(), 0);
    EXPECT_TRUE(CallsStartingWith("Stepper").empty());
    EXPECT_TRUE(CallsStartingWith("ReadAnalog").empty());
    EXPECT_FALSE(state.isMoving);
    EXPECT_EQ(state.position, 1000);
}

}  // namespace
}  // namespace korvex::filterwheel
