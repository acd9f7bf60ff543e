// The control loop on the simulated controller: reads every fifth tick, the pins' states over
// successive temperatures, writes only on change, the staggered duty cycle, link loss.
#include <algorithm>
#include <array>

#include "pinbypin/core/tests/PinByPinFixture.h"

namespace korvex::pinbypin {
namespace {

using Writes = std::vector<std::string>;

// Adds a setup that isolates one automatic pin, so each test sees only that pin's writes.
class PinControlTest : public PinByPinFixture {
  protected:
    // Every pin forced off except pin index `index`, which runs automatic.
    void OnlyAutomatic(int index, int16_t reference, int16_t activate, int16_t deactivate) {
        // Assumes the phase is a multiple of five on entry; five ticks keep it so, and callers
        // then tick in fives.
        for (int i = 0; i < kPins; ++i) state.operatingMode[i] = operating::Off;
        state.operatingMode[index] = operating::Auto;
        state.pinMode[index] = reference;
        state.deltaToActivate[index] = activate;
        state.deltaToDeActivate[index] = deactivate;
        Ticks(5);  // the forced-off pins take their first write; the next tick reads
        TakeWrites();
    }
};

// The first tick runs at phase 0, a reading phase.
TEST_F(PinControlTest, SensorsAreReadOnTheFirstTickAndEveryFifthAfter) {
    SetTemperatures(215, 300);
    Ticks(1);
    EXPECT_EQ(state.internalTemp, 215);
    EXPECT_EQ(state.externalTemp, 300);
    SetTemperatures(100, 100);
    korvex::testing::gLinkCalls.clear();
    Ticks(4);
    EXPECT_EQ(state.internalTemp, 215) << "phases 1..4 read nothing";
    // No calibrated read was even attempted on those ticks.
    EXPECT_EQ(korvex::testing::CallsStartingWith("ReadCalib").size(), 0u);
    Ticks(1);
    EXPECT_EQ(state.internalTemp, 100);
    EXPECT_EQ(state.externalTemp, 100);
}

TEST_F(PinControlTest, OffsetIsAddedToTheInternalReadingAndAFailedReadKeepsTheLastValues) {
    // An offset of 2 whole degrees adds 20 tenths, so 215 becomes 235.
    state.sIntOffset = 2;
    SetTemperatures(215, 300);
    Ticks(1);
    EXPECT_EQ(state.internalTemp, 235);

    // An injected failure of the calibrated internal read; the reading tick then stops before
    // reading the external sensor.
    controller.InjectFailure(sim::Op::ReadCalibIntTempSensor, sim::kAny, sim::kAny, 1);
    SetTemperatures(100, 100);
    korvex::testing::gLinkCalls.clear();
    // In five ticks the reading phase comes round once.
    Ticks(5);
    EXPECT_EQ(state.internalTemp, 235);
    EXPECT_EQ(state.externalTemp, 300) << "no external read after a failed internal one";
    EXPECT_TRUE(korvex::testing::CallsStartingWith("ReadCalibExt").empty());
}

TEST_F(PinControlTest, DeltaReferenceSwitchesWithHysteresisAndWritesOnlyChanges) {
    // Activate 6 above deactivate 2 makes the band rising.
    OnlyAutomatic(0, reference::Delta, 6, 2);
    const struct {
        int32_t delta;
        Writes writes;
        int16_t pinState;
    } steps[] = {
        {1, {"WriteDigital(2,1,0)"}, 0},  // first evaluation outside the band: written off
        {4, {}, 0},
        {6, {"WriteDigital(2,1,1)"}, 1},
        {4, {}, 1},
        {2, {"WriteDigital(2,1,0)"}, 0},
        {4, {}, 0},
    };
    // Start from an unapplied pin, as after start-up.
    state.pinState[0] = -1;
    // Each step reads once, and four more ticks bring the phase back to a reading phase.
    for (const auto& s : steps) {
        SCOPED_TRACE("delta " + std::to_string(s.delta));
        // External minus internal is 10 * delta tenths, so the delta is exactly s.delta degrees.
        SetTemperatures(200, 200 + 10 * s.delta);
        // The reading tick shows the change; the other four may hold the duty cycle's rewrite.
        Ticks(1);
        // Only a change is written; a step inside the band writes nothing on its reading tick.
        EXPECT_EQ(TakeWrites(), s.writes);
        EXPECT_EQ(state.pinState[0], s.pinState);
        Ticks(4);
        TakeWrites();
    }
}

TEST_F(PinControlTest, EachReferenceSwitchesWithHysteresisOnItsOwnValue) {
    // The compared value over six readings; the other temperature is far off, so that a pin
    // compared with the wrong value would not follow.
    const struct {
        const char* what;
        int16_t reference, activate, deactivate;
        int32_t values[6];
        int16_t states[6];
    } cases[] = {
        {"delta, rising", reference::Delta, 6, 2, {1, 4, 6, 4, 2, 4}, {0, 0, 1, 1, 0, 0}},
        {"external, rising", reference::AbsExternal, 6, 2, {1, 4, 6, 4, 2, 4}, {0, 0, 1, 1, 0, 0}},
        {"internal, rising", reference::AbsInternal, 6, 2, {1, 4, 6, 4, 2, 4}, {0, 0, 1, 1, 0, 0}},
        {"external, falling", reference::AbsExternal, 2, 6, {7, 4, 2, 4, 6, 4}, {0, 0, 1, 1, 0, 0}},
        {"internal, falling",
         reference::AbsInternal,
         -3,
         0,
         {1, -1, -3, -1, 0, -1},
         {0, 0, 1, 1, 0, 0}},
    };
    // In the falling external case, 7 reaches deactivate 6 so the pin is off, 2 reaches activate 2
    // so it is on, and 4 keeps the state in between.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OnlyAutomatic(1, c.reference, c.activate, c.deactivate);
        // The pin is unapplied again, so each case's first reading, outside its band, sets the
        // state afresh.
        state.pinState[1] = -1;
        for (int step = 0; step < 6; ++step) {
            const int32_t v = 10 * c.values[step];
            if (c.reference == reference::Delta) SetTemperatures(-400, -400 + v);
            if (c.reference == reference::AbsExternal) SetTemperatures(900, v);
            if (c.reference == reference::AbsInternal) SetTemperatures(v, -900);
            // Five ticks from a reading phase give one read, then four ticks that hold the result.
            Ticks(5);
            EXPECT_EQ(state.pinState[1], c.states[step]) << "value " << c.values[step];
            // Pin index 1 drives output channel 2.
            EXPECT_EQ(controller.DigitalOutput(port::Third, 2), c.states[step]);
        }
    }
}

TEST_F(PinControlTest, HalfDegreesRoundToTheEvenNeighbourInEveryReference) {
    // Thresholds 4 and 2: 2.5 degrees is 2 (off), 3.5 is 4 (on); rounding halves up would switch
    // on at 2.5, truncation would never reach 4.
    const int16_t references[] = {reference::Delta, reference::AbsExternal, reference::AbsInternal};
    for (const int16_t r : references) {
        SCOPED_TRACE("reference " + std::to_string(r));
        OnlyAutomatic(3, r, 4, 2);
        state.pinState[3] = -1;
        // 25 tenths is 2.5, which rounds to 2 and is off at deactivate 2; 35 is 3.5, which rounds
        // to 4 and is on at activate 4.
        for (const auto& [tenths, expected] : {std::pair{25, 0}, {35, 1}, {25, 0}}) {
            if (r == reference::Delta) SetTemperatures(-400, -400 + tenths);
            if (r == reference::AbsExternal) SetTemperatures(900, tenths);
            if (r == reference::AbsInternal) SetTemperatures(tenths, -900);
            Ticks(5);
            EXPECT_EQ(state.pinState[3], expected) << tenths << " tenths";
            EXPECT_EQ(controller.DigitalOutput(port::Third, 4), expected);
        }
    }
}

TEST_F(PinControlTest, AbsoluteInternalWithEqualThresholdsIsOffOnTheThreshold) {
    OnlyAutomatic(2, reference::AbsInternal, 5, 5);
    // Internal 50 is 5, where both tests hold and off wins; 40 is 4, at or below 5, so on; 60 is
    // 6, at or above 5, so off.
    for (const auto& [internal, expected] : {std::pair{50, 0}, {40, 1}, {60, 0}}) {
        SetTemperatures(internal, 999);
        Ticks(5);
        EXPECT_EQ(state.pinState[2], expected) << "internal " << internal;
    }
}

TEST_F(PinControlTest, SlowDutyCycleOnPinOneRunsSevenOfTenTicks) {
    for (int i = 0; i < kPins; ++i) state.operatingMode[i] = operating::Off;
    state.operatingMode[1] = operating::On;
    state.slowPwm[1] = 3;
    Ticks(1);  // phase 0 -> 1: pin index 1 turns on but waits for its cycle start
    EXPECT_EQ(state.indicator[1], Indicator::Duty);
    EXPECT_EQ(state.indicatorSlowPwm[1], 3);
    Writes first = TakeWrites();
    // A duty-cycle pin is not written on its change; its output waits for DutyWrite.
    EXPECT_EQ(std::count(first.begin(), first.end(), "WriteDigital(2,2,1)"), 0);

    std::string trace;  // output of channel 2 after each tick, phases 2..1
    for (int tick = 0; tick < 10; ++tick) {
        Ticks(1);
        // The trace covers phases 2..9 then 0 and 1: on at 2, off at 9, where 7 ticks plus slowPwm
        // 3 make 10.
        trace += static_cast<char>('0' + controller.DigitalOutput(port::Third, 2));
    }
    EXPECT_EQ(trace, "1111111000");
}

TEST_F(PinControlTest, DutyCyclesOfTheFourPinsAreStaggeredByTwoTicks) {
    state.operatingMode = {operating::On, operating::On, operating::On, operating::On, 0};
    // SlowPWM values 1, 5, 9 and 3 give 90, 50, 10 and 70 percent.
    state.slowPwm = {1, 5, 9, 3, 0};
    Ticks(10);  // phase 0 again: every pin has passed its first cycle start
    TakeWrites();
    std::array<std::string, kPins> trace;  // each output after the ticks to phases 1..0, twice
    for (int tick = 0; tick < 20; ++tick) {
        Ticks(1);
        for (int i = 0; i < kPins; ++i) {
            trace[i] += static_cast<char>('0' + controller.DigitalOutput(port::Third, i + 1));
        }
    }
    // Pin i is switched on at phase 2i and off after 10 - SlowPWM ticks.
    EXPECT_EQ(trace[0], "11111111011111111101");  // 90 %: on 0..8
    EXPECT_EQ(trace[1], "01111100000111110000");  // 50 %: on 2..6
    EXPECT_EQ(trace[2], "00010000000001000000");  // 10 %: on 4 only
    EXPECT_EQ(trace[3], "11000111111100011111");  // 70 %: on 6..2
    const Writes writes = TakeWrites();
    // Channel 1 is switched on at phase 0 and off at phase 9 once in each of the two cycles.
    EXPECT_EQ(std::count(writes.begin(), writes.end(), "WriteDigital(2,1,1)"), 2);
    EXPECT_EQ(std::count(writes.begin(), writes.end(), "WriteDigital(2,1,0)"), 2);
    EXPECT_EQ(writes.size(), 16u) << "one on and one off per pin and cycle, nothing else";
}

TEST_F(PinControlTest, SteadyOnPinIsRewrittenAtItsCycleStartOnly) {
    for (int i = 0; i < kPins; ++i) state.operatingMode[i] = operating::Off;
    state.operatingMode[3] = operating::On;
    // On the first tick each off pin is written 0 and the steady-on pin is written 1 at once, each
    // as a change from its starting state.
    Ticks(1);
    const Writes firstTick = {"WriteDigital(2,1,0)", "WriteDigital(2,2,0)", "WriteDigital(2,3,0)",
                              "WriteDigital(2,4,1)"};
    EXPECT_EQ(TakeWrites(), firstTick);
    EXPECT_EQ(state.indicator[3], Indicator::On);
    EXPECT_EQ(state.indicator[0], Indicator::Off);
    // Twenty ticks pass phase 6, pin index 3's cycle start, twice; the off pins are unchanged and
    // get nothing.
    Ticks(20);
    EXPECT_EQ(TakeWrites(), (Writes{"WriteDigital(2,4,1)", "WriteDigital(2,4,1)"}));
}

TEST_F(PinControlTest, LinkDownSkipsEvaluationButThePhaseKeepsCounting) {
    for (int i = 0; i < kPins; ++i) state.operatingMode[i] = operating::Off;
    Ticks(1);
    EXPECT_EQ(state.connection, ConnectionShown::Connected);
    TakeWrites();

    controller.Unplug();
    state.operatingMode[0] = operating::On;
    // Three ticks from phase 1 end at phase 4; with communication down, nothing evaluates pin 0.
    Ticks(3);
    EXPECT_EQ(state.pwmPhase, 4);
    EXPECT_EQ(state.pinState[0], 0);
    // Having connected before, the loss shows Unconnected rather than Waiting.
    EXPECT_EQ(state.connection, ConnectionShown::Unconnected);
    EXPECT_TRUE(TakeWrites().empty());

    controller.Plug();
    // The first tick back sees pin 0 change from 0 to 1; the other pins stay off and are not
    // written.
    Ticks(1);
    EXPECT_EQ(state.connection, ConnectionShown::Connected);
    EXPECT_EQ(TakeWrites(), Writes{"WriteDigital(2,1,1)"}) << "only the change is written";
}

TEST_F(PinControlTest, WaitingUntilTheFirstConnection) {
    PinByPinState fresh;
    OuterWorldControl freshHw{fresh, link, port::Third};
    PinControl freshControl{fresh, freshHw};
    controller.Unplug();
    // With no connection yet, a down link shows Waiting.
    freshControl.PollTick(false);
    EXPECT_EQ(fresh.connection, ConnectionShown::Waiting);
    // After ConfigureController the same down link shows Unconnected.
    freshHw.ConfigureController();
    freshControl.PollTick(false);
    EXPECT_EQ(fresh.connection, ConnectionShown::Unconnected);
}

TEST_F(PinControlTest, LanguageRedrawRewritesSteadyOnPinsOnly) {
    state.operatingMode = {operating::On, operating::On, operating::Off, operating::Off, 0};
    // Pin index 1 is on with a duty cycle; pin index 0 is steady on.
    state.slowPwm[1] = 4;
    Ticks(1);
    TakeWrites();
    control.UpdatePinDisplay();
    // Only the steady-on pin is rewritten; the duty-cycle pin might be in the off part of its
    // cycle.
    EXPECT_EQ(TakeWrites(), Writes{"WriteDigital(2,1,1)"});
    // The redraw keeps Duty for the duty-cycle pin and maps off pins to Off.
    EXPECT_EQ(state.indicator[1], Indicator::Duty);
    EXPECT_EQ(state.indicator[2], Indicator::Off);
}

}  // namespace
}  // namespace korvex::pinbypin
