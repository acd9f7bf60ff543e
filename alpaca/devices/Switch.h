// Switch (interface 3): a fixed set of switches, each a boolean or an analog reading, with the
// Id checks every switch member makes before anything else. Two kinds: the relays and sensors
// of a relay box (through its script helper object) and the pins and temperatures of the
// pin-by-pin driver.
#pragma once

#include "alpaca/devices/Device.h"

namespace korvex::alpaca {

class SwitchDevice : public Device {
  public:
    SwitchDevice(DeviceInfo info, PortGuard& ports, int count);

  protected:
    struct Range {
        double min = 0, max = 1, step = 1;
    };
    virtual bool Writable(int id) const = 0;
    virtual Range RangeOf(int id) const = 0;
    virtual wire::Outcome Name(int id) = 0;
    virtual std::string DescriptionOf(int id) const = 0;
    // The live value, between Min and Max; nullopt with *error set.
    virtual std::optional<double> Value(int id, wire::Outcome* error) = 0;
    // Sets a writable switch on or off.
    virtual wire::Outcome SetState(int id, bool on) = 0;

    std::vector<std::pair<std::string, std::string>> StateMembers() const override { return {}; }
    wire::Json DeviceState() override;

  private:
    std::optional<wire::Outcome> IdRefused(int32_t id) const;

    int count_;
};

// Relays 0..7 (writable, through RelayClose and RelayOpen) and sensors 8..15 (read-only) of a
// relay box, over its script helper object.
class RelaySwitch : public SwitchDevice {
  public:
    RelaySwitch(DeviceInfo info, PortGuard& ports);

  protected:
    bool Writable(int id) const override { return id < kRelays; }
    Range RangeOf(int) const override { return {}; }
    wire::Outcome Name(int id) override;
    std::string DescriptionOf(int id) const override;
    std::optional<double> Value(int id, wire::Outcome* error) override;
    wire::Outcome SetState(int id, bool on) override;

  private:
    static constexpr int kRelays = 8;
};

// Pins 2..5 of the pin-by-pin driver (ids 0..3, writable: forced on or off) and its internal
// and external temperatures (ids 4 and 5, read-only, degrees Celsius).
class PinSwitch : public SwitchDevice {
  public:
    PinSwitch(DeviceInfo info, PortGuard& ports);

  protected:
    bool Writable(int id) const override { return id < kPins; }
    Range RangeOf(int id) const override;
    wire::Outcome Name(int id) override;
    std::string DescriptionOf(int id) const override;
    std::optional<double> Value(int id, wire::Outcome* error) override;
    wire::Outcome SetState(int id, bool on) override;

  private:
    static constexpr int kPins = 4;
};

}  // namespace korvex::alpaca
