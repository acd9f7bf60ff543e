// The filter wheel driver object as an INDI filter wheel: the slot (1-based here, 0-based in the
// driver's class) and the slot names, both read from the driver.
#pragma once

#include <libindi/indifilterwheel.h>

#include <vector>

#include "indi/bus/DriverObject.h"
#include "indi/devices/FailureNote.h"

namespace korvex::indi {

class WheelDevice : public INDI::FilterWheel {
  public:
    WheelDevice();
    ~WheelDevice() override;

    const char* getDefaultName() override { return "Korvex Filter Wheel"; }
    bool initProperties() override;
    void TimerHit() override;
    int QueryFilter() override;
    bool SelectFilter(int slot) override;
    bool GetFilterNames() override;
    bool SetFilterNames() override;

  protected:
    bool Connect() override;
    bool Disconnect() override;
    // Slot names and the current slot belong to the driver: nothing of them is saved here.
    bool saveConfigItems(FILE* fp) override;

  private:
    void FreeNames();
    void Failed(const QString& text);

    DriverObject object_;
    FailureNote failure_;
    int pollTimer_ = -1;
    std::vector<QByteArray> names_;
    bool selecting_ = false;
    int stillPolls_ = 0;
};

}  // namespace korvex::indi
