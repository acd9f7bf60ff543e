#pragma once

#include "alpaca/devices/Device.h"

namespace korvex::alpaca {

// Dome (interface 3) over the relay box's dome object: a shutter moved by the user's scripts,
// nothing else.
class Dome : public Device {
  public:
    Dome(DeviceInfo info, PortGuard& ports);

  protected:
    std::vector<std::pair<std::string, std::string>> StateMembers() const override {
        return {{"Altitude", "altitude"},
                {"AtHome", "athome"},
                {"AtPark", "atpark"},
                {"Azimuth", "azimuth"},
                {"ShutterStatus", "shutterstatus"},
                {"Slewing", "slewing"}};
    }
};

}  // namespace korvex::alpaca
