// Every device the gateway serves, numbered per type, with its stable unique id.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "alpaca/devices/Device.h"
#include "framework/com/SyncOffsets.h"

namespace korvex::alpaca {

class Catalog {
  public:
    // `idFile` keeps the unique ids: created with fresh random ids on first use, read after.
    // `offsetFile` keeps the rotators' sync offsets (SyncOffsets).
    Catalog(const std::string& idFile, const std::string& offsetFile);

    const std::vector<std::unique_ptr<Device>>& devices() const { return devices_; }
    Device* Find(const std::string& type, uint32_t number) const;
    const std::string& UniqueId(const Device& device) const;

    // Releases every driver object held.
    void DisconnectAll();

  private:
    PortGuard ports_;
    com::SyncOffsets offsets_;
    std::vector<std::unique_ptr<Device>> devices_;
    std::vector<std::string> uniqueIds_;
};

// The declarations of the served devices, in the order of the device list.
std::vector<DeviceInfo> ServedDevices();

}  // namespace korvex::alpaca
