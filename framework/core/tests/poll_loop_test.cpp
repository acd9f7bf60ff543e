// The main loop on a manual clock: interval, interval change, stop, and pauses while dialogs
// are open.
#include <gtest/gtest.h>

#include "framework/core/PollLoop.h"
#include "framework/testing/ManualTickTimer.h"

namespace korvex {
namespace {

class PollLoopTest : public ::testing::Test {
  protected:
    PollLoopTest() {
        auto owned = std::make_unique<testing::ManualTickTimer>();
        timer = owned.get();
        loop = std::make_unique<PollLoop>(std::move(owned));
        loop->SetWork([this] { ticks.push_back(timer->Now()); });
    }

    testing::ManualTickTimer* timer;
    std::unique_ptr<PollLoop> loop;
    std::vector<int64_t> ticks;  // clock at each tick
};

TEST_F(PollLoopTest, TicksEveryIntervalOnceStarted) {
    timer->Advance(1000);
    EXPECT_TRUE(ticks.empty());  // not started
    loop->Start(250);
    timer->Advance(1000);
    EXPECT_EQ(ticks, (std::vector<int64_t>{1250, 1500, 1750, 2000}));
    EXPECT_TRUE(loop->IsRunning());
    EXPECT_EQ(loop->Interval(), 250);
}

TEST_F(PollLoopTest, IntervalChangesFromNowOn) {
    loop->Start(500);
    timer->Advance(500);    // 500
    loop->SetInterval(50);  // a search run
    timer->Advance(120);    // 550, 600
    loop->SetInterval(500);
    timer->Advance(1000);  // 1120, 1620
    EXPECT_EQ(ticks, (std::vector<int64_t>{500, 550, 600, 1120, 1620}));
    // Changing the interval of a stopped loop does not start it.
    loop->Stop();
    loop->SetInterval(50);
    timer->Advance(1000);
    EXPECT_EQ(ticks.size(), 5u);
    EXPECT_FALSE(loop->IsRunning());
    EXPECT_EQ(loop->Interval(), 50);
}

TEST_F(PollLoopTest, StopFromInsideATickEndsTheTicks) {
    loop->SetWork([this] {
        ticks.push_back(timer->Now());
        if (ticks.size() == 2) loop->Stop();  // the wheel's slip failure
    });
    loop->Start(100);
    timer->Advance(1000);
    EXPECT_EQ(ticks, (std::vector<int64_t>{100, 200}));
    EXPECT_FALSE(timer->Active());
    loop->Start(100);  // until started again
    timer->Advance(100);
    EXPECT_EQ(ticks.size(), 3u);
}

TEST_F(PollLoopTest, PausesNestAndResumeWhereTheyWere) {
    loop->Start(250);
    timer->Advance(250);
    {
        PollPause dialog(*loop);
        EXPECT_FALSE(loop->IsRunning());
        EXPECT_TRUE(loop->IsPaused());
        loop->Pause();  // a message box over the dialog
        timer->Advance(1000);
        loop->Resume();
        timer->Advance(1000);
        EXPECT_EQ(ticks.size(), 1u);  // nothing while any pause holds
    }
    EXPECT_TRUE(loop->IsRunning());
    timer->Advance(250);
    EXPECT_EQ(ticks, (std::vector<int64_t>{250, 2500}));
}

TEST_F(PollLoopTest, StopWhilePausedStaysStoppedAfterTheDialog) {
    loop->Start(250);
    {
        PollPause dialog(*loop);
        loop->Stop();  // shutdown while the dialog is open
    }
    timer->Advance(1000);
    EXPECT_TRUE(ticks.empty());
    EXPECT_FALSE(loop->IsRunning());
    // A loop started while a dialog holds it paused waits for the dialog.
    loop->Pause();
    loop->Start(250);
    timer->Advance(1000);
    EXPECT_TRUE(ticks.empty());
    loop->Resume();
    timer->Advance(250);
    EXPECT_EQ(ticks.size(), 1u);
}

TEST_F(PollLoopTest, ExtraResumeIsHarmless) {
    loop->Start(100);
    loop->Resume();
    loop->Pause();
    EXPECT_FALSE(loop->IsRunning());
    loop->Resume();
    timer->Advance(100);
    EXPECT_EQ(ticks.size(), 1u);
}

}  // namespace
}  // namespace korvex
