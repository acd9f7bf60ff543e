// The FilterWheel class's logic on the simulated controller: arrays, the position members with
// their guard and range, a slip failure no one saw, and the ignored Connected let.
#include <gtest/gtest.h>

#include "filterwheel/core/FilterWheelDevice.h"
#include "filterwheel/core/tests/FilterWheelFixture.h"
#include "framework/core/KorvexError.h"
#include "korvex/store.h"

namespace korvex::filterwheel {
namespace {

class DeviceTest : public FilterWheelFixture {
  protected:
    DeviceTest() {
        // Replaces the fixture's recording report. A slip now stores a WheelSlip error, with its
        // text plus a newline, in the state, where a later device call raises it.
        hw->SetReportSlip([this](const QString& text) {
            state.pendingSlipError =
                KorvexError(err::WheelSlip, QString::fromLatin1(kReportSource), text + "\n");
        });
    }
    // The error number a member raised; 0 when none.
    template <class F>
    uint32_t Raised(F&& member) {
        // Returns 0 when nothing is thrown. Only a KorvexError is caught, so any other exception
        // still fails the test. lastError keeps the last failure's text and is not cleared on
        // success.
        try {
            member();
        } catch (const KorvexError& e) {
            lastError = e.Description();
            return e.Number();
        }
        return 0;
    }

    // The version "4.7.0" gives DriverInfo its full text and DriverVersion "4.7".
    FilterWheelDevice device{state, *hw, link, spyHolder, QStringLiteral("4.7.0")};
    QString lastError;
};

// Both arrays have one entry per totalSlots. Default names use 0-based numbers, and a stored name
// replaces its entry.
TEST_F(DeviceTest, ArraysFollowTotalSlots) {
    EXPECT_EQ(device.Names(),
              (QStringList{"Filter 0", "Filter 1", "Filter 2", "Filter 3", "Filter 4"}));
    EXPECT_EQ(device.FocusOffsets(), (QList<int32_t>{0, 0, 0, 0, 0}));
    state.totalSlots = 2;
    state.slotTable[1].name = QStringLiteral("Blue");
    EXPECT_EQ(device.Names(), (QStringList{"Filter 0", "Blue"}));
    EXPECT_EQ(device.FocusOffsets().size(), 2);
    EXPECT_EQ(device.DriverInfo(), "Korvex Filter Wheel driver ver. 4.7.0");
    EXPECT_EQ(device.DriverVersion(), "4.7");
}

TEST_F(DeviceTest, PositionLetRange) {
    // Every slot gets a stored step position (1000, 2000, …), so every stepper move is accepted.
    for (int16_t k = 0; k < kSlotEntries; ++k) state.slotTable[k].position = 1000 * (k + 1);
    state.currentSlot = 1;
    const struct {
        int16_t newpos;
        uint32_t error;
    } cases[] = {{0, 0}, {1, 0}, {4, 0}, {5, err::OutOfRange}, {-1, err::OutOfRange}};
    for (const auto& c : cases) {
        EXPECT_EQ(Raised([&] { device.SetPosition(c.newpos); }), c.error) << c.newpos;
        if (c.error) {
            EXPECT_EQ(lastError, "The value is out of range");
        }
        Settle();
    }
    EXPECT_EQ(state.currentSlot, 5);
}

TEST_F(DeviceTest, PositionReadsMinusOneWhileMovingThenTheSlot) {
    state.slotTable[0].position = 1000;
    state.slotTable[1].position = 2000;
    hw->SetStepPosition(1000);
    state.currentSlot = 1;
    EXPECT_EQ(device.Position(), 0);
    device.SetPosition(1);
    EXPECT_EQ(device.Position(), -1);
    Tick();
    EXPECT_EQ(device.Position(), -1);
    Settle();
    EXPECT_EQ(device.Position(), 1);
    // Asked back to the slot it is leaving: the wheel turns back.
    device.SetPosition(0);
    Tick();
    device.SetPosition(1);
    EXPECT_EQ(device.Position(), -1);
    Settle();
    EXPECT_EQ(device.Position(), 1);
    EXPECT_EQ(controller.Stepper(port::Third).position, 2000);
    // A slot of 0 reads as -1, the same as a wheel in motion.
    state.currentSlot = 0;  // no slot known
    EXPECT_EQ(device.Position(), -1);
}

TEST_F(DeviceTest, StepperSlotWithoutStoredPositionIsRefused) {
    state.currentSlot = 1;
    // GotoSlot's refusal becomes OutOfRange with its own message, and no move is flagged.
    EXPECT_EQ(Raised([&] { device.SetPosition(2); }), err::OutOfRange);
    EXPECT_EQ(lastError, "The slot has no calibrated position");
    EXPECT_FALSE(state.slotMoveInProgress);
}

TEST_F(DeviceTest, GuardedMembersRaiseNotConnectedWithTheLinkDown) {
    controller.Unplug();
    EXPECT_EQ(Raised([&] { device.Position(); }), err::NotConnected);
    EXPECT_EQ(lastError, "The filter wheel is not connected");
    EXPECT_EQ(Raised([&] { device.SetPosition(0); }), err::NotConnected);
    // Names needs no link, while the position members raise NotConnected.
    EXPECT_EQ(Raised([&] { device.Names(); }), 0u);
    EXPECT_FALSE(device.Connected());
}

TEST_F(DeviceTest, SlipFailureNoOneSawReachesTheNextPositionCallOnce) {
    sim::WheelMarks marks = controller.GetWheelMarks();
    // No two marks are closer than 60 steps. The search for slot 1 started by mode 1 therefore
    // runs to step 0 and fails.
    marks.marks = {0, 300, 600, 900};  // no double mark: slot 1 cannot be found
    ASSERT_TRUE(controller.SetWheelMarks(marks));
    hw->SetOperatingMode(mode::Atik);
    // The predicate never holds, so ticking continues until the slip failure stops the loop.
    TickUntil([] { return false; });  // until the slip failure stops the loop
    EXPECT_EQ(Raised([&] { device.Position(); }), err::WheelSlip);
    EXPECT_EQ(lastError, "Slip problem with the ATIK MFW. Please check its operation\n");
    // The stored error is raised only once. The next call reads -1 because the failure left no
    // slot known.
    EXPECT_EQ(device.Position(), -1);  // CurrentSlot 0: no slot known
}

TEST_F(DeviceTest, ConnectedLetIsTracedAndIgnored) {
    device.SetConnected(false);
    device.SetConnected(true);
    EXPECT_TRUE(device.Connected());
    // Each let is traced with its value as F or T, and Connected stays true either way.
    const std::vector<std::string> traces = korvex::testing::CallsStartingWith("traza");
    EXPECT_EQ(traces, (std::vector<std::string>{"traza(ASCOM: let link F ignored, automanaged)",
                                                "traza(ASCOM: let link T ignored, automanaged)"}));
}

}  // namespace
}  // namespace korvex::filterwheel
