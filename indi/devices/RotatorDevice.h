// A rotator driver object as an INDI rotator: the absolute angle, abort, sync and reverse.
#pragma once

#include <libindi/indirotator.h>

#include <string>

#include "indi/bus/DriverObject.h"
#include "indi/devices/FailureNote.h"

namespace korvex::indi {

class RotatorDevice : public INDI::Rotator {
  public:
    RotatorDevice(std::string name, DriverTarget target);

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
    FailureNote failure_;
    int pollTimer_ = -1;
    bool moveRefused_ = false;
};

}  // namespace korvex::indi
