// korvex-alpaca on a private bus with the real hub and the real rotator and pin-by-pin drivers,
// reached as an Alpaca client reaches it: HTTP and UDP on loopback.
#include <gtest/gtest.h>

#include <QNetworkDatagram>
#include <QUdpSocket>
#include <cmath>
#include <set>

#include "alpaca/tests/Conformance.h"
#include "korvex/testing/WaitFor.h"

namespace korvex::alpaca::testing {
namespace {

using korvex::testing::WaitFor;

// Fixture that builds a fresh GatewayWorld for every test, so each case starts with a newly
// started bus, hub and gateway, and no device is connected, moved or synced by an earlier case.
class GatewayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        g = std::make_unique<GatewayWorld>();
        // A fatal failure here keeps gtest from running the test body; Why() names the stage at
        // which the world stopped.
        ASSERT_TRUE(g->Ready()) << g->Why();
    }
    // Resetting here runs GatewayWorld's destructor, which closes the HTTP connection, stops the
    // gateway and only then the bus.
    void TearDown() override { g.reset(); }

    // Reads a GET member as a number. A nonzero or missing ErrorNumber is recorded as a non-fatal
    // failure naming the member. A Value that is not a number comes back as NaN, so any
    // EXPECT_NEAR on it fails rather than the test aborting.
    double Number(const std::string& device, const std::string& member) {
        const Json e = g->Member(device, member);
        EXPECT_EQ(e.value("ErrorNumber", -1), 0) << member << ": " << e.dump();
        return e["Value"].is_number() ? e["Value"].get<double>() : NAN;
    }
    // Channels are counted from 1 here and the hub's digitalOutputs array from 0, so
    // DigitalOutput(2, 2) reads element 1 of port index 2.
    int DigitalOutput(int port, int channel) {
        return g->HubState()["digitalOutputs"][port][channel - 1].get<int>();
    }

    std::unique_ptr<GatewayWorld> g;
};

TEST_F(GatewayTest, ManagementDocumentsListEveryDeviceWithStableIds) {
    // The ClientTransactionID sent must come back unchanged in the envelope, and the Value must be
    // exactly [1].
    const HttpReply versions = g->Get("/management/apiversions?ClientTransactionID=3");
    ASSERT_EQ(versions.status, 200);
    EXPECT_EQ(versions.Header("content-type"), "application/json");
    EXPECT_EQ(versions.Json()["Value"], Json::array({1}));
    EXPECT_EQ(versions.Json()["ClientTransactionID"], 3);

    const Json description = g->Get("/management/v1/description").Json()["Value"];
    EXPECT_FALSE(description.value("Manufacturer", "").empty());
    EXPECT_FALSE(description.value("ManufacturerVersion", "").empty());

    const Json devices = g->Get("/management/v1/configureddevices").Json()["Value"];
    std::set<std::string> listed;
    std::set<std::string> ids;
    // Each device is recorded as "Type Number", so the set below can be compared with the expected
    // ten in one step, whatever order the gateway lists them in.
    for (const Json& d : devices) {
        listed.insert(d["DeviceType"].get<std::string>() + " " +
                      std::to_string(d["DeviceNumber"].get<int>()));
        EXPECT_FALSE(d["DeviceName"].get<std::string>().empty());
        ids.insert(d["UniqueID"].get<std::string>());
        EXPECT_GE(d["UniqueID"].get<std::string>().size(), 32u);
    }
    EXPECT_EQ(listed, (std::set<std::string>{"Rotator 0", "Rotator 1", "Rotator 2", "Focuser 0",
                                             "Dome 0", "Dome 1", "Switch 0", "Switch 1", "Switch 2",
                                             "FilterWheel 0"}));
    // Equal sizes mean no two devices share a UniqueID, because the set drops duplicates.
    EXPECT_EQ(ids.size(), devices.size());

    // After a restart the whole list, UniqueIDs included, must be identical. That is what makes
    // the ids stable from one gateway run to the next.
    ASSERT_TRUE(g->Restart()) << g->Why();
    EXPECT_EQ(g->Get("/management/v1/configureddevices").Json()["Value"], devices);
}

TEST_F(GatewayTest, DiscoveryAnswersWithTheHttpPortAndIgnoresOtherDatagrams) {
    QUdpSocket client;
    // Port 0 lets the system pick a free local port for the replies.
    ASSERT_TRUE(client.bind(QHostAddress::LocalHost, 0));
    // The non-discovery datagram goes out first. If it were answered, a second datagram would
    // still be pending after the real reply is read, and the last check catches that.
    client.writeDatagram("hello", QHostAddress::LocalHost, g->discoveryPort());
    client.writeDatagram("alpacadiscovery1", QHostAddress::LocalHost, g->discoveryPort());
    ASSERT_TRUE(WaitFor([&] { return client.hasPendingDatagrams(); }, 5000));
    const QByteArray reply = client.receiveDatagram().data();
    // The reply is one JSON object holding only the HTTP port the gateway announced.
    EXPECT_EQ(Json::parse(reply.toStdString()), Json({{"AlpacaPort", g->port()}}));
    // Every byte must be printable, so the reply carries no trailing newline or other control
    // character.
    for (char c : reply) EXPECT_GE(static_cast<unsigned char>(c), 0x20);
    // 500 ms of silence after the one reply is taken as proof that "hello" went unanswered.
    EXPECT_FALSE(WaitFor([&] { return client.hasPendingDatagrams(); }, 500))
        << "answered a datagram that is not a discovery request";
}

TEST_F(GatewayTest, SetupPagesShowTheLiveStateWithoutScripts) {
    ALPACA_OK(g->Do("rotator/0", "connect"));
    ALPACA_OK(g->Do("rotator/0", "moveabsolute", "Position=90"));
    // The page is fetched only after the move ends, so the position it shows must be the settled
    // 90.
    ASSERT_TRUE(
        WaitForValue(*g, "rotator/0", "ismoving", [](const Json& v) { return v == false; }));
    const HttpReply page = g->Get("/setup/v1/rotator/0/setup");
    ASSERT_EQ(page.status, 200);
    EXPECT_EQ(page.Header("content-type").rfind("text/html", 0), 0u);
    EXPECT_NE(page.body.find("Korvex Rotator (MAIN port)"), std::string::npos);
    // The position is rendered with one decimal in a plain table cell.
    EXPECT_NE(page.body.find("<td>Position</td><td>90.0</td>"), std::string::npos) << page.body;
    EXPECT_NE(page.body.find("/api/v1/rotator/0/"), std::string::npos);
    // Pages must forbid every source by default through Content-Security-Policy, and below neither
    // page may contain a script tag.
    EXPECT_NE(page.Header("content-security-policy").find("default-src 'none'"), std::string::npos);
    const HttpReply all = g->Get("/setup");
    ASSERT_EQ(all.status, 200);
    // The index at /setup lists the devices of every port, here both THIRD-port devices.
    for (const char* name : {"Korvex Rotator (THIRD port)", "Korvex PinByPin (THIRD port)"})
        EXPECT_NE(all.body.find(name), std::string::npos) << name;
    for (const HttpReply* r : {&page, &all}) EXPECT_EQ(r->body.find("<script"), std::string::npos);
    // A device number that is not configured gets HTTP 404 instead of a page.
    EXPECT_EQ(g->Get("/setup/v1/rotator/9/setup").status, 404);
}

// One rotator under test: its Alpaca device path, the bus name its driver owns while connected,
// and its index in the hub's steppers array.
struct RotatorBuild {
    const char* device;
    const char* progId;
    int port;
};

TEST_F(GatewayTest, EachRotatorBuildPassesTheProbesAndMoves) {
    // Every GET member a rotator must answer once connected; the same list is handed to the
    // protocol probes.
    const std::vector<std::string> gets = {
        "connected",        "description", "driverinfo",       "driverversion",
        "interfaceversion", "name",        "supportedactions", "devicestate",
        "connecting",       "canreverse",  "ismoving",         "mechanicalposition",
        "position",         "reverse",     "stepsize",         "targetposition"};
    for (const RotatorBuild& b : {RotatorBuild{"rotator/0", "KorvexRotator.Rotator", 0},
                                  RotatorBuild{"rotator/1", "KorvexEXPRotator.Rotator", 1},
                                  RotatorBuild{"rotator/2", "KorvexTHIRDRotator.Rotator", 2}}) {
        SCOPED_TRACE(b.device);
        ConnectAndCheckCommon(*g, b.device, 4,
                              {"IsMoving", "MechanicalPosition", "Position", "TimeStamp"});
        ReadsAll(*g, b.device, gets);
        EXPECT_EQ(g->Member(b.device, "canreverse")["Value"], true);

        // The current position and reverse are read first. The PUT probes below are then fed these
        // present values and a zero relative move, so a probe that does act leaves the rotator
        // where it was.
        const double here = Number(b.device, "position");
        const std::string at = Json(here).dump();
        const std::string reverse = g->Member(b.device, "reverse")["Value"] ? "True" : "False";
        ProtocolProbes(*g, b.device, "rotator", gets, {},
                       {{"reverse", "Reverse", reverse},
                        {"halt", "", ""},
                        {"move", "Position", "0"},
                        {"moveabsolute", "Position", at},
                        {"movemechanical", "Position", at},
                        {"sync", "Position", at}});

        // The hub's step count for this port must differ after the move. This shows the move
        // reached the controller and did not stay in the driver's own state.
        const int startCount = g->HubState()["steppers"][b.port]["position"].get<int>();
        ALPACA_OK(g->Do(b.device, "moveabsolute", "Position=135"));
        ASSERT_TRUE(
            WaitForValue(*g, b.device, "ismoving", [](const Json& v) { return v == false; }));
        EXPECT_NEAR(Number(b.device, "position"), 135, 0.1);
        EXPECT_NEAR(Number(b.device, "targetposition"), 135, 0.1);
        EXPECT_NE(g->HubState()["steppers"][b.port]["position"].get<int>(), startCount);

        ALPACA_OK(g->Do(b.device, "move", "Position=-40"));
        ASSERT_TRUE(
            WaitForValue(*g, b.device, "ismoving", [](const Json& v) { return v == false; }));
        // 135 moved by -40 ends at 95.
        EXPECT_NEAR(Number(b.device, "position"), 95, 0.1);
        // A relative move of more than a turn ends where its remainder of a turn ends.
        for (const auto& [delta, end] : std::vector<std::pair<const char*, double>>{
                 {"730", 105}, {"-730", 95}, {"3600000000000020", 115}, {"-375", 100}}) {
            // Starting from 95, each delta counts only for its remainder of a turn. 730 is
            // 2×360+10 and ends at 105. -730 takes 10 back to 95. 3600000000000020 is 10^13 turns
            // plus 20 and ends at 115. -375 is -15 and ends at 100.
            ALPACA_OK(g->Do(b.device, "move", std::string("Position=") + delta));
            ASSERT_TRUE(
                WaitForValue(*g, b.device, "ismoving", [](const Json& v) { return v == false; }));
            EXPECT_NEAR(Number(b.device, "position"), end, 0.1) << delta;
        }
        // Brings the rotator back to a known mechanical 95 for the range and sync checks.
        ALPACA_OK(g->Do(b.device, "moveabsolute", "Position=95"));
        ASSERT_TRUE(
            WaitForValue(*g, b.device, "ismoving", [](const Json& v) { return v == false; }));

        // Only [0, 360) is accepted. 360 itself, -0.001 and values a turn or more outside are all
        // refused with 0x401, by moveabsolute, movemechanical and sync alike.
        for (const char* bad : {"-405", "405", "360", "-0.001"}) {
            EXPECT_EQ(
                g->Do(b.device, "moveabsolute", std::string("Position=") + bad)["ErrorNumber"],
                0x401)
                << bad;
            EXPECT_EQ(
                g->Do(b.device, "movemechanical", std::string("Position=") + bad)["ErrorNumber"],
                0x401)
                << bad;
            EXPECT_EQ(g->Do(b.device, "sync", std::string("Position=") + bad)["ErrorNumber"],
                      0x401);
        }
        // A value that is not a number is rejected at the HTTP level with 400, not inside an
        // Alpaca envelope.
        EXPECT_EQ(
            g->Put("/api/v1/" + std::string(b.device) + "/moveabsolute", "Position=NaN").status,
            400);

        // Sync moves the sky angle only; sky moves then go through the offset.
        ALPACA_OK(g->Do(b.device, "sync", "Position=120"));
        // Syncing sky 120 at mechanical 95 sets an offset of 25 without moving: position jumps,
        // mechanicalposition stays.
        EXPECT_NEAR(Number(b.device, "position"), 120, 0.001);
        EXPECT_NEAR(Number(b.device, "mechanicalposition"), 95, 0.1);
        ALPACA_OK(g->Do(b.device, "moveabsolute", "Position=130"));
        ASSERT_TRUE(
            WaitForValue(*g, b.device, "ismoving", [](const Json& v) { return v == false; }));
        // The sky target 130 minus the offset 25 gives mechanical 105.
        EXPECT_NEAR(Number(b.device, "mechanicalposition"), 105, 0.1);
        EXPECT_NEAR(Number(b.device, "position"), 130, 0.1);
        // Syncing sky to the mechanical 105 sets this rotator's offset back to zero.
        ALPACA_OK(g->Do(b.device, "sync", "Position=105"));

        ALPACA_OK(g->Do(b.device, "reverse", "Reverse=True"));
        EXPECT_EQ(g->Member(b.device, "reverse")["Value"], true);
        // Reverse is left off again before disconnecting.
        ALPACA_OK(g->Do(b.device, "reverse", "Reverse=False"));

        // The names in the Value array, compared as a set, must be exactly these three.
        const Json state = g->Member(b.device, "devicestate")["Value"];
        std::set<std::string> names;
        for (const Json& e : state) names.insert(e["Name"].get<std::string>());
        EXPECT_EQ(names, (std::set<std::string>{"IsMoving", "MechanicalPosition", "Position"}));

        DisconnectAndRelease(*g, b.device, QString::fromLatin1(b.progId));
        // After the release, reads and moves answer 0x407 instead of the last known values.
        EXPECT_EQ(g->Member(b.device, "position")["ErrorNumber"], 0x407);
        EXPECT_EQ(g->Do(b.device, "moveabsolute", "Position=10")["ErrorNumber"], 0x407);
    }
}

TEST_F(GatewayTest, SyncOffsetsOutliveARestartEachRotatorItsOwn) {
    const std::vector<std::pair<std::string, double>> synced = {{"rotator/0", 200},
                                                                {"rotator/1", 10.25}};
    for (const auto& [device, sky] : synced) {
        ALPACA_OK(g->Do(device, "connect"));
        // From mechanical 90, syncing rotator/0 to sky 200 gives an offset of 110. The setup page
        // shows it with one decimal and a degree sign.
        ALPACA_OK(g->Do(device, "movemechanical", "Position=90"));
        ASSERT_TRUE(WaitForValue(*g, device, "ismoving", [](const Json& v) { return v == false; }));
        ALPACA_OK(g->Do(device, "sync", "Position=" + Json(sky).dump()));
        EXPECT_NEAR(Number(device, "position"), sky, 0.001);
    }
    const HttpReply page = g->Get("/setup/v1/rotator/0/setup");
    EXPECT_NE(page.body.find("<th>Sync offset</th><td>110.0\u00b0"), std::string::npos)
        << page.body;

    // The offsets must come back from whatever the restarted gateway keeps, each rotator with its
    // own value.
    ASSERT_TRUE(g->Restart()) << g->Why();
    for (const auto& [device, sky] : synced) {
        SCOPED_TRACE(device);
        ALPACA_OK(g->Do(device, "connect"));
        // The driver the connection started has read the controller before the first call.
        EXPECT_NEAR(Number(device, "mechanicalposition"), 90, 0.1);
        // The sky angle after the restart is the same mechanical 90 plus the offset kept for that
        // rotator.
        EXPECT_NEAR(Number(device, "position"), sky, 0.1);
    }
    // The rotator never synced reads its mechanical angle.
    ALPACA_OK(g->Do("rotator/2", "connect"));
    ALPACA_OK(g->Do("rotator/2", "movemechanical", "Position=45"));
    ASSERT_TRUE(
        WaitForValue(*g, "rotator/2", "ismoving", [](const Json& v) { return v == false; }));
    // rotator/2 was never synced, so its sky position equals its mechanical 45.
    EXPECT_NEAR(Number("rotator/2", "position"), 45, 0.1);
    // Sky moves after the restart go through the kept offset.
    ALPACA_OK(g->Do("rotator/0", "moveabsolute", "Position=230"));
    ASSERT_TRUE(
        WaitForValue(*g, "rotator/0", "ismoving", [](const Json& v) { return v == false; }));
    // Sky 230 minus the kept offset 110 gives mechanical 120.
    EXPECT_NEAR(Number("rotator/0", "mechanicalposition"), 120, 0.1);
}

TEST_F(GatewayTest, PinByPinSwitchDrivesThePinsAndReadsTheTemperatures) {
    const std::string sw = "switch/2";
    ConnectAndCheckCommon(*g, sw, 3, {});
    const Json max = g->Member(sw, "maxswitch");
    ALPACA_OK(max);
    // Six Ids: per the checks below, four writable pins (Ids 0 to 3) and two read-only
    // temperatures (4 and 5).
    ASSERT_EQ(max["Value"], 6);
    const std::vector<std::string> idGets = {
        "canwrite",       "getswitch",          "getswitchdescription", "getswitchname",
        "getswitchvalue", "minswitchvalue",     "maxswitchvalue",       "switchstep",
        "canasync",       "statechangecomplete"};
    ProtocolProbes(*g, sw, "switch", {"maxswitch", "connected", "name", "devicestate"}, idGets,
                   {{"setswitch", "State", "false", "Id=0"},
                    {"setswitch", "Id", "0", "State=false"},
                    {"setswitchvalue", "Value", "0", "Id=0"}});

    // Every Id: its description, range and flags; pins writable, temperatures not.
    for (int id = 0; id < 6; ++id) {
        // Per-Id GET members take the Id in the query string.
        const std::string q = "?Id=" + std::to_string(id);
        for (const std::string& m : idGets) ALPACA_OK(g->Get("/api/v1/" + sw + "/" + m + q).Json());
        const double min = g->Get("/api/v1/" + sw + "/minswitchvalue" + q).Json()["Value"];
        const double maxValue = g->Get("/api/v1/" + sw + "/maxswitchvalue" + q).Json()["Value"];
        const double step = g->Get("/api/v1/" + sw + "/switchstep" + q).Json()["Value"];
        EXPECT_LT(min, maxValue);
        // The span from minimum to maximum must hold a whole number of steps, within 1e-6.
        const double steps = (maxValue - min) / step;
        EXPECT_NEAR(steps, std::round(steps), 1e-6) << id;
        // Ids below 4 report canwrite true, the two temperatures false.
        EXPECT_EQ(g->Get("/api/v1/" + sw + "/canwrite" + q).Json()["Value"], id < 4) << id;
        EXPECT_EQ(g->Get("/api/v1/" + sw + "/canasync" + q).Json()["Value"], false);
    }
    // Names follow the controller's pin numbering, so Id 1 is "Pin 3".
    EXPECT_EQ(g->Get("/api/v1/" + sw + "/getswitchname?Id=1").Json()["Value"], "Pin 3");

    // Pin 3 (Id 1) is digital channel 2 of the THIRD port.
    ALPACA_OK(g->Do(sw, "setswitch", "Id=1&State=true"));
    // The driver's reading is checked at once; the hub's output only within 5 s.
    EXPECT_EQ(g->Get("/api/v1/" + sw + "/getswitch?Id=1").Json()["Value"], true);
    EXPECT_EQ(g->Get("/api/v1/" + sw + "/getswitchvalue?Id=1").Json()["Value"], 1.0);
    // DigitalOutput(2, 2) is channel 2 of port index 2, the THIRD port.
    EXPECT_TRUE(WaitFor([&] { return DigitalOutput(2, 2) == 1; }, 5000));
    // A value of 0 through setswitchvalue also turns the boolean state off.
    ALPACA_OK(g->Do(sw, "setswitchvalue", "Id=1&Value=0"));
    EXPECT_EQ(g->Get("/api/v1/" + sw + "/getswitch?Id=1").Json()["Value"], false);
    EXPECT_TRUE(WaitFor([&] { return DigitalOutput(2, 2) == 0; }, 5000));

    // The hub is told the external temperature is -35. Id 5 must then read -3.5, a tenth of it,
    // within WaitFor's default time.
    ASSERT_TRUE(
        g->Ctl({QStringLiteral("temperature"), QStringLiteral("ext"), QStringLiteral("-35")}));
    EXPECT_TRUE(WaitFor([&] {
        const Json v = g->Get("/api/v1/" + sw + "/getswitchvalue?Id=5").Json();
        return v.value("ErrorNumber", -1) == 0 && std::abs(v["Value"].get<double>() + 3.5) < 1e-9;
    }));

    // Refusals: Ids out of range before anything else, read-only switches, values off the range.
    for (const char* id : {"-1", "6", "7"}) {
        // Out-of-range Ids give 0x401 on every Id member and on both writes, ahead of the
        // read-only and async refusals checked after.
        for (const char* m : {"getswitch", "canwrite", "getswitchname", "canasync", "switchstep"})
            EXPECT_EQ(g->Get("/api/v1/" + sw + "/" + m + "?Id=" + id).Json()["ErrorNumber"], 0x401)
                << m << " " << id;
        EXPECT_EQ(g->Do(sw, "setswitch", std::string("Id=") + id + "&State=false")["ErrorNumber"],
                  0x401);
        EXPECT_EQ(g->Do(sw, "setasync", std::string("Id=") + id + "&State=false")["ErrorNumber"],
                  0x401);
    }
    // Temperature Id 4 refuses writes with 0x400, as a state and as a value alike.
    EXPECT_EQ(g->Do(sw, "setswitch", "Id=4&State=true")["ErrorNumber"], 0x400);
    EXPECT_EQ(g->Do(sw, "setswitchvalue", "Id=4&Value=20")["ErrorNumber"], 0x400);
    // A pin accepts only values in its range; 2 and -1 both give 0x401.
    EXPECT_EQ(g->Do(sw, "setswitchvalue", "Id=0&Value=2")["ErrorNumber"], 0x401);
    EXPECT_EQ(g->Do(sw, "setswitchvalue", "Id=0&Value=-1")["ErrorNumber"], 0x401);
    // A valid pin still refuses setasync with 0x400, matching its canasync false.
    EXPECT_EQ(g->Do(sw, "setasync", "Id=0&State=true")["ErrorNumber"], 0x400);

    DisconnectAndRelease(*g, sw, QStringLiteral("KorvexTHIRDPinByPin.PinByPin"));
}

TEST_F(GatewayTest, APortHeldByAnotherDeviceIsNamedUntilItIsDisconnected) {
    // rotator/2 and switch/2 both drive the THIRD port.
    ALPACA_OK(g->Do("rotator/2", "connect"));
    const Json refused = g->Do("switch/2", "connect");
    // The refusal names the port and the program holding it. hallowby is the program GatewayWorld
    // installs for the rotator/2 driver.
    EXPECT_EQ(refused["ErrorNumber"], 0x40B);
    const std::string message = refused.value("ErrorMessage", "");
    EXPECT_NE(message.find("THIRD"), std::string::npos) << message;
    EXPECT_NE(message.find("hallowby"), std::string::npos) << message;
    EXPECT_EQ(g->Member("switch/2", "connected")["Value"], false);
    // Devices of other ports are not affected.
    ALPACA_OK(g->Do("rotator/1", "connect"));

    // Once the rotator lets go, the switch connects, and now the rotator is the one refused.
    ALPACA_OK(g->Do("rotator/2", "disconnect"));
    ALPACA_OK(g->Do("switch/2", "connect"));
    EXPECT_EQ(g->Member("switch/2", "connected")["Value"], true);
    EXPECT_EQ(g->Do("rotator/2", "connect")["ErrorNumber"], 0x40B);
}

TEST_F(GatewayTest, UnpluggedControllerMakesHardwareMembersNotConnected) {
    ALPACA_OK(g->Do("rotator/0", "connect"));
    ALPACA_OK(g->Do("switch/2", "connect"));
    // Unplugging goes through the hub's ctl, not through the gateway.
    ASSERT_TRUE(g->Ctl({QStringLiteral("unplug")}));
    // The driver's Connected turns false on its own after the unplug, with no disconnect call.
    EXPECT_TRUE(
        WaitForValue(*g, "rotator/0", "connected", [](const Json& v) { return v == false; }));
    EXPECT_EQ(g->Do("rotator/0", "moveabsolute", "Position=10")["ErrorNumber"], 0x407);
    // The driver keeps answering its last angles: they are no reading without the link.
    for (const char* member : {"ismoving", "position", "mechanicalposition", "targetposition"})
        EXPECT_EQ(g->Member("rotator/0", member)["ErrorNumber"], 0x407) << member;
    // devicestate still succeeds, but answers an empty array while the link is down.
    const Json state = g->Member("rotator/0", "devicestate");
    ALPACA_OK(state);
    EXPECT_EQ(state["Value"], Json::array()) << state.dump();
    EXPECT_EQ(g->Get("/api/v1/switch/2/getswitch?Id=0").Json()["ErrorNumber"], 0x407);
    EXPECT_EQ(g->Get("/api/v1/switch/2/getswitchvalue?Id=4").Json()["ErrorNumber"], 0x407);
    EXPECT_EQ(g->Do("switch/2", "setswitch", "Id=0&State=true")["ErrorNumber"], 0x407);
    // The identity still answers.
    ALPACA_OK(g->Member("rotator/0", "description"));

    ASSERT_TRUE(g->Ctl({QStringLiteral("plug")}));
    // Connected comes back after the plug with no new connect call, and moves are accepted again.
    EXPECT_TRUE(
        WaitForValue(*g, "rotator/0", "connected", [](const Json& v) { return v == true; }));
    ALPACA_OK(g->Do("rotator/0", "moveabsolute", "Position=10"));
}

TEST_F(GatewayTest, TerminationReleasesTheDriversAndEndsCleanly) {
    ALPACA_OK(g->Do("rotator/0", "connect"));
    ASSERT_TRUE(g->world().HasOwner(QStringLiteral("KorvexRotator.Rotator")));
    // terminate sends SIGTERM; the gateway must exit normally with code 0 within 10 s.
    g->process().terminate();
    ASSERT_TRUE(g->process().waitForFinished(10000));
    EXPECT_EQ(g->process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(g->process().exitCode(), 0);
    // The bus name of the driver the gateway had connected must lose its owner, meaning the driver
    // was released, within 15 s.
    EXPECT_TRUE(WaitFor(
        [&] { return !g->world().HasOwner(QStringLiteral("KorvexRotator.Rotator")); }, 15000));
}

TEST_F(GatewayTest, CommandLineDocumentsItsOptionsAndRefusesWhatItCannotServe) {
    const auto run = [&](const QStringList& args) {
        // Runs a second korvex-alpaca with the given arguments through World, allowing 10 s, and
        // returns its exit status and captured output.
        return g->world().Run(QStringLiteral("korvex-alpaca"), args, 10000);
    };
    const auto help = run({QStringLiteral("--help")});
    EXPECT_EQ(help.status, 0);
    // --help must name every option and both of the listed addresses.
    for (const char* option :
         {"--port", "--listen", "--discovery-port", "0.0.0.0", "ff12::a1:9aca"})
        EXPECT_TRUE(help.out.contains(option)) << option;
    const auto badAddress = run({QStringLiteral("--listen"), QStringLiteral("not-an-address"),
                                 QStringLiteral("--discovery-port"), QStringLiteral("0")});
    // An unparsable listen address ends with status 1 and the address named on stderr.
    EXPECT_EQ(badAddress.status, 1);
    EXPECT_TRUE(badAddress.err.contains("not-an-address")) << badAddress.err.toStdString();
    // Reusing the running gateway's HTTP port cannot bind: status 1 and the port named on stderr.
    const auto taken = run({QStringLiteral("--port"), QString::number(g->port()),
                            QStringLiteral("--discovery-port"), QStringLiteral("0")});
    EXPECT_EQ(taken.status, 1);
    EXPECT_TRUE(taken.err.contains(QByteArray::number(g->port()))) << taken.err.toStdString();
    // 70000 does not fit a 16-bit port and ends with status 2, unlike the two failures above.
    EXPECT_EQ(run({QStringLiteral("--port"), QStringLiteral("70000")}).status, 2);
}

}  // namespace
}  // namespace korvex::alpaca::testing
