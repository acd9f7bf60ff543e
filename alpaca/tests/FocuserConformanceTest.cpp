// The focuser driver (brantley) through the gateway, as an Alpaca client sees it.
#include <gtest/gtest.h>

#include "alpaca/tests/Conformance.h"
#include "korvex/testing/WaitFor.h"

namespace korvex::alpaca::testing {
namespace {

// kThird indexes the hub's steppers array, the stepper this focuser's moves are checked on.
const std::string kFocuser = "focuser/0";
constexpr int kThird = 2;

TEST(FocuserConformanceTest, ProbesMovesLimitsAndUnplug) {
    GatewayWorld g;
    ASSERT_TRUE(g.Ready()) << g.Why();
    // Interface version 4, with four names allowed in DeviceState.
    ConnectAndCheckCommon(g, kFocuser, 4, {"IsMoving", "Position", "Temperature", "TimeStamp"});
    const std::vector<std::string> gets = {"absolute",  "ismoving",          "maxincrement",
                                           "maxstep",   "position",          "stepsize",
                                           "tempcomp",  "tempcompavailable", "temperature",
                                           "connected", "devicestate",       "interfaceversion"};
    ReadsAll(g, kFocuser, gets);
    EXPECT_EQ(g.Member(kFocuser, "absolute")["Value"], true);
    const int maxStep = g.Member(kFocuser, "maxstep")["Value"];
    const int maxIncrement = g.Member(kFocuser, "maxincrement")["Value"];
    EXPECT_GE(maxIncrement, 1);
    // The largest single move is at least 1 step and never beyond the travel.
    EXPECT_LE(maxIncrement, maxStep);
    const int start = g.Member(kFocuser, "position")["Value"];
    // Putting back the current compensation state makes the tempcomp probe change nothing.
    const std::string tempComp = g.Member(kFocuser, "tempcomp")["Value"] ? "True" : "False";
    // halt takes no parameter; moving to the start position leaves the focuser where it was.
    ProtocolProbes(g, kFocuser, "focuser", gets, {},
                   {{"tempcomp", "TempComp", tempComp},
                    {"halt", "", ""},
                    {"move", "Position", std::to_string(start)}});

    // Turning compensation on either takes effect or is refused, never a success that
    // leaves it off.
    const Json on = g.Do(kFocuser, "tempcomp", "TempComp=true");
    const bool active = g.Member(kFocuser, "tempcomp")["Value"];
    // With compensation on the put must have succeeded (0); with it still off it must have been
    // refused with 0x40B.
    EXPECT_EQ(on.value("ErrorNumber", -1), active ? 0 : 0x40B) << on.dump();
    if (active) ALPACA_OK(g.Do(kFocuser, "tempcomp", "TempComp=false"));

    // A move ends on its target, in the driver and in the controller.
    const int target = start + 100 <= maxStep ? start + 100 : start - 100;
    ALPACA_OK(g.Do(kFocuser, "move", "Position=" + std::to_string(target)));
    ASSERT_TRUE(WaitForValue(g, kFocuser, "ismoving", [](const Json& v) { return v == false; }));
    EXPECT_EQ(g.Member(kFocuser, "position")["Value"], target);
    EXPECT_EQ(g.HubState()["steppers"][kThird]["position"], target);

    // Targets beyond the limits stop at the limit, without an error.
    ALPACA_OK(g.Do(kFocuser, "move", "Position=-10"));
    ASSERT_TRUE(WaitForValue(g, kFocuser, "ismoving", [](const Json& v) { return v == false; }));
    // A target below 0 stops at 0 or above, and the move still succeeds.
    EXPECT_GE(g.Member(kFocuser, "position")["Value"].get<int>(), 0);
    ALPACA_OK(g.Do(kFocuser, "move", "Position=" + std::to_string(maxStep + 10)));
    // A longer wait, 120 seconds, since this move can cross most of the travel.
    ASSERT_TRUE(WaitForValue(
        g, kFocuser, "ismoving", [](const Json& v) { return v == false; }, 120000));
    EXPECT_EQ(g.Member(kFocuser, "position")["Value"], maxStep);

    // Values that are not 32-bit integers never reach the driver.
    EXPECT_EQ(g.Put("/api/v1/focuser/0/move", "Position=3000000000").status, 400);
    EXPECT_EQ(g.Put("/api/v1/focuser/0/move", "Position=12.5").status, 400);

    // Both sensors are set to 215, so whichever one the driver reports, 21.5 must be read.
    ASSERT_TRUE(
        g.Ctl({QStringLiteral("temperature"), QStringLiteral("int"), QStringLiteral("215")}));
    ASSERT_TRUE(
        g.Ctl({QStringLiteral("temperature"), QStringLiteral("ext"), QStringLiteral("215")}));
    EXPECT_TRUE(WaitForValue(g, kFocuser, "temperature", [](const Json& v) {
        return std::abs(v.get<double>() - 21.5) < 1e-6;
    }));

    // After an unplug, position and move answer 0x407; after a plug, Connected comes back true.
    ASSERT_TRUE(g.Ctl({QStringLiteral("unplug")}));
    EXPECT_TRUE(WaitForValue(g, kFocuser, "connected", [](const Json& v) { return v == false; }));
    EXPECT_EQ(g.Member(kFocuser, "position")["ErrorNumber"], 0x407);
    EXPECT_EQ(g.Do(kFocuser, "move", "Position=10")["ErrorNumber"], 0x407);
    ASSERT_TRUE(g.Ctl({QStringLiteral("plug")}));
    EXPECT_TRUE(WaitForValue(g, kFocuser, "connected", [](const Json& v) { return v == true; }));

    // Releasing the driver must take its ProgID off the bus.
    DisconnectAndRelease(g, kFocuser, QStringLiteral("KorvexTHIRDFocuser.Focuser"));
}

}  // namespace
}  // namespace korvex::alpaca::testing
