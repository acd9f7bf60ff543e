// The relay box settings table on the store: defaults of a fresh key, the refresh period's
// range rule, the load order, and what the dialogs and shutdown write.
#include "relaybox/core/tests/RelayBoxFixture.h"

namespace korvex::relaybox {
namespace {

using korvex::testing::CallsStartingWith;
using korvex::testing::gLinkCalls;

class SettingsTest : public RelayBoxFixture {
  protected:
    void Store(const QString& subkey, const QString& name, const QString& value) {
        ASSERT_TRUE(settings.Save(subkey, name, value));
    }
    // Reads into a fresh state, so every value comes from the store or from ReadSettings' defaults
    // and not from the fixture's state.
    RelayBoxState Reread() {
        RelayBoxState fresh;
        ReadSettings(settings, fresh);
        return fresh;
    }
};

// Default names and labels are one-based: index 0 gets Relay1, Open1 and Closed1.
TEST_F(SettingsTest, FreshKeyGivesNumberedNamesAndLabels) {
    for (int i = 0; i < kItems; ++i) {
        const QString n = QString::number(i + 1);
        EXPECT_EQ(state.relays[i].name, "Relay" + n);
        EXPECT_EQ(state.relays[i].openLabel, "Open" + n);
        EXPECT_EQ(state.relays[i].closedLabel, "Closed" + n);
        EXPECT_EQ(state.sensors[i].name, "Sensor" + n);
        EXPECT_EQ(state.sensors[i].openLabel, "Open" + n);
        EXPECT_EQ(state.sensors[i].closedLabel, "Closed" + n);
        EXPECT_FALSE(state.relays[i].pulsed);
        EXPECT_EQ(state.relays[i].pulsePeriod, 2000);
        EXPECT_FALSE(state.relays[i].isProtected);
        EXPECT_FALSE(state.sensors[i].analog);
        EXPECT_EQ(state.sensors[i].analogMin, 512);
        EXPECT_EQ(state.sensors[i].analogMax, 1024);
    }
    EXPECT_EQ(state.refreshPeriod, 1000);
    EXPECT_FALSE(state.sensorScriptsOn);
    EXPECT_FALSE(state.relayScriptsOn);
}

// Refresh is read under IPData. Values from 10 to 60000 are kept. Numbers below or above that
// range give 50, and text that is not a number, including empty or spaces, gives 1000.
TEST_F(SettingsTest, RefreshPeriodRangeRule) {
    const struct {
        const char* stored;
        int32_t period;
    } cases[] = {{"5", 50},     {"9", 50},  {"10", 10},   {"60000", 60000}, {"70000", 50},
                 {"abc", 1000}, {"", 1000}, {"  ", 1000}, {"250", 250}};
    for (const auto& c : cases) {
        Store(QStringLiteral("IPData"), QStringLiteral("Refresh"), QString::fromLatin1(c.stored));
        EXPECT_EQ(Reread().refreshPeriod, c.period) << c.stored;
    }
    // Only the subkey counts.
    Store({}, QStringLiteral("Refresh"), QStringLiteral("300"));
    // The Refresh stored without a subkey is ignored, so the last IPData value of 250 still holds.
    EXPECT_EQ(Reread().refreshPeriod, 250);
}

// Stored key names use the zero-based index, so Relay2 lands in relays[2] while the defaults are
// one-based. Blank text falls back to the default label Open3. "Falso" reads as false and "yes" as
// true. A period that is not a number gives 2000.
TEST_F(SettingsTest, StoredValuesAndBlankOnes) {
    Store({}, QStringLiteral("Relay2"), QStringLiteral("Roof motor"));
    Store({}, QStringLiteral("RelayOpen2"), QStringLiteral("  "));
    Store({}, QStringLiteral("RelayPulsed2"), QStringLiteral("Falso"));
    Store({}, QStringLiteral("RelayProtected2"), QStringLiteral("yes"));
    Store({}, QStringLiteral("RelayPulsePeriod2"), QStringLiteral("abc"));
    Store({}, QStringLiteral("SensIsAnalog7"), QStringLiteral("1"));
    Store({}, QStringLiteral("SensAnalogMin7"), QStringLiteral("100"));
    Store({}, QStringLiteral("SensorScripts"), QStringLiteral("1"));
    const RelayBoxState s = Reread();
    EXPECT_EQ(s.relays[2].name, "Roof motor");
    EXPECT_EQ(s.relays[2].openLabel, "Open3");
    EXPECT_FALSE(s.relays[2].pulsed);
    EXPECT_TRUE(s.relays[2].isProtected);
    EXPECT_EQ(s.relays[2].pulsePeriod, 2000);
    EXPECT_TRUE(s.sensors[7].analog);
    EXPECT_EQ(s.sensors[7].analogMin, 100);
    EXPECT_TRUE(s.sensorScriptsOn);
    EXPECT_FALSE(s.relayScriptsOn);
}

// Twelve names are read per item, item by item, for 8 items, which makes 96 reads. Refresh,
// SensorScripts and RelayScripts then follow at positions 96 to 98.
TEST_F(SettingsTest, LoadsItemByItemThenTheProcessWideValues) {
    gLinkCalls.clear();
    Reread();
    std::vector<std::string> names;
    for (const std::string& call : CallsStartingWith("ReadFromRegHKCU")) {
        // ReadFromRegHKCU(path,name,*,...)
        const size_t first = call.find(',');
        // Takes the text between the first and second comma. For example,
        // "ReadFromRegHKCU(path,Relay0,*,...)" gives Relay0.
        names.push_back(call.substr(first + 1, call.find(',', first + 1) - first - 1));
    }
    ASSERT_EQ(names.size(), size_t{8 * 12 + 3});
    const std::vector<std::string> first = {"Relay0",        "Sensor0",           "RelayOpen0",
                                            "RelayClosed0",  "SensorOpen0",       "SensorClosed0",
                                            "RelayPulsed0",  "RelayPulsePeriod0", "RelayProtected0",
                                            "SensIsAnalog0", "SensAnalogMin0",    "SensAnalogMax0",
                                            "Relay1"};
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 13), first);
    EXPECT_EQ(names[96], "Refresh");
    EXPECT_EQ(names[97], "SensorScripts");
    EXPECT_EQ(names[98], "RelayScripts");
}

TEST_F(SettingsTest, DialogsAndShutdownWriteTheirValues) {
    state.relays[2] =
        Relay{QStringLiteral("Lamp"), QStringLiteral("off"), QStringLiteral("on"), true, 750, true};
    state.sensors[4].analog = true;
    state.sensors[4].analogMax = 900;
    state.refreshPeriod = 50;
    state.relayScriptsOn = true;
    gLinkCalls.clear();
    SaveRelaySettings(settings, state, 2);
    EXPECT_EQ(CallsStartingWith("SaveToRegHKCU").size(), 6u);
    SaveSensorSettings(settings, state, 4);
    SaveRefreshPeriod(settings, state);
    SaveScriptSwitches(settings, state);
    const auto stored = [&](const QString& subkey, const char* name) {
        return settings.Read(subkey, QString::fromLatin1(name));
    };
    EXPECT_EQ(stored({}, "Relay2"), "Lamp");
    EXPECT_EQ(stored({}, "RelayOpen2"), "off");
    EXPECT_EQ(stored({}, "RelayClosed2"), "on");
    EXPECT_EQ(stored({}, "RelayPulsed2"), "1");
    EXPECT_EQ(stored({}, "RelayPulsePeriod2"), "750");
    EXPECT_EQ(stored({}, "RelayProtected2"), "1");
    EXPECT_EQ(stored({}, "SensIsAnalog4"), "1");
    EXPECT_EQ(stored({}, "SensAnalogMax4"), "900");
    // Saving a sensor writes its name too, here still the default Sensor5.
    EXPECT_EQ(stored({}, "Sensor4"), "Sensor5");
    EXPECT_EQ(stored(QStringLiteral("IPData"), "Refresh"), "50");
    EXPECT_EQ(stored({}, "RelayScripts"), "1");
    EXPECT_EQ(stored({}, "SensorScripts"), "0");
    EXPECT_TRUE(stored({}, "Relay3").isEmpty());  // only the edited item
}

// An empty saved name reads back as blank and gets the default Relay1 again.
TEST_F(SettingsTest, EmptyStoredNameGivesTheDefaultAgain) {
    state.relays[0].name.clear();
    SaveRelaySettings(settings, state, 0);
    EXPECT_EQ(Reread().relays[0].name, "Relay1");
}

}  // namespace
}  // namespace korvex::relaybox
