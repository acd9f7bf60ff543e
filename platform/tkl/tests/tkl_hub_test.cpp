// libtkl.so against the real korvex-hub.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "hub_process.h"
#include "korvex/paths.h"
#include "korvex/store.h"
#include "store_faults.h"
#include "tkl.h"
#include "tkl_table.h"

namespace korvex::test {

using korvex::testing::WaitUntil;
namespace {

// The device kind used for every ordinary attachment here; OnlyTheDriversDeviceKindsAttach shows
// that it is accepted.
constexpr int32_t kRotator = 3;

// The hub's state as the control tool prints it. Checks match substrings of this text instead of
// parsing it.
std::string StateOf(const std::string& instance) { return Ctl(instance, {"state"}).out; }

// A hub of its own per test; the library is joined to it on port `port`.
class TklHubTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Each test gets its own hub and socket; for example, UnplugAndPlugAreReportedOnce uses
        // the instance "TUnplugAndPlugAreReportedOnce".
        instance_ =
            std::string("T") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        hub_ = std::make_unique<HubProcess>(instance_);
        ASSERT_TRUE(hub_->Start());
    }
    // 0 means the claim was accepted.
    void Attach(int32_t port) { ASSERT_EQ(TKLSubArrives(port, kRotator, instance_.c_str()), 0); }
    void CtlOk(const std::vector<std::string>& words) {
        const ProgramResult r = Ctl(instance_, words);
        ASSERT_EQ(r.status, 0) << r.err;
    }

    std::string instance_;
    std::unique_ptr<HubProcess> hub_;
};

// Runs `body` in a forked child that reports one number through a pipe and then waits to be
// killed; returns the number (or -1000 when the child died first).
struct Child {
    // Stays -1 when pipe fails, since the empty Child is returned.
    pid_t pid = -1;
    // -1000 stays when the child exits or dies without writing its number.
    int32_t reported = -1000;
};

template <typename F>
Child ForkReporting(F body) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    Child child;
    child.pid = fork();
    // The child never returns into the test. pause keeps the process alive, so its connection and
    // slot stay held until the parent kills it.
    if (child.pid == 0) {
        close(fds[0]);
        const int32_t v = body();
        // _exit leaves without running gtest's or the library's exit-time code.
        if (write(fds[1], &v, sizeof v) != sizeof v) _exit(1);
        for (;;) pause();
    }
    close(fds[1]);
    // The read blocks until the child writes; an end of file from a dead child keeps -1000.
    if (read(fds[0], &child.reported, sizeof child.reported) != sizeof child.reported) {
        child.reported = -1000;
    }
    close(fds[0]);
    return child;
}

TEST_F(TklHubTest, TakenSlotIsRefusedAndFreedWhenItsOwnerDiesOrLeaves) {
    const std::string name = instance_;
    Child owner = ForkReporting([&] { return TKLSubArrives(0, kRotator, name.c_str()); });
    ASSERT_EQ(owner.reported, 0);

    // Only one process holds a slot at a time.
    EXPECT_NE(TKLSubArrives(0, kRotator, name.c_str()), 0);
    EXPECT_EQ(TKLSubArrives(1, kRotator, name.c_str()), 0);  // other slots are free

    kill(owner.pid, SIGKILL);
    waitpid(owner.pid, nullptr, 0);
    // The slot is freed some time after the owner dies, so the join is retried for up to 3000 ms.
    EXPECT_TRUE(WaitUntil([&] { return TKLSubArrives(0, kRotator, name.c_str()) == 0; }, 3000));

    // A sub-client that leaves frees its slot while its process lives on.
    Child leaver = ForkReporting([&] {
        // Kind 6 is another accepted kind.
        const int32_t rc = TKLSubArrives(2, 6, name.c_str());
        TKLSubExits();
        return rc;
    });
    ASSERT_EQ(leaver.reported, 0);
    // The slot is free while the leaver still lives.
    EXPECT_EQ(TKLSubArrives(2, 6, name.c_str()), 0);
    kill(leaver.pid, SIGKILL);
    waitpid(leaver.pid, nullptr, 0);
}

TEST_F(TklHubTest, OnlyTheDriversDeviceKindsAttach) {
    struct {
        int32_t kind;
        bool accepted;
    } cases[] = {{1, true},  {2, true},  {3, true},  {6, true},   {7, true},       {0, false},
                 {4, false}, {5, false}, {8, false}, {-3, false}, {1 << 20, false}};
    for (const auto& tc : cases) {
        // Port 2 is used for every case, and each case's TKLSubExits frees it for the next.
        EXPECT_EQ(TKLSubArrives(2, tc.kind, instance_.c_str()) == 0, tc.accepted) << tc.kind;
        // The port appears with a kind only while a claim holds it.
        const bool held = StateOf(instance_).find("\"port\":2,\"kind\"") != std::string::npos;
        EXPECT_EQ(held, tc.accepted) << tc.kind;
        TKLSubExits();
    }
}

// A process refused the slot reads the port another driver holds, but cannot drive it.
TEST_F(TklHubTest, CommandsOnAPortHeldByAnotherFail) {
    const std::string name = instance_;
    Child holder = ForkReporting([&] { return TKLSubArrives(0, kRotator, name.c_str()); });
    struct Reap {
        pid_t pid;
        // Kills and reaps the holder even when an ASSERT returns early.
        ~Reap() {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    } reap{holder.pid};
    ASSERT_EQ(holder.reported, 0);
    // 1 means the slot is taken. This process stays connected but holds no claim, so its calls
    // carry no ownership.
    ASSERT_EQ(TKLSubArrives(0, kRotator, name.c_str()), 1);
    CtlOk({"instant", "on"});
    int32_t v = 0;
    const int32_t commands[] = {
        StepperGoto(0, 500),
        StepperGotoBlash(0, 500, 20),
        StepperGotoODB(0, 500, 20),
        StepperSetPos(0, 500),
        StepperStop(0),
        StepperSetMovePow(0, 10),
        StepperSetSpeed(0, 3),
        WriteDigital(0, 2, 1),
        RelioRelaySet(0, 1, 1, &v),
        RelioRelayChange(0, 1, &v),
        RelioRelayPulse(0, 1, 500, &v),
    };
    // Every command, including the relay writes that fill an output, comes back as -2 from the
    // hub.
    for (size_t i = 0; i < std::size(commands); ++i) EXPECT_EQ(commands[i], -2) << "call " << i;
    const std::string state = StateOf(instance_);
    // Nothing moved: the position is still 0 and the relays are still open.
    EXPECT_NE(state.find("\"port\":0,\"position\":0,"), std::string::npos) << state;
    EXPECT_NE(state.find("\"relays\":[[false,false,"), std::string::npos) << state;

    // Reads stay allowed; with no claim they go to the hub, not the page.
    EXPECT_EQ(StepperGetPos(0, &v), 0);
    EXPECT_EQ(RelioRelayRead(0, 1, &v), 0);
    EXPECT_EQ(RelioInputAnRead(0, 1, &v), 0);
    // The simulation's control tool is not a sub-client.
    CtlOk({"stepper", "0", "position=33"});
    ASSERT_EQ(StepperGetPos(0, &v), 0);
    // The position set by the control tool is seen through the hub.
    EXPECT_EQ(v, 33);
}

TEST(TklTwoHubs, InstancesAreIndependent) {
    HubProcess alpha("AlphaMutex"), beta("BetaMutex");
    ASSERT_TRUE(alpha.Start());
    ASSERT_TRUE(beta.Start());
    ASSERT_EQ(Ctl("BetaMutex", {"language", "3082"}).status, 0);
    ASSERT_EQ(Ctl("AlphaMutex", {"instant", "on"}).status, 0);

    // Alpha still has the default language, 9.
    ASSERT_EQ(TKLSubArrives(0, kRotator, "AlphaMutex"), 0);
    EXPECT_EQ(TKLGetLanguage(), 9);
    ASSERT_EQ(StepperGoto(0, 777), 0);

    // A join under another name drops the Alpha connection first.
    ASSERT_EQ(TKLSubArrives(0, kRotator, "BetaMutex"), 0);  // same slot, other hub
    EXPECT_EQ(TKLGetLanguage(), 3082);
    int32_t pos = -1;
    ASSERT_EQ(StepperGetPos(0, &pos), 0);
    // The move on Alpha did not reach Beta's stepper.
    EXPECT_EQ(pos, 0);
    EXPECT_NE(StateOf("AlphaMutex").find("\"position\":777"), std::string::npos);
    // Leaving Alpha for Beta released the Alpha slot.
    EXPECT_EQ(StateOf("AlphaMutex").find("\"port\":0,\"kind\""), std::string::npos);
    EXPECT_NE(StateOf("BetaMutex").find("\"port\":0,\"kind\":3"), std::string::npos);
}

TEST_F(TklHubTest, UnplugAndPlugAreReportedOnce) {
    Attach(0);
    EXPECT_EQ(TKLCommIsUp(), -1);
    // The first check after Attach reports the connection, because Join reset seen_; the second
    // check returns 0.
    EXPECT_EQ(TKLSubCheckComms(), 1);
    EXPECT_EQ(TKLSubCheckComms(), 0);
    CtlOk({"unplug"});
    EXPECT_EQ(TKLCommIsUp(), 0);
    // While the link is down the check is negative.
    EXPECT_LT(TKLSubCheckComms(), 0);
    int32_t pos = 12345;
    EXPECT_NE(StepperGetPos(0, &pos), 0);
    // A failed read leaves the output untouched.
    EXPECT_EQ(pos, 12345);
    EXPECT_EQ(SysGetFWVersion(), 0);
    CtlOk({"plug"});
    EXPECT_EQ(TKLCommIsUp(), -1);
    // The plug is a new generation, reported once.
    EXPECT_EQ(TKLSubCheckComms(), 1);
    EXPECT_EQ(TKLSubCheckComms(), 0);
    EXPECT_EQ(StepperGetPos(0, &pos), 0);
}

// Time of one call in milliseconds.
template <typename F>
int64_t Timed(F call) {
    const int64_t t0 = NowMs();
    call();
    return NowMs() - t0;
}

TEST_F(TklHubTest, KilledHubIsRejoinedAfterRestart) {
    Attach(0);
    CtlOk({"language", "3082"});
    CtlOk({"comm-method", "1"});
    EXPECT_EQ(TKLGetLanguage(), 3082);
    EXPECT_EQ(TKLGetCommMethod(), 1);
    EXPECT_EQ(TKLSubCheckComms(), 1);

    // SIGKILL, then Wait, so the hub is surely gone before the timing starts.
    hub_->Signal(SIGKILL);
    hub_->Wait();

    int64_t slowest = 0;
    for (int i = 0; i < 20; ++i) {
        int32_t pos = 0;
        // Each call runs 20 times. With the socket refused and attempts rate-limited, none may
        // take 100 ms.
        slowest = std::max(slowest, Timed([&] { EXPECT_EQ(TKLCommIsUp(), 0); }));
        slowest = std::max(slowest, Timed([&] { EXPECT_LT(TKLSubCheckComms(), 0); }));
        slowest = std::max(slowest, Timed([&] { EXPECT_NE(StepperGetPos(0, &pos), 0); }));
        slowest = std::max(slowest, Timed([&] { EXPECT_EQ(TKLMainIsPresent(), 0); }));
        // The hub's last language and link kind are still reported.
        EXPECT_EQ(TKLGetLanguage(), 3082);
        EXPECT_EQ(TKLGetCommMethod(), 1);
    }
    EXPECT_LT(slowest, 100) << "calls must not stall while the hub is gone";

    hub_ = std::make_unique<HubProcess>(instance_);
    ASSERT_TRUE(hub_->Start());
    int32_t rc = -1;
    // Rejoining is attempted at most every kRetryMs, so the check is retried. Its first success is
    // 1, because the new claim reset seen_.
    ASSERT_TRUE(WaitUntil([&] { return (rc = TKLSubCheckComms()) >= 0; }, 3000));
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(TKLSubCheckComms(), 0);
    EXPECT_EQ(TKLCommIsUp(), -1);
    // The slot was claimed again.
    const std::string me = "\"pid\":" + std::to_string(getpid()) + ",\"port\":0";
    EXPECT_NE(StateOf(instance_).find(me), std::string::npos);
    // The fresh hub answers the presence check.
    EXPECT_EQ(TKLMainIsPresent(), 1);
}

// The link state, language, firmware and reconnection check come from the hub's state page: a
// driver thread reading them while the hub changes them and is then killed sees only whole
// values, never waits, reports each connection at most once, and re-joins the next hub.
TEST_F(TklHubTest, StatePageReadsHoldWhileTheHubChangesAndIsKilled) {
    Attach(0);
    ASSERT_EQ(TKLSubCheckComms(), 1);
    std::atomic<bool> stop{false};
    std::atomic<bool> hubGone{false};
    // Written only by the driver thread, and read after join.
    int64_t slowest = 0, reconnections = 0, oddValues = 0, afterDeath = 0;
    std::thread driver([&] {
        while (!stop) {
            const bool gone = hubGone.load();
            int32_t up = 0, comms = 0, language = 0, firmware = 0;
            const int64_t took = Timed([&] {
                up = TKLCommIsUp();
                comms = TKLSubCheckComms();
                language = TKLGetLanguage();
                firmware = SysGetFWVersion();
            });
            slowest = std::max(slowest, took);
            if (comms == 1) ++reconnections;
            // Any value other than those this test sets means a torn or stale read.
            if ((up != 0 && up != -1) || (language != 9 && language != 3082) ||
                (firmware != 0 && firmware != 1250 && firmware != 1251)) {
                ++oddValues;
            }
            // hubGone is set only after Wait, so any live value served after that comes from the
            // dead hub.
            if (gone && (up != 0 || comms >= 0 || firmware != 0)) ++afterDeath;
        }
    });
    const int kPlugs = 5;
    // Five rounds alternate language and firmware and unplug and plug the link, making up to five
    // new connection generations.
    for (int i = 0; i < kPlugs; ++i) {
        CtlOk({"language", i % 2 ? "9" : "3082"});
        CtlOk({"firmware", i % 2 ? "1250" : "1251"});
        CtlOk({"unplug"});
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        CtlOk({"plug"});
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    hub_->Signal(SIGKILL);
    hub_->Wait();
    hubGone = true;
    // Gives the driver thread time to see the dead hub.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    stop = true;
    driver.join();
    EXPECT_EQ(oddValues, 0);
    EXPECT_EQ(afterDeath, 0) << "a value of the killed hub was still served";
    EXPECT_GE(reconnections, 1);
    EXPECT_LE(reconnections, kPlugs) << "a connection was reported more than once";
    EXPECT_LT(slowest, 100) << "reads must not stall";

    hub_ = std::make_unique<HubProcess>(instance_);
    ASSERT_TRUE(hub_->Start());
    int32_t rc = -1;
    ASSERT_TRUE(WaitUntil([&] { return (rc = TKLSubCheckComms()) >= 0; }, 3000));
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(TKLSubCheckComms(), 0);
    EXPECT_EQ(TKLCommIsUp(), -1);
    // A fresh hub starts with language 9.
    EXPECT_EQ(TKLGetLanguage(), 9);
    CtlOk({"unplug"});
    EXPECT_EQ(TKLCommIsUp(), 0);
    EXPECT_LT(TKLSubCheckComms(), 0);
    CtlOk({"plug"});
    EXPECT_EQ(TKLSubCheckComms(), 1);
    EXPECT_EQ(TKLSubCheckComms(), 0);
}

// An injected failure of an operation the page serves is answered by the hub, and the
// reconnection watch stays one: no connection is reported twice across the two paths.
TEST_F(TklHubTest, InjectedCheckFailuresKeepTheWatchWhole) {
    Attach(0);
    ASSERT_EQ(TKLSubCheckComms(), 1);
    // With a failure injected, FromPage declines and the hub answers; times=2 makes the next two
    // checks fail.
    CtlOk({"fail", "TKLSubCheckComms", "times=2"});
    EXPECT_LT(TKLSubCheckComms(), 0);
    CtlOk({"unplug"});
    CtlOk({"plug"});
    EXPECT_LT(TKLSubCheckComms(), 0);  // the second failure
    // The plug reaches this client only once, because seen_ is shared by the page path and the hub
    // path.
    EXPECT_EQ(TKLSubCheckComms(), 1);  // the plug, once
    EXPECT_EQ(TKLSubCheckComms(), 0);
    CtlOk({"fail", "TKLSubCheckComms", "port=1"});  // matches no call: the hub answers
    EXPECT_EQ(TKLSubCheckComms(), 0);
    CtlOk({"unplug"});
    CtlOk({"plug"});
    EXPECT_EQ(TKLSubCheckComms(), 1);
    // With no injection left, checks go back to the page.
    CtlOk({"clear"});
    EXPECT_EQ(TKLSubCheckComms(), 0);
    CtlOk({"fail", "SysGetFWVersion", "times=1"});
    // The injected failure is passed on as -1; the next call succeeds.
    EXPECT_EQ(SysGetFWVersion(), -1);
    EXPECT_EQ(SysGetFWVersion(), 1250);
}

TEST_F(TklHubTest, StoppedHubMakesCallsTimeOut) {
    Attach(1);
    EXPECT_EQ(TKLSubCheckComms(), 1);
    // A stopped hub keeps a page that reads as alive, but HubWaits sees it stopped and the read
    // goes to the hub.
    hub_->Signal(SIGSTOP);
    int32_t pos = 0;
    const int64_t first = Timed([&] { EXPECT_NE(StepperGetPos(1, &pos), 0); });
    // The read waits for the 600 ms reply timeout, give or take scheduling.
    EXPECT_GE(first, 300);
    EXPECT_LE(first, 1500);
    // Until the next attempt, calls fail at once.
    const int64_t next = Timed([&] { EXPECT_EQ(TKLCommIsUp(), 0); });
    EXPECT_LT(next, 100);
    hub_->Signal(SIGCONT);
    int32_t rc = -1;
    // The window covers the 2000 ms retry delay. 1 shows the slot was claimed again.
    ASSERT_TRUE(WaitUntil([&] { return (rc = TKLSubCheckComms()) >= 0; }, 6000));
    EXPECT_EQ(rc, 1);
}

// Times the hub process has been put on a CPU (its wake-ups).
uint64_t RunCount(pid_t pid) {
    // The three fields are CPU time, wait time and the number of timeslices run.
    std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
    uint64_t cpuNs = 0, waitNs = 0, runs = 0;
    in >> cpuNs >> waitNs >> runs;
    return runs;
}

// The count of a stepper at rest is read without waking the hub, and always equals what the
// hub answers: after a move ends, a redefinition, an unplug and a plug, an injected failure.
TEST_F(TklHubTest, RestingStepperIsReadWithoutWakingTheHub) {
    Attach(1);
    // 1000 µs per step at both ends of the range, so 150 steps take about 150 ms.
    ASSERT_EQ(StepperSetSpeedRangeUs(1, 1000, 1000), 0);
    ASSERT_EQ(StepperGoto(1, 150), 0);
    int32_t pos = 0;
    ASSERT_TRUE(WaitUntil([&] { return StepperGetPos(1, &pos) == 0 && pos == 150; }, 5000));

    const uint64_t before = RunCount(hub_->Pid());
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(StepperGetPos(1, &pos), 0);
        ASSERT_EQ(pos, 150);
    }
    // 200 reads may add fewer than 20 wake-ups.
    EXPECT_LT(RunCount(hub_->Pid()) - before, 20u) << "resting reads reached the hub";

    // The page shows the change at once, while the stepper rests.
    CtlOk({"stepper", "1", "position=-40"});
    EXPECT_EQ(StepperGetPos(1, &pos), 0);
    EXPECT_EQ(pos, -40);
    ASSERT_EQ(StepperSetPos(1, 7), 0);
    EXPECT_EQ(StepperGetPos(1, &pos), 0);
    EXPECT_EQ(pos, 7);
    CtlOk({"unplug"});
    pos = 99;
    // The link is down, so the page is skipped and the hub's failure returns, leaving pos alone.
    EXPECT_NE(StepperGetPos(1, &pos), 0);
    EXPECT_EQ(pos, 99);
    CtlOk({"plug"});
    EXPECT_EQ(StepperGetPos(1, &pos), 0);
    EXPECT_EQ(pos, 7);
    // The injection makes FromPage decline; the hub fails once, then answers.
    CtlOk({"fail", "StepperGetPos", "port=1", "times=1"});
    EXPECT_NE(StepperGetPos(1, &pos), 0);
    EXPECT_EQ(StepperGetPos(1, &pos), 0);
}

TEST_F(TklHubTest, MoveTakesTheTimeItsSpeedImplies) {
    Attach(0);
    // At travel speed, 250 steps at 2 ms each take 500 ms; the lower bound allows 50 ms of slack.
    ASSERT_EQ(StepperSetSpeedRangeUs(0, 10000, 2000), 0);  // 2 ms per step at travel
    const int64_t t0 = NowMs();
    ASSERT_EQ(StepperGoto(0, 250), 0);  // 500 ms
    bool sawIntermediate = false;
    int32_t pos = 0;
    ASSERT_TRUE(WaitUntil(
        [&] {
            EXPECT_EQ(StepperGetPos(0, &pos), 0);
            // Shows that the position advances during the move and does not jump.
            sawIntermediate |= pos > 0 && pos < 250;
            return pos == 250;
        },
        5000));
    const int64_t took = NowMs() - t0;
    EXPECT_TRUE(sawIntermediate);
    EXPECT_GE(took, 450);
    EXPECT_LE(took, 2000);
}

TEST_F(TklHubTest, BacklashVariantsOvershootAndEndOnTarget) {
    Attach(1);
    ASSERT_EQ(StepperSetSpeedRangeUs(1, 2000, 2000), 0);
    struct {
        int32_t (*call)(int32_t, int32_t, int32_t);
        int32_t from, to, backlash;
        const char* kind;
    } cases[] = {{StepperGotoBlash, 0, 100, 50, "blash"}, {StepperGotoODB, 100, 0, 40, "odb"}};
    for (const auto& tc : cases) {
        ASSERT_EQ(StepperSetPos(1, tc.from), 0);
        ASSERT_EQ(tc.call(1, tc.to, tc.backlash), 0);
        int32_t pos = 0, beyond = 0;
        ASSERT_TRUE(WaitUntil(
            [&] {
                EXPECT_EQ(StepperGetPos(1, &pos), 0);
                // The overshoot past the target in the direction of travel. For example, heading
                // for 100, a position of 130 gives 30.
                beyond = std::max(beyond, tc.to > tc.from ? pos - tc.to : tc.to - pos);
                return pos == tc.to && beyond > 0 &&
                       StateOf(instance_).find("\"moving\":true") == std::string::npos;
            },
            5000))
            << tc.kind << " at " << pos;
        // The overshoot must lie above half the backlash and at most the backlash: 26 to 50 for a
        // backlash of 50.
        EXPECT_GT(beyond, tc.backlash / 2) << tc.kind;
        EXPECT_LE(beyond, tc.backlash) << tc.kind;
        EXPECT_NE(StateOf(instance_).find(std::string("\"lastCommand\":\"") + tc.kind),
                  std::string::npos);
    }
}

TEST_F(TklHubTest, RelayPulseLastsItsPeriod) {
    Attach(2);
    int32_t st = -1;
    const int64_t t0 = NowMs();
    // The relay reads closed right away.
    ASSERT_EQ(RelioRelayPulse(2, 3, 300, &st), 0);
    EXPECT_EQ(st, 1);
    ASSERT_TRUE(WaitUntil(
        [&] {
            EXPECT_EQ(RelioRelayRead(2, 3, &st), 0);
            // A relay still closed after 1000 ms means the pulse ran too long.
            if (st != 0) {
                EXPECT_LT(NowMs() - t0, 1000);
            }
            return st == 0;
        },
        3000));
    EXPECT_GE(NowMs() - t0, 300);
    EXPECT_LE(NowMs() - t0, 1500);
    // Set and change through the library.
    ASSERT_EQ(RelioRelaySet(2, 0, 1, &st), 0);
    EXPECT_EQ(st, 1);
    ASSERT_EQ(RelioRelayChange(2, 0, &st), 0);
    EXPECT_EQ(st, 0);
}

TEST_F(TklHubTest, OutsideStateReachesTheLibrary) {
    Attach(2);
    CtlOk({"temperature", "int", "-35"});
    CtlOk({"temperature", "ext", "187"});
    CtlOk({"analog", "2", "6", "700"});
    CtlOk({"relay", "2", "1", "closed"});
    CtlOk({"firmware", "1230"});
    int32_t v = 0;
    ASSERT_EQ(ReadCalibIntTempSensor(&v), 0);
    EXPECT_EQ(v, -35);
    ASSERT_EQ(ReadCalibExtTempSensor(&v), 0);
    EXPECT_EQ(v, 187);
    ASSERT_EQ(RelioInputAnRead(2, 6, &v), 0);
    EXPECT_EQ(v, 700);
    ASSERT_EQ(RelioInputDigRead(2, 6, &v), 0);
    // Input 6, read as digital after analog 700, gives 1.
    EXPECT_EQ(v, 1);
    ASSERT_EQ(RelioRelayRead(2, 1, &v), 0);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(SysGetFWVersion(), 1230);
    ASSERT_EQ(WriteDigital(2, 4, 1), 0);
    ASSERT_EQ(StepperSetModel(2, 2), 0);
    const std::string state = StateOf(instance_);
    // Row 2 is port 2, and its fourth entry is pin 4, so pins count from 1; WriteDigital pins 0
    // and 9 are refused below.
    EXPECT_NE(state.find("\"digitalOutputs\":[[0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0],[0,0,0,1,"),
              std::string::npos)
        << state;
    EXPECT_NE(state.find("\"model\":2"), std::string::npos);
    ASSERT_EQ(ReadAnalog(1, 8, &v), 0);
    EXPECT_LE(v, 995);  // default wheel rests between marks
}

TEST_F(TklHubTest, InjectedFailuresAndTheirClearing) {
    Attach(1);
    int32_t v = 0;
    // Only port 1 calls use up the two failures.
    CtlOk({"fail", "StepperGetPos", "port=1", "times=2"});
    EXPECT_NE(StepperGetPos(1, &v), 0);
    EXPECT_EQ(StepperGetPos(0, &v), 0);
    EXPECT_NE(StepperGetPos(1, &v), 0);
    EXPECT_EQ(StepperGetPos(1, &v), 0);

    CtlOk({"fail", "RelioRelayRead", "index=4"});
    CtlOk({"fail", "TKLCommIsUp"});
    CtlOk({"fail", "TKLSubArrives", "port=2"});
    EXPECT_NE(RelioRelayRead(1, 4, &v), 0);
    EXPECT_NE(RelioRelayRead(2, 4, &v), 0);
    EXPECT_EQ(RelioRelayRead(1, 3, &v), 0);
    EXPECT_EQ(TKLCommIsUp(), 0);
    EXPECT_NE(TKLSubArrives(2, kRotator, instance_.c_str()), 0);
    // Clearing one operation leaves the others injected.
    CtlOk({"clear", "TKLCommIsUp"});
    EXPECT_EQ(TKLCommIsUp(), -1);
    CtlOk({"clear"});
    EXPECT_EQ(RelioRelayRead(1, 4, &v), 0);
    EXPECT_EQ(TKLSubArrives(2, kRotator, instance_.c_str()), 0);
}

TEST_F(TklHubTest, BadArgumentsFailWithoutCrashing) {
    Attach(0);
    int32_t v = 0;
    char buf[8];
    // Each call is refused either by the library (null output, bad name, port out of range) or by
    // the hub (bad value).
    const int32_t results[] = {
        StepperGetPos(0, nullptr),
        StepperGetPos(3, &v),
        StepperGetPos(-1, &v),
        StepperGoto(3, 10),
        StepperGotoBlash(-1, 10, 5),
        StepperSetModel(0, 9),
        StepperSetSpeedRangeUs(0, 0, 0),
        ReadCalibIntTempSensor(nullptr),
        ReadCalibExtTempSensor(nullptr),
        ReadAnalog(1, 8, nullptr),
        ReadAnalog(0, 8, &v),
        WriteDigital(0, 0, 1),
        WriteDigital(0, 9, 1),
        RelioRelayRead(0, 8, &v),
        RelioRelaySet(0, -1, 1, &v),
        RelioRelayChange(0, 0, nullptr),
        RelioRelayPulse(0, 0, -5, &v),
        RelioInputAnRead(3, 0, &v),
        RelioInputDigRead(0, 0, nullptr),
        TKLSubArrives(0, kRotator, nullptr),
        TKLSubArrives(0, kRotator, ""),
        TKLSubArrives(0, kRotator, "../escape"),
        TKLSubArrives(7, kRotator, instance_.c_str()),
        TKLSubArrives(0, kRotator, std::string(200, 'x').c_str()),
        ReadFromRegHKCU(nullptr, "x", buf, &v),
        SaveToRegHKCU("k", nullptr, "v"),
    };
    for (size_t i = 0; i < std::size(results); ++i) EXPECT_NE(results[i], 0) << "call " << i;
    // A null text is ignored.
    traza(nullptr);
    // Still attached and working.
    EXPECT_EQ(StepperGetPos(0, &v), 0);
}

// A runtime folder that others can write is refused at once, with the reason on stderr and in
// the log; the same home with the folder made private works.
TEST(TklPrivateFolder, AttachmentThroughAFolderOthersCanWriteFailsAtOnce) {
    const std::string saved = getenv("KORVEX_HOME");
    const std::string home = saved + "/open", run = home + "/run";
    ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(run.c_str(), 0700), 0);
    // chmod after mkdir, since mkdir's mode is reduced by the umask.
    ASSERT_EQ(chmod(run.c_str(), 0777), 0);
    setenv("KORVEX_HOME", home.c_str(), 1);
    // Restores KORVEX_HOME even when an assertion ends the test early.
    struct Restore {
        std::string home;
        ~Restore() { setenv("KORVEX_HOME", home.c_str(), 1); }
    } restore{saved};

    ::testing::internal::CaptureStderr();
    const int64_t t0 = NowMs();
    // 3 is kJoinUnsafeFolder. The 500 ms bound shows the 3000 ms wait for a hub was skipped.
    EXPECT_EQ(TKLSubArrives(1, kRotator, "OpenMutex"), 3);
    EXPECT_LT(NowMs() - t0, 500);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("refusing the runtime folder: " + run), std::string::npos) << said;
    EXPECT_EQ(TKLMainIsPresent(), 0);
    std::ifstream log(paths::LogFile());
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_NE(text.str().find("refusing the runtime folder: " + run), std::string::npos);

    // Made private again, the same folder is accepted.
    ASSERT_EQ(chmod(run.c_str(), 0700), 0);
    HubProcess hub("OpenMutex");
    ASSERT_TRUE(hub.Start());
    EXPECT_EQ(TKLSubArrives(1, kRotator, "OpenMutex"), 0);
    TKLSubExits();
}

TEST(TklStore, RegistryAndTraceGoToTheStore) {
    ASSERT_EQ(SaveToRegHKCU("Software\\Vantaro\\Korvex\\TklTest", "Name", "Ñandú"), 0);
    char buf[80] = {};
    int32_t len = sizeof buf;
    ASSERT_EQ(ReadFromRegHKCU("Software\\Vantaro\\Korvex\\TklTest", "Name", buf, &len), 0);
    EXPECT_STREQ(buf, "Ñandú");
    // "Ñandú" takes 7 bytes in UTF-8 (Ñ and ú take two each), not counting the terminator.
    EXPECT_EQ(len, 7);
    EXPECT_NE(ReadFromRegHKCU("Software\\Vantaro\\Korvex\\TklTest", "Missing", buf, &len), 0);

    traza("Rotator slot not empty!");
    std::ifstream log(paths::LogFile());
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_NE(text.str().find("Rotator slot not empty!"), std::string::npos);
}

// The library's read batch: reads under its key answer from one snapshot until it ends (a value
// another connection writes meanwhile is not seen), with the library's own saves read back.
TEST(TklStore, ReadBatchAnswersFromOneSnapshotUntilItEnds) {
    const std::string key = "Software\\Vantaro\\Korvex\\TklBatch";
    const std::string sub = key + "\\Default";
    auto read = [](const std::string& k, const char* name) -> std::string {
        char buf[80] = {};
        int32_t len = sizeof buf;
        return ReadFromRegHKCU(k.c_str(), name, buf, &len) == 0 ? buf : "(none)";
    };
    ASSERT_EQ(SaveToRegHKCU(sub.c_str(), "Position", "1"), 0);
    // A null key starts no batch.
    EXPECT_NE(BeginRegReadBatch(nullptr), 0);
    ASSERT_EQ(BeginRegReadBatch(key.c_str()), 0);
    EXPECT_EQ(read(sub, "Position"), "1");
    // This write bypasses the library, so the open batch does not see it.
    ASSERT_TRUE(store::Set(sub, "Position", "2"));  // this test's own store connection
    EXPECT_EQ(read(sub, "Position"), "1");
    // The library's own save is read back inside the batch.
    ASSERT_EQ(SaveToRegHKCU(sub.c_str(), "Name", "n"), 0);
    EXPECT_EQ(read(sub, "Name"), "n");
    EXPECT_EQ(read(sub, "Missing"), "(none)");
    EndRegReadBatch();
    EXPECT_EQ(read(sub, "Position"), "2");
    EndRegReadBatch();  // an extra end does nothing
    EXPECT_EQ(read(sub, "Name"), "n");
}

// With another process holding the store's lock, a save returns at once and the library writes
// it when the driver exits (its static destructor), waiting for the lock, instead of dropping it.
TEST(TklStore, SaveBehindAnotherProcessesLockReturnsAtOnceAndIsWrittenAtExit) {
    using namespace std::chrono;
    const char* key = "Software\\Vantaro\\Korvex\\TklTest";
    const std::string file = paths::RegistryFile();
    ASSERT_EQ(SaveToRegHKCU(key, "Position", "1"), 0);
    LockHolder lock(file);
    ASSERT_TRUE(lock.Held());

    int report[2];
    ASSERT_EQ(pipe(report), 0);
    // Buffered output is flushed so the child does not write it a second time.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const auto start = steady_clock::now();
        const int32_t results[] = {
            SaveToRegHKCU(key, "Position", "2"),
            static_cast<int32_t>(duration_cast<milliseconds>(steady_clock::now() - start).count())};
        if (write(report[1], results, sizeof results) != sizeof results) _exit(2);
        // std::exit, not _exit, so the library's static destructor runs and writes the pending
        // save.
        std::exit(0);
    }
    close(report[1]);
    int32_t results[2] = {-1, -1};
    EXPECT_EQ(read(report[0], results, sizeof results), static_cast<ssize_t>(sizeof results));
    close(report[0]);
    EXPECT_EQ(results[0], 0);
    // The save must not wait for the held lock.
    EXPECT_LT(results[1], 200) << "milliseconds in SaveToRegHKCU";

    // Let the child reach its exit before the lock goes.
    std::this_thread::sleep_for(milliseconds(100));
    lock.Release();
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // The value reached the file after the lock was released.
    EXPECT_EQ(FileValue(file, key, "Position"), "2");
}

TEST(TklPresence, FolderInstanceIsFoundBeforeAnyAttachment) {
    // Run in a child so that no earlier attachment of this process counts.
    const pid_t pid = fork();
    if (pid == 0) {
        // Computed as the library computes defaultInstance_, assuming libtkl.so sits in BinDir.
        const std::string folderInstance = paths::InstanceForFolder(BinDir());
        int bad = 0;
        // Each failed check sets its own bit in the exit status; for example, failures 2 and 8
        // give status 10.
        if (TKLMainIsPresent() != 0) bad |= 1;
        {
            HubProcess hub(folderInstance);
            if (!hub.Start()) _exit(100);
            if (TKLMainIsPresent() != 1) bad |= 2;
            if (TKLCommIsUp() != -1) bad |= 4;  // reached without TKLSubArrives
        }
        // The hub stopped at the end of its scope, so presence is 0 again.
        if (TKLMainIsPresent() != 0) bad |= 8;
        _exit(bad);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(TklExports, EveryOperationResolvesByName) {
    void* lib = dlopen((BinDir() + "/libtkl.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    LinkTable table;
// Each operation of TKL_OPERATIONS is looked up by its exported name.
#define KORVEX_RESOLVE_(ret, name, params, args) \
    table.name = reinterpret_cast<ret(*) params>(dlsym(lib, #name));
    TKL_OPERATIONS(KORVEX_RESOLVE_)
#undef KORVEX_RESOLVE_
    EXPECT_TRUE(table.Complete());
    EXPECT_EQ(dlsym(lib, "AppendTrace"), nullptr);  // nothing else is exported
    dlclose(lib);
}

}  // namespace
}  // namespace korvex::test
