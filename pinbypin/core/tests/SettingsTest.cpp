// The stored values: names, order, defaults and fallbacks.
#include "pinbypin/core/tests/PinByPinFixture.h"

namespace korvex::pinbypin {
namespace {

using korvex::testing::CallsStartingWith;

// Writes raw strings straight into the fixture's settings store, so ReadSettings meets them
// exactly as stored, damaged values included, and reads them back for the write test.
class PinSettingsTest : public PinByPinFixture {
  protected:
    // ASSERT_TRUE in a void helper only leaves the helper on failure; the calling test goes on
    // unless it is wrapped in ASSERT_NO_FATAL_FAILURE.
    void Store(const char* name, const char* value) {
        ASSERT_TRUE(settings.Save({}, QString::fromLatin1(name), QString::fromLatin1(value)));
    }
    QString Stored(const QString& name) const { return settings.Read({}, name); }
};

TEST_F(PinSettingsTest, MissingValuesTakeTheirDefaultsAndEveryPinStartsUnapplied) {
    // A value stored as empty counts as missing, so pin 2 still gets the activation default of 6.
    Store("DeltaToActivate2", "");
    Store("SIntOffset", "warm");
    PinByPinState loaded;
    // Filling with 1 shows that ReadSettings resets every pin's entry to -1, while index 4, past
    // the pins, keeps the 1.
    loaded.pinState.fill(1);
    ReadSettings(settings, loaded);
    for (int i = 0; i < kPins; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(loaded.pinMode[i], 0);
        EXPECT_EQ(loaded.deltaToActivate[i], 6);
        EXPECT_EQ(loaded.deltaToDeActivate[i], 2);
        EXPECT_EQ(loaded.operatingMode[i], operating::Auto);
        EXPECT_EQ(loaded.slowPwm[i], 0);
        EXPECT_EQ(loaded.pinState[i], -1);
        EXPECT_TRUE(loaded.pinName[i].isEmpty());
    }
    EXPECT_EQ(loaded.pinState[4], 1) << "the fifth entry is no pin";
    EXPECT_EQ(loaded.sIntOffset, 0);
    EXPECT_FALSE(loaded.isV2);
}

TEST_F(PinSettingsTest, DamagedValuesTakeTheirDefaultsAndDecimalsRoundHalvesToEven) {
    const struct {
        const char* name;
        const char* stored;
        // Exactly one of global and table is set per case: global for a state-wide value, table
        // for a per-pin array.
        int16_t PinByPinState::*global;  // or a pin's entry below
        PinTable PinByPinState::*table;
        int16_t expected;
    } cases[] = {
        {"DeltaToActivate0", "six", nullptr, &PinByPinState::deltaToActivate, 6},
        {"DeltaToDeActivate0", "4,5", nullptr, &PinByPinState::deltaToDeActivate, 2},
        {"DeltaToActivate2", "7.5", nullptr, &PinByPinState::deltaToActivate, 8},  // halves
        {"DeltaToActivate3", "8.5", nullptr, &PinByPinState::deltaToActivate, 8},  // to even
        {"DeltaToActivate1", "70000", nullptr, &PinByPinState::deltaToActivate, 6},
        {"OperatingMode0", "on", nullptr, &PinByPinState::operatingMode, operating::Auto},
        {"OperatingMode1", "5", nullptr, &PinByPinState::operatingMode, operating::Auto},
        {"OperatingMode2", "-1", nullptr, &PinByPinState::operatingMode, operating::Auto},
        {"SlowPWM0", "10", nullptr, &PinByPinState::slowPwm, 0},
        {"SlowPWM1", "-3", nullptr, &PinByPinState::slowPwm, 0},
        {"SlowPWM2", "9", nullptr, &PinByPinState::slowPwm, 9},
        {"PinMode0", "3", nullptr, &PinByPinState::pinMode, reference::Delta},
        {"PinMode1", "delta", nullptr, &PinByPinState::pinMode, reference::Delta},
        {"PinMode2", "2", nullptr, &PinByPinState::pinMode, reference::AbsInternal},
        {"SIntOffset", "1e9", &PinByPinState::sIntOffset, nullptr, 0},
    };
    // All cases are stored before a single ReadSettings, so they are checked against one and the
    // same read.
    for (const auto& c : cases) Store(c.name, c.stored);
    ReadSettings(settings, state);
    for (const auto& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        // The pin index is the name's last character, for example "SlowPWM2" gives 2. This only
        // works while pin numbers have one digit.
        const int16_t value = c.global ? state.*c.global : (state.*c.table)[name.right(1).toInt()];
        EXPECT_EQ(value, c.expected) << c.name << " = " << c.stored;
    }
}

TEST_F(PinSettingsTest, ReadsPinByPinThenOffsetAndGeneration) {
    Store("PinName1", "Dew heater");
    Store("DeltaToDeActivate3", "-4");
    Store("SlowPWM0", "3");
    Store("OperatingMode2", "0");
    Store("SIntOffset", "-2");
    Store("IsV2", "1");
    // Clearing the recorded calls leaves only this ReadSettings's registry reads to count and
    // order.
    korvex::testing::gLinkCalls.clear();
    ReadSettings(settings, state);
    EXPECT_EQ(state.pinName[1], "Dew heater");
    EXPECT_EQ(state.deltaToDeActivate[3], -4);
    EXPECT_EQ(state.slowPwm[0], 3);
    EXPECT_EQ(state.operatingMode[2], operating::On);
    EXPECT_EQ(state.sIntOffset, -2);
    EXPECT_TRUE(state.isV2);

    std::vector<std::string> names;
    // The setting name is taken as the text between the first and second comma of each recorded
    // call.
    for (const std::string& call : CallsStartingWith("ReadFromRegHKCU")) {
        const auto comma = call.find(',');
        names.push_back(call.substr(comma + 1, call.find(',', comma + 1) - comma - 1));
    }
    // There are 4 pins with 6 values each, which is 24 reads, followed by SIntOffset at index 24
    // and IsV2 at index 25.
    ASSERT_EQ(names.size(), 26u);
    const std::vector<std::string> pin0 = {"PinMode0",         "PinName0",
                                           "DeltaToActivate0", "DeltaToDeActivate0",
                                           "OperatingMode0",   "SlowPWM0"};
    // Within a pin the order is mode, name, the two thresholds, operating mode and then slow PWM.
    // The next pin starts at index 6.
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 6), pin0);
    EXPECT_EQ(names[6], "PinMode1");
    EXPECT_EQ(names[24], "SIntOffset");
    EXPECT_EQ(names[25], "IsV2");
}

TEST_F(PinSettingsTest, WritesAPinsSixValuesUnderTheirNames) {
    state.pinName[2] = "Fan";
    state.deltaToActivate[2] = 3;
    state.deltaToDeActivate[2] = 7;
    // Off is stored as "1", the same number its radio position has. On is 0 and Auto is 2.
    state.operatingMode[2] = operating::Off;
    state.slowPwm[2] = 9;
    state.pinMode[2] = reference::AbsExternal;
    SavePinSettings(settings, state, 2);
    state.isV2 = true;
    SaveIsV2(settings, state);
    state.sIntOffset = 3;
    SaveIntOffset(settings, state);
    const struct {
        const char* name;
        const char* value;
    } expected[] = {{"PinMode2", "1"},
                    {"PinName2", "Fan"},
                    {"DeltaToActivate2", "3"},
                    {"DeltaToDeActivate2", "7"},
                    {"OperatingMode2", "1"},
                    {"SlowPWM2", "9"},
                    {"IsV2", "1"},
                    {"SIntOffset", "3"}};
    for (const auto& e : expected) {
        EXPECT_EQ(Stored(QString::fromLatin1(e.name)), e.value) << e.name;
    }
    // SavePinSettings writes only the given pin's six names, so pin 1 keeps nothing stored.
    EXPECT_TRUE(Stored(QStringLiteral("PinMode1")).isEmpty()) << "other pins untouched";
}

}  // namespace
}  // namespace korvex::pinbypin
