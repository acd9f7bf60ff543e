// Profiles: the stored list and selection, points, the editor's actions and hostile names.
#include "focuser/core/tests/FocuserFixture.h"

namespace korvex::focuser {
namespace {

class ProfilesTest : public FocuserFixture {
  protected:
    QString LastMessage() const {
        // Empty when no box has been asked.
        return boxes.Asked().isEmpty() ? QString() : boxes.Asked().back().text;
    }
};

TEST_F(ProfilesTest, FirstRunUsesTheDefaultSettingsAndAnEmptyList) {
    // With an empty store there are no profiles, the selection is −1 and the default key is
    // current.
    EXPECT_TRUE(profiles.Names().isEmpty());
    EXPECT_EQ(profiles.Selected(), -1);
    EXPECT_EQ(state.currentProfileKey, "TCP:Default");
}

TEST_F(ProfilesTest, AddingAProfileStoresTheOldOneFirstAndTakesTheCurrentSettings) {
    // Blanks around the name are trimmed.
    profiles.AddProfile(QStringLiteral("  A  "));
    ASSERT_EQ(profiles.Names(), QStringList{"A"});
    // The point takes the current temperature 0 and count 25000.
    profiles.AddCurrentPoint();
    state.backlash = 33;
    hw.FocuserGoto(31000);
    Ticks(1);
    // Adding B first writes A's point count, point, backlash and position. It then switches to
    // TCP:B, keeping the current settings with an empty point list; TCPSelected 1 is B's index.
    profiles.AddProfile(QStringLiteral("B"));
    EXPECT_EQ(Stored("TCP:A", "TCPCount"), "1");
    EXPECT_EQ(Stored("TCP:A", "Point:1"), "Temp: 0 Focus: 25000");
    EXPECT_EQ(Stored("TCP:A", "Backlash"), "33");
    EXPECT_EQ(Stored("TCP:A", "Position"), "31000");
    EXPECT_EQ(state.currentProfileKey, "TCP:B");
    EXPECT_EQ(state.backlash, 33);
    EXPECT_EQ(state.position, 31000);
    EXPECT_TRUE(profiles.Entries().isEmpty());
    EXPECT_EQ(Stored({}, "TCPSelected"), "1");
}

TEST_F(ProfilesTest, SelectingAProfileRedefinesTheCounterWithoutMotion) {
    Store({}, "TempCompProfiles", "2");
    Store({}, "TCP1", "Red");
    Store({}, "TCP2", "Blue");
    Store("TCP:Blue", "Position", "12000");
    Store("TCP:Blue", "TCPCount", "2");
    Store("TCP:Blue", "Point:1", "Temp: 10 Focus: 1000");
    Store("TCP:Blue", "Point:2", "Temp: 20 Focus: 800");
    Store({}, "TCPSelected", "1");
    Store("TCP:Default", "Position", "1234");
    // Loading selects index 1 and puts Blue's stored 12000 into the counter without travel.
    // TCP:Default's stored position is left as it was.
    profiles.Load();
    EXPECT_EQ(Stored("TCP:Default", "Position"), "1234") << "loading keeps the settings left";
    EXPECT_EQ(profiles.Selected(), 1);
    EXPECT_EQ(state.position, 12000);
    EXPECT_EQ(Stepper().position, 12000);
    EXPECT_EQ(Stepper().travel, 0);
    EXPECT_EQ(profiles.Entries().size(), 2);
    // Blue's two points give the same line as the fitting test: slope −20, offset 1200.
    EXPECT_TRUE(profiles.AjusteCuadradosForTCPSelected());
    EXPECT_DOUBLE_EQ(state.tcPendiente, -20);
    EXPECT_DOUBLE_EQ(state.tcOffset, 1200);

    // Switching to index 0 stores Blue's position first, then records the new selection.
    profiles.Select(0);
    EXPECT_EQ(Stored("TCP:Blue", "Position"), "12000");
    EXPECT_EQ(Stored({}, "TCPSelected"), "0");
}

TEST_F(ProfilesTest, AStoredSelectionOutsideTheListSelectsNothing) {
    Store({}, "TempCompProfiles", "1");
    Store({}, "TCP1", "Red");
    // An index past the end, a negative one, a non-number, and 1 with a single profile each leave
    // nothing selected.
    for (const char* stored : {"5", "-3", "x", "1"}) {
        Store({}, "TCPSelected", stored);
        profiles.Load();
        EXPECT_EQ(profiles.Selected(), -1) << stored;
        EXPECT_EQ(state.currentProfileKey, "TCP:Default") << stored;
    }
}

TEST_F(ProfilesTest, PointsAreLimitedToFortyAndNeedAProfile) {
    // Without a profile the point is refused with a message, and named points are not offered.
    profiles.AddCurrentPoint();
    EXPECT_EQ(LastMessage(), "You have to select / create a profile in the upper list");
    EXPECT_FALSE(profiles.CanAddNamedPoint());
    profiles.AddProfile(QStringLiteral("P"));
    for (int i = 0; i < kMaxPoints; ++i) profiles.AddCurrentPoint();
    boxes.Clear();
    // The forty-first point is refused with its own message.
    profiles.AddCurrentPoint();
    EXPECT_EQ(profiles.Entries().size(), kMaxPoints);
    EXPECT_EQ(LastMessage(), "You've reached the maximum number of definible points");
}

TEST_F(ProfilesTest, ANamedPointIsStoredAsTypedAndGoneTo) {
    profiles.AddProfile(QStringLiteral("P"));
    hw.SetFocuserPosition(31200);
    profiles.AddNamedPoint(QStringLiteral("Blue filter"));
    EXPECT_EQ(profiles.Entries().back(), "Name:Blue filter Focus: 31200");
    profiles.AddNamedPoint(QStringLiteral(" Blue  "));
    EXPECT_EQ(profiles.Entries().back(), "Name: Blue   Focus: 31200") << "blanks kept as typed";
    // Removing index 1 leaves the first named point, and GotoPoint sends its count to the stepper.
    profiles.RemovePoint(1);
    hw.SetFocuserPosition(100);
    profiles.GotoPoint(0);
    EXPECT_EQ(Stepper().target, 31200);

    // Lowering maxStep below 31200 puts the same point out of bounds.
    state.maxStep = 30000;
    profiles.GotoPoint(0);
    EXPECT_EQ(LastMessage(), "Position out of bounds, please check!");
    // Index 5 and −1 lie outside the list, and each is refused with its own message.
    profiles.GotoPoint(5);
    EXPECT_EQ(LastMessage(), "You have to select a point to Go to!");
    profiles.RemovePoint(-1);
    EXPECT_EQ(LastMessage(), "You have to select a point to remove");
    // Removing the last point stores a count of 0.
    profiles.RemovePoint(0);
    EXPECT_EQ(Stored("TCP:P", "TCPCount"), "0");
}

TEST_F(ProfilesTest, DeletingTheOnlyProfileReturnsToTheDefaultSettings) {
    // Deleting with nothing selected only shows a message.
    profiles.DeleteProfile();
    EXPECT_EQ(LastMessage(), "To remove a profile first select one");
    profiles.AddProfile(QStringLiteral("Only"));
    // Deleting the only profile returns to TCP:Default and stores −1 as the selection. Close then
    // stores a profile count of 0.
    profiles.DeleteProfile();
    EXPECT_EQ(state.currentProfileKey, "TCP:Default");
    EXPECT_EQ(Stored({}, "TCPSelected"), "-1");
    profiles.Close();
    EXPECT_EQ(Stored({}, "TempCompProfiles"), "0");
}

TEST_F(ProfilesTest, APointAddedThenTheProfileSwitchedIsLost) {
    profiles.AddProfile(QStringLiteral("A"));
    profiles.AddProfile(QStringLiteral("B"));
    profiles.Select(0);
    // The added point is not kept across switching away and back.
    profiles.AddCurrentPoint();
    profiles.Select(1);
    profiles.Select(0);
    EXPECT_TRUE(profiles.Entries().isEmpty());
}

// Each typed name is either refused with one message or stored under its own TCP: key. Backslashes
// become slashes, line breaks are dropped and length is cut to kMaxProfileNameChars. Blank names
// and "Default" are refused.
TEST_F(ProfilesTest, HostileNamesStayInsideTheirOwnKey) {
    const QString longName(500, QLatin1Char('x'));
    const struct {
        QString typed;
        QString stored;  // empty: refused
    } cases[] = {
        {"a\\b", "a/b"},
        {"..\\..\\KorvexRotator.Rotator", "../../KorvexRotator.Rotator"},
        {"\"quoted\" 'name'; DROP", "\"quoted\" 'name'; DROP"},
        {longName, QString(kMaxProfileNameChars, QLatin1Char('x'))},
        {"   \t  ", ""},
        {"two\nlines", "twolines"},
        {"Default", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.left(40).toStdString());
        boxes.Clear();
        const int before = profiles.Names().size();
        profiles.AddProfile(c.typed);
        if (c.stored.isEmpty()) {
            EXPECT_EQ(profiles.Names().size(), before);
            EXPECT_EQ(boxes.Asked().size(), 1u);
            continue;
        }
        ASSERT_EQ(profiles.Names().size(), before + 1);
        EXPECT_EQ(profiles.Names().back(), c.stored);
        EXPECT_EQ(state.currentProfileKey, "TCP:" + c.stored);
        // Each accepted profile gets one point before Close stores it.
        profiles.AddCurrentPoint();
        profiles.Close();
    }
    // The names read back as written, each with its own points, and nothing else was touched.
    profiles.Load();
    // Five of the seven typed names were accepted.
    ASSERT_EQ(profiles.Names().size(), 5);
    for (int i = 0; i < profiles.Names().size(); ++i) {
        profiles.Select(i);
        EXPECT_EQ(profiles.Entries().size(), 1) << profiles.Names().at(i).toStdString();
    }
    // Nothing was written under the raw typed path or under the default profile.
    EXPECT_EQ(settings.Read(QStringLiteral("..\\..\\KorvexRotator.Rotator"), "TCPCount"),
              QString());
    EXPECT_EQ(Stored("TCP:Default", "TCPCount"), QString());
}

TEST_F(ProfilesTest, NamedPointNamesAreCutSoTheirCountReadsBack) {
    profiles.AddProfile(QStringLiteral("P"));
    // A 200-character name with a line break is cut on storing, so the count written after it
    // still reads back as 25000 after a reload.
    profiles.AddNamedPoint(QString(200, QLatin1Char('n')) + QStringLiteral("\r\n"));
    profiles.Close();
    profiles.Load();
    profiles.Select(0);
    ASSERT_EQ(profiles.Entries().size(), 1);
    EXPECT_EQ(PointFocus(profiles.Entries()[0]), 25000);
}

}  // namespace
}  // namespace korvex::focuser
