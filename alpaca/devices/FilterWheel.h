#pragma once

#include "alpaca/devices/Device.h"

namespace korvex::alpaca {

// Filter wheel (interface 3) over the filter wheel driver's object.
class FilterWheel : public Device {
  public:
    FilterWheel(DeviceInfo info, PortGuard& ports);

  protected:
    std::vector<std::pair<std::string, std::string>> StateMembers() const override {
        return {{"Position", "position"}};
    }
};

}  // namespace korvex::alpaca
