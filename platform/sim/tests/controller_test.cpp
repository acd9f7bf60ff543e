/*
 * Drives the simulated Controller through a ManualClock, so every motion, pulse and connection
 * step happens at an exact time. A stepper advances one count per whole step period, so expected
 * counts are elapsed milliseconds divided by the step time. Backlash moves are judged by their
 * farthest count and end position. The wheel tests poll the mark sensor on analog bank 1 channel 8
 * while kWheelPort turns, as a wheel driver would. Refused calls must return -1 and leave the
 * state unchanged.
 */
#include "korvex/sim/controller.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace korvex::sim {
namespace {

// clock is declared before c so it is built first; c keeps using it, and time moves only through
// AdvanceMs.
class ControllerTest : public ::testing::Test {
  protected:
    ManualClock clock;
    Controller c{clock};

    // A refused read marks the test failed without stopping it and returns 0.
    int32_t Pos(int32_t port) {
        int32_t p = 0;
        EXPECT_EQ(c.StepperGetPos(port, &p), 0);
        return p;
    }
};

// Travel at 5000 µs: 250 ms gives 50 counts. 499 ms gives 99, since a partial step does not count,
// and the 500th ms reaches 100 and ends the move.
TEST_F(ControllerTest, MovesAtTheFastRateAndShowsIntermediateCounts) {
    ASSERT_EQ(c.StepperSetSpeedRangeUs(0, 20000, 5000), 0);  // 5 ms per step at travel
    ASSERT_EQ(c.StepperGoto(0, 100), 0);
    EXPECT_TRUE(c.Stepper(0).moving);
    clock.AdvanceMs(250);
    EXPECT_EQ(Pos(0), 50);
    clock.AdvanceMs(249);
    EXPECT_EQ(Pos(0), 99);
    EXPECT_TRUE(c.Stepper(0).moving);
    clock.AdvanceMs(1);
    EXPECT_EQ(Pos(0), 100);
    EXPECT_FALSE(c.Stepper(0).moving);
    // Other ports did not move.
    EXPECT_EQ(Pos(1), 0);
    EXPECT_EQ(Pos(2), 0);
}

TEST_F(ControllerTest, SpeedInMillisecondsAndReversedRangeUseTheFasterRate) {
    // 30 ms sets both fastUs 30000 and speedMs. 150 ms then moves the count 5 steps toward -10.
    ASSERT_EQ(c.StepperSetSpeed(1, 30), 0);
    EXPECT_EQ(c.Stepper(1).fastUs, 30000);
    EXPECT_EQ(c.Stepper(1).speedMs, 30);
    ASSERT_EQ(c.StepperGoto(1, -10), 0);
    clock.AdvanceMs(150);
    EXPECT_EQ(Pos(1), -5);
    // Range given the wrong way round: the smaller value is still the travel rate.
    ASSERT_EQ(c.StepperSetSpeedRangeUs(1, 1000, 8000), 0);
    // The range call makes the rate 1000 µs, so 4 ms adds 4 steps, from -5 to -9.
    clock.AdvanceMs(4);
    EXPECT_EQ(Pos(1), -9);
}

// 100 ms at 10 ms per step gives 10 counts, then 100 ms at 1 ms per step gives 100, 110 in all;
// time already spent is not rescaled.
TEST_F(ControllerTest, SpeedChangeDuringAMoveAppliesFromThatMoment) {
    ASSERT_EQ(c.StepperSetSpeed(0, 10), 0);
    ASSERT_EQ(c.StepperGoto(0, 1000), 0);
    clock.AdvanceMs(100);
    ASSERT_EQ(c.StepperSetSpeed(0, 1), 0);
    clock.AdvanceMs(100);
    EXPECT_EQ(Pos(0), 110);
}

// At the default 10 ms per step, 1234 ms gives 123 whole steps; after the stop, 5000 ms add
// nothing.
TEST_F(ControllerTest, StopHoldsTheCountAtOnce) {
    ASSERT_EQ(c.StepperGoto(0, 500), 0);
    clock.AdvanceMs(1234);
    ASSERT_EQ(c.StepperStop(0), 0);
    const int32_t stopped = Pos(0);
    EXPECT_EQ(stopped, 123);
    clock.AdvanceMs(5000);
    EXPECT_EQ(Pos(0), stopped);
    EXPECT_FALSE(c.Stepper(0).moving);
}

// travel counts shaft steps apart from the counter. SetPos ends the move toward 100 and sets the
// count to 1800, but the 30 steps already turned stay in travel.
TEST_F(ControllerTest, SetPosRedefinesTheCounterWithoutMotion) {
    ASSERT_EQ(c.StepperGoto(2, 100), 0);
    clock.AdvanceMs(300);  // 30 steps of shaft travel
    ASSERT_EQ(c.StepperSetPos(2, 1800), 0);
    clock.AdvanceMs(5000);
    StepperState s = c.Stepper(2);
    EXPECT_EQ(s.position, 1800);
    EXPECT_FALSE(s.moving);
    EXPECT_EQ(s.travel, 30);
}

// For a move up, extreme is compared with the highest count seen; for a move down, with the
// lowest.
struct BacklashCase {
    const char* name;
    MoveKind kind;
    int32_t from, to, backlash;
    int32_t extreme;  // the farthest count reached on the way
};

class BacklashTest : public ControllerTest, public ::testing::WithParamInterface<BacklashCase> {};

TEST_P(BacklashTest, OvershootsThenEndsOnTarget) {
    const BacklashCase& bc = GetParam();
    ASSERT_EQ(c.StepperSetPos(0, bc.from), 0);
    const int32_t rc = bc.kind == MoveKind::Blash ? c.StepperGotoBlash(0, bc.to, bc.backlash)
                                                  : c.StepperGotoODB(0, bc.to, bc.backlash);
    ASSERT_EQ(rc, 0);
    int32_t lo = bc.from, hi = bc.from;
    // At most 1000 polls 10 ms apart (10 s) while the move runs.
    for (int i = 0; i < 1000 && c.Stepper(0).moving; ++i) {
        clock.AdvanceMs(10);
        lo = std::min(lo, Pos(0));
        hi = std::max(hi, Pos(0));
    }
    EXPECT_FALSE(c.Stepper(0).moving);
    EXPECT_EQ(Pos(0), bc.to);
    EXPECT_EQ(bc.to >= bc.from ? hi : lo, bc.extreme);
    EXPECT_EQ(c.Stepper(0).lastKind, bc.kind);
    EXPECT_EQ(c.Stepper(0).lastBacklash, bc.backlash);
    EXPECT_EQ(c.Stepper(0).target, bc.to);
}

// Each move overshoots in its direction of travel by the backlash, then returns: 0 to 100 with 20
// peaks at 120, 200 to 150 with 30 bottoms at 120, 100 to 0 with 15 reaches -15. A backlash of -10
// acts as 10 (peak 50), zero gives no overshoot, and so does a move to the current count.
// lastBacklash keeps the value as passed, -10 included.
INSTANTIATE_TEST_SUITE_P(
    Variants, BacklashTest,
    ::testing::Values(BacklashCase{"BlashUp", MoveKind::Blash, 0, 100, 20, 120},
                      BacklashCase{"BlashDown", MoveKind::Blash, 200, 150, 30, 120},
                      BacklashCase{"OdbUp", MoveKind::Odb, -50, 50, 25, 75},
                      BacklashCase{"OdbDown", MoveKind::Odb, 100, 0, 15, -15},
                      BacklashCase{"NegativeBacklashIsAMagnitude", MoveKind::Blash, 0, 40, -10, 50},
                      BacklashCase{"ZeroBacklashIsPlain", MoveKind::Odb, 0, 40, 0, 40},
                      BacklashCase{"NoMoveNoOvershoot", MoveKind::Blash, 70, 70, 30, 70}),
    [](const auto& info) { return std::string(info.param.name); });

// Scale 1e6 lets the move finish within 1000 ms. The 50-step overshoot past INT32_MAX - 10 would
// pass INT32_MAX, yet the count must still end exactly on the target.
TEST_F(ControllerTest, OvershootNearTheEndOfTheCountRangeIsClamped) {
    ASSERT_EQ(c.SetSpeedScale(1e6), true);
    ASSERT_EQ(c.StepperSetPos(0, INT32_MAX - 100), 0);
    ASSERT_EQ(c.StepperGotoBlash(0, INT32_MAX - 10, 50), 0);
    clock.AdvanceMs(1000);
    EXPECT_EQ(Pos(0), INT32_MAX - 10);
}

// With instant moves the call itself completes the move. travel is 300, the net distance, with no
// overshoot added.
TEST_F(ControllerTest, InstantMovesAndSpeedScale) {
    c.SetInstantMoves(true);
    ASSERT_EQ(c.StepperGotoBlash(0, 300, 40), 0);
    EXPECT_EQ(Pos(0), 300);
    EXPECT_FALSE(c.Stepper(0).moving);
    EXPECT_EQ(c.Stepper(0).travel, 300);

    c.SetInstantMoves(false);
    EXPECT_FALSE(c.SetSpeedScale(0));
    EXPECT_FALSE(c.SetSpeedScale(-2));
    ASSERT_TRUE(c.SetSpeedScale(10));  // 1 ms per step instead of 10
    ASSERT_EQ(c.StepperGoto(0, 400), 0);
    // 50 ms at 1 ms per step moves the count from 300 to 350.
    clock.AdvanceMs(50);
    EXPECT_EQ(Pos(0), 350);
    // Turning instant moves on finishes a move in progress.
    c.SetInstantMoves(true);
    EXPECT_EQ(Pos(0), 400);
}

// Accepted here: model 3, half step 1, wire mode 2, powers 100 and 1024. Model 4, half step 2,
// power 1025 and -1 values are refused. Refused calls keep the last accepted value, and fastUs
// keeps its default 10000 because both speed calls fail.
TEST_F(ControllerTest, MotorSettingsAreKeptAndRangeChecked) {
    EXPECT_EQ(c.StepperSetModel(1, 3), 0);
    EXPECT_EQ(c.StepperSetHalfstep(1, 1), 0);
    EXPECT_EQ(c.StepperSetWireMode(1, 2), 0);
    EXPECT_EQ(c.StepperSetStopPow(1, 100), 0);
    EXPECT_EQ(c.StepperSetMovePow(1, 1024), 0);
    EXPECT_EQ(c.StepperSetModel(1, 4), -1);
    EXPECT_EQ(c.StepperSetHalfstep(1, 2), -1);
    EXPECT_EQ(c.StepperSetWireMode(1, -1), -1);
    EXPECT_EQ(c.StepperSetStopPow(1, 1025), -1);
    EXPECT_EQ(c.StepperSetMovePow(1, -1), -1);
    EXPECT_EQ(c.StepperSetSpeedRangeUs(1, 0, 100), -1);
    EXPECT_EQ(c.StepperSetSpeed(1, 0), -1);
    StepperState s = c.Stepper(1);
    EXPECT_EQ(s.model, 3);
    EXPECT_EQ(s.halfStep, 1);
    EXPECT_EQ(s.wireMode, 2);
    EXPECT_EQ(s.stopPower, 100);
    EXPECT_EQ(s.movePower, 1024);
    EXPECT_EQ(s.fastUs, 10000);
}

TEST_F(ControllerTest, RelaysSetChangeAndPulse) {
    // Starting at -5 shows that the call really wrote the state.
    int32_t st = -5;
    ASSERT_EQ(c.RelioRelaySet(2, 3, 1, &st), 0);
    EXPECT_EQ(st, 1);
    ASSERT_EQ(c.RelioRelayChange(2, 3, &st), 0);
    EXPECT_EQ(st, 0);
    ASSERT_EQ(c.RelioRelayChange(2, 3, &st), 0);
    EXPECT_EQ(st, 1);
    ASSERT_EQ(c.RelioRelaySet(2, 3, 0, &st), 0);
    EXPECT_EQ(st, 0);

    // A 300 ms pulse closes at once and opens when exactly 300 ms have passed, not at 299.
    ASSERT_EQ(c.RelioRelayPulse(1, 7, 300, &st), 0);
    EXPECT_EQ(st, 1);
    clock.AdvanceMs(299);
    ASSERT_EQ(c.RelioRelayRead(1, 7, &st), 0);
    EXPECT_EQ(st, 1);
    clock.AdvanceMs(1);
    ASSERT_EQ(c.RelioRelayRead(1, 7, &st), 0);
    EXPECT_EQ(st, 0);

    // Pulsing a closed relay closes it for the period and then opens it.
    ASSERT_EQ(c.RelioRelaySet(1, 0, 1, &st), 0);
    ASSERT_EQ(c.RelioRelayPulse(1, 0, 100, &st), 0);
    clock.AdvanceMs(100);
    EXPECT_FALSE(c.RelayClosed(1, 0));
    // A change during a pulse toggles and ends the pulse.
    ASSERT_EQ(c.RelioRelayPulse(1, 1, 100, &st), 0);
    ASSERT_EQ(c.RelioRelayChange(1, 1, &st), 0);
    EXPECT_EQ(st, 0);
    ASSERT_EQ(c.RelioRelayChange(1, 1, &st), 0);
    clock.AdvanceMs(500);
    EXPECT_TRUE(c.RelayClosed(1, 1));
    // A zero-length pulse leaves the relay open.
    ASSERT_EQ(c.RelioRelayPulse(0, 2, 0, &st), 0);
    EXPECT_EQ(st, 0);
    // A negative pulse length is refused.
    EXPECT_EQ(c.RelioRelayPulse(0, 2, -1, &st), -1);
}

TEST_F(ControllerTest, InputsDigitalThresholdAndOutputs) {
    struct {
        int32_t raw, digital;
    } cases[] = {{0, 0}, {512, 0}, {513, 1}, {1023, 1}};
    for (const auto& tc : cases) {
        ASSERT_TRUE(c.SetAnalogInput(0, 5, tc.raw));
        int32_t an = -1, dig = -1;
        ASSERT_EQ(c.RelioInputAnRead(0, 5, &an), 0);
        ASSERT_EQ(c.RelioInputDigRead(0, 5, &dig), 0);
        EXPECT_EQ(an, tc.raw);
        EXPECT_EQ(dig, tc.digital) << "raw " << tc.raw;
    }
    // Out-of-range values and port 3 are refused and keep the last accepted value, 1023.
    EXPECT_FALSE(c.SetAnalogInput(0, 5, 1024));
    EXPECT_FALSE(c.SetAnalogInput(0, 5, -1));
    EXPECT_FALSE(c.SetAnalogInput(3, 0, 10));
    EXPECT_EQ(c.AnalogInput(0, 5), 1023);

    ASSERT_EQ(c.WriteDigital(2, 1, 1), 0);
    // The value is stored as given, 7 included; an unwritten pin reads 0.
    ASSERT_EQ(c.WriteDigital(2, 4, 7), 0);
    EXPECT_EQ(c.DigitalOutput(2, 1), 1);
    EXPECT_EQ(c.DigitalOutput(2, 4), 7);
    EXPECT_EQ(c.DigitalOutput(2, 2), 0);

    c.SetInternalTemp(-45);
    c.SetExternalTemp(123);
    int32_t t = 0;
    ASSERT_EQ(c.ReadCalibIntTempSensor(&t), 0);
    EXPECT_EQ(t, -45);
    ASSERT_EQ(c.ReadCalibExtTempSensor(&t), 0);
    EXPECT_EQ(t, 123);
}

TEST_F(ControllerTest, UnpluggedControllerFailsAndFreezesMotion) {
    ConnectionWatch watch;
    // A watch reports 1 for a connection it has not seen, 0 afterwards, and -1 while unplugged.
    EXPECT_EQ(watch.Check(c), 1);
    EXPECT_EQ(watch.Check(c), 0);
    ASSERT_EQ(c.StepperGoto(0, 100), 0);
    clock.AdvanceMs(200);
    c.Unplug();
    EXPECT_EQ(c.TKLCommIsUp(), 0);
    EXPECT_EQ(watch.Check(c), -1);
    int32_t v = 0;
    EXPECT_EQ(c.StepperGetPos(0, &v), -1);
    EXPECT_EQ(c.StepperGoto(0, 5), -1);
    EXPECT_EQ(c.RelioRelayRead(0, 0, &v), -1);
    EXPECT_EQ(c.ReadCalibIntTempSensor(&v), -1);
    // While unplugged the firmware version reads 0, unlike the -1 of other calls.
    EXPECT_EQ(c.SysGetFWVersion(), 0);
    EXPECT_EQ(c.TKLGetLanguage(), 9);  // the hub's language is known without the controller
    clock.AdvanceMs(5000);
    c.Plug();
    // The first connection counts at construction, so one replug makes 2. TKLCommIsUp gives -1
    // when up.
    EXPECT_EQ(c.ConnectCount(), 2u);
    EXPECT_EQ(c.TKLCommIsUp(), -1);
    // Unplugged after 200 ms at 10 ms per step, at 20; the 5000 ms unplugged added nothing.
    EXPECT_EQ(Pos(0), 20);
    EXPECT_EQ(watch.Check(c), 1);
    EXPECT_EQ(watch.Check(c), 0);
    c.Plug();  // already plugged: no new connection
    EXPECT_EQ(watch.Check(c), 0);
}

// A controller that lost power comes back with its counters and motor settings cleared.
TEST_F(ControllerTest, PlugClearedForgetsCountersAndMotorSettingsButNotTheShaft) {
    c.SetInstantMoves(true);
    ASSERT_EQ(c.StepperGoto(2, 700), 0);
    ASSERT_EQ(c.StepperSetModel(2, 3), 0);
    ASSERT_EQ(c.StepperSetMovePow(2, 500), 0);
    ASSERT_EQ(c.StepperSetSpeedRangeUs(2, 4000, 2000), 0);
    // Position returns to 0, model to 0, move power to 1024 and both speeds to 10000 µs, while
    // travel keeps the 700 steps the shaft turned.
    c.PlugCleared();
    EXPECT_EQ(c.ConnectCount(), 2u) << "a new connection even from plugged";
    const StepperState s = c.Stepper(2);
    EXPECT_EQ(s.position, 0);
    EXPECT_EQ(s.model, 0);
    EXPECT_EQ(s.movePower, 1024);
    EXPECT_EQ(s.slowUs, 10000);
    EXPECT_EQ(s.fastUs, 10000);
    EXPECT_EQ(s.travel, 700);
    EXPECT_TRUE(c.Plugged());
}

TEST_F(ControllerTest, HubSettingsAreReported) {
    c.SetLanguage(3082);
    c.SetCommMethod(1);
    c.SetFirmwareVersion(1230);
    EXPECT_EQ(c.TKLGetLanguage(), 3082);
    EXPECT_EQ(c.TKLGetCommMethod(), 1);
    EXPECT_EQ(c.SysGetFWVersion(), 1230);
}

TEST_F(ControllerTest, InjectedFailuresMatchOpPortAndIndex) {
    int32_t st = 0;
    // Without a count the failure repeats for every matching call, and it does not match index 4
    // or port 1.
    c.InjectFailure(Op::RelioRelayRead, 2, 5);
    EXPECT_EQ(c.RelioRelayRead(2, 5, &st), -1);
    EXPECT_EQ(c.RelioRelayRead(2, 5, &st), -1);
    EXPECT_EQ(c.RelioRelayRead(2, 4, &st), 0);
    EXPECT_EQ(c.RelioRelayRead(1, 5, &st), 0);

    // kAny matches any port or index, and the count of 2 is spent across ports 0 and 1.
    c.InjectFailure(Op::StepperGetPos, kAny, kAny, 2);
    EXPECT_EQ(c.StepperGetPos(0, &st), -1);
    EXPECT_EQ(c.StepperGetPos(1, &st), -1);
    EXPECT_EQ(c.StepperGetPos(0, &st), 0);  // used up

    c.InjectFailure(Op::TKLCommIsUp);
    c.InjectFailure(Op::SysGetFWVersion);
    // An injected TKLCommIsUp failure reads as 0, the down value, while SysGetFWVersion gives -1.
    EXPECT_EQ(c.TKLCommIsUp(), 0);
    EXPECT_EQ(c.SysGetFWVersion(), -1);
    c.ClearFailures(Op::TKLCommIsUp);
    EXPECT_EQ(c.TKLCommIsUp(), -1);
    // Two remain, the relay read and firmware entries; the spent StepperGetPos entry is gone.
    EXPECT_EQ(c.Failures().size(), 2u);
    c.ClearFailures();
    EXPECT_EQ(c.RelioRelayRead(2, 5, &st), 0);
    // 1250 is the default firmware version.
    EXPECT_EQ(c.SysGetFWVersion(), 1250);
}

TEST_F(ControllerTest, BadArgumentsFailWithoutEffect) {
    int32_t v = 0;
    // Ports 3, -1 and -2 are refused, as are relay or input index 8 and -1, pins 0 and 9, analog
    // (0, 8) and (1, 7), negative speeds and every null result pointer.
    const int32_t results[] = {
        c.StepperGoto(-1, 10),
        c.StepperGoto(3, 10),
        c.StepperGotoBlash(3, 10, 1),
        c.StepperGotoODB(-2, 10, 1),
        c.StepperGetPos(0, nullptr),
        c.StepperGetPos(3, &v),
        c.StepperSetPos(5, 1),
        c.StepperStop(-1),
        c.StepperSetSpeedRangeUs(0, -5, 100),
        c.StepperSetSpeed(9, 10),
        c.ReadCalibIntTempSensor(nullptr),
        c.ReadCalibExtTempSensor(nullptr),
        c.ReadAnalog(1, 8, nullptr),
        c.ReadAnalog(0, 8, &v),
        c.ReadAnalog(1, 7, &v),
        c.WriteDigital(0, 0, 1),
        c.WriteDigital(0, 9, 1),
        c.WriteDigital(3, 1, 1),
        c.RelioRelayRead(0, 8, &v),
        c.RelioRelayRead(0, -1, &v),
        c.RelioRelayRead(0, 0, nullptr),
        c.RelioRelaySet(3, 0, 1, &v),
        c.RelioRelaySet(0, 0, 1, nullptr),
        c.RelioRelayChange(0, 8, &v),
        c.RelioRelayPulse(0, 0, 10, nullptr),
        c.RelioInputAnRead(0, 8, &v),
        c.RelioInputDigRead(-1, 0, &v),
        c.RelioInputDigRead(0, 0, nullptr),
    };
    for (size_t i = 0; i < std::size(results); ++i) EXPECT_EQ(results[i], -1) << "call " << i;
    EXPECT_EQ(c.Stepper(0).position, 0);
    EXPECT_FALSE(c.Stepper(0).moving);
    EXPECT_EQ(c.Stepper(7).position, 0);
}

// --- the filter-wheel mark sensor ---

constexpr int32_t kAtikMsPerStep = 30;  // the wheel driver's default speed
// At 30 ms per step a 50 ms poll passes one or two steps.
constexpr int32_t kPollMs = 50;         // its poll during a search run

class WheelTest : public ControllerTest {
  protected:
    void SetUp() override {
        // Counter at 1800, so a run down to 0 covers 1800 steps.
        ASSERT_EQ(c.StepperSetSpeed(kWheelPort, kAtikMsPerStep), 0);
        ASSERT_EQ(c.StepperSetPos(kWheelPort, 1800), 0);
    }
    // The wheel's mark sensor: 996 and above is a mark, 995 and below a gap.
    int32_t Read() {
        int32_t v = -1;
        EXPECT_EQ(c.ReadAnalog(1, 8, &v), 0);
        return v;
    }
    // Turns the wheel so that the search direction starts at `phase` (travel only).
    void StartAtPhase(int32_t phase) {
        WheelMarks m = c.GetWheelMarks();
        m.offset = phase;
        ASSERT_TRUE(c.SetWheelMarks(m));
    }
};

TEST_F(WheelTest, ReadingsAreAboveOrBelowTheMarkThreshold) {
    ASSERT_EQ(c.StepperGoto(kWheelPort, 0), 0);
    bool sawMark = false, sawGap = false;
    // One reading per step over 1800 steps, more than a 1200-step turn, so both marks and gaps
    // must show.
    for (int t = 0; t < 1800 * kAtikMsPerStep; t += kAtikMsPerStep) {
        const int32_t v = Read();
        EXPECT_TRUE(v >= 996 || v <= 995);
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 1023);
        sawMark |= v >= 996;
        sawGap |= v <= 995;
        clock.AdvanceMs(kAtikMsPerStep);
    }
    EXPECT_TRUE(sawMark);
    EXPECT_TRUE(sawGap);
}

// Polls like the wheel driver during a search run and returns the counts at which a new mark
// was latched.
std::vector<int32_t> LatchedMarks(ManualClock& clock, Controller& c, int32_t polls) {
    std::vector<int32_t> at;
    bool latched = true;  // a mark under the sensor at the start is not counted
    for (int32_t i = 0; i < polls; ++i) {
        clock.AdvanceMs(kPollMs);
        int32_t v = 0, p = 0;
        EXPECT_EQ(c.ReadAnalog(1, 8, &v), 0);
        EXPECT_EQ(c.StepperGetPos(kWheelPort, &p), 0);
        // A gap re-arms the latch, and the next mark reading records the counter once, so a mark
        // seen over several polls counts once.
        if (v <= 995) {
            latched = false;
        } else if (!latched) {
            latched = true;
            at.push_back(p);
        }
    }
    return at;
}

TEST_F(WheelTest, SixMarksATurnOnePairCloserThanSixtySteps) {
    const int32_t turn = c.GetWheelMarks().turnSteps;
    // Starts 100 steps before the end of a turn and runs one turn down to 600. The 1200 × 30 / 50
    // + 10 = 730 polls (36.5 s) outlast the 36 s move.
    StartAtPhase(turn - 100);  // start between marks
    ASSERT_EQ(c.StepperGoto(kWheelPort, 1800 - turn), 0);
    const auto at = LatchedMarks(clock, c, turn * kAtikMsPerStep / kPollMs + 10);
    ASSERT_EQ(at.size(), 6u);
    int close = 0;
    for (size_t i = 1; i < at.size(); ++i) {
        // Counts fall during the run, so earlier minus later is the positive spacing.
        const int32_t gap = at[i - 1] - at[i];
        if (gap < 60) {
            ++close;
            EXPECT_EQ(i, 1u) << "from phase turn-100 the pair is the first two marks";
        }
    }
    EXPECT_EQ(close, 1);
}

TEST_F(WheelTest, TheDoubleMarkIsFoundWithin1800StepsFromAnyPhase) {
    const int32_t turn = c.GetWheelMarks().turnSteps;
    for (int32_t phase = 0; phase < turn; phase += 7) {
        // A fresh clock and controller per phase keep state from carrying over. 1800 steps are a
        // turn and a half, polled 1800 × 30 / 50 = 1080 times.
        ManualClock local;
        Controller wheel(local);
        WheelMarks m = wheel.GetWheelMarks();
        m.offset = phase;
        ASSERT_TRUE(wheel.SetWheelMarks(m));
        ASSERT_EQ(wheel.StepperSetSpeed(kWheelPort, kAtikMsPerStep), 0);
        ASSERT_EQ(wheel.StepperSetPos(kWheelPort, 1800), 0);
        ASSERT_EQ(wheel.StepperGoto(kWheelPort, 0), 0);
        const auto at = LatchedMarks(local, wheel, 1800 * kAtikMsPerStep / kPollMs);
        bool found = false;
        int32_t last = 0;
        for (int32_t p : at) {
            if (std::abs(last - p) < 60) {
                found = true;
                // The pair must be found before the counter reaches 0.
                EXPECT_GT(p, 0);
                break;
            }
            last = p;
        }
        EXPECT_TRUE(found) << "start phase " << phase;
        // A search run for any other slot needs at most five marks.
        EXPECT_GE(at.size(), 5u) << "start phase " << phase;
    }
}

TEST_F(WheelTest, SensorFollowsTheShaftNotTheCounter) {
    StartAtPhase(0);  // on slot 1's first mark
    EXPECT_GE(Read(), 996);
    // Only the counter changes, so the mark stays under the sensor.
    ASSERT_EQ(c.StepperSetPos(kWheelPort, -5000), 0);
    EXPECT_GE(Read(), 996);
    ASSERT_EQ(c.StepperGoto(kWheelPort, -5000 - 20), 0);  // 20 steps on, past the mark
    // 20 steps at 30 ms per step take 600 ms.
    clock.AdvanceMs(20 * kAtikMsPerStep);
    EXPECT_LE(Read(), 995);
    // Moving back the other way finds the same mark again.
    ASSERT_EQ(c.StepperGoto(kWheelPort, -5000 - 5), 0);
    // 15 steps back take 450 ms and reach the same mark.
    clock.AdvanceMs(15 * kAtikMsPerStep);
    EXPECT_GE(Read(), 996);
    // Other ports' motion does not turn the wheel.
    ASSERT_EQ(c.StepperGoto(0, 40), 0);
    clock.AdvanceMs(10000);
    EXPECT_GE(Read(), 996);
}

TEST_F(WheelTest, MarkModelIsValidated) {
    // A mark at turnSteps, a zero width and a zero turn are each refused, and the refused sets
    // keep the 1200-step turn.
    WheelMarks bad = c.GetWheelMarks();
    bad.marks.push_back(bad.turnSteps);
    EXPECT_FALSE(c.SetWheelMarks(bad));
    bad = c.GetWheelMarks();
    bad.width = 0;
    EXPECT_FALSE(c.SetWheelMarks(bad));
    bad = c.GetWheelMarks();
    bad.turnSteps = 0;
    EXPECT_FALSE(c.SetWheelMarks(bad));
    EXPECT_EQ(c.GetWheelMarks().turnSteps, 1200);
}

}  // namespace
}  // namespace korvex::sim
