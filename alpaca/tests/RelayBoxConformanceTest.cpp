// The relay box drivers (corrindale on the THIRD port, ashgrove on the EXP port) through the
// gateway: each as a dome with a scripted shutter and as a switch of relays and sensors.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "alpaca/tests/Conformance.h"
#include "korvex/testing/WaitFor.h"

namespace korvex::alpaca::testing {
namespace {

using korvex::testing::WaitFor;

// One relay-box build under test: the program checked with GatewayWorld::Built, the dome and
// switch paths used in the Alpaca URLs, the helper name handed to DisconnectAndRelease, and the
// port, which indexes the hub's relays array and is sent with the analog control command.
struct RelayBuild {
    const char* program;
    const char* dome;
    const char* sw;
    const char* helper;
    int port;
};

// Each test runs once per entry, and the instantiation at the end names each run after its
// program.
const RelayBuild kBuilds[] = {
    {"corrindale", "dome/0", "switch/0", "Corrindale.Help", 2},
    {"ashgrove", "dome/1", "switch/1", "Ashgrove.Help", 1},
};

// Holds no state of its own; each test gets its build from GetParam.
class RelayBoxConformanceTest : public ::testing::TestWithParam<RelayBuild> {};

// The sample scripts of the program folder copied into the user's script folder, private to
// the user as the driver requires.
bool InstallSampleScripts(GatewayWorld& g) {
    const QDir samples(QStringLiteral(KORVEX_BIN_DIR "/qscripts.sample"));
    const QString target = g.world().Home() + QStringLiteral("/qscripts");
    // mkpath also succeeds when the folder already exists, so repeated runs reuse it.
    if (!QDir().mkpath(target)) return false;
    // This is applied whether or not the folder is new, so a leftover folder with wider
    // permissions is narrowed again; the return value is not checked.
    QFile::setPermissions(target,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    int copied = 0;
    for (const QString& name : samples.entryList({QStringLiteral("*.sh")}, QDir::Files)) {
        const QString to = target + QLatin1Char('/') + name;
        // QFile::copy does not overwrite an existing file, so a script left by an earlier run is
        // removed first.
        QFile::remove(to);
        if (!QFile::copy(samples.filePath(name), to)) return false;
        // Each script is readable and writable by its owner and readable by everyone else; no
        // execute bit is set.
        QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ReadGroup | QFileDevice::ReadOther);
        ++copied;
    }
    // An empty sample folder counts as failure, so the dome test never runs its shutter steps
    // without scripts.
    return copied > 0;
}

TEST_P(RelayBoxConformanceTest, SwitchDrivesRelaysAndReadsSensors) {
    const RelayBuild b = GetParam();
    // A build that is missing skips its parameter instead of failing.
    if (!GatewayWorld::Built(b.program)) GTEST_SKIP() << b.program << " is not built";
    GatewayWorld g;
    ASSERT_TRUE(g.Ready()) << g.Why();
    const std::string sw = b.sw;
    ConnectAndCheckCommon(g, sw, 3, {});
    // Sixteen switches; the loop below expects Ids 0 to 7 to be writable relays and 8 to 15
    // read-only sensors.
    ASSERT_EQ(g.Member(sw, "maxswitch")["Value"], 16);
    const std::vector<std::string> idGets = {
        "canwrite",       "getswitch",          "getswitchdescription", "getswitchname",
        "getswitchvalue", "minswitchvalue",     "maxswitchvalue",       "switchstep",
        "canasync",       "statechangecomplete"};
    ProtocolProbes(g, sw, "switch", {"maxswitch", "connected", "name", "devicestate"}, idGets,
                   {{"setswitch", "State", "false", "Id=0"},
                    {"setswitch", "Id", "0", "State=false"},
                    {"setswitchvalue", "Value", "0", "Id=0"}});
    // Every Id must answer every per-Id GET without error and carry a non-empty name; canwrite is
    // true only below 8.
    for (int id = 0; id < 16; ++id) {
        const std::string q = "?Id=" + std::to_string(id);
        for (const std::string& m : idGets) ALPACA_OK(g.Get("/api/v1/" + sw + "/" + m + q).Json());
        EXPECT_EQ(g.Get("/api/v1/" + sw + "/canwrite" + q).Json()["Value"], id < 8) << id;
        EXPECT_FALSE(g.Get("/api/v1/" + sw + "/getswitchname" + q)
                         .Json()["Value"]
                         .get<std::string>()
                         .empty());
    }

    // Relay 4 (Id 3), seen in the controller.
    ALPACA_OK(g.Do(sw, "setswitch", "Id=3&State=true"));
    // The hub's own relay table is checked, so the command must have reached the controller and
    // not just the driver's state; Id 3 is index 3 on this build's port.
    EXPECT_EQ(g.HubState()["relays"][b.port][3], true);
    EXPECT_EQ(g.Get("/api/v1/" + sw + "/getswitch?Id=3").Json()["Value"], true);
    // A relay that is on reads as value 1.0, and setting the value to 0 turns it off, so state and
    // value are two views of the same relay.
    EXPECT_EQ(g.Get("/api/v1/" + sw + "/getswitchvalue?Id=3").Json()["Value"], 1.0);
    ALPACA_OK(g.Do(sw, "setswitchvalue", "Id=3&Value=0"));
    EXPECT_EQ(g.HubState()["relays"][b.port][3], false);
    EXPECT_EQ(g.Get("/api/v1/" + sw + "/getswitch?Id=3").Json()["Value"], false);

    // Sensor 1 (Id 8) follows its input; sensors are read-only.
    ASSERT_TRUE(g.Ctl({QStringLiteral("analog"), QString::number(b.port), QStringLiteral("0"),
                       QStringLiteral("1000")}));
    // The driver sees the analog input asynchronously, so the read is polled rather than checked
    // once.
    EXPECT_TRUE(WaitFor(
        [&] { return g.Get("/api/v1/" + sw + "/getswitch?Id=8").Json()["Value"] == true; }));
    // Writing a sensor is refused with a different error number than an out-of-range Id.
    EXPECT_EQ(g.Do(sw, "setswitch", "Id=8&State=true")["ErrorNumber"], 0x400);
    // -1 lies below the range, and 16 and 17 lie just above the last Id, 15.
    for (const char* id : {"-1", "16", "17"}) {
        EXPECT_EQ(g.Get("/api/v1/" + sw + "/getswitch?Id=" + id).Json()["ErrorNumber"], 0x401);
        EXPECT_EQ(g.Do(sw, "setswitch", std::string("Id=") + id + "&State=true")["ErrorNumber"],
                  0x401);
    }
    // 2 is refused for relay 0, with the same error number as a bad Id.
    EXPECT_EQ(g.Do(sw, "setswitchvalue", "Id=0&Value=2")["ErrorNumber"], 0x401);

    // While unplugged, reads and writes both fail with the same error; plugging back in lets the
    // release below run against a live box.
    ASSERT_TRUE(g.Ctl({QStringLiteral("unplug")}));
    EXPECT_EQ(g.Get("/api/v1/" + sw + "/getswitch?Id=3").Json()["ErrorNumber"], 0x407);
    EXPECT_EQ(g.Do(sw, "setswitch", "Id=3&State=true")["ErrorNumber"], 0x407);
    ASSERT_TRUE(g.Ctl({QStringLiteral("plug")}));

    DisconnectAndRelease(g, sw, QString::fromLatin1(b.helper));
}

TEST_P(RelayBoxConformanceTest, DomeIsAShutterMovedByTheScripts) {
    const RelayBuild b = GetParam();
    if (!GatewayWorld::Built(b.program)) GTEST_SKIP() << b.program << " is not built";
    GatewayWorld g;
    ASSERT_TRUE(g.Ready()) << g.Why();
    const std::string dome = b.dome;
    ConnectAndCheckCommon(
        g, dome, 3,
        {"Altitude", "AtHome", "AtPark", "Azimuth", "ShutterStatus", "Slewing", "TimeStamp"});
    const std::vector<std::string> gets = {"canfindhome",   "canpark",        "cansetaltitude",
                                           "cansetazimuth", "cansetpark",     "cansetshutter",
                                           "canslave",      "cansyncazimuth", "shutterstatus",
                                           "slaved",        "slewing",        "connected"};
    ReadsAll(g, dome, gets);
    ReadsAll(g, dome, {"altitude", "athome", "atpark", "azimuth"},
             {"altitude", "athome", "atpark", "azimuth"});
    // Only the shutter can be commanded; every other capability flag must read false.
    for (const char* flag : {"canfindhome", "canpark", "cansetaltitude", "cansetazimuth",
                             "cansetpark", "canslave", "cansyncazimuth"})
        EXPECT_EQ(g.Member(dome, flag)["Value"], false) << flag;
    EXPECT_EQ(g.Member(dome, "cansetshutter")["Value"], true);
    ProtocolProbes(g, dome, "dome", gets, {},
                   {{"slaved", "Slaved", "False"}, {"abortslew", "", ""}});
    // Only switching slaving on is refused; the probes above send Slaved=False.
    EXPECT_EQ(g.Do(dome, "slaved", "Slaved=True")["ErrorNumber"], 0x400);
    // The driver's message leaves out the member it is about; the answer names it.
    for (const auto& [member, name] : std::vector<std::pair<const char*, const char*>>{
             {"findhome", "FindHome"}, {"park", "Park"}, {"setpark", "SetPark"}}) {
        const Json e = g.Do(dome, member);
        EXPECT_EQ(e["ErrorNumber"], 0x400) << member;
        EXPECT_EQ(e["ErrorMessage"],
                  std::string(name) + " is not implemented by this dome driver.");
    }
    // A property read carries the same wording as the refused methods.
    EXPECT_EQ(g.Member(dome, "azimuth")["ErrorMessage"],
              "Azimuth is not implemented by this dome driver.");
    EXPECT_EQ(g.Do(dome, "slewtoazimuth", "Azimuth=10")["ErrorNumber"], 0x400);
    EXPECT_EQ(g.Do(dome, "slewtoaltitude", "Altitude=10")["ErrorNumber"], 0x400);

    // The shutter of the sample roll-off roof: relay 1 runs it open, relay 2 closed; sensor 1
    // is the open end stop, sensor 2 the closed one. Installed as a user installs them.
    ASSERT_TRUE(InstallSampleScripts(g));
    const QString port = QString::number(b.port);
    // Index 0 is the open end stop and 1 the closed one; reached sets the input to 1000, otherwise
    // 0.
    auto endStop = [&](int index, bool reached) {
        return g.Ctl({QStringLiteral("analog"), port, QString::number(index),
                      reached ? QStringLiteral("1000") : QStringLiteral("0")});
    };
    // Polls shutterstatus until it equals wanted, passing 30000 to WaitForValue; the message on
    // each assert names the state expected.
    auto status = [&](int wanted) {
        return WaitForValue(
            g, dome, "shutterstatus", [wanted](const Json& v) { return v == wanted; }, 30000);
    };
    // Starting at the open end stop gives the close a known open state to start from.
    ASSERT_TRUE(endStop(0, true));
    ASSERT_TRUE(status(0)) << "open at the open end stop";
    ALPACA_OK(g.Do(dome, "closeshutter"));
    // Releasing the open stop after the command leaves neither stop reached, which the scripts
    // report as closing.
    ASSERT_TRUE(endStop(0, false));
    ASSERT_TRUE(status(3)) << "closing";
    // Status script runs started before the end stop moved may still store the old state;
    // the runs after it agree.
    EXPECT_TRUE(WaitForValue(g, dome, "slewing", [](const Json& v) { return v == true; }));
    // Closing drives relay index 1 (relay 2), which must be off again once the closed stop is
    // reached.
    EXPECT_EQ(g.HubState()["relays"][b.port][1], true);
    ASSERT_TRUE(endStop(1, true));
    ASSERT_TRUE(status(1)) << "closed at the closed end stop";
    EXPECT_TRUE(WaitFor([&] { return g.HubState()["relays"][b.port][1] == false; }));

    ALPACA_OK(g.Do(dome, "openshutter"));
    ASSERT_TRUE(endStop(1, false));
    ASSERT_TRUE(status(2)) << "opening";
    // Status script runs started before the end stop moved may still store the old state;
    // the runs after it agree.
    EXPECT_TRUE(WaitForValue(g, dome, "slewing", [](const Json& v) { return v == true; }));
    // Opening drives relay index 0 (relay 1), switched off at the open stop.
    EXPECT_EQ(g.HubState()["relays"][b.port][0], true);
    ASSERT_TRUE(endStop(0, true));
    ASSERT_TRUE(status(0)) << "open";
    EXPECT_TRUE(WaitFor([&] { return g.HubState()["relays"][b.port][0] == false; }));
    // With the shutter open and both relays off, slewing must fall back to false.
    EXPECT_TRUE(WaitForValue(g, dome, "slewing", [](const Json& v) { return v == false; }));

    ASSERT_TRUE(g.Ctl({QStringLiteral("unplug")}));
    // The unplug is noticed asynchronously, so connected is polled until false before the errors
    // are checked.
    EXPECT_TRUE(WaitForValue(g, dome, "connected", [](const Json& v) { return v == false; }));
    EXPECT_EQ(g.Do(dome, "openshutter")["ErrorNumber"], 0x407);
    EXPECT_EQ(g.Member(dome, "shutterstatus")["ErrorNumber"], 0x407);
    ASSERT_TRUE(g.Ctl({QStringLiteral("plug")}));

    // The dome and the switch of one build share its program and may be connected together.
    ALPACA_OK(g.Do(b.sw, "connect"));
    EXPECT_EQ(g.Member(b.sw, "connected")["Value"], true);
}

INSTANTIATE_TEST_SUITE_P(Builds, RelayBoxConformanceTest, ::testing::ValuesIn(kBuilds),
                         [](const auto& info) { return std::string(info.param.program); });

}  // namespace
}  // namespace korvex::alpaca::testing
