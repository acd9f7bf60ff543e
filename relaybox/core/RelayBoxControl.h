// The relay box's work on its own timer and on the control window's buttons: the poll step, the
// event-script checks with their change memory, relay commands with the confirmation of
// protected relays, the forced sensor check. Widget-free: what the window shows is left in the
// state, questions go through the message-box service.
#pragma once

#include <cstdint>

#include "relaybox/core/OuterWorldControl.h"
#include "relaybox/core/RelayBoxState.h"
#include "relaybox/core/ScriptRunner.h"

namespace korvex {
class MessageBoxService;
class MlStringModule;
}  // namespace korvex

namespace korvex::relaybox {

enum class RelayCommand { Open, Close, Change };

class RelayBoxControl {
  public:
    // Every reference must outlive this object.
    RelayBoxControl(RelayBoxState& state, OuterWorldControl& owc, ScriptRunner& scripts,
                    MessageBoxService& boxes, const MlStringModule& texts);

    // Start-up, before the settings load: helper tables cleared, the tick remembered, the change
    // memory unknown, the firmware message not shown yet.
    void ResetForStart();

    // One poll step, after the main loop's reconnection check (which noted a fresh connection):
    // elapsed time since the last step (modulo 2^32); RefreshItem of the item at PollIndex; the
    // helper timers counted down; the firmware check (its message once per run); the link state
    // once a connection was seen; the sensor then the relay event check of that item; PollIndex
    // to the next item. Each item is thus read, shown and checked every eight steps.
    void PollStep();

    // The event checks of item `index`: a change of the live state from the remembered one
    // starts SensorOn/SensorOff (RelayClose/RelayOpen) n when the switch is on and neither state
    // is unknown; the memory follows the live state in any case.
    void SensorCheck(int index);
    void RelayCheck(int index);

    // A button's relay command on relay `index`: a protected relay asks first (No: nothing is
    // done, false). The library's out value becomes the relay's level at once.
    bool Command(int index, RelayCommand command);

    // The Force check button: the sensor's level from a fresh analog read; only a negative
    // result counts as failure here. No script is started.
    void ForceCheck(int index);

  private:
    bool Confirm(int index, RelayCommand command);

    RelayBoxState& state_;
    OuterWorldControl& owc_;
    ScriptRunner& scripts_;
    MessageBoxService& boxes_;
    const MlStringModule& texts_;
};

}  // namespace korvex::relaybox
