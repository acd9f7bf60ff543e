// The least-squares line, the two modes, the check interval and the smallest correction.
#include "focuser/core/tests/FocuserFixture.h"

namespace korvex::focuser {
namespace {

// Each expected line follows from FitLine's normal equations. The comma case reads −2.5 and 7.5,
// giving slope −200 / 10 = −20 and offset 1050 − 20·2.5 = 1000. The three-point case has den 15 −
// 9 = 6, slope (12 − 9) / 6 = 0.5 and offset (15 − 12) / 6 = 0.5.
TEST(CompensationLine, FitsTheTemperaturePointsOnly) {
    const struct {
        const char* what;
        QStringList points;
        std::optional<double> slope;
        double offset;
    } cases[] = {
        {"two points", {"Temp: 10 Focus: 1000", "Temp: 20 Focus: 800"}, -20, 1200},
        {"named point skipped, any order",
         {"Temp: 20 Focus: 800", "Name:Blue filter Focus: 31200", "Temp: 10 Focus: 1000"},
         -20,
         1200},
        {"comma decimals and negative temperatures",
         {"Temp: -2,5 Focus: 1050", "Temp: 7,5 Focus: 850"},
         -20,
         1000},
        {"three points", {"Temp: 0 Focus: 0", "Temp: 1 Focus: 2", "Temp: 2 Focus: 1"}, 0.5, 0.5},
        {"one temperature point", {"Temp: 10 Focus: 1000", "Name:x Focus: 5"}, std::nullopt, 0},
        {"equal temperatures", {"Temp: 10 Focus: 1000", "Temp: 10 Focus: 900"}, std::nullopt, 0},
        {"unreadable texts", {"Temp: warm Focus: 1", "", "Temp: 3 Focus: none"}, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<CompensationLine> line = FitLine(c.points);
        // A missing expected slope stands for no line, so presence must match before any value is
        // compared.
        ASSERT_EQ(line.has_value(), c.slope.has_value());
        if (!line) continue;
        EXPECT_NEAR(line->slope, *c.slope, 1e-9);
        EXPECT_NEAR(line->offset, c.offset, 1e-9);
    }
}

TEST(CompensationLine, PointTextsAndTheirCounts) {
    EXPECT_EQ(TemperaturePointText(-12.5, 4000), "Temp: -12.5 Focus: 4000");
    EXPECT_EQ(NamedPointText(QStringLiteral("Blue filter"), 31200),
              "Name:Blue filter Focus: 31200");
    EXPECT_EQ(PointFocus(QStringLiteral("Name:Blue filter Focus: 31200")), 31200);
    // The name holds a "Focus:" of its own; only the last match is read.
    EXPECT_EQ(PointFocus(QStringLiteral("Name:xxFocus: 7 Focus: 100")), 100)
        << "a name holding Focus: does not stand in for the count";
    EXPECT_EQ(PointFocus(QStringLiteral("Name:a focus: 12")), 12) << "any case";
    EXPECT_EQ(PointFocus(QStringLiteral("Name:a Focus: many")), std::nullopt);
    EXPECT_EQ(PointTemperature(QStringLiteral("Name:Temp: 5 Focus: 1")), std::nullopt);
}

class CompensationTest : public FocuserFixture {
  protected:
    // Activation takes 12 °C as the relative origin. The next tick replaces currentTemp with the
    // sensor reading.
    void Follow(double slope, double offset, bool absolute) {
        state.tcAbsolute = absolute;
        state.currentTemp = 12.0;
        ASSERT_TRUE(compensation.Activate(CompensationLine{slope, offset}));
    }
    // The simulated sensor takes tenths of a degree: 150 reads as 15.0.
    void SetTemp(int32_t tenths) { controller.SetInternalTemp(tenths); }
};

// The rows landing on halves check rounding to even: 2.5 gives 2, 3.5 gives 4, −2.5 gives −2, and
// relative 0.5·5 gives 2.
TEST_F(CompensationTest, TargetsFollowTheLineOrItsParallelRoundedHalvesToEven) {
    const struct {
        bool absolute;
        double slope, offset, oriTemp;
        int32_t oriPos;
        double temp;
        int32_t target;
    } cases[] = {
        {true, -20, 1200, 0, 0, 15.0, 900}, {false, -20, 0, 12.0, 5000, 13.5, 4970},
        {true, 1, 0.5, 0, 0, 2.0, 2},       {true, 1, 1.5, 0, 0, 2.0, 4},
        {true, 1, -2.5, 0, 0, 0, -2},       {false, 0.5, 0, 0, 0, 5.0, 2},
    };
    for (const auto& c : cases) {
        FocuserState s;
        s.tcAbsolute = c.absolute;
        s.tcPendiente = c.slope;
        s.tcOffset = c.offset;
        s.tcOriTemp = c.oriTemp;
        s.tcOriPos = c.oriPos;
        s.currentTemp = c.temp;
        EXPECT_EQ(CompensationTarget(s), c.target) << c.slope << " " << c.temp;
    }
}

TEST_F(CompensationTest, AbsoluteModeMovesOnTheNextTickAndThenWaitsTheInterval) {
    state.tcCheckEvery = 2;  // 8 ticks
    SetTemp(150);
    // One tick first so currentTemp holds the sensor's 15.0 before activation.
    Ticks(1);
    Follow(-20, 1200, true);
    // This tick sets currentTemp to 15, and the absolute line gives −20·15 + 1200 = 900.
    Ticks(1);
    EXPECT_EQ(state.targetPosition, 900);

    SetTemp(100);  // line at 1000
    // After a move the next check is the (4 * 2 + 2)-th tick.
    Ticks(9);
    EXPECT_EQ(state.position, 900);
    EXPECT_EQ(state.targetPosition, 900);
    Ticks(1);
    EXPECT_EQ(state.targetPosition, 1000);
}

// tcCheckEvery 1 makes an interval of 4. From 0 the count reaches 5 after five ticks and the sixth
// tick checks, giving (13.5 − 12)·−20 + 5000 = 4970.
TEST_F(CompensationTest, RelativeModeWaitsAFullIntervalFromActivation) {
    state.tcCheckEvery = 1;
    SetTemp(120);
    Ticks(1);
    state.position = 5000;
    hw.SetFocuserPosition(5000);
    Follow(-20, 0, false);
    SetTemp(135);
    Ticks(5);
    EXPECT_EQ(state.targetPosition, 5000);
    Ticks(1);
    EXPECT_EQ(state.targetPosition, 4970);
}

TEST_F(CompensationTest, CorrectionsBelowTheMinimumAreLookedAtAgainEveryTick) {
    // With tcCheckEvery 0, only tcMinDelta can hold a move back.
    state.tcCheckEvery = 0;
    state.tcMinDelta = 5;
    hw.SetFocuserPosition(1000);
    SetTemp(0);
    Ticks(1);
    Follow(-1, 996, true);  // 4 steps away
    Ticks(3);
    EXPECT_EQ(state.targetPosition, 1000);
    state.tcOffset = 995;  // 5 away
    Ticks(1);
    EXPECT_EQ(state.targetPosition, 995);
    // TCCheckEvery 0: after a move the next check comes two ticks later.
    state.tcOffset = 985;
    Ticks(1);
    EXPECT_EQ(state.targetPosition, 995);
    Ticks(1);
    EXPECT_EQ(state.targetPosition, 985);
}

TEST_F(CompensationTest, LinkDownRunsNoStepAndDoesNotCount) {
    state.tcCheckEvery = 1;
    // Relative mode starts the count at 0, so any tick that reached Step would raise it.
    Follow(0, 100, false);
    controller.Unplug();
    Ticks(20);
    EXPECT_EQ(state.compTickCount, 0);
}

TEST_F(CompensationTest, ActivationWithoutAProfileOrPointsIsReportedAndLeftOff) {
    // No profile is selected, so FitSelected yields no line and the failure reaches the message
    // box.
    device.SetTempComp(true);
    EXPECT_FALSE(state.tempCompActive);
    EXPECT_FALSE(box);
    ASSERT_EQ(boxes.Asked().size(), 1u);
    EXPECT_EQ(boxes.Asked()[0].text,
              "Make sure you have an active temperature compensation profile\n"
              "with at least 2 data points temperature / posititon");
    EXPECT_EQ(boxes.Asked()[0].title, "Attention");
}

TEST_F(CompensationTest, TempCompLetAsksForAnActivationOnlyWhenItWasOff) {
    std::vector<std::pair<bool, bool>> asked;
    // This handler replaces the fixture's, so it only records the let's arguments and activates
    // nothing.
    device.SetTempCompBox(
        [&](bool ticked, bool activate) { asked.emplace_back(ticked, activate); });
    device.SetTempComp(true);
    device.SetTempComp(true);
    device.SetTempComp(false);
    EXPECT_EQ(asked,
              (std::vector<std::pair<bool, bool>>{{true, true}, {true, false}, {false, false}}));
}

TEST_F(CompensationTest, AQuietReportTakesThePlaceOfTheMessageBox) {
    QString reported;
    compensation.SetQuietReport([&](const QString& text) { reported = text; });
    // With no line, the report goes through the quiet callback and the box service is never asked.
    EXPECT_FALSE(compensation.BoxClicked(true, std::nullopt));
    EXPECT_TRUE(boxes.Asked().isEmpty());
    EXPECT_TRUE(reported.startsWith("Make sure you have an active temperature compensation"));
}

TEST_F(CompensationTest, StartingResumesTheStoredCompensationWithoutANewFit) {
    compensation.SetStarting(true);
    state.tempCompActive = true;
    state.tcPendiente = 3;
    // The stored active flag and slope survive start-up even though no line is passed.
    EXPECT_TRUE(compensation.BoxClicked(true, std::nullopt));
    EXPECT_TRUE(state.tempCompActive);
    EXPECT_DOUBLE_EQ(state.tcPendiente, 3);
    EXPECT_TRUE(boxes.Asked().isEmpty());
}

}  // namespace
}  // namespace korvex::focuser
