// A rotator driver object as an INDI rotator: the absolute angle, abort, sync and reverse. The
// angle shown and asked for is the sky angle: the driver's angle plus the offset a sync keeps
// for this device under `offsetKey` (the driver's own angle is never redefined).
#pragma once

#include <libindi/indirotator.h>

#include <string>

#include "framework/com/SyncOffsets.h"
#include "indi/bus/DriverObject.h"
#include "indi/devices/FailureNote.h"

namespace korvex::indi {

class RotatorDevice : public INDI::Rotator {
  public:
    RotatorDevice(std::string name, DriverTarget target, com::SyncOffsets& offsets,
                  std::string offsetKey);

    const char* getDefaultName() override { return name_.c_str(); }
    bool initProperties() override;
    void TimerHit() override;

  protected:
    bool Connect() override;
    bool Disconnect() override;
    IPState MoveRotator(double angle) override;
    bool SyncRotator(double angle) override;
    bool AbortRotator() override;
    bool ReverseRotator(bool enabled) override;
    // Angle, direction and limits belong to the driver: nothing of them is saved here.
    bool saveConfigItems(FILE* fp) override;

  private:
    // Reads the driver's state into the properties; false when the driver refused.
    bool Poll();
    void Failed(const QString& text);

    std::string name_;
    DriverObject object_;
    com::SyncOffsets& offsets_;
    std::string offsetKey_;
    FailureNote failure_;
    int pollTimer_ = -1;
    bool moveRefused_ = false;
};

}  // namespace korvex::indi
