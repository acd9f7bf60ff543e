/*
 * Presents a pin driver object as an INDI auxiliary device with four ON/OFF outputs and two
 * read-only temperatures. A client's switch change reaches ISNewSwitch, which writes PinOn and
 * marks the output pending and Busy. Each timer tick runs Poll, which reads both temperatures and
 * every pin. It clears a pending output once its read matches the wanted state, and otherwise
 * shows a pin exactly as the driver reports it. Properties are sent only when their state or value
 * changes, and failures are logged once through FailureNote until a poll in which every read
 * succeeds.
 */
#include "indi/devices/PinsDevice.h"

#include <cstdio>
#include <cstring>

#include "indi/devices/DigitalSwitch.h"

namespace korvex::indi {
namespace {

constexpr uint32_t kPollMs = 500;  // the driver's own control tick
const char* const kOutputsGroup = "Outputs";
const char* const kSensorsGroup = "Sensors";

}  // namespace

PinsDevice::PinsDevice()
    : object_({QStringLiteral("KorvexTHIRDPinByPin.PinByPin"), QStringLiteral("pellworth")}) {
    setVersion(1, 0);
}

bool PinsDevice::initProperties() {
    INDI::DefaultDevice::initProperties();
    for (int i = 0; i < kPins; ++i) {
        Output& out = outputs_[i];
        // Property names count from 1 and labels use the driver's pin number: i = 0 gives
        // DIGITAL_OUTPUT_1 labelled "Pin 2".
        std::snprintf(out.name, sizeof out.name, "DIGITAL_OUTPUT_%d", i + 1);
        std::snprintf(out.label, sizeof out.label, "Pin %d", i + kFirstPin);
        // OFF starts on, so the one-of-many vector holds exactly one ON before the first poll.
        IUFillSwitch(&out.switches[kOff], "OFF", "Off", ISS_ON);
        IUFillSwitch(&out.switches[kOn], "ON", "On", ISS_OFF);
        IUFillSwitchVector(&out.property, out.switches, 2, getDeviceName(), out.name, out.label,
                           kOutputsGroup, IP_RW, ISR_1OFMANY, 60, IPS_IDLE);
    }
    IUFillNumber(&temperatures_[0], "INTERNAL", "Internal (C)", "%.1f", -100, 200, 0, 0);
    IUFillNumber(&temperatures_[1], "EXTERNAL", "External (C)", "%.1f", -100, 200, 0, 0);
    IUFillNumberVector(&temperaturesProperty_, temperatures_, 2, getDeviceName(), "TEMPERATURES",
                       "Temperatures", kSensorsGroup, IP_RO, 60, IPS_IDLE);
    setDriverInterface(AUX_INTERFACE);
    setDefaultPollingPeriod(kPollMs);
    addDebugControl();
    return true;
}

bool PinsDevice::updateProperties() {
    INDI::DefaultDevice::updateProperties();
    // Outputs and temperatures exist for clients only while connected.
    if (isConnected()) {
        for (Output& out : outputs_) defineProperty(&out.property);
        defineProperty(&temperaturesProperty_);
    } else {
        for (Output& out : outputs_) deleteProperty(out.name);
        deleteProperty(temperaturesProperty_.name);
    }
    return true;
}

void PinsDevice::Failed(const QString& text) {
    if (failure_.Note(text)) LOGF_ERROR("%s", text.toUtf8().constData());
}

bool PinsDevice::Connect() {
    if (!object_.Attach()) {
        LOGF_ERROR("%s", object_.LastError().toUtf8().constData());
        return false;
    }
    failure_.Clear();
    for (Output& out : outputs_) {
        // Forcings sent in an earlier session are dropped, so no output waits for them.
        out.pending = false;
        out.property.s = IPS_OK;
    }
    temperaturesProperty_.s = IPS_OK;
    Poll();
    pollTimer_ = SetTimer(getCurrentPollingPeriod());
    return true;
}

bool PinsDevice::Disconnect() {
    // A quick reconnection must not leave this poll running beside the new one.
    if (pollTimer_ >= 0) RemoveTimer(pollTimer_);
    pollTimer_ = -1;
    object_.Detach();
    return true;
}

bool PinsDevice::ISNewSwitch(const char* dev, const char* name, ISState* states, char* names[],
                             int n) {
    // Only a switch of this device that names one of the outputs is handled here; every other
    // switch, the connection included, goes to the base class.
    if (dev != nullptr && std::strcmp(dev, getDeviceName()) == 0) {
        for (int i = 0; i < kPins; ++i) {
            Output& out = outputs_[i];
            if (std::strcmp(name, out.name) != 0) continue;
            // An update the library rejects never reaches the driver.
            if (IUUpdateSwitch(&out.property, states, names, n) < 0) return false;
            const bool on = IsOn(out.switches);
            // The driver's pin number is offset: output i = 0 writes pin 2.
            if (!object_.Let(QStringLiteral("PinOn"), {i + kFirstPin, on})) {
                out.pending = false;
                out.property.s = IPS_ALERT;
                LOGF_ERROR("%s", object_.LastError().toUtf8().constData());
                // Noted so the same text from the next failed poll is not logged again.
                failure_.Note(object_.LastError());
            } else {
                // The driver applies a forcing at its next control tick.
                out.pending = true;
                out.wanted = on;
                out.property.s = IPS_BUSY;
            }
            IDSetSwitch(&out.property, nullptr);
            return true;
        }
    }
    return INDI::DefaultDevice::ISNewSwitch(dev, name, states, names, n);
}

void PinsDevice::Poll() {
    // The external read runs only after the internal one succeeded, so a valid external value
    // means both are valid.
    const QVariant internal = object_.Get(QStringLiteral("InternalTemp"));
    const QVariant external =
        internal.isValid() ? object_.Get(QStringLiteral("ExternalTemp")) : QVariant();
    if (external.isValid()) {
        // Tenths of a degree.
        const double in = internal.toInt() / 10.0;
        const double ex = external.toInt() / 10.0;
        // Sent only on a change of value or when leaving Alert, not at every tick.
        if (in != temperatures_[0].value || ex != temperatures_[1].value ||
            temperaturesProperty_.s != IPS_OK) {
            temperatures_[0].value = in;
            temperatures_[1].value = ex;
            temperaturesProperty_.s = IPS_OK;
            IDSetNumber(&temperaturesProperty_, nullptr);
        }
    } else if (temperaturesProperty_.s != IPS_ALERT) {
        temperaturesProperty_.s = IPS_ALERT;
        IDSetNumber(&temperaturesProperty_, nullptr);
    }

    // If the temperatures failed, their error is the starting text; any failing pin read replaces
    // it, so the last failure of the poll is the one logged.
    bool failed = !external.isValid();
    QString failure = object_.LastError();
    for (int i = 0; i < kPins; ++i) {
        Output& out = outputs_[i];
        const QVariant on = object_.Get(QStringLiteral("PinOn"), {i + kFirstPin});
        const IPState before = out.property.s;
        const bool wasOn = IsOn(out.switches);
        if (!on.isValid()) {
            failed = true;
            failure = object_.LastError();
            out.property.s = IPS_ALERT;
        } else if (out.pending) {
            if (on.toBool() == out.wanted) {
                out.pending = false;
                out.property.s = IPS_OK;
            } else {
                // The read does not match yet: Busy, and the switches keep the client's choice
                // rather than the read value.
                out.property.s = IPS_BUSY;
            }
        } else {
            // Pins the driver switches by itself (automatic mode) are shown as they are.
            ShowOn(out.switches, on.toBool());
            out.property.s = IPS_OK;
        }
        if (out.property.s != before || IsOn(out.switches) != wasOn) {
            IDSetSwitch(&out.property, nullptr);
        }
    }
    // The note is cleared only when every read of this poll succeeded, so a failure that returns
    // after a good poll is logged again.
    if (failed) {
        Failed(failure);
    } else {
        failure_.Clear();
    }
}

void PinsDevice::TimerHit() {
    if (!isConnected()) return;
    Poll();
    // One-shot timer, rearmed after each poll.
    pollTimer_ = SetTimer(getCurrentPollingPeriod());
}

}  // namespace korvex::indi
