// The served devices as the Alpaca API sees them: the management documents and the setup pages.
#pragma once

#include "alpaca/devices/Catalog.h"
#include "alpaca/wire/Api.h"

namespace korvex::alpaca {

struct ServerFacts {
    std::string listen;  // address the HTTP server listens on
    uint16_t port = 0;
    uint16_t discoveryPort = 0;  // 0: discovery off
};

class Gateway : public wire::Directory {
  public:
    Gateway(Catalog& catalog, ServerFacts facts) : catalog_(catalog), facts_(std::move(facts)) {}

    wire::DeviceEndpoint* Find(const std::string& type, uint32_t number) override {
        return catalog_.Find(type, number);
    }
    wire::Json Description() override;
    wire::Json ConfiguredDevices() override;
    std::optional<std::string> SetupPage(const std::string& type, uint32_t number) override;

    void SetFacts(ServerFacts facts) { facts_ = std::move(facts); }

  private:
    std::string DeviceSection(Device& device, bool withState);

    Catalog& catalog_;
    ServerFacts facts_;
};

}  // namespace korvex::alpaca
