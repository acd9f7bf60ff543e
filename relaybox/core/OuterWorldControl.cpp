/*
 * Wraps this driver's port around the link table's library entries. The relay and input calls pass
 * port_ and the index straight through and return the library's result code. ChangeRelay and
 * RefreshItem also use RelayBoxState: the relay's configuration chooses pulse or toggle, and a
 * refresh stores the firmware number and the levels there.
 */
#include "relaybox/core/OuterWorldControl.h"

#include "relaybox/core/RelayRules.h"

namespace korvex::relaybox {

OuterWorldControl::OuterWorldControl(RelayBoxState& state, const LinkTable& link, int32_t port)
    : state_(state), link_(link), port_(port) {}

// Unlike the relay calls, these two entries are tested for presence and answer 0 when absent.
int32_t OuterWorldControl::CommIsUp() const { return link_.TKLCommIsUp ? link_.TKLCommIsUp() : 0; }

int32_t OuterWorldControl::CommMethod() const {
    return link_.TKLGetCommMethod ? link_.TKLGetCommMethod() : 0;
}

void OuterWorldControl::ConfigureController() { state_.hasConnected = true; }

int32_t OuterWorldControl::SetRelay(int index, int32_t value, int32_t* out) {
    return link_.RelioRelaySet(port_, index, value, out);
}

int32_t OuterWorldControl::ToggleRelay(int index, int32_t* out) {
    return link_.RelioRelayChange(port_, index, out);
}

int32_t OuterWorldControl::PulseRelay(int index, int32_t periodMs, int32_t* out) {
    return link_.RelioRelayPulse(port_, index, periodMs, out);
}

int32_t OuterWorldControl::ChangeRelay(int index, int32_t* out) {
    const Relay& relay = state_.relays.at(index);
    // For example, a pulsed relay with pulsePeriod 500 becomes PulseRelay(index, 500, out). A
    // relay that is not pulsed is toggled.
    return relay.pulsed ? PulseRelay(index, relay.pulsePeriod, out) : ToggleRelay(index, out);
}

int32_t OuterWorldControl::ReadRelay(int index, int32_t* out) {
    return link_.RelioRelayRead(port_, index, out);
}

int32_t OuterWorldControl::ReadInputAnalog(int index, int32_t* out) {
    return link_.RelioInputAnRead(port_, index, out);
}

int32_t OuterWorldControl::ReadInputDigital(int index, int32_t* out) {
    return link_.RelioInputDigRead(port_, index, out);
}

void OuterWorldControl::RefreshItem(int index) {
    state_.firmwareVersion = static_cast<int16_t>(link_.SysGetFWVersion());
    Sensor& sensor = state_.sensors.at(index);
    int32_t reading = 0;
    // Any non-zero result code counts as failure here, whereas ForceCheck only treats negative
    // codes as failure.
    sensor.level =
        ReadInputAnalog(index, &reading) != 0 ? kUnknown : SensorLevelFromReading(reading, sensor);
    Relay& relay = state_.relays.at(index);
    // The read writes straight into relay.level, which is then overwritten with kUnknown on
    // failure.
    if (ReadRelay(index, &relay.level) != 0) relay.level = kUnknown;
}

}  // namespace korvex::relaybox
