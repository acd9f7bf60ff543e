// The logic of the PinByPin class, independent of the bus: every client object of the process
// shares one PinByPinDevice. The class numbers pins 2 to 5 (index = pin number - 2) whatever
// the controller generation; 6 reads the unused fifth table entry.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

#include "framework/core/DeviceBase.h"
#include "pinbypin/core/PinByPinState.h"

namespace korvex::pinbypin {

inline constexpr auto kNotConnectedText = "Not connected!";
// A pin number outside the tables: the run-time's subscript error, not one of the driver's.
inline constexpr uint32_t kBadPinNumber = 0x800A0009u;
inline constexpr auto kBadPinText = "Subscript out of range";

class PinByPinDevice : public DeviceBase {
  public:
    // Every reference must outlive this object.
    PinByPinDevice(PinByPinState& state, const LinkTable& link, CallSpyHolder& spy,
                   QString versionText);

    // After a client forced a pin: the hand box selects the pin's new option button.
    void SetOnModeForced(std::function<void(int index)> forced) { forced_ = std::move(forced); }
    // Runs the configuration dialog modally; SetupDialog returns when it closes.
    void SetShowSetup(std::function<void()> showSetup) { showSetup_ = std::move(showSetup); }

    // Check; true when the pin's applied state is 1. Pins 2..6; others raise kBadPinNumber.
    bool PinOn(int16_t pin) const;
    // Check; the pin's operating mode becomes forced on (true) or off (false), applied by the
    // next tick. Pins 2..5; others raise kBadPinNumber.
    void SetPinOn(int16_t pin, bool value);
    int32_t InternalTemp() const;  // tenths of a degree, offset included; no check
    int32_t ExternalTemp() const;  // tenths of a degree; no check
    bool Link() const;             // TKLCommIsUp() non-zero; no check
    void SetLink(bool value);      // traced and ignored: the link is managed by the driver
    void SetupDialog();            // the configuration dialog, as the hand box opens it

  private:
    PinByPinState& state_;
    std::function<void(int)> forced_;
    std::function<void()> showSetup_;
};

}  // namespace korvex::pinbypin
