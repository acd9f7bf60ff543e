// A relay box driver as an INDI dome: the shutter through the dome object (which runs the roof
// scripts), the eight relays as digital outputs and the eight sensors as digital inputs through
// the script helper object. Relay and sensor names are the driver's.
#pragma once

#include <libindi/indidome.h>

#include <array>
#include <string>

#include "indi/bus/DriverObject.h"
#include "indi/devices/FailureNote.h"

namespace korvex::indi {

struct RelayBoxTarget {
    DriverTarget dome;
    DriverTarget helper;
};

class RelayBoxDevice : public INDI::Dome {
  public:
    static constexpr int kChannels = 8;

    RelayBoxDevice(std::string name, RelayBoxTarget target);

    const char* getDefaultName() override { return name_.c_str(); }
    bool initProperties() override;
    bool updateProperties() override;
    bool ISNewSwitch(const char* dev, const char* name, ISState* states, char* names[],
                     int n) override;
    void TimerHit() override;

  protected:
    bool Connect() override;
    bool Disconnect() override;
    IPState ControlShutter(ShutterOperation operation) override;
    bool Abort() override;
    // A dome with a shutter and nothing else: the library's other dome commands are refused.
    IPState Move(DomeDirection dir, DomeMotionCommand operation) override;
    IPState MoveAbs(double az) override;
    IPState MoveRel(double azDiff) override;
    IPState Park() override;
    IPState UnPark() override;
    bool Sync(double az) override;
    bool SetSpeed(double rpm) override;
    bool SetBacklash(int32_t steps) override;
    bool saveConfigItems(FILE* fp) override;

  private:
    struct Channel {
        ISwitch switches[2];
        ISwitchVectorProperty property;
        char name[32];
        char label[64];
        bool pending = false;  // a relay command sent, its read not yet matching
        bool wanted = false;
    };

    void ReadNames();
    // False, with everything shown Alert, while the driver's controller link is down.
    bool PollLink();
    void PollShutter();
    void PollRelays();
    void PollSensors();
    void Failed(const QString& text);
    void ShutterOnly();

    std::string name_;
    DriverObject dome_;
    DriverObject helper_;
    FailureNote failure_;
    int pollTimer_ = -1;
    std::array<Channel, kChannels> relays_{};
    std::array<Channel, kChannels> sensors_{};
    bool failedThisTick_ = false;
    bool linkWasDown_ = false;
    int shutterWanted_ = -1;
    unsigned ticks_ = 0;  // driver status awaited after a shutter request, or -1
};

}  // namespace korvex::indi
