/*
 * Presents a relay box as an INDI dome whose only working part is the shutter. Two driver objects
 * serve it: dome_ carries shutter commands and status, while helper_ serves the eight relays,
 * eight sensors, their names and the controller link flag. Connect attaches both and reads the
 * names. Each TimerHit first checks the link; while the link is down it marks everything Alert and
 * goes no further. Otherwise it reads the shutter (at every tick while a request is out, else
 * every few ticks), then the relays and sensors. Shutter requests and relay commands become
 * pending targets that later reads resolve, and failures are cleared only after a tick without
 * any.
 */
#include "indi/devices/RelayBoxDevice.h"

#include <cstdio>
#include <cstring>

#include "indi/devices/DigitalSwitch.h"

namespace korvex::indi {
namespace {

constexpr uint32_t kPollMs = 1000;
// With the 1000 ms default tick, an idle shutter's status is read every 5 seconds.
constexpr unsigned kIdleShutterTicks = 5;
const char* const kRelaysGroup = "Relays";
const char* const kSensorsGroup = "Sensors";

// The dome object's shutter status values.
constexpr int kShutterOpen = 0;
constexpr int kShutterClosed = 1;
constexpr int kShutterOpening = 2;
constexpr int kShutterClosing = 3;

// Opening and closing both show as moving; any value outside the four known ones becomes an error
// state.
INDI::Dome::ShutterState FromDriver(int status) {
    switch (status) {
        case kShutterOpen:
            return INDI::Dome::SHUTTER_OPENED;
        case kShutterClosed:
            return INDI::Dome::SHUTTER_CLOSED;
        case kShutterOpening:
        case kShutterClosing:
            return INDI::Dome::SHUTTER_MOVING;
        default:
            return INDI::Dome::SHUTTER_ERROR;
    }
}

// Written once for relays and sensors alike. For example, stem DIGITAL_OUTPUT with number 3 gives
// name "DIGITAL_OUTPUT_3" and label "3", with OFF as the initial choice.
void FillChannel(auto& channel, const char* device, const char* stem, int number, const char* group,
                 IPerm perm) {
    std::snprintf(channel.name, sizeof channel.name, "%s_%d", stem, number);
    std::snprintf(channel.label, sizeof channel.label, "%d", number);
    IUFillSwitch(&channel.switches[kOff], "OFF", "Off", ISS_ON);
    IUFillSwitch(&channel.switches[kOn], "ON", "On", ISS_OFF);
    IUFillSwitchVector(&channel.property, channel.switches, 2, device, channel.name, channel.label,
                       group, perm, ISR_1OFMANY, 60, IPS_IDLE);
}

}  // namespace

RelayBoxDevice::RelayBoxDevice(std::string name, RelayBoxTarget target)
    : name_(std::move(name)), dome_(std::move(target.dome)), helper_(std::move(target.helper)) {
    setVersion(1, 0);
    setDomeConnection(CONNECTION_NONE);
    // Only abort and the shutter are offered; the other dome commands are refused below.
    SetDomeCapability(DOME_CAN_ABORT | DOME_HAS_SHUTTER);
}

bool RelayBoxDevice::initProperties() {
    INDI::Dome::initProperties();
    for (int i = 0; i < kChannels; ++i) {
        // Relays and sensors share numbers 1 to 8 but use different stems, so every property name
        // is unique.
        FillChannel(relays_[i], getDeviceName(), "DIGITAL_OUTPUT", i + 1, kRelaysGroup, IP_RW);
        FillChannel(sensors_[i], getDeviceName(), "DIGITAL_INPUT", i + 1, kSensorsGroup, IP_RO);
    }
    setDefaultPollingPeriod(kPollMs);
    addDebugControl();
    return true;
}

bool RelayBoxDevice::updateProperties() {
    INDI::Dome::updateProperties();
    for (auto* channels : {&relays_, &sensors_}) {
        for (Channel& channel : *channels) {
            if (isConnected()) {
                defineProperty(&channel.property);
            } else {
                deleteProperty(channel.name);
            }
        }
    }
    return true;
}

// The shutter state is the scripts'; nothing of it is saved here.
bool RelayBoxDevice::saveConfigItems(FILE* fp) { return INDI::DefaultDevice::saveConfigItems(fp); }

void RelayBoxDevice::Failed(const QString& text) {
    // Set on every failure, even an unlogged repeat, so TimerHit knows this tick was not clean.
    failedThisTick_ = true;
    if (failure_.Note(text)) LOGF_ERROR("%s", text.toUtf8().constData());
}

void RelayBoxDevice::ReadNames() {
    for (auto [channels, member] : {std::pair{&relays_, QStringLiteral("RelayName")},
                                    std::pair{&sensors_, QStringLiteral("SensorName")}}) {
        for (int i = 0; i < kChannels; ++i) {
            Channel& channel = (*channels)[i];
            // Channels are 1-based in the driver. A failed read converts to an empty string, which
            // leaves a bare number; relay 2 named "Camera" becomes "2 Camera". Labels longer than
            // the buffers are cut by snprintf.
            const QString name = helper_.Get(member, {i + 1}).toString().trimmed();
            const QByteArray label = (name.isEmpty() ? QString::number(i + 1)
                                                     : QStringLiteral("%1 %2").arg(i + 1).arg(name))
                                         .toUtf8();
            std::snprintf(channel.label, sizeof channel.label, "%s", label.constData());
            // The property keeps its own copy of the label, so both copies must be rewritten.
            std::snprintf(channel.property.label, sizeof channel.property.label, "%s",
                          label.constData());
        }
    }
}

bool RelayBoxDevice::Connect() {
    if (!dome_.Attach()) {
        LOGF_ERROR("%s", dome_.LastError().toUtf8().constData());
        return false;
    }
    if (!helper_.Attach()) {
        LOGF_ERROR("%s", helper_.LastError().toUtf8().constData());
        // Without the helper the device cannot work, so the dome object attached a moment ago is
        // released.
        dome_.Detach();
        return false;
    }
    failure_.Clear();
    // -1 means no shutter status is awaited. ticks_ = 0 makes the first tick read the shutter,
    // since 0 % 5 == 0; no poll runs here, so the first values arrive with that tick.
    shutterWanted_ = -1;
    linkWasDown_ = false;
    ticks_ = 0;
    for (Channel& relay : relays_) relay.pending = false;
    ReadNames();
    pollTimer_ = SetTimer(getCurrentPollingPeriod());
    return true;
}

bool RelayBoxDevice::Disconnect() {
    // A quick reconnection must not leave this poll running beside the new one.
    if (pollTimer_ >= 0) RemoveTimer(pollTimer_);
    pollTimer_ = -1;
    helper_.Detach();
    dome_.Detach();
    return true;
}

IPState RelayBoxDevice::ControlShutter(ShutterOperation operation) {
    const bool open = operation == SHUTTER_OPEN;
    // If the call fails, Alert is returned and any earlier awaited status is kept.
    if (!dome_.Call(open ? QStringLiteral("OpenShutter") : QStringLiteral("CloseShutter"))) {
        LOGF_ERROR("%s", dome_.LastError().toUtf8().constData());
        return IPS_ALERT;
    }
    // The script runs on its own; the shutter is Busy until the status the scripts store says
    // it has arrived.
    shutterWanted_ = open ? kShutterOpen : kShutterClosed;
    return IPS_BUSY;
}

bool RelayBoxDevice::Abort() {
    if (!dome_.Call(QStringLiteral("AbortSlew"))) {
        LOGF_ERROR("%s", dome_.LastError().toUtf8().constData());
        return false;
    }
    // After an abort no status is awaited, so the next read is shown as it comes.
    shutterWanted_ = -1;
    return true;
}

void RelayBoxDevice::ShutterOnly() {
    // One message serves every refused dome command.
    LOG_ERROR("This dome has a shutter and nothing else: no rotation, parking or sync.");
}

IPState RelayBoxDevice::Move(DomeDirection, DomeMotionCommand) {
    ShutterOnly();
    return IPS_ALERT;
}

IPState RelayBoxDevice::MoveAbs(double) {
    ShutterOnly();
    return IPS_ALERT;
}

IPState RelayBoxDevice::MoveRel(double) {
    ShutterOnly();
    return IPS_ALERT;
}

IPState RelayBoxDevice::Park() {
    ShutterOnly();
    return IPS_ALERT;
}

IPState RelayBoxDevice::UnPark() {
    ShutterOnly();
    return IPS_ALERT;
}

bool RelayBoxDevice::Sync(double) {
    ShutterOnly();
    return false;
}

bool RelayBoxDevice::SetSpeed(double) {
    ShutterOnly();
    return false;
}

bool RelayBoxDevice::SetBacklash(int32_t) {
    ShutterOnly();
    return false;
}

bool RelayBoxDevice::ISNewSwitch(const char* dev, const char* name, ISState* states, char* names[],
                                 int n) {
    if (dev != nullptr && std::strcmp(dev, getDeviceName()) == 0) {
        for (int i = 0; i < kChannels; ++i) {
            Channel& relay = relays_[i];
            if (std::strcmp(name, relay.name) != 0) continue;
            if (IUUpdateSwitch(&relay.property, states, names, n) < 0) return false;
            // ON means the relay is closed; the driver's relay numbers start at 1.
            const bool close = IsOn(relay.switches);
            if (!helper_.Call(close ? QStringLiteral("RelayClose") : QStringLiteral("RelayOpen"),
                              {i + 1})) {
                relay.pending = false;
                relay.property.s = IPS_ALERT;
                LOGF_ERROR("%s", helper_.LastError().toUtf8().constData());
            } else {
                // Busy until RelayRead returns the wanted state.
                relay.pending = true;
                relay.wanted = close;
                relay.property.s = IPS_BUSY;
            }
            IDSetSwitch(&relay.property, nullptr);
            return true;
        }
    }
    // Switches that are not relays, the shutter's among them, go to the dome base class.
    return INDI::Dome::ISNewSwitch(dev, name, states, names, n);
}

void RelayBoxDevice::PollShutter() {
    const QVariant status = dome_.Get(QStringLiteral("ShutterStatus"));
    if (!status.isValid()) {
        Failed(dome_.LastError());
        // The shutter property is sent as Alert once; an awaited status stays awaited.
        if (DomeShutterSP.s != IPS_ALERT) {
            DomeShutterSP.s = IPS_ALERT;
            IDSetSwitch(&DomeShutterSP, nullptr);
        }
        return;
    }
    const int value = status.toInt();
    ShutterState state = FromDriver(value);
    // With Closed (1) awaited: a read of 1 clears the wait and shows closed; a read of 0 shows
    // moving; an unknown 9 clears the wait and shows an error.
    if (shutterWanted_ >= 0) {
        if (value == shutterWanted_) {
            shutterWanted_ = -1;
        } else if (state != SHUTTER_ERROR) {
            // Still the status from before the request, or on its way.
            state = SHUTTER_MOVING;
        } else {
            shutterWanted_ = -1;
        }
    }
    // Logged only on entering the error state, not at each read of it.
    if (state == SHUTTER_ERROR && getShutterState() != SHUTTER_ERROR) {
        LOGF_ERROR("The roof scripts report a shutter error (status %d).", value);
    }
    // A state shown again after an Alert (the link was down) is sent again with its own state.
    if (state != getShutterState() || (state == SHUTTER_MOVING && DomeShutterSP.s != IPS_BUSY) ||
        (state != SHUTTER_ERROR && DomeShutterSP.s == IPS_ALERT)) {
        setShutterState(state);
    }
}

void RelayBoxDevice::PollRelays() {
    for (int i = 0; i < kChannels; ++i) {
        Channel& relay = relays_[i];
        // A true read means closed, matching wanted as set from the ON switch.
        const QVariant closed = helper_.Get(QStringLiteral("RelayRead"), {i + 1});
        const IPState before = relay.property.s;
        const bool wasOn = IsOn(relay.switches);
        if (!closed.isValid()) {
            Failed(helper_.LastError());
            relay.property.s = IPS_ALERT;
        } else if (relay.pending) {
            // While the read does not match, the relay stays Busy with the client's choice shown.
            if (closed.toBool() == relay.wanted) {
                relay.pending = false;
                relay.property.s = IPS_OK;
            }
        } else {
            // A relay that was not commanded here is shown exactly as read.
            ShowOn(relay.switches, closed.toBool());
            relay.property.s = IPS_OK;
        }
        if (relay.property.s != before || IsOn(relay.switches) != wasOn) {
            IDSetSwitch(&relay.property, nullptr);
        }
    }
}

void RelayBoxDevice::PollSensors() {
    for (int i = 0; i < kChannels; ++i) {
        Channel& sensor = sensors_[i];
        // A true level shows as ON.
        const QVariant level = helper_.Get(QStringLiteral("SensorDigRead"), {i + 1});
        const IPState before = sensor.property.s;
        const bool wasOn = IsOn(sensor.switches);
        if (!level.isValid()) {
            Failed(helper_.LastError());
            sensor.property.s = IPS_ALERT;
        } else {
            ShowOn(sensor.switches, level.toBool());
            sensor.property.s = IPS_OK;
        }
        if (sensor.property.s != before || IsOn(sensor.switches) != wasOn) {
            IDSetSwitch(&sensor.property, nullptr);
        }
    }
}

bool RelayBoxDevice::PollLink() {
    const QVariant up = helper_.Get(QStringLiteral("Connected"));
    // A failed read and a False answer both count as the link being down.
    if (up.isValid() && up.toBool()) return true;
    // The driver's reads answer 0 and its commands do nothing while its controller is away, and
    // it raises no error for them: the bridge says so and shows nothing as current.
    Failed(up.isValid() ? QStringLiteral("The relay box is not connected (%1 reads Connected "
                                         "False: the controller is unplugged or off)")
                              .arg(helper_.Target().progId)
                        : helper_.LastError());
    // Nothing awaited survives the outage, and linkWasDown_ makes the shutter read at the first
    // tick after the link returns.
    shutterWanted_ = -1;
    linkWasDown_ = true;
    if (DomeShutterSP.s != IPS_ALERT) {
        DomeShutterSP.s = IPS_ALERT;
        IDSetSwitch(&DomeShutterSP, nullptr);
    }
    for (auto* channels : {&relays_, &sensors_}) {
        for (Channel& channel : *channels) {
            // Pending commands are dropped, and each channel is sent as Alert only once.
            channel.pending = false;
            if (channel.property.s == IPS_ALERT) continue;
            channel.property.s = IPS_ALERT;
            IDSetSwitch(&channel.property, nullptr);
        }
    }
    return false;
}

void RelayBoxDevice::TimerHit() {
    if (!isConnected()) return;
    // Reset at each tick, so only this tick's failures keep the note.
    failedThisTick_ = false;
    if (!PollLink()) {
        // Rearmed even while the link is down, so it is checked again at the next tick.
        pollTimer_ = SetTimer(getCurrentPollingPeriod());
        return;
    }
    // Every read of the dome's shutter status starts the status script once more: read it at
    // every tick while a request is on its way, otherwise at every few, and at once when the link
    // is back.
    if (shutterWanted_ >= 0 || DomeShutterSP.s == IPS_BUSY || linkWasDown_ ||
        ticks_ % kIdleShutterTicks == 0) {
        // Once a read is made, the link-return request is satisfied.
        linkWasDown_ = false;
        PollShutter();
    }
    // Counts only ticks with the link up: tick 0 reads the shutter, ticks 1 to 4 skip it, and tick
    // 5 reads it again.
    ++ticks_;
    PollRelays();
    PollSensors();
    // Cleared only after a tick with no failures, so a failure that returns later is logged again.
    if (!failedThisTick_) failure_.Clear();
    pollTimer_ = SetTimer(getCurrentPollingPeriod());
}

}  // namespace korvex::indi
