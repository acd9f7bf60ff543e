// Rotator (interface 4) over the rotator driver's object. The driver knows one angle; the sky
// angle (Position) is that mechanical angle plus a sync offset kept here per device and stored
// across restarts.
#pragma once

#include <atomic>

#include "alpaca/devices/Device.h"
#include "framework/com/SyncOffsets.h"

namespace korvex::alpaca {

using com::SyncOffsets;

class Rotator : public Device {
  public:
    // The sync offset starts as `offsets` keeps it for this device, and Sync stores it there.
    Rotator(DeviceInfo info, PortGuard& ports, SyncOffsets& offsets);

    // Sky angle minus mechanical angle, degrees.
    double SyncOffset() const { return offset_.load(); }
    std::vector<std::pair<std::string, std::string>> Settings() const override;

  protected:
    std::vector<std::pair<std::string, std::string>> StateMembers() const override {
        return {{"IsMoving", "ismoving"},
                {"MechanicalPosition", "mechanicalposition"},
                {"Position", "position"}};
    }

    // A rotator's angles read 0 until its first poll of the controller, one main loop period
    // (250 ms) after it starts serving: a client's first Position or Sync must not see that.
    void AfterDriverStart() override;

  private:
    // The driver's angle, or nullopt with *error set.
    std::optional<double> Mechanical(const char* member, wire::Outcome* error);
    wire::Outcome MoveTo(double mechanical);

    SyncOffsets& offsets_;
    std::string key_;  // "rotator/N" in `offsets_`
    std::atomic<double> offset_;
};

using com::Normalized;

}  // namespace korvex::alpaca
