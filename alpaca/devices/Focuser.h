// Focuser (interface 4) over the focuser driver's object.
#pragma once

#include "alpaca/devices/Device.h"

namespace korvex::alpaca {

class Focuser : public Device {
  public:
    Focuser(DeviceInfo info, PortGuard& ports);

  protected:
    std::vector<std::pair<std::string, std::string>> StateMembers() const override {
        return {{"IsMoving", "ismoving"}, {"Position", "position"}, {"Temperature", "temperature"}};
    }
};

}  // namespace korvex::alpaca
