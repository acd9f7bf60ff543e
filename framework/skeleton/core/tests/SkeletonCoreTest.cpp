// The skeleton's core on the driver-core fixture: the hardware layer and the device logic
// against the in-process simulated controller (EXP port, 100 steps a second).
#include <functional>

#include "framework/core/KorvexError.h"
#include "framework/skeleton/core/OuterWorldControl.h"
#include "framework/skeleton/core/SkeletonConstants.h"
#include "framework/skeleton/core/SkeletonDevice.h"
#include "framework/skeleton/core/SkeletonSettings.h"
#include "framework/skeleton/texts/SkeletonTexts.h"
#include "framework/testing/DriverCoreFixture.h"

namespace korvex::skeleton {
namespace {

using korvex::testing::CallsStartingWith;
using korvex::testing::gLinkCalls;

// Base first, then state, hw and device in declaration order, each taking the one before it by
// reference; the constructor body runs only after all of them exist.
class SkeletonCoreTest : public korvex::testing::DriverCoreFixture {
  protected:
    static constexpr int32_t kPort = port::Exp;

    SkeletonCoreTest()
        : DriverCoreFixture(kPort, kind::Rotator, QString::fromLatin1(kProgId),
                            SkeletonStringTable()) {
        // WireTick takes the fresh link's first connection here, so ConfigureController has
        // already run and gLinkCalls is empty when a test body starts: the Stepper calls a test
        // checks are its own.
        WireTick([this] { hw.ConfigureController(); }, [this] { hw.PollController(); });
    }

    QString StoredPosition() const {
        return settings.Read(QString::fromLatin1(kSettingsSubkey), QStringLiteral("Position"));
    }

    // Moves the controller's clock on, then one tick of the main loop.
    void AdvanceAndPoll(int64_t ms) {
        clock.AdvanceMs(ms);
        Poll();
    }

    SkeletonState state;
    OuterWorldControl hw{state, link, kPort, settings};
    SkeletonDevice device{state, hw, link, spyHolder, QStringLiteral("4.7.0")};
};

// At 100 steps a second, the first 1000 ms take the count from 0 to 100 while the move goes on;
// the next 1000 ms reach 200, where the poll finds the target and clears the moving flag.
TEST_F(SkeletonCoreTest, MoveRunsUntilThePollFindsTheTarget) {
    OpenSpy();
    device.Move(200);
    EXPECT_EQ(CallsStartingWith("Stepper"), std::vector<std::string>{"StepperGoto(1,200)"});
    EXPECT_TRUE(device.IsMoving());
    EXPECT_EQ(spy.writes, QStringList{"Start:Move: 200"});
    // Saved when the move starts: the controller ends it even if the driver is killed.
    EXPECT_EQ(StoredPosition(), "200");

    AdvanceAndPoll(1000);
    EXPECT_EQ(device.Position(), 100);
    EXPECT_TRUE(device.IsMoving());
    AdvanceAndPoll(1000);
    EXPECT_EQ(device.Position(), 200);
    EXPECT_FALSE(device.IsMoving());
}

// After 500 ms at 100 steps a second the motor stands at 50; Halt reads that count, stores it as
// the position and ends the move before any poll runs.
TEST_F(SkeletonCoreTest, HaltEndsTheMoveWhereTheMotorStands) {
    device.Move(200);
    clock.AdvanceMs(500);
    device.Halt();
    EXPECT_FALSE(device.IsMoving());
    EXPECT_EQ(device.Position(), 50);
    EXPECT_EQ(StoredPosition(), "50");
    // The next poll takes the halted count for where the move ended, not for a move.
    AdvanceAndPoll(1000);
    EXPECT_EQ(controller.Stepper(kPort).position, 50);
    EXPECT_FALSE(device.IsMoving());
}

// The stored 300 and 2000 µs reach the state before the link drops. On return the controller gets
// the count, then a speed range with both ends at the stored delay, then one count read; the stale
// moving flag is cleared by it.
TEST_F(SkeletonCoreTest, ReconnectionLoadsTheStoredCountAndDelayIntoTheController) {
    ASSERT_TRUE(settings.Save(QString::fromLatin1(kSettingsSubkey), QStringLiteral("Position"),
                              QStringLiteral("300")));
    ASSERT_TRUE(settings.Save(QString::fromLatin1(kSettingsSubkey), QStringLiteral("StepDelayUs"),
                              QStringLiteral("2000")));
    ReadSettings(settings, state);
    state.moving = true;  // a move under way when the link went

    controller.Unplug();
    Poll();
    EXPECT_TRUE(CallsStartingWith("Stepper").empty()) << "the poll is skipped while down";
    controller.Plug();
    Poll();
    const std::vector<std::string> configured = {
        "StepperSetPos(1,300)", "StepperSetSpeedRangeUs(1,2000,2000)", "StepperGetPos(1,*)"};
    EXPECT_EQ(CallsStartingWith("Stepper"), configured);
    EXPECT_EQ(controller.Stepper(kPort).position, 300);
    EXPECT_EQ(controller.Stepper(kPort).fastUs, 2000);
    EXPECT_FALSE(device.IsMoving());
}

// A 40-step move ends within the first second (40 is under 100 steps), so Position is 40 when the
// link goes. The three guarded members then raise the same error, while Position and Connected
// answer from the state without a controller call.
TEST_F(SkeletonCoreTest, CommandsRaiseNotConnectedWhileQueriesAnswer) {
    device.Move(40);
    AdvanceAndPoll(1000);
    controller.Unplug();
    gLinkCalls.clear();

    const struct {
        const char* what;
        std::function<void()> call;
    } guarded[] = {
        {"IsMoving", [&] { device.IsMoving(); }},
        {"Move", [&] { device.Move(10); }},
        {"Halt", [&] { device.Halt(); }},
    };
    for (const auto& c : guarded) {
        SCOPED_TRACE(c.what);
        try {
            c.call();
            ADD_FAILURE() << "no error raised";
        } catch (const KorvexError& e) {
            EXPECT_EQ(e.Number(), 0x80040402u);
            EXPECT_EQ(e.Source(), "Korvex Skeleton Control");
            EXPECT_EQ(e.Description(), "The Skeleton is not connected");
        }
    }
    EXPECT_EQ(device.Position(), 40);  // the last count read
    EXPECT_FALSE(device.Connected());
    EXPECT_TRUE(CallsStartingWith("Stepper").empty());
}

// A client's let of Connected only leaves a trace line; the device stays connected because the
// program manages the link itself.
TEST_F(SkeletonCoreTest, ConnectedLetIsTracedAndIgnored) {
    device.SetConnected(false);
    EXPECT_EQ(CallsStartingWith("traza("),
              std::vector<std::string>{"traza(ASCOM: let Connected F ignored, automanaged)"});
    EXPECT_TRUE(device.Connected());
}

}  // namespace
}  // namespace korvex::skeleton
