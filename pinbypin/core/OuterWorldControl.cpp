/*
 * Sits between the shared state and the link's function table on the program's port: writes
 * outputs, reads both sensors into the state, and marks the first connection. A missing
 * TKLCommIsUp entry counts as down.
 */
#include "pinbypin/core/OuterWorldControl.h"

#include "pinbypin/core/PinRules.h"

namespace korvex::pinbypin {

OuterWorldControl::OuterWorldControl(PinByPinState& state, const LinkTable& link, int32_t port)
    : state_(state), link_(link), port_(port) {}

int32_t OuterWorldControl::CommIsUp() const { return link_.TKLCommIsUp ? link_.TKLCommIsUp() : 0; }

void OuterWorldControl::SetPinOutput(int index, int32_t value) {
    if (!LinkUp()) return;
    link_.WriteDigital(port_, index + 1, value);
}

void OuterWorldControl::ReadTemperatures(int16_t phase) {
    if (phase % kReadEvery != 0) return;
    int32_t v = 0;
    if (link_.ReadCalibIntTempSensor(&v) < 0) return;
    // Example: raw 215 with sIntOffset 2 gives 235 tenths.
    state_.internalTemp = v + 10 * state_.sIntOffset;
    if (link_.ReadCalibExtTempSensor(&v) >= 0) state_.externalTemp = v;
}

void OuterWorldControl::ConfigureController() { state_.hasConnected = true; }

}  // namespace korvex::pinbypin
