// The filter wheel driver (dunmere) through the gateway, as an Alpaca client sees it.
#include <gtest/gtest.h>

#include "alpaca/tests/Conformance.h"
#include "korvex/testing/WaitFor.h"

namespace korvex::alpaca::testing {
namespace {

// kThird indexes the hub's steppers array; the wheel's moves land on that stepper.
const std::string kWheel = "filterwheel/0";
// The driver's settings key, written through korvex-reg before the wheel is connected.
const QString kSettingsKey = QStringLiteral("Software\\Vantaro\\Korvex\\KorvexTHIRDFW.FilterWheel");
constexpr int kThird = 2;

TEST(FilterWheelConformanceTest, ProbesSlotsRefusalsAndUnplug) {
    GatewayWorld g;
    ASSERT_TRUE(g.Ready()) << g.Why();
    // A stepper wheel with slot n at 1000 * (n + 1) steps; the last slot not calibrated.
    for (int n = 0; n < 5; ++n) {
        // Slots 0 to 3 get 1000, 2000, 3000 and 4000 steps; slot 4 gets -1 and is refused later.
        ASSERT_EQ(g.world()
                      .Run(QStringLiteral("korvex-reg"),
                           {QStringLiteral("set"), kSettingsKey, QStringLiteral("SlotPos%1").arg(n),
                            QString::number(n < 4 ? 1000 * (n + 1) : -1)})
                      .status,
                  0);
    }
    // Interface version 3, with only Position and TimeStamp allowed in DeviceState.
    ConnectAndCheckCommon(g, kWheel, 3, {"Position", "TimeStamp"});
    const std::vector<std::string> gets = {"focusoffsets", "names",       "position",
                                           "connected",    "devicestate", "interfaceversion"};
    ReadsAll(g, kWheel, gets);
    const Json names = g.Member(kWheel, "names")["Value"];
    const Json offsets = g.Member(kWheel, "focusoffsets")["Value"];
    ASSERT_EQ(names.size(), 5u);
    // Five slots, each with a focus offset of 0.
    EXPECT_EQ(offsets, Json::array({0, 0, 0, 0, 0}));
    for (const Json& name : names) EXPECT_FALSE(name.get<std::string>().empty());
    // Waits until position reads a slot, 0 or more, before using it as the value to put.
    ASSERT_TRUE(
        WaitForValue(g, kWheel, "position", [](const Json& v) { return v.get<int>() >= 0; }));
    const int here = g.Member(kWheel, "position")["Value"];
    // Putting the slot the wheel is already at gives the probes a valid value that changes
    // nothing.
    ProtocolProbes(g, kWheel, "filterwheel", gets, {},
                   {{"position", "Position", std::to_string(here)}});
    // The probes' own puts may have set the wheel moving, so it must settle again.
    ASSERT_TRUE(
        WaitForValue(g, kWheel, "position", [](const Json& v) { return v.get<int>() >= 0; }));

    for (int slot : {3, 0, 2}) {
        ALPACA_OK(g.Do(kWheel, "position", "Position=" + std::to_string(slot)));
        ASSERT_TRUE(WaitForValue(
            g, kWheel, "position", [slot](const Json& v) { return v.get<int>() == slot; }, 30000))
            << slot;
        // Slot n must put the stepper at 1000 * (n + 1) steps: slot 3 at 4000, slot 0 at 1000.
        EXPECT_EQ(g.HubState()["steppers"][kThird]["position"], 1000 * (slot + 1));
    }
    // -1 and 5 lie outside slots 0 to 4, and 70000 far beyond them: each gives 0x401.
    for (const char* bad : {"-1", "5", "70000"}) {
        EXPECT_EQ(g.Do(kWheel, "position", std::string("Position=") + bad)["ErrorNumber"], 0x401)
            << bad;
    }
    // A slot of the wheel that the wheel cannot reach yet is refused for the state it is in.
    const Json uncalibrated = g.Do(kWheel, "position", "Position=4");
    EXPECT_EQ(uncalibrated.value("ErrorNumber", -1), 0x40B) << uncalibrated.dump();
    // The refused move leaves the wheel at slot 2, the last slot it reached.
    EXPECT_EQ(g.Member(kWheel, "position")["Value"], 2);

    // After an unplug, reads and moves answer 0x407, while names still answers.
    ASSERT_TRUE(g.Ctl({QStringLiteral("unplug")}));
    EXPECT_TRUE(WaitForValue(g, kWheel, "connected", [](const Json& v) { return v == false; }));
    EXPECT_EQ(g.Member(kWheel, "position")["ErrorNumber"], 0x407);
    EXPECT_EQ(g.Do(kWheel, "position", "Position=1")["ErrorNumber"], 0x407);
    ALPACA_OK(g.Member(kWheel, "names"));
    ASSERT_TRUE(g.Ctl({QStringLiteral("plug")}));

    // The wheel is plugged back in first, so the disconnect and release run on a working device.
    DisconnectAndRelease(g, kWheel, QStringLiteral("KorvexTHIRDFW.FilterWheel"));
}

}  // namespace
}  // namespace korvex::alpaca::testing
