#include "indi/devices/RotatorDevice.h"

namespace korvex::indi {
namespace {

constexpr uint32_t kPollMs = 250;

}  // namespace

RotatorDevice::RotatorDevice(std::string name, DriverTarget target, com::SyncOffsets& offsets,
                             std::string offsetKey)
    : name_(std::move(name)),
      object_(std::move(target)),
      offsets_(offsets),
      offsetKey_(std::move(offsetKey)) {
    setVersion(1, 0);
    setRotatorConnection(CONNECTION_NONE);
    SetCapability(ROTATOR_CAN_ABORT | ROTATOR_CAN_SYNC | ROTATOR_CAN_REVERSE);
}

bool RotatorDevice::initProperties() {
    INDI::Rotator::initProperties();
    setDefaultPollingPeriod(kPollMs);
    addDebugControl();
    return true;
}

bool RotatorDevice::saveConfigItems(FILE* fp) { return INDI::DefaultDevice::saveConfigItems(fp); }

void RotatorDevice::Failed(const QString& text) {
    if (failure_.Note(text)) LOGF_ERROR("%s", text.toUtf8().constData());
}

bool RotatorDevice::Connect() {
    if (!object_.Attach()) {
        LOGF_ERROR("%s", object_.LastError().toUtf8().constData());
        return false;
    }
    failure_.Clear();
    moveRefused_ = false;
    GotoRotatorNP.s = IPS_OK;
    Poll();
    pollTimer_ = SetTimer(getCurrentPollingPeriod());
    return true;
}

bool RotatorDevice::Disconnect() {
    // A quick reconnection must not leave this poll running beside the new one.
    if (pollTimer_ >= 0) RemoveTimer(pollTimer_);
    pollTimer_ = -1;
    object_.Detach();
    return true;
}

bool RotatorDevice::Poll() {
    // The moving flag first: once the driver says the move has ended, the angle read after it is
    // where the move ended (a driver tick may come between two calls).
    const QVariant moving = object_.Get(QStringLiteral("IsMoving"));
    const QVariant angle = moving.isValid() ? object_.Get(QStringLiteral("Position")) : QVariant();
    const QVariant reverse = angle.isValid() ? object_.Get(QStringLiteral("Reverse")) : QVariant();
    const double offset = offsets_.Get(offsetKey_);
    if (!reverse.isValid()) {
        Failed(object_.LastError());
        if (angle.isValid()) GotoRotatorN[0].value = com::Normalized(angle.toDouble() + offset);
        return false;
    }
    failure_.Clear();
    GotoRotatorN[0].value = com::Normalized(angle.toDouble() + offset);
    ReverseRotatorS[INDI_ENABLED].s = reverse.toBool() ? ISS_ON : ISS_OFF;
    ReverseRotatorS[INDI_DISABLED].s = reverse.toBool() ? ISS_OFF : ISS_ON;
    // Busy follows the driver's own moving flag, also for moves started from its hand box; a
    // refused move stays Alert until the next move.
    if (moving.toBool()) {
        GotoRotatorNP.s = IPS_BUSY;
    } else if (!moveRefused_) {
        GotoRotatorNP.s = IPS_OK;
    }
    return true;
}

void RotatorDevice::TimerHit() {
    if (!isConnected()) return;
    const IPState before = GotoRotatorNP.s;
    const double angleBefore = GotoRotatorN[0].value;
    const ISState reverseBefore = ReverseRotatorS[INDI_ENABLED].s;
    if (!Poll()) {
        GotoRotatorNP.s = IPS_ALERT;
    } else if (ReverseRotatorS[INDI_ENABLED].s != reverseBefore) {
        IDSetSwitch(&ReverseRotatorSP, nullptr);
    }
    if (GotoRotatorNP.s != before || GotoRotatorN[0].value != angleBefore) {
        IDSetNumber(&GotoRotatorNP, nullptr);
    }
    pollTimer_ = SetTimer(getCurrentPollingPeriod());
}

IPState RotatorDevice::MoveRotator(double angle) {
    moveRefused_ = !object_.Call(QStringLiteral("MoveAbsolute"),
                                 {com::Normalized(angle - offsets_.Get(offsetKey_))});
    if (moveRefused_) {
        LOGF_ERROR("%s", object_.LastError().toUtf8().constData());
        failure_.Note(object_.LastError());
        return IPS_ALERT;
    }
    failure_.Clear();
    return IPS_BUSY;
}

bool RotatorDevice::SyncRotator(double angle) {
    // The driver answers its not-connected error here, as for a move.
    const QVariant moving = object_.Get(QStringLiteral("IsMoving"));
    const QVariant position =
        moving.isValid() ? object_.Get(QStringLiteral("Position")) : QVariant();
    if (!position.isValid()) {
        Failed(object_.LastError());
        return false;
    }
    // Kept before it counts: a sync that would be lost at the next start is refused.
    std::string why;
    if (!offsets_.Set(offsetKey_, angle - com::Normalized(position.toDouble()), &why)) {
        LOGF_ERROR("Sync: the new offset cannot be kept (%s)", why.c_str());
        return false;
    }
    GotoRotatorN[0].value = com::Normalized(angle);
    IDSetNumber(&GotoRotatorNP, nullptr);
    return true;
}

bool RotatorDevice::AbortRotator() {
    if (!object_.Call(QStringLiteral("Halt"))) {
        Failed(object_.LastError());
        return false;
    }
    return true;
}

bool RotatorDevice::ReverseRotator(bool enabled) {
    if (!object_.Let(QStringLiteral("Reverse"), {enabled})) {
        Failed(object_.LastError());
        return false;
    }
    return true;
}

}  // namespace korvex::indi
