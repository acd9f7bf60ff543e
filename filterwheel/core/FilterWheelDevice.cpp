/*
 * Answers the client-facing filter wheel calls from the shared FilterWheelState and hands position
 * requests to OuterWorldControl. Position and SetPosition first check the connection, then raise
 * any slip failure the motion layer stored, so one client gets it once. SetPosition applies each
 * mode's rules before calling GotoSlot, which starts the move and returns at once. Failures are
 * thrown as KorvexError under kErrorSource.
 */
#include "filterwheel/core/FilterWheelDevice.h"

#include "filterwheel/core/FilterWheelConstants.h"
#include "framework/core/KorvexError.h"

namespace korvex::filterwheel {
namespace {

// Marked noreturn, so callers need no code after it.
[[noreturn]] void Raise(uint32_t number, const char* text) {
    throw KorvexError(number, QString::fromLatin1(kErrorSource), QString::fromLatin1(text));
}

}  // namespace

FilterWheelDevice::FilterWheelDevice(FilterWheelState& state, OuterWorldControl& owc,
                                     const LinkTable& link, CallSpyHolder& spy, QString versionText)
    : DeviceBase(link, spy,
                 {QString::fromLatin1(kErrorSource), QString::fromLatin1(kNotConnectedText)},
                 std::move(versionText)),
      state_(state),
      owc_(owc) {}

QString FilterWheelDevice::Description() const {
    return QStringLiteral("Vantaro's Korvex Filter Wheel driver");
}

QString FilterWheelDevice::DriverInfo() const {
    return QStringLiteral("Korvex Filter Wheel driver ver. ") + VersionText();
}

QString FilterWheelDevice::Name() const { return QStringLiteral("Korvex Filter Wheel"); }

QList<int32_t> FilterWheelDevice::FocusOffsets() const {
    return QList<int32_t>(state_.totalSlots, 0);
}

QStringList FilterWheelDevice::Names() const {
    QStringList names;
    // Also bounded by kSlotEntries, so a totalSlots above 9 cannot index past the table.
    for (int i = 0; i < state_.totalSlots && i < kSlotEntries; ++i) {
        names << state_.slotTable[i].name;
    }
    return names;
}

void FilterWheelDevice::RaisePendingSlip() const {
    if (!state_.pendingSlipError) return;
    // Copied before reset() destroys the stored error; clearing it first means a second call no
    // longer throws.
    const KorvexError e = *state_.pendingSlipError;
    state_.pendingSlipError.reset();
    throw e;
}

int16_t FilterWheelDevice::Position() const {
    CheckConnected();
    RaisePendingSlip();
    if (state_.isMoving) return -1;
    // No slot known means currentSlot is 0, which gives 0 - 1 = -1.
    return static_cast<int16_t>(state_.currentSlot - 1);
}

void FilterWheelDevice::SetPosition(int16_t newpos) {
    CheckConnected();
    RaisePendingSlip();
    // With totalSlots 5, the accepted range is 0..4.
    if (newpos < 0 || newpos > state_.totalSlots - 1) Raise(err::OutOfRange, kOutOfRangeText);
    const int16_t slot = static_cast<int16_t>(newpos + 1);
    // Only a no-op while the wheel rests: during a slot move it has left currentSlot, so asking
    // for that slot starts a move.
    if (slot == state_.currentSlot && !state_.slotMoveInProgress) return;
    // The slot > kSlotEntries test guards the table index when totalSlots exceeds the table.
    if (state_.operatingMode == mode::Stepper &&
        (slot > kSlotEntries || state_.slotTable[slot - 1].position == kNotCalibrated)) {
        Raise(err::OutOfRange, kNotCalibratedText);
    }
    if (state_.operatingMode == mode::Atik && slot > kAtikSlots) {
        Raise(err::OutOfRange, kOutOfRangeText);
    }
    // The checks above cover each refusal GotoSlot makes in both modes, so its result is not used.
    owc_.GotoSlot(slot);
}

// The function pointer is tested before the call; a missing one reads as not connected.
bool FilterWheelDevice::Connected() const { return link_.TKLCommIsUp && link_.TKLCommIsUp() != 0; }

void FilterWheelDevice::SetConnected(bool value) const {
    // The link is managed automatically, so a client's request is only traced, and only when a
    // trace function is set.
    if (!link_.traza) return;
    const QByteArray line = QStringLiteral("ASCOM: let link %1 ignored, automanaged")
                                .arg(value ? QLatin1Char('T') : QLatin1Char('F'))
                                .toLatin1();
    link_.traza(line.constData());
}

void FilterWheelDevice::SetupDialog() {
    // Does nothing until SetShowCalibration has supplied the window.
    if (showCalibration_) showCalibration_();
}

}  // namespace korvex::filterwheel
