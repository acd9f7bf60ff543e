// The configuration dialog's rules without widgets: fill, field checks, apply, new position.
#include "RotatorFixture.h"
#include "korvex/store.h"
#include "rotator/core/SetupRules.h"

namespace korvex::rotator::testing {
namespace {

// What the dialog shows for the default state, as a base for one-field changes.
SetupFields Defaults() { return FillSetup(RotatorState{}, false); }

// A percent is power × 100 / 1024, rounded: 10 gives 0.98, shown as "1"; 5 gives 0.49, shown as
// "0"; 15 gives 1.46, shown as "1". Zone bounds are shown in whole degrees, with halves going to
// the even neighbour: 180.5 shows "180" and 181.5 shows "182".
TEST(SetupRules, FillShowsPercentsAndWholeDegrees) {
    struct Case {
        int32_t power;
        const char* percent;
    };
    for (const Case c : {Case{1024, "100"}, Case{512, "50"}, Case{10, "1"}, Case{0, "0"},
                         Case{5, "0"}, Case{15, "1"}}) {
        RotatorState state;
        state.movingPower = c.power;
        state.stoppedPower = c.power;
        const SetupFields fields = FillSetup(state, false);
        EXPECT_EQ(fields.maxDuty, c.percent) << c.power;
        EXPECT_EQ(fields.stoppedDuty, c.percent) << c.power;
    }
    struct Zone {
        double bound;
        const char* shown;
    };
    for (const Zone z :
         {Zone{180.0001, "180"}, Zone{180.5, "180"}, Zone{181.5, "182"}, Zone{12.49, "12"}}) {
        RotatorState state;
        state.zoneLow = z.bound;
        state.zoneHigh = z.bound;
        const SetupFields fields = FillSetup(state, false);
        EXPECT_EQ(fields.zoneLow, z.shown) << z.bound;
        EXPECT_EQ(fields.zoneHigh, z.shown) << z.bound;
    }
    RotatorState state;
    state.stepsPerDegree = 12.5;
    state.wiringMode = 3;
    state.backlashMode = kBacklashOneDirection;
    state.applyOneDirectionOn = kApplyOnDecreasing;
    // The second argument of FillSetup becomes the always-on-top field.
    const SetupFields fields = FillSetup(state, true);
    EXPECT_EQ(fields.stepsPerDegree, "12.5");
    EXPECT_EQ(fields.wiringMode, 3);
    // Both enum options are shown as list index 1.
    EXPECT_EQ(fields.backlashMode, 1);
    EXPECT_EQ(fields.applyOneDirectionOn, 1);
    EXPECT_TRUE(fields.alwaysOnTop);
}

TEST(SetupRules, FieldChecksOnFocusLoss) {
    struct Case {
        // Each check takes the text left in a box and returns the text the box should show
        // afterwards.
        QString (*check)(const QString&);
        const char* typed;
        const char* after;
    };
    // An out-of-range or non-numeric moving percent becomes "100" and a stopped percent becomes
    // "0". A rate of 0 or less, or one that is not a number, becomes "10000".
    const Case cases[] = {
        {CheckMaxDutyBox, "50", "50"},     {CheckMaxDutyBox, "150", "100"},
        {CheckMaxDutyBox, "-1", "100"},    {CheckMaxDutyBox, "abc", "100"},
        {CheckMaxDutyBox, "0", "0"},       {CheckStoppedDutyBox, "101", "0"},
        {CheckStoppedDutyBox, "", "0"},    {CheckStoppedDutyBox, "20", "20"},
        {CheckMoveRateBox, "0", "10000"},  {CheckMoveRateBox, "-5", "10000"},
        {CheckMoveRateBox, "x1", "10000"}, {CheckMoveRateBox, "2000", "2000"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.check(c.typed), c.after) << c.typed;
}

TEST(SetupRules, ApplyZoneBounds) {
    struct Case {
        const char* low;
        const char* high;
        double zoneLow;
        double zoneHigh;
    };
    // Bounds are kept within 1 to 359 and the pair ends ordered, low first. Text that is not a
    // number gives 180 and is then ordered with the other bound, as in −10 and 20.
    const Case cases[] = {
        {"0", "400", 1, 359},   {"200", "100", 100, 200}, {"abc", "", 180, 180},
        {"360", "0", 1, 359},   {"12,5", "90", 12.5, 90}, {"359", "359", 359, 359},
        {"-10", "20", 20, 180},  // no signs: the minus makes the text fall back
    };
    for (const Case& c : cases) {
        // Starting from the default fields means only the two zone boxes differ between cases.
        SetupFields fields = Defaults();
        fields.zoneLow = c.low;
        fields.zoneHigh = c.high;
        RotatorState state;
        ApplySetupFields(fields, state);
        EXPECT_EQ(state.zoneLow, c.zoneLow) << c.low << " " << c.high;
        EXPECT_EQ(state.zoneHigh, c.zoneHigh) << c.low << " " << c.high;
    }
}

TEST(SetupRules, ApplyRatesPowersAndNumbers) {
    struct Case {
        const char* what;
        std::function<void(SetupFields&)> edit;
        std::function<bool(const RotatorState&)> check;
    };
    // Whichever rate is larger becomes slowRate. Percent to power is percent × 1024 / 100,
    // rounded, so 50 gives 512 and 33 gives 337.92, which rounds to 338.
    const Case cases[] = {
        {"rates swapped when the slow one is smaller",
         [](SetupFields& f) {
             f.moveRateMin = "2000";
             f.moveRateMax = "8000";
         },
         [](const RotatorState& s) { return s.slowRate == 8000 && s.fastRate == 2000; }},
        {"rates kept in order",
         [](SetupFields& f) {
             f.moveRateMin = "8000";
             f.moveRateMax = "2000";
         },
         [](const RotatorState& s) { return s.slowRate == 8000 && s.fastRate == 2000; }},
        {"rates of 0 or less or not numbers become 10000",
         [](SetupFields& f) {
             f.moveRateMin = "0";
             f.moveRateMax = "zz";
         },
         [](const RotatorState& s) { return s.slowRate == 10000 && s.fastRate == 10000; }},
        {"50 % is 512", [](SetupFields& f) { f.maxDuty = "50"; },
         [](const RotatorState& s) { return s.movingPower == 512; }},
        {"33 % rounds to 338", [](SetupFields& f) { f.stoppedDuty = "33"; },
         [](const RotatorState& s) { return s.stoppedPower == 338; }},
        {"moving percent out of range is 100", [](SetupFields& f) { f.maxDuty = "150"; },
         [](const RotatorState& s) { return s.movingPower == 1024; }},
        {"stopped percent not a number is 0", [](SetupFields& f) { f.stoppedDuty = "hot"; },
         [](const RotatorState& s) { return s.stoppedPower == 0; }},
        {"steps per degree 0 becomes 1", [](SetupFields& f) { f.stepsPerDegree = "0"; },
         [](const RotatorState& s) { return s.stepsPerDegree == 1; }},
        {"steps per degree not a number becomes 1", [](SetupFields& f) { f.stepsPerDegree = "x"; },
         [](const RotatorState& s) { return s.stepsPerDegree == 1; }},
        {"steps per degree with a comma", [](SetupFields& f) { f.stepsPerDegree = "22,5"; },
         [](const RotatorState& s) { return s.stepsPerDegree == 22.5; }},
        {"backlash beyond 16 bits falls back to 0", [](SetupFields& f) { f.backlash = "40000"; },
         [](const RotatorState& s) { return s.backlash == 0; }},
        {"backlash", [](SetupFields& f) { f.backlash = "30"; },
         [](const RotatorState& s) { return s.backlash == 30; }},
        {"options",
         [](SetupFields& f) {
             f.wiringMode = 2;
             f.backlashMode = 1;
             f.applyOneDirectionOn = 1;
             f.motorModel = 3;
             f.halfStep = 1;
         },
         [](const RotatorState& s) {
             return s.wiringMode == 2 && s.backlashMode == kBacklashOneDirection &&
                    s.applyOneDirectionOn == kApplyOnDecreasing && s.motorModel == 3 &&
                    s.halfStep == 1;
         }},
        {"list indexes out of range keep the state",
         [](SetupFields& f) {
             f.wiringMode = -1;
             f.motorModel = 4;
         },
         [](const RotatorState& s) { return s.wiringMode == 1 && s.motorModel == 2; }},
    };
    // Every case starts from wiringMode 1 and motorModel 2, so the out-of-range case can show that
    // ApplySetupFields leaves both unchanged.
    for (const Case& c : cases) {
        RotatorState state;
        state.wiringMode = 1;
        state.motorModel = 2;
        SetupFields fields = FillSetup(state, false);
        c.edit(fields);
        ApplySetupFields(fields, state);
        EXPECT_TRUE(c.check(state)) << c.what;
    }
}

// These values survive a fill and apply exactly: whole-degree zones, 41.5 shown as "41.5", and 512
// shown as 50 %, which applies back to 512.
TEST(SetupRules, FillThenApplyChangesNothing) {
    RotatorState state;
    state.stepsPerDegree = 41.5;
    state.zoneLow = 90;
    state.zoneHigh = 270;
    state.backlash = 12;
    state.backlashMode = kBacklashOneDirection;
    state.movingPower = 512;
    state.slowRate = 9000;
    state.fastRate = 1200;
    state.wiringMode = 3;
    RotatorState applied = state;
    ApplySetupFields(FillSetup(state, false), applied);
    EXPECT_EQ(applied, state);
}

TEST(SetupRules, NewPositionValidation) {
    struct Case {
        const char* typed;
        std::optional<int32_t> value;
    };
    // Accepted positions run from 0 to 359 inclusive. "12.5" is cut to 12, while 360, negatives,
    // empty text and non-numbers give no value.
    const Case cases[] = {{"90", 90},           {"0", 0},
                          {"359", 359},         {"360", std::nullopt},
                          {"-1", std::nullopt}, {"abc", std::nullopt},
                          {"", std::nullopt},   {"12.5", 12}};
    for (const Case& c : cases) EXPECT_EQ(ValidateNewPosition(c.typed), c.value) << c.typed;
}

TEST(SetupRules, ZoneCheckOrdersTheBoxes) {
    // Non-numeric text becomes 180 before ordering, so "x" and "90" give the range 90 to 180.
    EXPECT_EQ(CheckZoneBoxes("200", "100").from, 100);
    EXPECT_EQ(CheckZoneBoxes("200", "100").to, 200);
    EXPECT_EQ(CheckZoneBoxes("x", "90").from, 90);
    EXPECT_EQ(CheckZoneBoxes("x", "90").to, 180);
}

// Uses the full fixture so ApplySetup can be seen reaching the store and the simulated controller.
class ApplySetupTest : public RotatorFixture {};

TEST_F(ApplySetupTest, OkSavesPushesAndStores) {
    SetupFields fields = FillSetup(state, false);
    fields.alwaysOnTop = true;
    fields.maxDuty = "50";
    fields.moveRateMin = "2000";
    fields.moveRateMax = "8000";
    fields.zoneLow = "0";
    fields.zoneHigh = "400";
    bool alwaysOnTop = false;
    // ApplySetup reports the always-on-top choice through its out-parameter.
    inicioRotator->ApplySetup(fields, alwaysOnTop);

    EXPECT_TRUE(alwaysOnTop);
    const std::string key = "Software\\Vantaro\\Korvex\\KorvexRotator.Rotator";
    // AlwaysOnTop is stored under the program key itself, while the settings go under its
    // "Default" subkey.
    EXPECT_EQ(store::Get(key, "AlwaysOnTop"), std::optional<std::string>("1"));
    EXPECT_EQ(store::Get(key + "\\Default", "MaxDuty"), std::optional<std::string>("512"));
    // The rates were typed as slow 2000 and fast 8000, so they are swapped and MoveRateMin stores
    // the larger, 8000.
    EXPECT_EQ(store::Get(key + "\\Default", "MoveRateMin"), std::optional<std::string>("8000"));
    // The typed bounds 0 and 400 are stored as 1 and 359.
    EXPECT_EQ(store::Get(key + "\\Default", "FZMin"), std::optional<std::string>("1"));
    EXPECT_EQ(store::Get(key + "\\Default", "FZMax"), std::optional<std::string>("359"));
    const sim::StepperState motor = controller.Stepper(kPort);
    // The applied power and rates also reach the controller's stepper on kPort, not only the
    // store.
    EXPECT_EQ(motor.movePower, 512);
    EXPECT_EQ(motor.slowUs, 8000);
    EXPECT_EQ(motor.fastUs, 2000);
    // "AlwaysOnTop" is saved first, before the settings.
    const auto saves = CallsStartingWith("SaveToRegHKCU(");
    ASSERT_FALSE(saves.empty());
    EXPECT_NE(saves.front().find(",AlwaysOnTop,1"), std::string::npos);
}

}  // namespace
}  // namespace korvex::rotator::testing
