// Checks every served device must pass, whatever its type: the protocol probes an Alpaca
// conformance checker sends (paths, parameter casing, transaction ids, envelope), the common
// members, and every property read.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "alpaca/tests/GatewayWorld.h"

namespace korvex::alpaca::testing {

struct PutProbe {
    PutProbe(std::string m, std::string p, std::string v, std::string f = {})
        : member(std::move(m)), param(std::move(p)), value(std::move(v)), fixed(std::move(f)) {}
    std::string member;
    std::string param;  // the value parameter ("" for none)
    std::string value;  // a harmless valid value
    std::string fixed;  // other parameters sent every time ("Id=0")
};

// Device is "rotator/0". The device must be connected. `gets` are plain GET members (no
// parameters), `idGets` GET members taking the switch Id (probed with Id=0).
void ProtocolProbes(GatewayWorld& g, const std::string& device, const std::string& type,
                    const std::vector<std::string>& gets, const std::vector<std::string>& idGets,
                    const std::vector<PutProbe>& puts);

// Connect, Connected true, the common members answering, the interface version and the
// DeviceState names allowed for the type; leaves the device connected.
void ConnectAndCheckCommon(GatewayWorld& g, const std::string& device, int interfaceVersion,
                           const std::vector<std::string>& stateNames);

// Every GET in `gets` answers ErrorNumber 0, or 0x400 when listed in `notImplemented`.
void ReadsAll(GatewayWorld& g, const std::string& device, const std::vector<std::string>& gets,
              const std::vector<std::string>& notImplemented = {});

// Disconnect: Connected false, and the driver's object released so that a bus-started driver
// ends (its ProgID leaves the bus).
void DisconnectAndRelease(GatewayWorld& g, const std::string& device, const QString& progId);

}  // namespace korvex::alpaca::testing
