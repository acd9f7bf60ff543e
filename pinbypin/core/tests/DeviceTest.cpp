// The PinByPin members: pin numbering 2..5, the guard, the unguarded temperatures and link.
#include <functional>

#include "framework/core/KorvexError.h"
#include "pinbypin/core/PinByPinDevice.h"
#include "pinbypin/core/tests/PinByPinFixture.h"

namespace korvex::pinbypin {
namespace {

class PinByPinDeviceTest : public PinByPinFixture {
  protected:
    // The error `call` raises, or 0 when it raises none.
    static uint32_t ErrorOf(const std::function<void()>& call) {
        // Any exception other than KorvexError propagates and fails the test; each KorvexError
        // must carry the PinByPin source.
        try {
            call();
        } catch (const KorvexError& e) {
            EXPECT_EQ(e.Source(), "Korvex PinByPin");
            return e.Number();
        }
        return 0;
    }

    // The device shares the fixture's state and link, so ticks driven by the fixture change what
    // it reports.
    PinByPinDevice device{state, link, spyHolder, QStringLiteral("4.7.0")};
};

TEST_F(PinByPinDeviceTest, PinNumbersTwoToFiveAddressTheFourPins) {
    int forcedIndex = -1;
    device.SetOnModeForced([&](int index) { forcedIndex = index; });
    state.isV2 = true;  // the class numbers pins 2..5 whatever the generation
    device.SetPinOn(2, true);
    EXPECT_EQ(state.operatingMode[0], operating::On);
    EXPECT_EQ(forcedIndex, 0);
    device.SetPinOn(5, false);
    EXPECT_EQ(state.operatingMode[3], operating::Off);
    EXPECT_EQ(forcedIndex, 3);

    // PinOn reports the applied pinState, not the requested operating mode.
    EXPECT_FALSE(device.PinOn(2)) << "applied by the next tick";
    Ticks(1);
    EXPECT_TRUE(device.PinOn(2));
    // Pin number 2 is index 0, written to output channel 1 of the third port.
    EXPECT_EQ(controller.DigitalOutput(port::Third, 1), 1);
    EXPECT_FALSE(device.PinOn(5));
    EXPECT_FALSE(device.PinOn(6)) << "the unused fifth entry";
}

// Number 6 is the fifth table entry: reading it answers without error, while setting it is refused
// like 1, 7 or -3.
TEST_F(PinByPinDeviceTest, PinNumbersOutsideTheTablesRaise) {
    const struct {
        const char* what;
        std::function<void()> call;
        uint32_t number;
    } cases[] = {
        {"get 1", [&] { device.PinOn(1); }, kBadPinNumber},
        {"get 7", [&] { device.PinOn(7); }, kBadPinNumber},
        {"get 6", [&] { device.PinOn(6); }, 0},
        {"let 6", [&] { device.SetPinOn(6, true); }, kBadPinNumber},
        {"let 1", [&] { device.SetPinOn(1, false); }, kBadPinNumber},
        {"let -3", [&] { device.SetPinOn(-3, false); }, kBadPinNumber},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.call), c.number) << c.what;
    // The refused set of 6 left the fifth entry's mode at its initial 0.
    EXPECT_EQ(state.operatingMode[4], 0);
}

TEST_F(PinByPinDeviceTest, LinkDownRaisesNotConnectedForPinsWhileTheRestAnswers) {
    // Internal 21.5 plus an offset of 2 whole degrees gives 23.5, read on the tick before
    // unplugging.
    controller.SetInternalTemp(215);
    state.sIntOffset = 2;
    Ticks(1);
    controller.Unplug();
    for (const auto& call : std::vector<std::function<void()>>{[&] { device.PinOn(2); },
                                                               [&] { device.SetPinOn(3, true); }}) {
        try {
            call();
            ADD_FAILURE() << "no error raised";
        } catch (const KorvexError& e) {
            EXPECT_EQ(e.Number(), 0x80040402u);
            EXPECT_EQ(e.Source(), "Korvex PinByPin");
            EXPECT_EQ(e.Description(), "Not connected!");
        }
    }
    // The refused SetPinOn(3) left index 1 in automatic mode.
    EXPECT_EQ(state.operatingMode[1], operating::Auto);
    // The temperatures still answer from the last readings.
    EXPECT_EQ(device.InternalTemp(), 235);
    EXPECT_EQ(device.ExternalTemp(), 150);
    // Link follows the controller's plug state rather than a stored value.
    EXPECT_FALSE(device.Link());
    controller.Plug();
    EXPECT_TRUE(device.Link());
}

TEST_F(PinByPinDeviceTest, LinkLetIsTracedAndIgnored) {
    // A false let does not drop the link: Link still answers true after both.
    device.SetLink(false);
    device.SetLink(true);
    const std::vector<std::string> traced = {"traza(ASCOM: let link F ignored, automanaged)",
                                             "traza(ASCOM: let link T ignored, automanaged)"};
    EXPECT_EQ(korvex::testing::CallsStartingWith("traza("), traced);
    EXPECT_TRUE(device.Link());
}

}  // namespace
}  // namespace korvex::pinbypin
