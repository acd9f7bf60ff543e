// The stored values of a profile: defaults, fallbacks, the compensation rows that exist only
// while compensating, the write order, the clamp at load and the move-rate upgrade.
#include "focuser/core/tests/FocuserFixture.h"

namespace korvex::focuser {
namespace {

// Fixture for the stored values; it adds only the profile key the fixture's settings use when no
// profile is selected, and every Store and Stored here goes through it.
class SettingsTest : public FocuserFixture {
  protected:
    // The first-run test expects currentProfileKey to equal this key.
    const QString def = QStringLiteral("TCP:Default");
};

// Nothing is stored before the fixture loads, so each expected value is the load's own default.
TEST_F(SettingsTest, FirstRunTakesEveryDefaultAndSetsTheCounterTo25000) {
    EXPECT_EQ(state.currentProfileKey, def);
    EXPECT_EQ(state.position, 25000);
    EXPECT_EQ(state.maxStep, 50000);
    EXPECT_EQ(state.minStep, 0);
    EXPECT_DOUBLE_EQ(state.stepSize, 4.0);
    EXPECT_EQ(state.buttonStepInc, 26);
    EXPECT_EQ(state.moveRate, 10000);
    EXPECT_EQ(state.maxDuty, 1024);
    EXPECT_EQ(state.tcCheckEvery, 1800);
    EXPECT_EQ(state.tcMinDelta, 5);
    EXPECT_FALSE(state.tempCompActive);
    // The controller's counter is checked as well as the state, so the load must write its
    // position out; 25000 is midway between minStep 0 and maxStep 50000.
    EXPECT_EQ(Stepper().position, 25000);
}

// Each case is either unreadable text or a number out of range (ButtonStepInc 40000, StepSize -3,
// TCCheckEvery 99999, MoveRate 1e99), and each is replaced by its default, not clamped:
// ButtonStepInc 40000 reads as 26, not as some maximum.
TEST_F(SettingsTest, DamagedValuesFallBackToTheirDefaults) {
    const struct {
        const char* name;
        const char* stored;
    } cases[] = {
        {"MaxStep", "lots"},       {"ButtonStepInc", "40000"}, {"StepSize", "-3"},
        {"TCCheckEvery", "99999"}, {"TCMinDelta", "x"},        {"MoveRate", "1e99"},
        {"Backlash", ""},
    };
    // All seven damaged values are written before one load, so that single LoadSettings call must
    // reject every one of them.
    for (const auto& c : cases)
        Store(def, QString::fromLatin1(c.name), QString::fromLatin1(c.stored));
    inicio.LoadSettings();
    EXPECT_EQ(state.maxStep, 50000);
    EXPECT_EQ(state.buttonStepInc, 26);
    EXPECT_DOUBLE_EQ(state.stepSize, 4.0);
    EXPECT_EQ(state.tcCheckEvery, 1800);
    EXPECT_EQ(state.tcMinDelta, 5);
    EXPECT_EQ(state.moveRate, 10000);
    EXPECT_EQ(state.backlash, 0);
}

// Unlike a damaged value, an out-of-range Position is clamped, not replaced: 60000 reads as
// maxStep 50000 rather than the default 25000, and the controller's counter is set to the clamped
// value.
TEST_F(SettingsTest, AStoredPositionBeyondTheLimitsIsClampedAndWrittenIntoTheController) {
    Store(def, QStringLiteral("Position"), QStringLiteral("60000"));
    // A comma as the decimal separator must still parse: "2,5" reads as 2.5.
    Store(def, QStringLiteral("StepSize"), QStringLiteral("2,5"));
    inicio.LoadSettings();
    EXPECT_EQ(state.position, 50000);
    EXPECT_EQ(Stepper().position, 50000);
    EXPECT_DOUBLE_EQ(state.stepSize, 2.5);
}

TEST_F(SettingsTest, CompensationLineAndOriginAreStoredAndReadOnlyWhileCompensating) {
    // The line and its origin are set while tempCompActive is still false, so the first save shows
    // these rows are skipped while not compensating.
    state.tcPendiente = -20.5;
    state.tcOffset = 1200;
    state.tcOriTemp = -3.25;
    state.tcOriPos = 4321;
    inicio.SaveSettings();
    EXPECT_EQ(Stored(def, QStringLiteral("TCPendiente")), QString()) << "not while off";

    state.tempCompActive = true;
    // Discards the calls recorded so far so that the next Take sees only the second save's writes.
    Take("");
    inicio.SaveSettings();
    std::vector<std::string> names;
    for (const std::string& call : Take("SaveToRegHKCU")) {
        // The value name lies between the first and second comma of each recorded call; with
        // commas at indexes 1 and 10, substr(2, 8) takes it.
        const size_t comma = call.find(',');
        names.push_back(call.substr(comma + 1, call.find(',', comma + 1) - comma - 1));
    }
    // The write order is fixed at 23 names, with the four line rows between TempCompActive and
    // TCCheckEvery.
    EXPECT_EQ(names,
              (std::vector<std::string>{
                  "Position",       "MaxStep",       "MinStep",    "StepSize",  "Backlash",
                  "LastMoveWasInc", "ButtonStepInc", "RevButtons", "MoveRate",  "StoppedDuty",
                  "MaxDuty",        "Model",         "Halfstep",   "StepMode",  "ExtProbeInUse",
                  "TempCompActive", "TCPendiente",   "TCOffset",   "TCOriTemp", "TCOriPos",
                  "TCCheckEvery",   "TCMinDelta",    "TCAbsolute"}));

    // A fresh state read back from the store proves the four line values round-trip while
    // TempCompActive is stored as true.
    FocuserState loaded;
    ReadSettings(settings, loaded);
    EXPECT_TRUE(loaded.tempCompActive);
    EXPECT_DOUBLE_EQ(loaded.tcPendiente, -20.5);
    EXPECT_DOUBLE_EQ(loaded.tcOffset, 1200);
    EXPECT_DOUBLE_EQ(loaded.tcOriTemp, -3.25);
    EXPECT_EQ(loaded.tcOriPos, 4321);

    // With compensation stored as off, ReadSettings leaves the caller's tcPendiente of 7 in place
    // rather than loading the stored -20.5.
    Store(def, QStringLiteral("TempCompActive"), QStringLiteral("0"));
    FocuserState off;
    off.tcPendiente = 7;
    ReadSettings(settings, off);
    EXPECT_DOUBLE_EQ(off.tcPendiente, 7) << "the line keeps its value while not compensating";
}

// Each pass rewrites all four line rows to 1.5, then makes exactly one of them unreadable; a
// single bad row must be enough to load with compensation off.
TEST_F(SettingsTest, ACompensatingProfileWithoutItsLineLoadsWithCompensationOff) {
    for (const char* missing : {"TCPendiente", "TCOffset", "TCOriTemp", "TCOriPos"}) {
        // Names the damaged row in any failure message from this pass.
        SCOPED_TRACE(missing);
        Store(def, QStringLiteral("TempCompActive"), QStringLiteral("1"));
        for (const char* name : {"TCPendiente", "TCOffset", "TCOriTemp", "TCOriPos"})
            Store(def, QString::fromLatin1(name), QStringLiteral("1.5"));
        Store(def, QString::fromLatin1(missing), QStringLiteral("warm"));
        FocuserState loaded;
        ReadSettings(settings, loaded);
        EXPECT_FALSE(loaded.tempCompActive);
    }
}

// At 4.4.0 the rates are multiplied by 1000 (10 to 10000, 4 to 4000); at 4.5.0 they stay but
// RegVer is still rewritten; an empty or current RegVer changes nothing.
TEST_F(SettingsTest, UpgradeConvertsMoveRatesOfEveryProfileFromOlderVersionsOnly) {
    const struct {
        const char* regVer;
        const char* rateA;
        const char* rateB;
        bool written;
    } cases[] = {
        {"4.4.0", "10000", "4000", true},
        {"4.5.0", "10", "4", true},
        {"", "10", "4", false},
        {"4.7.0", "10", "4", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.regVer);
        // Each pass restores RegVer, the two-profile list and both rates, because the previous
        // pass may have rewritten them.
        Store({}, QStringLiteral("RegVer"), QString::fromLatin1(c.regVer));
        Store({}, QStringLiteral("TempCompProfiles"), QStringLiteral("2"));
        Store({}, QStringLiteral("TCP1"), QStringLiteral("Red"));
        Store({}, QStringLiteral("TCP2"), QStringLiteral("Blue"));
        // A profile's values sit under "TCP:" followed by the name stored in TCPn.
        Store(QStringLiteral("TCP:Red"), QStringLiteral("MoveRate"), QStringLiteral("10"));
        Store(QStringLiteral("TCP:Blue"), QStringLiteral("MoveRate"), QStringLiteral("4"));
        UpgradeRegistrationVersion(settings, QStringLiteral("4.7.0"));
        EXPECT_EQ(Stored(QStringLiteral("TCP:Red"), QStringLiteral("MoveRate")), c.rateA);
        EXPECT_EQ(Stored(QStringLiteral("TCP:Blue"), QStringLiteral("MoveRate")), c.rateB);
        // RegVer becomes the target version only in the cases that convert or rewrite.
        EXPECT_EQ(Stored({}, QStringLiteral("RegVer")),
                  c.written ? QStringLiteral("4.7.0") : QString::fromLatin1(c.regVer));
    }
}

// With no TempCompProfiles stored, the upgrade converts the default profile's key instead.
TEST_F(SettingsTest, UpgradeWithoutProfilesConvertsTheDefaultSettings) {
    Store({}, QStringLiteral("RegVer"), QStringLiteral("4.2.1"));
    EXPECT_TRUE(UpgradeRegistrationVersion(settings, QStringLiteral("4.7.0")));
    // A missing MoveRate is taken as 10 and converted: 10 * 1000 = 10000.
    EXPECT_EQ(Stored(def, QStringLiteral("MoveRate")), "10000") << "missing reads 10 ms";
    Store({}, QStringLiteral("RegVer"), QStringLiteral("4.2.1"));
    // 3000000 * 1000 would be 3000000000; the upgrade rejects it and writes 10000 instead.
    Store(def, QStringLiteral("MoveRate"), QStringLiteral("3000000"));
    UpgradeRegistrationVersion(settings, QStringLiteral("4.7.0"));
    EXPECT_EQ(Stored(def, QStringLiteral("MoveRate")), "10000") << "too large for microseconds";
}

}  // namespace
}  // namespace korvex::focuser
