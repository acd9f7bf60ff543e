// The pin-by-pin driver object as an INDI auxiliary device: its four pins as digital outputs
// (pins 2 to 5 of its class) and its two temperatures as read-only numbers.
#pragma once

#include <libindi/defaultdevice.h>

#include <array>

#include "indi/bus/DriverObject.h"
#include "indi/devices/FailureNote.h"

namespace korvex::indi {

class PinsDevice : public INDI::DefaultDevice {
  public:
    static constexpr int kPins = 4;
    static constexpr int kFirstPin = 2;  // the class numbers its pins 2 to 5

    PinsDevice();

    const char* getDefaultName() override { return "Korvex Pins"; }
    bool initProperties() override;
    bool updateProperties() override;
    bool ISNewSwitch(const char* dev, const char* name, ISState* states, char* names[],
                     int n) override;
    void TimerHit() override;

  protected:
    bool Connect() override;
    bool Disconnect() override;

  private:
    struct Output {
        ISwitch switches[2];
        ISwitchVectorProperty property;
        char name[32];
        char label[32];
        bool pending = false;  // a forcing sent, not yet applied by the driver
        bool wanted = false;
    };

    void Poll();
    void Failed(const QString& text);

    DriverObject object_;
    FailureNote failure_;
    int pollTimer_ = -1;
    std::array<Output, kPins> outputs_{};
    INumber temperatures_[2];
    INumberVectorProperty temperaturesProperty_;
};

}  // namespace korvex::indi
