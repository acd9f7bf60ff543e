// The pure control rules: rounding, the compared value, hysteresis and the duty cycle.
#include <gtest/gtest.h>

#include "pinbypin/core/PinRules.h"

namespace korvex::pinbypin {
namespace {

TEST(PinRules, TemperaturesRoundToWholeDegreesHalvesToEven) {
    const struct {
        int32_t external, internal, delta;
    } cases[] = {
        {215, 200, 2},                                  // 1.5
        {225, 200, 2},                                  // 2.5
        {235, 200, 4},                                  // 3.5
        {214, 200, 1},  {216, 200, 2}, {175, 200, -2},  // -2.5
        {165, 200, -4},                                 // -3.5
        {200, 200, 0},
    };
    // Half degrees go to the even neighbour in both signs: 1.5 and 2.5 give 2, 3.5 gives 4, -2.5
    // gives -2 and -3.5 gives -4.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.external) + " - " + std::to_string(c.internal));
        EXPECT_EQ(TempDelta(c.external, c.internal), c.delta);
    }
    EXPECT_EQ(WholeDegrees(235), 24);
    // -5 tenths is -0.5, which rounds to 0.
    EXPECT_EQ(WholeDegrees(-5), 0);
}

TEST(PinRules, ControlValueFollowsTheReference) {
    // External 31.5, internal 20.5: delta 11, external 32, internal 20.
    EXPECT_EQ(ControlValue(0, 315, 205), 11);
    EXPECT_EQ(ControlValue(1, 315, 205), 32);
    EXPECT_EQ(ControlValue(2, 315, 205), 20);
}

TEST(PinRules, NextPinStateForcedAndWithHysteresis) {
    const struct {
        const char* what;
        int16_t state, mode;
        int32_t value;
        int16_t activate, deactivate, expected;
    } cases[] = {
        {"forced on", 0, 0, -50, 6, 2, 1},
        {"forced off", 1, 1, 50, 6, 2, 0},
        {"unknown mode keeps", 1, 7, -50, 6, 2, 1},
        {"rising: at activate", 0, 2, 6, 6, 2, 1},
        {"rising: between keeps on", 1, 2, 4, 6, 2, 1},
        {"rising: between keeps off", 0, 2, 4, 6, 2, 0},
        {"rising: at deactivate", 1, 2, 2, 6, 2, 0},
        {"rising: between keeps unapplied", -1, 2, 4, 6, 2, -1},
        {"falling: at activate", 0, 2, 2, 2, 6, 1},
        {"falling: between keeps", 1, 2, 4, 2, 6, 1},
        {"falling: at deactivate", 1, 2, 6, 2, 6, 0},
        {"tie: on the threshold is off", 1, 2, 5, 5, 5, 0},
        {"tie: below is on", 0, 2, 4, 5, 5, 1},
        {"tie: above is off", 1, 2, 6, 5, 5, 0},
    };
    // Modes are 0 forced on, 1 forced off and 2 automatic; any other mode returns the state
    // unchanged, and -1 survives inside the band.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A tie of 5 and 5 takes the else branch: at or below 5 turns the pin on, then at or above
        // 5 turns it off, so exactly 5 ends off.
        EXPECT_EQ(NextPinState(c.state, c.mode, c.value, c.activate, c.deactivate), c.expected);
    }
}

TEST(PinRules, DutyCycleStartsAtTwiceThePinIndexAndStaysOnTenMinusSlowTicks) {
    const struct {
        int index;
        int16_t slow;
        const char* writes;  // phases 0..9: '1' on, '0' off, '.' nothing
    } cases[] = {
        {0, 0, "1........."}, {1, 0, "..1......."},
        {1, 3, "..1......0"},  // on at 2, off at 9: 7 of 10 ticks
        {3, 9, "......10.."},  // on at 6 for one tick
        {2, 5, "....1....0"},
    };
    // Index 3 starts at phase 6 and, with slowPwm 9, is written off one tick later; index 2 with
    // slowPwm 5 runs phases 4..8 and goes off at 9.
    for (const auto& c : cases) {
        std::string got;
        // Each phase's DutyWrite result is drawn as one character.
        for (int16_t phase = 0; phase < kDutyTicks; ++phase) {
            const auto w = DutyWrite(phase, c.index, c.slow);
            got += w ? static_cast<char>('0' + *w) : '.';
        }
        EXPECT_EQ(got, c.writes) << "pin index " << c.index << ", SlowPWM " << c.slow;
    }
    // DutyPercent(3) is 100 - 30.
    EXPECT_EQ(DutyPercent(3), 70);
}

}  // namespace
}  // namespace korvex::pinbypin
