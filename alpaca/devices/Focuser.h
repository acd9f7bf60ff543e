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

// Filter wheel (interface 3) over the filter wheel driver's object.
class FilterWheel : public Device {
  public:
    FilterWheel(DeviceInfo info, PortGuard& ports);

  protected:
    std::vector<std::pair<std::string, std::string>> StateMembers() const override {
        return {{"Position", "position"}};
    }
};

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
