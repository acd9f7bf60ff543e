/*
 * Shared conformance checks for an Alpaca device served by a GatewayWorld, called from device
 * tests. ProtocolProbes exercises the HTTP layer: malformed paths, envelope shape and transaction
 * ids, parameter-name casing and bad values on each listed member. ConnectAndCheckCommon checks
 * the common members before and after connecting and leaves the device connected for ReadsAll,
 * which reads every listed member. DisconnectAndRelease ends the sequence and waits until the
 * world reports no owner for the driver's ProgID. CheckEnvelope checks every 200 reply against a
 * ServerTransactionID carried across calls.
 */
#include "alpaca/tests/Conformance.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "korvex/testing/WaitFor.h"

namespace korvex::alpaca::testing {
namespace {

// Swaps the case of every letter, so "Position" becomes "pOSITION", giving a name that differs
// from the right one by case alone; the unsigned char casts keep negative chars out of
// std::isupper and friends, where they are undefined.
std::string Invert(const std::string& name) {
    std::string out = name;
    for (char& c : out)
        c = static_cast<char>(std::isupper(static_cast<unsigned char>(c))
                                  ? std::tolower(static_cast<unsigned char>(c))
                                  : std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The envelope of a 200: exact keys, echo, a server transaction above the last one seen.
void CheckEnvelope(const HttpReply& reply, bool isGet, uint32_t echo, uint32_t* lastServer,
                   const std::string& what) {
    ASSERT_EQ(reply.status, 200) << what << ": " << reply.body;
    // rfind at position 0 is a prefix test, so a content type followed by a charset also passes.
    EXPECT_EQ(reply.Header("content-type").rfind("application/json", 0), 0u) << what;
    const Json body = reply.Json();
    ASSERT_TRUE(body.is_object()) << what << ": " << reply.body;
    for (const char* key :
         {"ClientTransactionID", "ServerTransactionID", "ErrorNumber", "ErrorMessage"})
        EXPECT_TRUE(body.contains(key)) << what << " lacks " << key;
    if (isGet) {
        EXPECT_TRUE(body.contains("Value")) << what;
    }
    EXPECT_EQ(body.value("ClientTransactionID", -1), static_cast<int64_t>(echo)) << what;
    // ServerTransactionID must rise strictly over every reply of one probe run; lastServer holds
    // the highest seen, starting at 0, so the first reply must carry at least 1.
    const uint32_t server = body.value("ServerTransactionID", 0u);
    EXPECT_GT(server, *lastServer) << what;
    *lastServer = server;
    EXPECT_TRUE(body["ErrorMessage"].is_string()) << what;
    // The raw body must not contain the text NaN, which is not valid JSON.
    EXPECT_EQ(reply.body.find("NaN"), std::string::npos) << what;
}

}  // namespace

void ProtocolProbes(GatewayWorld& g, const std::string& device, const std::string& type,
                    const std::vector<std::string>& gets, const std::vector<std::string>& idGets,
                    const std::vector<PutProbe>& puts) {
    // The device number is what follows the slash, as "focuser/0" gives "0".
    const std::string number = device.substr(device.find('/') + 1);
    // Each path is wrong in one way: type in swapped case, an unknown type, a negative,
    // out-of-range or non-numeric device number, or a misspelled member. Each must draw a 4xx
    // status, neither a 200 with an error number nor a 5xx.
    for (const std::string& path : std::vector<std::string>{
             "/api/v1/" + Invert(type) + "/" + number + "/description",
             "/api/v1/baddevicetype/0/description", "/api/v1/" + type + "/-1/description",
             "/api/v1/" + type + "/99999/description", "/api/v1/" + type + "/A/description",
             "/api/v1/" + device + "/descrip"}) {
        const HttpReply r = g.Get(path + "?ClientID=1&ClientTransactionID=2");
        EXPECT_GE(r.status, 400) << path;
        EXPECT_LT(r.status, 500) << path;
    }

    uint32_t server = 0;
    const std::string base = "/api/v1/" + device + "/";
    // Each GET member must succeed with well-formed ids, with an extra unknown parameter, and with
    // ids in lower case, echoing the transaction id each time; then each bad value, whether empty,
    // blank, negative or non-numeric, must draw a 400 for either id.
    auto getProbes = [&](const std::string& member, const std::string& param) {
        const std::string what = "GET " + member;
        CheckEnvelope(g.Get(base + member + "?ClientID=1&ClientTransactionID=11" + param), true, 11,
                      &server, what);
        CheckEnvelope(
            g.Get(base + member + "?ClientID=1&ClientTransactionID=12&ExtraParameter=x" + param),
            true, 12, &server, what + " extra");
        CheckEnvelope(g.Get(base + member + "?clientid=1&clienttransactionid=13" + param), true, 13,
                      &server, what + " lower-case ids");
        for (const char* bad : {"", "%20%20%20%20%20", "-1", "asduio6fghZZ"}) {
            EXPECT_EQ(
                g.Get(base + member + "?ClientID=1&ClientTransactionID=" + bad + param).status, 400)
                << what << " ClientTransactionID='" << bad << "'";
            EXPECT_EQ(
                g.Get(base + member + "?ClientID=" + bad + "&ClientTransactionID=1" + param).status,
                400)
                << what << " ClientID='" << bad << "'";
        }
    };
    for (const std::string& member : gets) getProbes(member, "");
    for (const std::string& member : idGets) {
        // Members taking an Id get Id=0 appended, so a device listing such members must answer for
        // Id 0.
        getProbes(member, "&Id=0");
        // The Id name in mixed case must still be recognised on a GET.
        CheckEnvelope(g.Get(base + member + "?ClientID=1&ClientTransactionID=14&iD=0"), true, 14,
                      &server, member + " iD");
        const HttpReply bad =
            g.Get(base + member + "?ClientID=1&ClientTransactionID=15&Id=asduio6fghZZ");
        // A non-numeric Id may be refused either at the HTTP layer with 400 or as a reply carrying
        // error number 0x401.
        EXPECT_TRUE(bad.status == 400 || bad.Json().value("ErrorNumber", 0) == 0x401)
            << member << ": " << bad.status << " " << bad.body;
    }

    for (const PutProbe& put : puts) {
        const std::string what = "PUT " + put.member;
        // fixed adds parameters the member needs besides the probed one, and value appends the
        // probed parameter; either part may be empty.
        const std::string fixed = put.fixed.empty() ? "" : "&" + put.fixed;
        const std::string value =
            fixed + (put.param.empty() ? "" : "&" + put.param + "=" + put.value);
        CheckEnvelope(g.Put(base + put.member, "ClientID=1&ClientTransactionID=21" + value), false,
                      21, &server, what);
        CheckEnvelope(
            g.Put(base + put.member, "ClientID=1&ClientTransactionID=22&ExtraParameter=x" + value),
            false, 22, &server, what + " extra");
        // Unlike on a GET, a lower-case clienttransactionid in a PUT body is expected to go
        // unrecognised: the call still succeeds but echoes 0.
        CheckEnvelope(g.Put(base + put.member, "ClientID=1&clienttransactionid=23" + value), false,
                      0, &server, what + " lower-case transaction id");
        if (!put.param.empty()) {
            // The probed parameter in swapped case must draw a 400, so PUT form names are matched
            // exactly.
            EXPECT_EQ(g.Put(base + put.member, "ClientID=1&ClientTransactionID=24" + fixed + "&" +
                                                   Invert(put.param) + "=" + put.value)
                          .status,
                      400)
                << what << " inverted " << put.param;
            // Skipped for Name, whose value is free text, so no value counts as malformed.
            if (put.param != "Name") {
                const HttpReply bad =
                    g.Put(base + put.member, "ClientID=1&ClientTransactionID=25" + fixed + "&" +
                                                 put.param + "=asduio6fghZZ");
                EXPECT_TRUE(bad.status == 400 || bad.Json().value("ErrorNumber", 0) == 0x401)
                    << what << ": " << bad.status << " " << bad.body;
            }
        }
        for (const char* bad : {"", "-1", "asduio6fghZZ"}) {
            EXPECT_EQ(g.Put(base + put.member,
                            "ClientID=1&ClientTransactionID=" + std::string(bad) + value)
                          .status,
                      400)
                << what << " ClientTransactionID='" << bad << "'";
        }
    }
    // Connected takes only a boolean: an empty value, a number and other text must each draw a
    // 400.
    for (const char* bad : {"", "123456", "asdqwe"}) {
        EXPECT_EQ(g.Put(base + "connected", std::string("Connected=") + bad).status, 400) << bad;
    }
}

void ConnectAndCheckCommon(GatewayWorld& g, const std::string& device, int interfaceVersion,
                           const std::vector<std::string>& stateNames) {
    // Answered before connecting.
    const Json version = g.Member(device, "interfaceversion");
    ALPACA_OK(version);
    EXPECT_EQ(version["Value"], interfaceVersion);
    for (const char* member : {"description", "driverinfo", "driverversion", "name"}) {
        const Json e = g.Member(device, member);
        ALPACA_OK(e);
        EXPECT_FALSE(e["Value"].get<std::string>().empty()) << member;
    }
    EXPECT_EQ(g.Member(device, "connected")["Value"], false);
    // Before connecting, DeviceState must answer with error number 0x407 instead of a value.
    EXPECT_EQ(g.Member(device, "devicestate")["ErrorNumber"], 0x407);

    // Connected the way a conformance checker does: PUT Connected, then the Platform 7 pair.
    ALPACA_OK(g.Do(device, "connected", "Connected=True&ClientID=1&ClientTransactionID=1"));
    ASSERT_EQ(g.Member(device, "connected")["Value"], true) << device;
    ALPACA_OK(g.Do(device, "connected", "ClientTransactionID=2&Connected=false&ClientID=1"));
    EXPECT_EQ(g.Member(device, "connected")["Value"], false);
    ALPACA_OK(g.Do(device, "connect"));
    // Connect only starts connecting; Connecting is polled until false before Connected is
    // checked.
    EXPECT_TRUE(WaitForValue(g, device, "connecting", [](const Json& v) { return v == false; }));
    ASSERT_EQ(g.Member(device, "connected")["Value"], true);
    ALPACA_OK(g.Do(device, "connect"));  // again: nothing changes

    for (const char* member : {"description", "driverinfo", "driverversion", "name"}) {
        const Json e = g.Member(device, member);
        ALPACA_OK(e);
        EXPECT_FALSE(e["Value"].get<std::string>().empty()) << member;
    }
    const Json actions = g.Member(device, "supportedactions");
    ALPACA_OK(actions);
    EXPECT_EQ(actions["Value"], Json::array());
    // No actions are offered, so both Action and CommandBlind must answer error number 0x400.
    EXPECT_EQ(g.Do(device, "action", "Action=x&Parameters=")["ErrorNumber"], 0x400);
    EXPECT_EQ(g.Do(device, "commandblind", "Command=x&Raw=false")["ErrorNumber"], 0x400);

    const Json state = g.Member(device, "devicestate");
    ALPACA_OK(state);
    ASSERT_TRUE(state["Value"].is_array());
    for (const Json& entry : state["Value"]) {
        ASSERT_TRUE(entry.contains("Name") && entry.contains("Value")) << entry.dump();
        const std::string name = entry["Name"];
        // An empty stateNames accepts any entry; otherwise every entry must be one of them, though
        // not every name has to appear.
        EXPECT_TRUE(std::find(stateNames.begin(), stateNames.end(), name) != stateNames.end() ||
                    stateNames.empty())
            << "unexpected DeviceState entry " << name;
    }
}

void ReadsAll(GatewayWorld& g, const std::string& device, const std::vector<std::string>& gets,
              const std::vector<std::string>& notImplemented) {
    for (const std::string& member : gets) {
        const Json e = g.Member(device, member);
        ASSERT_TRUE(e.is_object()) << member;
        const bool absent =
            std::find(notImplemented.begin(), notImplemented.end(), member) != notImplemented.end();
        // Members listed in notImplemented must answer 0x400 and all others 0, and every reply,
        // error or not, must still carry a Value key.
        EXPECT_EQ(e.value("ErrorNumber", -1), absent ? 0x400 : 0) << member << ": " << e.dump();
        EXPECT_TRUE(e.contains("Value")) << member;
    }
}

void DisconnectAndRelease(GatewayWorld& g, const std::string& device, const QString& progId) {
    ALPACA_OK(g.Do(device, "disconnect"));
    EXPECT_EQ(g.Member(device, "connected")["Value"], false);
    // The driver's owner can outlive the disconnect, so its presence is polled with WaitFor's
    // limit of 15000 rather than checked once.
    EXPECT_TRUE(korvex::testing::WaitFor([&] { return !g.world().HasOwner(progId); }, 15000))
        << progId.toStdString() << " still runs after its last object was released";
}

}  // namespace korvex::alpaca::testing
