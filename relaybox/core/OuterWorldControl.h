// The relay box hardware layer: the eight relays and eight inputs of the box on this driver's
// port, and the controller's firmware number and link kind. No widgets. Relay and input indexes
// are 0-based and go to the library unchecked; result codes are returned for the callers that
// look at them, out values as the library left them.
#pragma once

#include <cstdint>

#include "relaybox/core/RelayBoxState.h"
#include "tkl_table.h"

namespace korvex::relaybox {

class OuterWorldControl {
  public:
    // Every reference must outlive this object.
    OuterWorldControl(RelayBoxState& state, const LinkTable& link, int32_t port);

    int32_t Port() const { return port_; }
    // TKLCommIsUp() (-1 up, 0 down); 0 when the table has no entry.
    int32_t CommIsUp() const;
    // TKLGetCommMethod(): 1 when the link runs over the network.
    int32_t CommMethod() const;

    // On (re)connection and when the link is already up at start-up: nothing to configure on
    // the controller, only the connection is noted.
    void ConfigureController();

    int32_t SetRelay(int index, int32_t value, int32_t* out);  // 0 open, 1 close
    int32_t ToggleRelay(int index, int32_t* out);
    int32_t PulseRelay(int index, int32_t periodMs, int32_t* out);
    // The change rule: relay `index` (0..7) pulsed with its own period when it is a pulsed
    // relay, toggled otherwise.
    int32_t ChangeRelay(int index, int32_t* out);
    int32_t ReadRelay(int index, int32_t* out);
    int32_t ReadInputAnalog(int index, int32_t* out);
    int32_t ReadInputDigital(int index, int32_t* out);

    // `RefreshItem` after the main loop's reconnection check: the firmware number, then sensor
    // `index` and relay `index` into their levels; a failed read makes the level -1.
    void RefreshItem(int index);

  private:
    RelayBoxState& state_;
    const LinkTable& link_;
    int32_t port_;
};

}  // namespace korvex::relaybox
