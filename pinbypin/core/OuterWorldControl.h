// The pin-by-pin hardware layer: the four digital outputs and the two temperature sensors of
// the controller, on this driver's port. No widgets.
#pragma once

#include <cstdint>

#include "pinbypin/core/PinByPinState.h"
#include "tkl_table.h"

namespace korvex::pinbypin {

class OuterWorldControl {
  public:
    // Every reference must outlive this object.
    OuterWorldControl(PinByPinState& state, const LinkTable& link, int32_t port);

    // TKLCommIsUp() as the link reports it: -1 up, 0 down; other values count as "not down"
    // for evaluation but writes need -1.
    int32_t CommIsUp() const;
    bool LinkUp() const { return CommIsUp() == -1; }

    // WriteDigital(port, index + 1, value) when the link is up; nothing otherwise.
    void SetPinOutput(int index, int32_t value);

    // On phases that are a multiple of 5: the internal sensor (plus 10 * SIntOffset), then, when
    // that read succeeded, the external one. A failed read keeps the previous value.
    void ReadTemperatures(int16_t phase);

    // On each (re)connection: nothing is pushed to the controller (outputs follow the next
    // ticks); the connection label no longer waits for a first connection.
    void ConfigureController();

  private:
    PinByPinState& state_;
    const LinkTable& link_;
    int32_t port_;
};

}  // namespace korvex::pinbypin
