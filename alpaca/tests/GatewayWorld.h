// End-to-end surroundings of the gateway: the private bus with the hub (World), the drivers
// installed for activation as their installer would, and korvex-alpaca itself, reached over
// loopback HTTP and UDP like any Alpaca client would.
#pragma once

#include <QProcess>
#include <QString>
#include <memory>
#include <string>

#include "alpaca/tests/HttpProbe.h"
#include "korvex/testing/World.h"

namespace korvex::alpaca::testing {

using Json = nlohmann::json;

class GatewayWorld {
  public:
    // Starts the bus, the hub (instant moves) and the gateway; check Ready().
    GatewayWorld();
    ~GatewayWorld();

    bool Ready() const { return ready_; }
    const std::string& Why() const { return why_; }
    korvex::testing::World& world() { return *world_; }
    uint16_t port() const { return port_; }
    uint16_t discoveryPort() const { return discoveryPort_; }

    // Whether a driver program was built (the test of a type runs only when it was).
    static bool Built(const char* program);
    // Writes the activation file of `progId` for `program`, as installing the driver does.
    void Install(const char* program, const char* progId);

    // Stops and starts the gateway again on the same home and bus.
    bool Restart();
    QProcess& process() { return *process_; }

    HttpReply Get(const std::string& target) { return probe_->Get(target); }
    HttpReply Put(const std::string& target, const std::string& form) {
        return probe_->Put(target, form);
    }
    // The envelope of a GET member, and of a PUT member ("" form for no parameters); a
    // failure, and an empty object, when the answer is not an HTTP 200 with JSON.
    Json Member(const std::string& device, const std::string& member) {
        return Envelope(Get("/api/v1/" + device + "/" + member), "GET " + member);
    }
    Json Do(const std::string& device, const std::string& member, const std::string& form = "") {
        return Envelope(Put("/api/v1/" + device + "/" + member, form), "PUT " + member);
    }
    static Json Envelope(const HttpReply& reply, const std::string& what);
    // `korvex-hub ctl words...` succeeded.
    bool Ctl(const QStringList& words);
    Json HubState();

  private:
    bool StartGateway();

    std::unique_ptr<korvex::testing::World> world_;
    std::unique_ptr<QProcess> process_;
    std::unique_ptr<HttpProbe> probe_;
    uint16_t port_ = 0;
    uint16_t discoveryPort_ = 0;
    bool ready_ = false;
    std::string why_;
};

// The answer of a member that must succeed.
#define ALPACA_OK(envelope)                                     \
    do {                                                        \
        const auto& e_ = (envelope);                            \
        ASSERT_TRUE(e_.is_object()) << "no JSON answer";        \
        ASSERT_EQ(e_.value("ErrorNumber", -1), 0) << e_.dump(); \
    } while (0)

// Waits for a GET member's Value to satisfy `predicate`.
bool WaitForValue(GatewayWorld& g, const std::string& device, const std::string& member,
                  const std::function<bool(const Json&)>& predicate, int timeoutMs = 20000);

}  // namespace korvex::alpaca::testing
