// The filter wheel's stored values: defaults in an empty store, damaged values, the written
// forms at shut-down, and the slot entries read and written up to TotalSlots.
#include <gtest/gtest.h>

#include "filterwheel/core/tests/FilterWheelFixture.h"

namespace korvex::filterwheel {
namespace {

// The fixture supplies a `settings` store and a `state`; Store writes one raw value, and Fresh
// reads the whole store into a new state, so each test sees only what it stored.
class SettingsTest : public FilterWheelFixture {
  protected:
    void Store(const char* name, const QString& value) {
        settings.Save({}, QString::fromLatin1(name), value);
    }
    // The state starts default-constructed, so any field ReadSettings leaves alone keeps its
    // default; the damage cases below rely on that to tell a rejected value from a kept one.
    FilterWheelState Fresh() {
        FilterWheelState s;
        ReadSettings(settings, s);
        return s;
    }
};

TEST_F(SettingsTest, EmptyStoreGivesTheDefaults) {
    const FilterWheelState s = Fresh();
    EXPECT_EQ(s.position, 25000);
    EXPECT_EQ(s.targetPosition, 25000);
    EXPECT_EQ(s.atikMoveRate, 30);
    EXPECT_EQ(s.moveRate, 10);
    EXPECT_EQ(s.stoppedDuty, 0);
    EXPECT_EQ(s.maxDuty, 1024);
    EXPECT_EQ(s.totalSlots, 5);
    EXPECT_EQ(s.operatingMode, mode::Stepper);
    EXPECT_EQ(s.currentSlot, 1);
    EXPECT_EQ(s.model, 0);
    EXPECT_EQ(s.halfstep, 0);
    EXPECT_EQ(s.stepMode, 0);
    // The loop covers all kSlotEntries, not just totalSlots, so entries past slot 5 must also
    // carry "Filter k" and kNotCalibrated.
    for (int k = 0; k < kSlotEntries; ++k) {
        EXPECT_EQ(s.slotTable[k].name, QStringLiteral("Filter ") + QString::number(k));
        EXPECT_EQ(s.slotTable[k].position, kNotCalibrated);
    }
}

// Each case stores one bad value, reads back, then clears it. Some limits show here: TotalSlots 9
// is kept but 0 and 40 fall back to 5, while CurrentSlot 42 or -3 gives 0 but an empty value gives
// the default 1.
TEST_F(SettingsTest, DamagedValuesTakeSafeOnes) {
    const struct {
        const char* name;
        const char* stored;
        std::function<bool(const FilterWheelState&)> check;
    } cases[] = {
        {"Position", "12ab", [](const FilterWheelState& s) { return s.position == 25000; }},
        {"TotalSlots", "abc", [](const FilterWheelState& s) { return s.totalSlots == 5; }},
        {"TotalSlots", "0", [](const FilterWheelState& s) { return s.totalSlots == 5; }},
        {"TotalSlots", "40", [](const FilterWheelState& s) { return s.totalSlots == 5; }},
        {"TotalSlots", "9", [](const FilterWheelState& s) { return s.totalSlots == 9; }},
        {"CurrentSlot", "42", [](const FilterWheelState& s) { return s.currentSlot == 0; }},
        {"CurrentSlot", "-3", [](const FilterWheelState& s) { return s.currentSlot == 0; }},
        {"CurrentSlot", "", [](const FilterWheelState& s) { return s.currentSlot == 1; }},
        {"OperatingMode", "x", [](const FilterWheelState& s) { return s.operatingMode == 0; }},
        {"SlotPos0", "north",
         [](const FilterWheelState& s) { return s.slotTable[0].position == -1; }},
        {"SlotPos1", "-250",
         [](const FilterWheelState& s) { return s.slotTable[1].position == -1; }},
        {"SlotPos2", " 1200 ",
         [](const FilterWheelState& s) { return s.slotTable[2].position == 1200; }},
        {"SlotName3", "   ",
         [](const FilterWheelState& s) { return s.slotTable[3].name == "Filter 3"; }},
        {"SlotName4", "Ha", [](const FilterWheelState& s) { return s.slotTable[4].name == "Ha"; }},
        // Entries past TotalSlots are not read.
        {"SlotName6", "Oiii",
         [](const FilterWheelState& s) { return s.slotTable[6].name == "Filter 6"; }},
    };
    // Clearing with an empty string counts as no value (the empty CurrentSlot case reads as the
    // default). So when the SlotName6 case runs, TotalSlots is back at 5 and index 6 lies past it.
    for (const auto& c : cases) {
        Store(c.name, QString::fromLatin1(c.stored));
        // The message names the key and the stored text, so a failing row can be found among the
        // cases.
        EXPECT_TRUE(c.check(Fresh())) << c.name << " = '" << c.stored << "'";
        settings.Save({}, QString::fromLatin1(c.name), QString());
    }
}

// Halfstep 7 is written as "1", so any nonzero value is stored as a flag. With totalSlots 3, index
// 2 is written and index 3 is not, even though it was set.
TEST_F(SettingsTest, ShutdownWritesEveryValueAndTheSlotsBelowTotalSlots) {
    state.position = 1234;
    state.halfstep = 7;
    state.totalSlots = 3;
    state.slotTable[2] = {QStringLiteral("Red"), 900};
    state.slotTable[3] = {QStringLiteral("Beyond"), 1500};
    state.atikMoveRate = 22;
    SaveSettings(settings, state);
    EXPECT_EQ(settings.Read({}, QStringLiteral("Position")), "1234");
    EXPECT_EQ(settings.Read({}, QStringLiteral("Halfstep")), "1");
    EXPECT_EQ(settings.Read({}, QStringLiteral("TotalSlots")), "3");
    EXPECT_EQ(settings.Read({}, QStringLiteral("AtikMoveRate")), "22");
    EXPECT_EQ(settings.Read({}, QStringLiteral("SlotName2")), "Red");
    EXPECT_EQ(settings.Read({}, QStringLiteral("SlotPos2")), "900");
    // Index 0 is below totalSlots, so it is written even though this test never set it, and it is
    // written as the uncalibrated "-1".
    EXPECT_EQ(settings.Read({}, QStringLiteral("SlotPos0")), "-1");
    EXPECT_TRUE(settings.Read({}, QStringLiteral("SlotName3")).isEmpty());

    // In the round trip, slot 3 stays kNotCalibrated because its entry was never written, and
    // halfstep comes back as the stored flag 1, not 7.
    const FilterWheelState back = Fresh();
    EXPECT_EQ(back.position, 1234);
    EXPECT_EQ(back.halfstep, 1);
    EXPECT_EQ(back.slotTable[2].name, "Red");
    EXPECT_EQ(back.slotTable[2].position, 900);
    EXPECT_EQ(back.slotTable[3].position, kNotCalibrated);
}

}  // namespace
}  // namespace korvex::filterwheel
