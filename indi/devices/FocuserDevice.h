// The focuser driver object as an INDI focuser: absolute and relative position, motion
// direction, abort, maximum position (the driver's, read-only here) and temperature.
#pragma once

#include <libindi/indifocuser.h>

#include "indi/bus/DriverObject.h"
#include "indi/devices/FailureNote.h"

namespace korvex::indi {

class FocuserDevice : public INDI::Focuser {
  public:
    FocuserDevice();

    const char* getDefaultName() override { return "Korvex Focuser"; }
    bool initProperties() override;
    bool updateProperties() override;
    void TimerHit() override;

  protected:
    bool Connect() override;
    bool Disconnect() override;
    IPState MoveAbsFocuser(uint32_t targetTicks) override;
    IPState MoveRelFocuser(FocusDirection dir, uint32_t ticks) override;
    bool AbortFocuser() override;
    bool SetFocuserMaxPosition(uint32_t ticks) override;
    // Position, limits and backlash belong to the driver: nothing of them is saved here.
    bool saveConfigItems(FILE* fp) override;

  private:
    bool Poll();
    IPState MoveTo(double target);
    void Failed(const QString& text);

    DriverObject object_;
    FailureNote failure_;
    int pollTimer_ = -1;
    bool moveRefused_ = false;
    INumber temperature_[1];
    INumberVectorProperty temperatureProperty_;
};

}  // namespace korvex::indi
