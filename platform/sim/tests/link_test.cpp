/*
 * Checks the table filled by BindInProcess: attachment bookkeeping, connection reports from
 * TKLSubCheckComms, forwarding to the Controller and the store, and behaviour once unbound. Each
 * test binds its table to its own controller in SetUp and unbinds in TearDown.
 */
#include "korvex/sim/link.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "korvex/paths.h"

namespace korvex::sim {
namespace {

class LinkTest : public ::testing::Test {
  protected:
    void SetUp() override { BindInProcess(t, c); }
    // The link keeps a pointer to c in a global; without unbinding, a later test could reach a
    // destroyed controller.
    void TearDown() override { UnbindInProcess(); }
    ManualClock clock;
    Controller c{clock};
    LinkTable t;
};

TEST_F(LinkTest, BindsEveryOperation) { EXPECT_TRUE(t.Complete()); }

TEST_F(LinkTest, AttachmentIsRecordedAndRefusedOnBadArguments) {
    EXPECT_EQ(t.TKLMainIsPresent(), 1);
    // Port 3, port -1, a null name and an empty name are all refused, and none marks the link
    // attached.
    EXPECT_NE(t.TKLSubArrives(3, 3, "KorvexMutex"), 0);
    EXPECT_NE(t.TKLSubArrives(-1, 3, "KorvexMutex"), 0);
    EXPECT_NE(t.TKLSubArrives(0, 3, nullptr), 0);
    EXPECT_NE(t.TKLSubArrives(0, 3, ""), 0);
    EXPECT_FALSE(InProcessState().attached);

    ASSERT_EQ(t.TKLSubArrives(2, 6, "Korvex2ndMutex"), 0);
    t.TKLSubOpen();
    InProcessLink s = InProcessState();
    EXPECT_TRUE(s.attached);
    EXPECT_TRUE(s.open);
    EXPECT_EQ(s.port, 2);
    EXPECT_EQ(s.kind, 6);
    EXPECT_EQ(s.name, "Korvex2ndMutex");
    t.TKLSubClose();
    // Close then exit clears both flags.
    t.TKLSubExits();
    s = InProcessState();
    EXPECT_FALSE(s.attached);
    EXPECT_FALSE(s.open);

    // The failure matches only port 0, so port 1 still attaches.
    c.InjectFailure(Op::TKLSubArrives, 0);
    EXPECT_NE(t.TKLSubArrives(0, 3, "KorvexMutex"), 0);
    EXPECT_EQ(t.TKLSubArrives(1, 3, "KorvexMutex"), 0);
    c.InjectFailure(Op::TKLMainIsPresent);
    EXPECT_EQ(t.TKLMainIsPresent(), 0);
}

TEST_F(LinkTest, OnlyTheDriversDeviceKindsAttach) {
    struct {
        int32_t kind;
        bool accepted;
    } cases[] = {{1, true},  {2, true},  {3, true},  {6, true},   {7, true},       {0, false},
                 {4, false}, {5, false}, {8, false}, {-3, false}, {1 << 20, false}};
    for (const auto& tc : cases) {
        EXPECT_EQ(t.TKLSubArrives(1, tc.kind, "KorvexMutex") == 0, tc.accepted) << tc.kind;
        EXPECT_EQ(InProcessState().attached, tc.accepted) << tc.kind;
        // Detaching after each case makes a refused kind leave attached false.
        t.TKLSubExits();
    }
}

TEST_F(LinkTest, CheckCommsReportsEachConnectionOnce) {
    ASSERT_EQ(t.TKLSubArrives(0, 3, "KorvexMutex"), 0);
    // 1 for a new connection, 0 once reported, negative on every check while unplugged, and 1
    // again after replugging.
    EXPECT_EQ(t.TKLSubCheckComms(), 1);
    EXPECT_EQ(t.TKLSubCheckComms(), 0);
    c.Unplug();
    EXPECT_EQ(t.TKLCommIsUp(), 0);
    EXPECT_LT(t.TKLSubCheckComms(), 0);
    EXPECT_LT(t.TKLSubCheckComms(), 0);
    c.Plug();
    EXPECT_EQ(t.TKLCommIsUp(), -1);
    EXPECT_EQ(t.TKLSubCheckComms(), 1);
    EXPECT_EQ(t.TKLSubCheckComms(), 0);
    // A new attachment is a fresh sub-client.
    ASSERT_EQ(t.TKLSubArrives(0, 3, "KorvexMutex"), 0);
    EXPECT_EQ(t.TKLSubCheckComms(), 1);
    // The one-shot failure gives kFail once; the next check reads 0 as usual.
    c.InjectFailure(Op::TKLSubCheckComms, kAny, kAny, 1);
    EXPECT_LT(t.TKLSubCheckComms(), 0);
    EXPECT_EQ(t.TKLSubCheckComms(), 0);
    // A failing TKLCommIsUp is not spent by the reconnection check.
    c.InjectFailure(Op::TKLCommIsUp, kAny, kAny, 1);
    // The check returns 0 and leaves the count-1 failure for the next TKLCommIsUp.
    EXPECT_EQ(t.TKLSubCheckComms(), 0);
    EXPECT_EQ(t.TKLCommIsUp(), 0);
    EXPECT_EQ(t.TKLCommIsUp(), -1);
}

// A driver configures its device when it opens the link while the link is up; the first poll
// must not configure it again (that would undo a move started in between).
TEST_F(LinkTest, OpeningWhileUpTakesTheConnectionAsSeen) {
    ASSERT_EQ(t.TKLSubArrives(0, 3, "KorvexMutex"), 0);
    t.TKLSubOpen();
    // Opened while up, so this connection is already seen; unplugging and replugging makes a new
    // one.
    EXPECT_EQ(t.TKLSubCheckComms(), 0);
    c.Unplug();
    c.Plug();
    EXPECT_EQ(t.TKLSubCheckComms(), 1);

    // Opened while down: the coming connection is still news.
    ASSERT_EQ(t.TKLSubArrives(0, 3, "KorvexMutex"), 0);
    c.Unplug();
    t.TKLSubOpen();
    c.Plug();
    EXPECT_EQ(t.TKLSubCheckComms(), 1);
}

TEST_F(LinkTest, HardwareCallsReachTheController) {
    c.SetInstantMoves(true);
    // Instant moves make the move complete inside the call.
    ASSERT_EQ(t.StepperGotoODB(1, 250, 20), 0);
    int32_t p = 0;
    ASSERT_EQ(t.StepperGetPos(1, &p), 0);
    EXPECT_EQ(p, 250);
    EXPECT_EQ(c.Stepper(1).lastKind, MoveKind::Odb);
    ASSERT_EQ(t.StepperSetSpeedRangeUs(0, 8000, 2000), 0);
    EXPECT_EQ(c.Stepper(0).fastUs, 2000);
    int32_t st = 0;
    ASSERT_EQ(t.RelioRelayPulse(2, 4, 1000, &st), 0);
    EXPECT_EQ(st, 1);
    ASSERT_EQ(t.WriteDigital(2, 3, 1), 0);
    EXPECT_EQ(c.DigitalOutput(2, 3), 1);
    c.SetLanguage(3082);
    EXPECT_EQ(t.TKLGetLanguage(), 3082);
    EXPECT_EQ(t.SysGetFWVersion(), 1250);
    // The null pointer reaches the controller, which refuses it.
    EXPECT_EQ(t.StepperGetPos(1, nullptr), -1);
}

TEST_F(LinkTest, StoreAndTraceGoToTheStore) {
    ASSERT_EQ(t.SaveToRegHKCU("Software\\Vantaro\\Korvex\\Test", "Position", "1234"), 0);
    char buf[80] = {};
    int32_t len = sizeof buf;
    ASSERT_EQ(t.ReadFromRegHKCU("Software\\Vantaro\\Korvex\\Test", "Position", buf, &len), 0);
    EXPECT_STREQ(buf, "1234");
    // len is in and out; the read sets it to 4, the text length without the terminator.
    EXPECT_EQ(len, 4);

    c.InjectFailure(Op::SaveToRegHKCU, kAny, kAny, 1);
    EXPECT_NE(t.SaveToRegHKCU("Software\\Vantaro\\Korvex\\Test", "Position", "9"), 0);
    c.InjectFailure(Op::ReadFromRegHKCU, kAny, kAny, 1);
    EXPECT_NE(t.ReadFromRegHKCU("Software\\Vantaro\\Korvex\\Test", "Position", buf, &len), 0);
    // The earlier read left len at 4, so it is set back to the buffer size.
    len = sizeof buf;
    ASSERT_EQ(t.ReadFromRegHKCU("Software\\Vantaro\\Korvex\\Test", "Position", buf, &len), 0);
    EXPECT_STREQ(buf, "1234");

    t.traza("Just connected, configuring...");
    // A null line is dropped; the log must hold the first line.
    t.traza(nullptr);
    std::ifstream log(korvex::paths::LogFile());
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_NE(text.str().find("Just connected, configuring..."), std::string::npos);
}

TEST_F(LinkTest, UnboundTableFailsAsIfTheHubWereGone) {
    // The table keeps its pointers; each call takes its unbound path, and the void calls return
    // without touching a controller.
    UnbindInProcess();
    int32_t p = 0;
    EXPECT_EQ(t.TKLCommIsUp(), 0);
    EXPECT_EQ(t.TKLMainIsPresent(), 0);
    EXPECT_NE(t.TKLSubArrives(0, 3, "KorvexMutex"), 0);
    EXPECT_LT(t.TKLSubCheckComms(), 0);
    EXPECT_EQ(t.StepperGetPos(0, &p), -1);
    t.TKLSubOpen();
    t.traza("ignored");
}

TEST_F(LinkTest, RebindingMovesEveryTableToTheNewController) {
    LinkTable other;
    Controller second{clock};
    // Both tables hold the same functions, which read the global controller, so t follows the
    // rebinding too.
    BindInProcess(other, second);
    second.SetFirmwareVersion(1999);
    EXPECT_EQ(t.SysGetFWVersion(), 1999);
    EXPECT_EQ(other.SysGetFWVersion(), 1999);
}

}  // namespace
}  // namespace korvex::sim
