// Rotator (interface 4) over the rotator driver's object. The driver knows one angle; the sky
// angle (Position) is that mechanical angle plus a sync offset kept here per device.
#pragma once

#include "alpaca/devices/Device.h"

namespace korvex::alpaca {

class Rotator : public Device {
  public:
    Rotator(DeviceInfo info, PortGuard& ports);

  protected:
    std::vector<std::pair<std::string, std::string>> StateMembers() const override {
        return {{"IsMoving", "ismoving"},
                {"MechanicalPosition", "mechanicalposition"},
                {"Position", "position"}};
    }

  private:
    // The driver's angle, or nullopt with *error set.
    std::optional<double> Mechanical(const char* member, wire::Outcome* error);
    wire::Outcome MoveTo(double mechanical);

    double offset_ = 0;  // sky angle minus mechanical angle, degrees
};

// `angle` brought into [0, 360).
double Normalized(double angle);

}  // namespace korvex::alpaca
