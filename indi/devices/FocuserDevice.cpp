/*
 * Exposes one driver object as an INDI focuser. Connect attaches the object, polls once and starts
 * a one-shot timer. Each TimerHit calls Poll, which reads the maximum step, moving flag, position
 * and temperature, and then sends only the properties whose state or value changed. Moves go
 * through MoveTo, which records in moveRefused_ whether the driver refused the call, so that Poll
 * keeps an Alert shown until a later move is accepted. Failure texts pass through FailureNote, so
 * a repeated failure is logged once until a successful poll clears it.
 */
#include "indi/devices/FocuserDevice.h"

#include <algorithm>

namespace korvex::indi {
namespace {

constexpr uint32_t kPollMs = 250;

}  // namespace

FocuserDevice::FocuserDevice()
    : object_({QStringLiteral("KorvexTHIRDFocuser.Focuser"), QStringLiteral("brantley")}) {
    setVersion(1, 0);
    setSupportedConnections(CONNECTION_NONE);
    FI::SetCapability(FOCUSER_CAN_ABS_MOVE | FOCUSER_CAN_REL_MOVE | FOCUSER_CAN_ABORT);
}

bool FocuserDevice::initProperties() {
    INDI::Focuser::initProperties();
    // The limit is the driver's setting, changed in its configuration dialog.
    FocusMaxPosNP.p = IP_RO;
    IUFillNumber(&temperature_[0], "TEMPERATURE", "Celsius", "%.1f", -100, 200, 0, 0);
    IUFillNumberVector(&temperatureProperty_, temperature_, 1, getDeviceName(), "FOCUS_TEMPERATURE",
                       "Temperature", MAIN_CONTROL_TAB, IP_RO, 0, IPS_IDLE);
    // Only the default: TimerHit rearms with getCurrentPollingPeriod, so a client's change of the
    // period takes effect at the next tick.
    setDefaultPollingPeriod(kPollMs);
    addDebugControl();
    return true;
}

bool FocuserDevice::updateProperties() {
    INDI::Focuser::updateProperties();
    // The temperature property exists for clients only while connected; the base class handles its
    // own focuser properties.
    if (isConnected()) {
        defineProperty(&temperatureProperty_);
    } else {
        deleteProperty(temperatureProperty_.name);
    }
    return true;
}

bool FocuserDevice::saveConfigItems(FILE* fp) { return INDI::DefaultDevice::saveConfigItems(fp); }

void FocuserDevice::Failed(const QString& text) {
    // Logged only when the text differs from the last one noted, so a failure repeating every 250
    // ms appears once.
    if (failure_.Note(text)) LOGF_ERROR("%s", text.toUtf8().constData());
}

bool FocuserDevice::Connect() {
    if (!object_.Attach()) {
        LOGF_ERROR("%s", object_.LastError().toUtf8().constData());
        return false;
    }
    // A failure or refused move left from the last session must not keep the new one in Alert.
    failure_.Clear();
    moveRefused_ = false;
    FocusAbsPosNP.s = IPS_OK;
    FocusRelPosNP.s = IPS_OK;
    // One poll before the first tick, so values are filled at once; its result is ignored and a
    // failure shows as Alert at the first TimerHit.
    Poll();
    pollTimer_ = SetTimer(getCurrentPollingPeriod());
    return true;
}

bool FocuserDevice::Disconnect() {
    // A quick reconnection must not leave this poll running beside the new one.
    if (pollTimer_ >= 0) RemoveTimer(pollTimer_);
    pollTimer_ = -1;
    object_.Detach();
    return true;
}

bool FocuserDevice::Poll() {
    const QVariant maxStep = object_.Get(QStringLiteral("MaxStep"));
    // Limits change only when the driver's value differs; a failed read leaves them. For example,
    // MaxStep 50000 sets the maximum position and the upper bounds of both the absolute and
    // relative moves to 50000.
    if (maxStep.isValid() && maxStep.toDouble() != FocusMaxPosN[0].value) {
        const double max = maxStep.toDouble();
        FocusMaxPosN[0].value = max;
        FocusMaxPosN[0].max = max;
        FocusAbsPosN[0].max = max;
        FocusRelPosN[0].max = max;
        // While not connected the new limits are only stored, and clients get them when the
        // properties are defined.
        if (isConnected()) {
            IUUpdateMinMax(&FocusAbsPosNP);
            IUUpdateMinMax(&FocusRelPosNP);
            IDSetNumber(&FocusMaxPosNP, nullptr);
        }
    }
    // The moving flag first: once the driver says the move has ended, the position read after it
    // is where the move ended (a driver tick may come between two calls).
    const QVariant moving =
        maxStep.isValid() ? object_.Get(QStringLiteral("IsMoving")) : QVariant();
    const QVariant position =
        moving.isValid() ? object_.Get(QStringLiteral("Position")) : QVariant();
    const QVariant temperature =
        position.isValid() ? object_.Get(QStringLiteral("Temperature")) : QVariant();
    // Each read runs only if the one before it succeeded, so a valid temperature means all four
    // reads succeeded, and LastError describes the first read that failed.
    if (!temperature.isValid()) {
        Failed(object_.LastError());
        return false;
    }
    failure_.Clear();
    FocusAbsPosN[0].value = position.toDouble();
    // A refused move keeps the Alert set by MoveTo until a later move is accepted.
    if (moving.toBool()) {
        FocusAbsPosNP.s = IPS_BUSY;
    } else if (!moveRefused_) {
        FocusAbsPosNP.s = IPS_OK;
    }
    if (FocusRelPosNP.s == IPS_BUSY && !moving.toBool()) FocusRelPosNP.s = IPS_OK;
    temperature_[0].value = temperature.toDouble();
    temperatureProperty_.s = IPS_OK;
    return true;
}

void FocuserDevice::TimerHit() {
    if (!isConnected()) return;
    // Snapshot of what clients last saw, so that after the poll only real changes are sent.
    const IPState absBefore = FocusAbsPosNP.s;
    const IPState relBefore = FocusRelPosNP.s;
    const double positionBefore = FocusAbsPosN[0].value;
    const double temperatureBefore = temperature_[0].value;
    const IPState temperatureStateBefore = temperatureProperty_.s;
    if (!Poll()) {
        FocusAbsPosNP.s = IPS_ALERT;
        // Relative is marked Alert only if a relative move was under way; an idle relative
        // property keeps its state.
        if (FocusRelPosNP.s == IPS_BUSY) FocusRelPosNP.s = IPS_ALERT;
        temperatureProperty_.s = IPS_ALERT;
    }
    if (FocusAbsPosNP.s != absBefore || FocusAbsPosN[0].value != positionBefore) {
        IDSetNumber(&FocusAbsPosNP, nullptr);
    }
    if (FocusRelPosNP.s != relBefore) IDSetNumber(&FocusRelPosNP, nullptr);
    if (temperatureProperty_.s != temperatureStateBefore ||
        temperature_[0].value != temperatureBefore) {
        IDSetNumber(&temperatureProperty_, nullptr);
    }
    // The timer fires once, so each tick arms the next.
    pollTimer_ = SetTimer(getCurrentPollingPeriod());
}

IPState FocuserDevice::MoveTo(double target) {
    // The driver clamps the target to its own limits.
    moveRefused_ = !object_.Call(QStringLiteral("Move"), {static_cast<int>(target)});
    if (moveRefused_) {
        LOGF_ERROR("%s", object_.LastError().toUtf8().constData());
        // Noted so that the same text from the next failed poll is not logged a second time.
        failure_.Note(object_.LastError());
        return IPS_ALERT;
    }
    return IPS_BUSY;
}

IPState FocuserDevice::MoveAbsFocuser(uint32_t targetTicks) {
    const IPState state = MoveTo(targetTicks);
    FocusAbsPosNP.s = state;
    return state;
}

IPState FocuserDevice::MoveRelFocuser(FocusDirection dir, uint32_t ticks) {
    // The move starts from the driver's current position, not from the shown one; if the read
    // fails, moveRefused_ keeps the absolute property Alert.
    const QVariant position = object_.Get(QStringLiteral("Position"));
    if (!position.isValid()) {
        moveRefused_ = true;
        LOGF_ERROR("%s", object_.LastError().toUtf8().constData());
        return IPS_ALERT;
    }
    const double delta = dir == FOCUS_INWARD ? -static_cast<double>(ticks) : ticks;
    // Out-of-range targets are the driver's to clamp; only the call's integer range is kept.
    const double target = std::clamp(position.toDouble() + delta, -2147483648.0, 2147483647.0);
    const IPState state = MoveTo(target);
    FocusAbsPosNP.s = state;
    // Sent here so the absolute property shows the relative move as Busy or Alert, which Poll then
    // tracks to its end.
    IDSetNumber(&FocusAbsPosNP, nullptr);
    return state;
}

bool FocuserDevice::AbortFocuser() {
    // On success no state is set here; the next poll sees the moving flag drop and shows OK.
    if (!object_.Call(QStringLiteral("Halt"))) {
        Failed(object_.LastError());
        return false;
    }
    return true;
}

bool FocuserDevice::SetFocuserMaxPosition(uint32_t) {
    // Always refused; the maximum position was also made read-only in initProperties.
    LOG_ERROR("The focuser's limits are set in its driver's configuration dialog.");
    return false;
}

}  // namespace korvex::indi
