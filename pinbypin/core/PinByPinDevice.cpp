/*
 * Serves client calls from the shared state. Pin getters and setters check the connection, map pin
 * numbers to indexes and raise the run-time subscript error when a number is out of range. Forcing
 * a pin and opening the dialog are handed to callbacks that the program installs.
 */
#include "pinbypin/core/PinByPinDevice.h"

#include "framework/core/KorvexError.h"
#include "pinbypin/core/PinByPinConstants.h"

namespace korvex::pinbypin {
namespace {

constexpr int16_t kFirstPin = 2;

[[noreturn]] void RaiseBadPin() {
    throw KorvexError(kBadPinNumber, QString::fromLatin1(kErrorSource),
                      QString::fromLatin1(kBadPinText));
}

}  // namespace

PinByPinDevice::PinByPinDevice(PinByPinState& state, const LinkTable& link, CallSpyHolder& spy,
                               QString versionText)
    : DeviceBase(link, spy,
                 {QString::fromLatin1(kErrorSource), QString::fromLatin1(kNotConnectedText)},
                 std::move(versionText)),
      state_(state) {}

bool PinByPinDevice::PinOn(int16_t pin) const {
    CheckConnected();
    const int index = pin - kFirstPin;
    // Pin 2 is index 0; this bound accepts index 4 (pin 6), the fifth table entry.
    if (index < 0 || index > kPins) RaiseBadPin();
    return state_.pinState[index] == 1;
}

void PinByPinDevice::SetPinOn(int16_t pin, bool value) {
    CheckConnected();
    const int index = pin - kFirstPin;
    // Here only indexes 0..3 (pins 2..5) are accepted.
    if (index < 0 || index >= kPins) RaiseBadPin();
    state_.operatingMode[index] = value ? operating::On : operating::Off;
    // The forced mode waits for the next tick; the callback only updates the hand box.
    if (forced_) forced_(index);
}

int32_t PinByPinDevice::InternalTemp() const { return state_.internalTemp; }

int32_t PinByPinDevice::ExternalTemp() const { return state_.externalTemp; }

// Any non-zero value counts as linked, not only -1.
bool PinByPinDevice::Link() const { return link_.TKLCommIsUp && link_.TKLCommIsUp() != 0; }

void PinByPinDevice::SetLink(bool value) {
    // The trace entry may be absent; the value is then ignored without a trace.
    if (link_.traza) {
        const QByteArray line = QStringLiteral("ASCOM: let link %1 ignored, automanaged")
                                    .arg(value ? QLatin1Char('T') : QLatin1Char('F'))
                                    .toLatin1();
        link_.traza(line.constData());
    }
}

void PinByPinDevice::SetupDialog() {
    if (showSetup_) showSetup_();
}

}  // namespace korvex::pinbypin
