// The settings table engine: conversions, conditional rows, indexed names, own subkeys,
// upgrades, rules after a read, and write orders.
#include <gtest/gtest.h>

#include <array>

#include "framework/core/SettingsTable.h"
#include "korvex/store.h"
#include "korvex/testing/TempHome.h"

namespace korvex {
namespace {

// One relay's settings; Model holds three of them, filled by the Indexed rows.
struct Item {
    QString name;
    bool pulsed = false;
    int32_t period = 0;
};

struct Model {
    int32_t position = 0;
    int16_t buttonStep = 0;
    int32_t halfStep = 0;
    bool compensating = false;
    double slope = 0;
    double stepSize = 0;
    int32_t refresh = 0;
    std::array<Item, 3> items;
};

// The device key in the store, which the DriverSettings for "Test.Device" reads under; Put and Get
// build the same path by hand.
const QString kKey = QStringLiteral("Software\\Vantaro\\Korvex\\Test.Device");

class SettingsTableTest : public ::testing::Test {
  protected:
    // Binds the link to the in-process store and builds one table covering every row kind. When
    // ties the row before it (TCPendiente) to compensating, and InSubkey moves the row before it
    // (Refresh) to "IPData". Rows are read in this order, so TempCompActive has already been read
    // when TCPendiente's condition is tested.
    SettingsTableTest() {
        link.ReadFromRegHKCU = &store::ReadValue;
        link.SaveToRegHKCU = &store::SaveValue;
        table.Long("Position", &Model::position, 25000)
            .Short("ButtonStepInc", &Model::buttonStep, 26)
            .Flag("Halfstep", &Model::halfStep, 0)
            .Bool("TempCompActive", &Model::compensating, false)
            .CReal("TCPendiente", &Model::slope, -1)
            .When(&Model::compensating)
            .Real("StepSize", &Model::stepSize, 4, QStringLiteral("4.0"))
            .Long("Refresh", &Model::refresh, 1000)
            .InSubkey(QStringLiteral("IPData"))
            .After([](Model& m, int) {
                // Out-of-range refresh values become 50: stored 9 and 60001 both read as 50, while
                // 10 stays 10.
                if (m.refresh < 10 || m.refresh > 60000) m.refresh = 50;
            })
            .Indexed<QString>(
                "Relay", SettingKind::Text, 3,
                [](Model& m, int i) -> QString& { return m.items[i].name; },
                [](int i) { return QStringLiteral("Relay%1").arg(i + 1); })
            .Indexed<bool>(
                "RelayPulsed", SettingKind::Bool, 3,
                [](Model& m, int i) -> bool& { return m.items[i].pulsed; },
                [](int) { return false; })
            .Indexed<int32_t>(
                "RelayPulsePeriod", SettingKind::Long, 3,
                [](Model& m, int i) -> int32_t& { return m.items[i].period; },
                [](int) { return 2000; });
    }

    // Writes straight into the store, bypassing the table, so reads see exactly the stored text.
    static void Put(const QString& subkey, const char* name, const char* value) {
        const QString key = subkey.isEmpty() ? kKey : kKey + "\\" + subkey;
        ASSERT_TRUE(store::Set(key.toStdString(), name, value));
    }
    static std::optional<std::string> Get(const QString& subkey, const char* name) {
        const QString key = subkey.isEmpty() ? kKey : kKey + "\\" + subkey;
        return store::Get(key.toStdString(), name);
    }

    korvex::testing::TempHome home;
    LinkTable link;
    DriverSettings settings{link, QStringLiteral("Test.Device")};
    SettingsTable<Model> table;
    // The subkey the table reads and writes, apart from rows that have a subkey of their own.
    const QString sub = QStringLiteral("TCP:Default");
};

// With nothing stored, each row that is read takes its default.
TEST_F(SettingsTableTest, MissingValuesGiveTheDefaults) {
    Model m;
    m.slope = 7;  // a conditional row that is not read keeps its field
    table.Read(settings, sub, m);
    EXPECT_EQ(m.position, 25000);
    EXPECT_EQ(m.buttonStep, 26);
    EXPECT_EQ(m.slope, 7);
    EXPECT_EQ(m.stepSize, 4.0);
    EXPECT_EQ(m.refresh, 1000);
    EXPECT_EQ(m.items[0].name, "Relay1");
    EXPECT_EQ(m.items[2].name, "Relay3");
    EXPECT_EQ(m.items[1].period, 2000);
}

// Each case stores one raw text and reads it into a fresh Model. Values outside the field's type
// fall back to the default (40000 in a Short, 99999999999 in a Long), and fractions are truncated
// (12.5 gives 12). Real takes a comma as the decimal sign, but CReal does not ("1,5" gives -1).
// Texts are trimmed, and a blank text gives the row's default. Bool reads "yes" as true and
// "Falso" as false.
TEST_F(SettingsTableTest, ConversionsAndTheirFallbacks) {
    const struct {
        const char* name;
        const char* stored;
        // Checks only the field the case aims at.
        std::function<bool(const Model&)> holds;
    } cases[] = {
        {"ButtonStepInc", "40000", [](const Model& m) { return m.buttonStep == 26; }},  // narrowed
        {"ButtonStepInc", "-32768", [](const Model& m) { return m.buttonStep == -32768; }},
        {"ButtonStepInc", "12.5", [](const Model& m) { return m.buttonStep == 12; }},
        {"Position", "abc", [](const Model& m) { return m.position == 25000; }},
        {"Position", "99999999999", [](const Model& m) { return m.position == 25000; }},
        {"Halfstep", "7", [](const Model& m) { return m.halfStep == 7; }},
        {"StepSize", "2,5", [](const Model& m) { return m.stepSize == 2.5; }},
        {"StepSize", "-2", [](const Model& m) { return m.stepSize == 4; }},  // damaged
        {"TCPendiente", "-1.5E-02", [](const Model& m) { return m.slope == -0.015; }},
        {"TCPendiente", "1,5", [](const Model& m) { return m.slope == -1; }},
        {"Relay1", "  Roof  ", [](const Model& m) { return m.items[1].name == "Roof"; }},
        {"Relay1", "   ", [](const Model& m) { return m.items[1].name == "Relay2"; }},
        {"RelayPulsed2", "Falso", [](const Model& m) { return !m.items[2].pulsed; }},
        {"RelayPulsed2", "yes", [](const Model& m) { return m.items[2].pulsed; }},
    };
    for (const auto& c : cases) {
        // Clears the subkey so one case's value does not carry into the next.
        store::DeleteKey((kKey + "\\" + sub).toStdString());
        // Turns compensation on so that the conditional TCPendiente row is read.
        Put(sub, "TempCompActive", "1");
        Put(sub, c.name, c.stored);
        Model m;
        table.Read(settings, sub, m);
        EXPECT_TRUE(c.holds(m)) << c.name << " = \"" << c.stored << "\"";
    }
}

TEST_F(SettingsTableTest, OwnSubkeyAndRuleAfterRead) {
    for (const auto& [stored, expected] :
         std::vector<std::pair<const char*, int32_t>>{{"10", 10}, {"9", 50}, {"60001", 50}}) {
        Put("IPData", "Refresh", stored);
        Put(sub, "Refresh", "777");  // the table's subkey is not where this row lives
        Model m;
        table.Read(settings, sub, m);
        EXPECT_EQ(m.refresh, expected) << stored;
    }
}

// The upgrade callback supplies a value only when MoveRateMin is absent: MoveRate 4 becomes 4 *
// 1000 = 4000. Once MoveRateMin is stored, 2500 is read and the callback is not called again, so
// asked stays 1.
TEST_F(SettingsTableTest, UpgradeFillsAMissingValueOnly) {
    SettingsTable<Model> t;
    int asked = 0;
    t.Long("MoveRateMin", &Model::position, 10000)
        .UpgradeFrom([&](const DriverSettings& s, const QString& where) {
            ++asked;
            return std::optional<QString>(
                QString::number(s.Read(where, QStringLiteral("MoveRate"), "10").toInt() * 1000));
        });
    Model m;
    Put(sub, "MoveRate", "4");
    t.Read(settings, sub, m);
    EXPECT_EQ(m.position, 4000);
    Put(sub, "MoveRateMin", "2500");
    t.Read(settings, sub, m);
    EXPECT_EQ(m.position, 2500);
    EXPECT_EQ(asked, 1);
}

// Writes with compensation off, then on, then with an order of its own through a spied save.
TEST_F(SettingsTableTest, WriteSkipsRowsWhoseConditionFailsAndKeepsItsOrder) {
    Model m;
    m.position = 1200;
    m.buttonStep = -3;
    m.halfStep = 5;
    m.slope = 0.00001;
    m.stepSize = 180.0001;
    m.refresh = 250;
    m.items[1].name = "Roof";
    m.items[1].pulsed = true;
    table.Write(settings, sub, m);
    EXPECT_EQ(Get(sub, "Position"), "1200");
    EXPECT_EQ(Get(sub, "ButtonStepInc"), "-3");
    // A Flag writes 1 for any non-zero value, although a stored 7 reads back as 7.
    EXPECT_EQ(Get(sub, "Halfstep"), "1");
    EXPECT_EQ(Get(sub, "TempCompActive"), "0");
    EXPECT_EQ(Get(sub, "TCPendiente"), std::nullopt);  // not while compensation is off
    // Reals are written without rounding to a fixed number of places.
    EXPECT_EQ(Get(sub, "StepSize"), "180.0001");
    EXPECT_EQ(Get("IPData", "Refresh"), "250");
    EXPECT_EQ(Get(sub, "Relay1"), "Roof");
    EXPECT_EQ(Get(sub, "RelayPulsed1"), "1");
    // Fields are written as they stand, not as their defaults: period 0 is written, not 2000.
    EXPECT_EQ(Get(sub, "RelayPulsePeriod2"), "0");

    m.compensating = true;
    table.Write(settings, sub, m);
    // CReal writes in exponent form, and reading that back gives the same double.
    EXPECT_EQ(Get(sub, "TCPendiente"), "1E-05");
    Model back;
    table.Read(settings, sub, back);
    EXPECT_EQ(back.slope, 0.00001);
    EXPECT_EQ(back.items[1].name, "Roof");

    // A write order of its own: only the names listed, in that order.
    std::vector<std::string> written;
    LinkTable spy = link;
    // The save hook captures nothing, so it reaches the local vector through this static pointer.
    static std::vector<std::string>* sink = nullptr;
    sink = &written;
    spy.SaveToRegHKCU = [](const char* path, const char* name, const char* value) {
        sink->push_back(name);
        return store::SaveValue(path, name, value);
    };
    DriverSettings spied(spy, QStringLiteral("Test.Device"));
    // A copy, so setting its order leaves the fixture's table as it was.
    SettingsTable<Model> ordered = table;
    // A base name covers every index of its row: "Relay" writes Relay0 to Relay2 but not
    // RelayPulsed. Rows that are not listed are not written, and Position comes last.
    ordered.WriteOrder({"Halfstep", "Relay", "Position"});
    ordered.Write(spied, sub, m);
    EXPECT_EQ(written,
              (std::vector<std::string>{"Halfstep", "Relay0", "Relay1", "Relay2", "Position"}));
    // Cleared so that no pointer to the local vector is left behind.
    sink = nullptr;
}

}  // namespace
}  // namespace korvex
