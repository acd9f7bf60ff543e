// The API's wire rules without a driver: paths, verbs, parameter names and values, transaction
// numbers and the envelope, on a device that records what reaches it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

#include "alpaca/tests/HttpProbe.h"
#include "alpaca/wire/Api.h"
#include "alpaca/wire/HttpServer.h"
#include "alpaca/wire/Values.h"

namespace korvex::alpaca::wire {
namespace {

using alpaca::testing::HttpProbe;

// A rotator endpoint with fixed members that counts Invoke calls and keeps the last member and
// arguments, so tests see whether a request reached the device and how its parameters were parsed.
// Each member answers differently: position gives 137.5, broken gives NaN, refuses gives an error,
// canwrite gives true, and slow sleeps 1.5 s before finishing.
class RecordingDevice : public DeviceEndpoint {
  public:
    RecordingDevice() {
        // The verb and parameter types declared here are what the router checks requests against
        // and parses arguments into.
        members_ = {{"position", Verb::Get, {}},
                    {"moveabsolute", Verb::Put, {{"Position", ParamType::Double}}},
                    {"canwrite", Verb::Get, {{"Id", ParamType::Int32}}},
                    {"reverse", Verb::Put, {{"Reverse", ParamType::Bool}}},
                    {"broken", Verb::Get, {}},
                    {"refuses", Verb::Put, {}},
                    {"slow", Verb::Get, {}}};
    }
    const std::vector<MemberSpec>& Members() const override { return members_; }
    Outcome Invoke(const MemberSpec& member, const std::vector<Arg>& args) override {
        calls++;
        lastMember = member.name;
        lastArgs = args;
        if (member.name == "position") return Outcome::Of(137.5);
        if (member.name == "broken") return Outcome::Of(std::nan(""));
        if (member.name == "refuses") return Outcome::Error(err::InvalidValue, "out of range");
        // After the sleep, slow falls through to Done; its 1500 ms is longer than the 1000 ms the
        // other client is allowed in ASilentOrSlowClientHoldsUpNoOne.
        if (member.name == "slow") std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        if (member.name == "canwrite") return Outcome::Of(true);
        return Outcome::Done();
    }

    std::vector<MemberSpec> members_;
    int calls = 0;
    std::string lastMember;
    std::vector<Arg> lastArgs;
};

// Serves only rotator 0; an empty type in SetupPage stands for the general page served at / and
// /setup.
class OneDeviceDirectory : public Directory {
  public:
    DeviceEndpoint* Find(const std::string& type, uint32_t number) override {
        return type == "rotator" && number == 0 ? &device : nullptr;
    }
    Json Description() override { return {{"ServerName", "test"}, {"Manufacturer", "m"}}; }
    Json ConfiguredDevices() override {
        return Json::array({{{"DeviceName", "r"}, {"DeviceType", "Rotator"}}});
    }
    std::optional<std::string> SetupPage(const std::string& type, uint32_t number) override {
        if (type.empty() || (type == "rotator" && number == 0)) return "<p>page</p>";
        return std::nullopt;
    }
    RecordingDevice device;
};

// Calls Router::Handle directly without HTTP; Get puts its pairs in the query and Put in the form,
// which decides the key matching the router uses.
class RouterTest : public ::testing::Test {
  protected:
    Response Get(const std::string& path,
                 std::vector<std::pair<std::string, std::string>> query = {}) {
        return router.Handle({"GET", path, std::move(query), {}});
    }
    Response Put(const std::string& path,
                 std::vector<std::pair<std::string, std::string>> form = {}) {
        return router.Handle({"PUT", path, {}, std::move(form)});
    }
    static Json Body(const Response& r) { return Json::parse(r.body); }

    OneDeviceDirectory directory;
    // Declared after directory, which it refers to, because members are initialised in declaration
    // order.
    Router router{directory};
};

// Booleans ignore case but "1" is not one; 2147483648 is one past the largest int32, and
// 4294967296 one past the largest uint32; doubles reject a decimal comma, nan, inf and trailing
// text.
TEST(ValuesTest, ParsesOnlyWhatTheApiAllows) {
    EXPECT_EQ(ParseBool("True"), true);
    EXPECT_EQ(ParseBool("FALSE"), false);
    EXPECT_EQ(ParseBool("1"), std::nullopt);
    EXPECT_EQ(ParseBool(""), std::nullopt);
    EXPECT_EQ(ParseInt32("-12"), -12);
    EXPECT_EQ(ParseInt32("2147483648"), std::nullopt);
    EXPECT_EQ(ParseInt32("1.5"), std::nullopt);
    EXPECT_EQ(ParseInt32(" 1"), std::nullopt);
    EXPECT_EQ(ParseUInt32("4294967295"), 4294967295u);
    for (const char* bad : {"", "     ", "-1", "4294967296", "12a", "asduio6fghZZ"})
        EXPECT_EQ(ParseUInt32(bad), std::nullopt) << bad;
    EXPECT_EQ(ParseDouble("-1.25e2"), -125.0);
    EXPECT_EQ(ParseDouble("45"), 45.0);
    for (const char* bad : {"1,5", "nan", "inf", "-inf", "", "1.5x", "asduio6fghZZ"})
        EXPECT_EQ(ParseDouble(bad), std::nullopt) << bad;
}

// With ExactCase, "pOSITION" is not found under "Position"; when a key is added twice, Find
// returns the last value, 7.
TEST(ValuesTest, QueryKeysMatchInAnyCaseFormKeysOnlyExactly) {
    ParamBag query(ParamBag::Keys::AnyCase);
    query.Add("cLiEnTiD", "5");
    ASSERT_NE(query.Find("ClientID"), nullptr);
    EXPECT_EQ(*query.Find("ClientID"), "5");
    ParamBag form(ParamBag::Keys::ExactCase);
    form.Add("pOSITION", "5");
    EXPECT_EQ(form.Find("Position"), nullptr);
    form.Add("Position", "6");
    form.Add("Position", "7");
    EXPECT_EQ(*form.Find("Position"), "7");
}

// The lower-case clienttransactionid is still echoed because GET keys match in any case, and the
// unknown Extra is ignored; on a fresh router server ids run 1 then 2, and a request without a
// client id echoes 0.
TEST_F(RouterTest, AnswersInTheEnvelopeWithEchoAndIncreasingServerTransaction) {
    const Response first = Get("/api/v1/rotator/0/position",
                               {{"ClientID", "3"}, {"clienttransactionid", "17"}, {"Extra", "x"}});
    ASSERT_EQ(first.status, 200);
    EXPECT_EQ(first.contentType, "application/json");
    const Json a = Body(first);
    EXPECT_EQ(a["Value"], 137.5);
    EXPECT_EQ(a["ClientTransactionID"], 17);
    EXPECT_EQ(a["ErrorNumber"], 0);
    EXPECT_EQ(a["ErrorMessage"], "");
    const Json b = Body(Get("/api/v1/rotator/0/position"));
    EXPECT_EQ(b["ClientTransactionID"], 0);
    EXPECT_EQ(a["ServerTransactionID"], 1);
    EXPECT_EQ(b["ServerTransactionID"], 2);
}

TEST_F(RouterTest, RefusesBadPathsAndVerbsWith400BeforeReachingTheDevice) {
    // The cases cover wrong case in type, version and member, an unknown version, type or member,
    // numbers that are negative, too large or not numeric, a type the directory does not serve, a
    // path too short, each verb used on a member of the other, and methods that are neither GET
    // nor PUT.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"GET", "/api/v1/ROTATOR/0/position"},       {"GET", "/api/v1/Rotator/0/position"},
        {"GET", "/api/V1/rotator/0/position"},       {"GET", "/api/v2/rotator/0/position"},
        {"GET", "/api/v1/baddevicetype/0/position"}, {"GET", "/api/v1/rotator/-1/position"},
        {"GET", "/api/v1/rotator/99999/position"},   {"GET", "/api/v1/rotator/A/position"},
        {"GET", "/api/v1/rotator/0/Position"},       {"GET", "/api/v1/rotator/0/descrip"},
        {"GET", "/api/v1/focuser/0/position"},       {"GET", "/api/v1/rotator/0"},
        {"PUT", "/api/v1/rotator/0/position"},       {"GET", "/api/v1/rotator/0/moveabsolute"},
        {"POST", "/api/v1/rotator/0/position"},      {"DELETE", "/api/v1/rotator/0/position"}};
    for (const auto& [method, path] : cases) {
        const Response r = router.Handle({method, path, {}, {{"Position", "1"}}});
        EXPECT_EQ(r.status, 400) << method << " " << path;
        // rfind with position 0 tests the prefix, since the content type carries a charset after
        // it.
        EXPECT_EQ(r.contentType.rfind("text/plain", 0), 0u) << path;
        EXPECT_FALSE(r.body.empty()) << path;
    }
    // None of these requests may reach the device.
    EXPECT_EQ(directory.device.calls, 0);
}

TEST_F(RouterTest, PutParametersNeedTheirExactNameAndAParsableValue) {
    // Form keys must match exactly, and the value must parse: "123456" and "" are not booleans.
    EXPECT_EQ(Put("/api/v1/rotator/0/moveabsolute", {{"pOSITION", "10"}}).status, 400);
    EXPECT_EQ(Put("/api/v1/rotator/0/moveabsolute", {{"position", "10"}}).status, 400);
    EXPECT_EQ(Put("/api/v1/rotator/0/moveabsolute", {{"Position", "asduio6fghZZ"}}).status, 400);
    EXPECT_EQ(Put("/api/v1/rotator/0/reverse", {{"Reverse", "123456"}}).status, 400);
    EXPECT_EQ(Put("/api/v1/rotator/0/reverse", {{"Reverse", ""}}).status, 400);
    EXPECT_EQ(directory.device.calls, 0);

    const Response ok =
        Put("/api/v1/rotator/0/moveabsolute", {{"Position", "45.5"}, {"clienttransactionid", "9"}});
    ASSERT_EQ(ok.status, 200);
    // The form text "45.5" arrives at the device as the double 45.5 in the first argument.
    EXPECT_EQ(std::get<double>(directory.device.lastArgs.at(0)), 45.5);
    const Json body = Body(ok);
    // A mis-cased id in a PUT body is an unknown parameter: echo 0. No Value on a PUT.
    EXPECT_EQ(body["ClientTransactionID"], 0);
    EXPECT_FALSE(body.contains("Value"));
    EXPECT_EQ(Body(Put("/api/v1/rotator/0/reverse", {{"Reverse", "True"}}))["ErrorNumber"], 0);
    EXPECT_EQ(std::get<bool>(directory.device.lastArgs.at(0)), true);
}

TEST_F(RouterTest, GetParametersMatchInAnyCase) {
    // "iD" is found as Id because query keys match in any case.
    const Response r = Get("/api/v1/rotator/0/canwrite", {{"iD", "3"}});
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(std::get<int32_t>(directory.device.lastArgs.at(0)), 3);
    EXPECT_EQ(Get("/api/v1/rotator/0/canwrite", {{"Id", "asduio6fghZZ"}}).status, 400);
    // A missing required parameter is also a 400.
    EXPECT_EQ(Get("/api/v1/rotator/0/canwrite").status, 400);
}

TEST_F(RouterTest, MalformedTransactionIdsAre400) {
    // Empty, blank, negative, non-numeric and just-overflowing values are each rejected for both
    // ids, in the query and in the form.
    for (const char* bad : {"", "     ", "-1", "abc", "4294967296"}) {
        EXPECT_EQ(Get("/api/v1/rotator/0/position", {{"ClientTransactionID", bad}}).status, 400)
            << "'" << bad << "'";
        EXPECT_EQ(Get("/api/v1/rotator/0/position", {{"ClientID", bad}}).status, 400) << bad;
        EXPECT_EQ(
            Put("/api/v1/rotator/0/moveabsolute", {{"Position", "1"}, {"ClientTransactionID", bad}})
                .status,
            400);
    }
    const Json max =
        Body(Get("/api/v1/rotator/0/position", {{"ClientTransactionID", "4294967295"}}));
    // 4294967295, the largest uint32, is accepted and echoed.
    EXPECT_EQ(max["ClientTransactionID"], 4294967295u);
}

TEST_F(RouterTest, DeviceErrorsAndNonFiniteValuesAreEnvelopesNotHttpErrors) {
    // A device's own error stays HTTP 200, with the error carried in the envelope.
    const Response refused = Put("/api/v1/rotator/0/refuses");
    ASSERT_EQ(refused.status, 200);
    EXPECT_EQ(Body(refused)["ErrorNumber"], err::InvalidValue);
    EXPECT_EQ(Body(refused)["ErrorMessage"], "out of range");

    // The NaN must not appear in the text; the body reports an error and, being a GET, still
    // carries Value, as null.
    const Response broken = Get("/api/v1/rotator/0/broken");
    ASSERT_EQ(broken.status, 200);
    EXPECT_EQ(broken.body.find("NaN"), std::string::npos);
    const Json body = Body(broken);
    EXPECT_NE(body["ErrorNumber"], 0);
    EXPECT_TRUE(body.contains("Value"));
    EXPECT_TRUE(body["Value"].is_null());
}

TEST_F(RouterTest, ManagementDocuments) {
    const Json versions = Body(Get("/management/apiversions", {{"ClientTransactionID", "4"}}));
    EXPECT_EQ(versions["Value"], Json::array({1}));
    EXPECT_EQ(versions["ClientTransactionID"], 4);
    EXPECT_EQ(Body(Get("/management/v1/description"))["Value"]["Manufacturer"], "m");
    EXPECT_EQ(Body(Get("/management/v1/configureddevices"))["Value"][0]["DeviceType"], "Rotator");
    // Only the unversioned apiversions document and v1 documents exist, each read with GET;
    // rotator 7 has no setup page, so it gives 404.
    EXPECT_EQ(Get("/management/v2/description").status, 400);
    EXPECT_EQ(Put("/management/apiversions").status, 400);
    EXPECT_EQ(Get("/setup").contentType.rfind("text/html", 0), 0u);
    EXPECT_EQ(Get("/setup/v1/rotator/0/setup").status, 200);
    EXPECT_EQ(Get("/setup/v1/rotator/7/setup").status, 404);
}

// Over HTTP -----------------------------------------------------------------------------------

class HttpServerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // An idle limit of 2 s lets the silent client be dropped well within the 5000 passed to
        // ClosedWithin below.
        HttpLimits limits;
        limits.idleSeconds = 2;
        server = std::make_unique<HttpServer>([this](const Request& r) { return router.Handle(r); },
                                              limits);
        std::string why;
        // Port 0 lets the system pick a free port, read back with Port().
        ASSERT_TRUE(server->Start("127.0.0.1", 0, &why)) << why;
        port = server->Port();
    }

    OneDeviceDirectory directory;
    Router router{directory};
    std::unique_ptr<HttpServer> server;
    uint16_t port = 0;
};

TEST_F(HttpServerTest, KeepsTheConnectionAndDecodesQueryAndForm) {
    HttpProbe probe(port);
    ASSERT_TRUE(probe.Connected());
    // ID in upper case still matches, and the unknown x is ignored.
    const auto get = probe.Get("/api/v1/rotator/0/canwrite?ID=2&ClientTransactionID=8&x=%20y");
    ASSERT_EQ(get.status, 200);
    EXPECT_EQ(get.Header("content-type"), "application/json");
    EXPECT_EQ(get.Json()["ClientTransactionID"], 8);
    const auto put = probe.Put("/api/v1/rotator/0/moveabsolute",
                               "ClientID=1&Position=%2B12.5e0&ClientTransactionID=9");
    ASSERT_EQ(put.status, 400);  // "+12.5e0" decoded: a leading plus is not an invariant number
    // Name is not a parameter of moveabsolute, so it is ignored.
    const auto put2 = probe.Put("/api/v1/rotator/0/moveabsolute", "Position=12.5&Name=a+b");
    ASSERT_EQ(put2.status, 200);
    EXPECT_EQ(std::get<double>(directory.device.lastArgs.at(0)), 12.5);
    // A PUT without a body, for a member without parameters.
    const auto bare = probe.Send(
        "PUT /api/v1/rotator/0/refuses HTTP/1.1\r\nHost: x\r\n"
        "Content-Length: 0\r\n\r\n");
    // refuses has no parameters, so an empty body is enough; its error comes back in the envelope.
    ASSERT_EQ(bare.status, 200);
    EXPECT_EQ(bare.Json()["ErrorNumber"], err::InvalidValue);
}

TEST_F(HttpServerTest, EmptyFormValuesArePresent) {
    HttpProbe probe(port);
    // An empty ClientTransactionID is malformed, not absent; an empty Reverse is no boolean.
    EXPECT_EQ(probe.Put("/api/v1/rotator/0/moveabsolute", "Position=1&ClientTransactionID=").status,
              400);
    EXPECT_EQ(probe.Put("/api/v1/rotator/0/reverse", "Reverse=").status, 400);
    EXPECT_EQ(probe.Get("/api/v1/rotator/0/position?ClientTransactionID=").status, 400);
    // The 12 bytes of "Reverse=true" would be a valid form, but sent as text/plain the request
    // still gets 400 and never reaches the device.
    const auto plain = probe.Send(
        "PUT /api/v1/rotator/0/reverse HTTP/1.1\r\nHost: x\r\nContent-Type: text/plain\r\n"
        "Content-Length: 12\r\n\r\nReverse=true");
    EXPECT_EQ(plain.status, 400);
    EXPECT_EQ(directory.device.calls, 0);
}

TEST_F(HttpServerTest, RefusesOversizedBodies) {
    HttpProbe probe(port);
    // A 64 KiB pad; the reply may be a 413 or no parsed reply at all (status 0) if the server
    // closes first.
    const auto reply = probe.Put("/api/v1/rotator/0/moveabsolute",
                                 "Position=1&Pad=" + std::string(64 * 1024, 'a'));
    EXPECT_TRUE(reply.status == 413 || reply.status == 0) << reply.status;
    EXPECT_EQ(directory.device.calls, 0);
}

TEST_F(HttpServerTest, ASilentOrSlowClientHoldsUpNoOne) {
    // One client sends half a request and stops; another waits on a slow member.
    HttpProbe silent(port);
    // Half a request line, never finished.
    ASSERT_TRUE(silent.Write("GET /api/v1/rotator/0/posi"));
    std::thread slow([&] {
        HttpProbe probe(port);
        EXPECT_EQ(probe.Get("/api/v1/rotator/0/slow").status, 200);
    });
    // The pause lets the slow request reach the device before the third client starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    HttpProbe other(port);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(other.Get("/api/v1/rotator/0/position").status, 200);
    // The answer must come in under 1000 ms while slow is still sleeping its 1500 ms, so neither
    // the silent nor the slow client holds the server.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    slow.join();
    // The silent one is dropped once idle for longer than the limit.
    EXPECT_TRUE(silent.ClosedWithin(5000));
}

}  // namespace
}  // namespace korvex::alpaca::wire
