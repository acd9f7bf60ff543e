// The pin control loop: the work of each 500 ms tick (`PollTick`) and the redraw of the status
// indicators after a language switch (`UpdatePinDisplay`). Widget-free: it leaves what the hand
// box shows in the state.
#pragma once

#include "pinbypin/core/OuterWorldControl.h"
#include "pinbypin/core/PinByPinState.h"

namespace korvex::pinbypin {

class PinControl {
  public:
    // Every reference must outlive this object.
    PinControl(PinByPinState& state, OuterWorldControl& owc);

    // One tick, after the main loop's reconnection check; `linkChecked` false when that check
    // reported the link down (no sensor reads then). The phase counts on every tick; with
    // TKLCommIsUp 0 nothing is evaluated or written. Otherwise each pin's state follows its
    // mode, a change redraws its indicator and writes its output (an on pin with a slow duty
    // cycle waits for its cycle start), and the duty cycle switches on pins.
    void PollTick(bool linkChecked);

    // Every pin's indicator drawn again from its applied state; a steady-on pin's output is
    // written on again.
    void UpdatePinDisplay();

    // After the configuration dialog changed the settings: every on pin's indicator drawn again
    // for its duty-cycle choice, and a pin that ran a duty cycle and is now steady on written on
    // at once (its cycle may have left it off). Off and unapplied pins are left as they are.
    void ShowSettingsApplied();

  private:
    void ShowPin(int index, int16_t pinState);

    PinByPinState& state_;
    OuterWorldControl& owc_;
};

}  // namespace korvex::pinbypin
