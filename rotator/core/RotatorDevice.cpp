/*
 * Implements the Rotator class's members over the shared RotatorState and an OuterWorldControl.
 * Property reads return state fields that the poll keeps current. Commands are forwarded to
 * OuterWorldControl after their spy line and, for most, the not-connected check from DeviceBase. A
 * spy line is written only when Spy returns a window for that call's category. SetupDialog shows
 * nothing until SetShowSetup has supplied the dialog.
 */
#include "rotator/core/RotatorDevice.h"

#include "rotator/core/RotatorNumbers.h"

namespace korvex::rotator {

// The error source and not-connected text go to DeviceBase, where CheckConnected uses them.
RotatorDevice::RotatorDevice(RotatorState& state, OuterWorldControl& owc, const LinkTable& link,
                             CallSpyHolder& spy, QString versionText)
    : DeviceBase(link, spy,
                 {QString::fromLatin1(kErrorSource), QString::fromLatin1(kNotConnectedText)},
                 std::move(versionText)),
      state_(state),
      owc_(owc) {}

QString RotatorDevice::Description() const {
    return QStringLiteral("Vantaro's Korvex Rotator driver");
}

QString RotatorDevice::DriverInfo() const {
    return QStringLiteral("Korvex Rotator driver ver. ") + VersionText();
}

int16_t RotatorDevice::InterfaceVersion() const { return 1; }

QString RotatorDevice::name() const { return QStringLiteral("Korvex Rotator"); }

// The flag is set by GotoAngle and cleared by HaltRotator or the poll; it is returned only after
// CheckConnected.
bool RotatorDevice::IsMoving() {
    if (CallSpy* spy = Spy(SpyCategory::IsMoving)) {
        spy->TrafficChar(QStringLiteral("IsMoving: ") + BoolText(state_.moving));
    }
    CheckConnected();
    return state_.moving;
}

bool RotatorDevice::Connected() {
    // A null TKLCommIsUp entry counts as down (0), and any non-zero value counts as connected
    // here, while OuterWorldControl acts only on -1.
    const int32_t up = link_.TKLCommIsUp ? link_.TKLCommIsUp() : 0;
    if (CallSpy* spy = Spy(SpyCategory::OtherCalls)) {
        // The spy shows a second reading of the link, as taken when the line is written.
        const int32_t again = link_.TKLCommIsUp ? link_.TKLCommIsUp() : 0;
        spy->TrafficLine(QStringLiteral("Connected: ") + QString::number(again));
    }
    return up != 0;
}

void RotatorDevice::SetConnected(bool value) { TraceIgnoredConnected(value); }

// Like the other property reads, this skips CheckConnected and returns the last polled value
// narrowed to float.
float RotatorDevice::Position() {
    const auto value = static_cast<float>(state_.position);
    if (CallSpy* spy = Spy(SpyCategory::OtherCalls)) {
        spy->TrafficLine(QStringLiteral("Position: ") + DefaultText(value));
    }
    return value;
}

float RotatorDevice::TargetPosition() {
    const auto value = static_cast<float>(state_.targetPosition);
    if (CallSpy* spy = Spy(SpyCategory::OtherCalls)) {
        spy->TrafficLine(QStringLiteral("Target Position: ") + DefaultText(value));
    }
    return value;
}

float RotatorDevice::StepSize() {
    // With 40 steps per degree this gives 0.025; an unusable stored value gives 1.
    const auto value = static_cast<float>(1.0 / UsableStepsPerDegree(state_.stepsPerDegree));
    if (CallSpy* spy = Spy(SpyCategory::OtherCalls)) {
        spy->TrafficLine(QStringLiteral("StepSize: ") + DefaultText(value));
    }
    return value;
}

bool RotatorDevice::CanReverse() {
    SpyStart(SpyCategory::TempRelated, QStringLiteral("CanReverse: True"));
    return true;
}

bool RotatorDevice::Reverse() {
    // Wiring mode 3 reads as reversed, 2 as not reversed.
    const bool reverse = (state_.wiringMode & 1) != 0;
    if (CallSpy* spy = Spy(SpyCategory::TempRelated)) {
        spy->TrafficStart(QStringLiteral("GetReverse") + BoolText(reverse));
    }
    return reverse;
}

void RotatorDevice::SetReverse(bool value) {
    if (CallSpy* spy = Spy(SpyCategory::TempRelated)) {
        spy->TrafficStart(QStringLiteral("LetReverse: ") + BoolText(value));
    }
    // Bit 0 is the reverse flag; bit 1 (the wiring family) is kept.
    state_.wiringMode = value ? (state_.wiringMode | 1) : (state_.wiringMode & 2);
    owc_.PushConfiguration();
}

void RotatorDevice::Halt() {
    SpyStart(SpyCategory::MoveHalt, QStringLiteral("Halt"));
    // The halt goes out before the connection check; HaltRotator does nothing while the link is
    // down.
    owc_.HaltRotator();
    CheckConnected();
    SpyEnd(SpyCategory::MoveHalt, QStringLiteral(" (done)"));
}

void RotatorDevice::SetupDialog() {
    SpyStart(SpyCategory::OtherCalls, QStringLiteral("SetupDialog"));
    if (showSetup_) showSetup_();
    // Looked up again: the spy window may have been opened or closed while the dialog ran.
    SpyEnd(SpyCategory::OtherCalls, QStringLiteral(" (done)"));
}

void RotatorDevice::Move(double delta) {
    if (CallSpy* spy = Spy(SpyCategory::MoveHalt)) {
        spy->TrafficStart(QStringLiteral("Move: ") + DefaultText(delta));
    }
    CheckConnected();
    // The relative target starts from the last polled position, not from the target of a running
    // move. GotoAngle normalises it, e.g. 350 + 20 = 370 becomes 10.
    double target = state_.position + delta;
    owc_.GotoAngle(target);
}

void RotatorDevice::MoveAbsolute(double angle) {
    if (CallSpy* spy = Spy(SpyCategory::MoveHalt)) {
        spy->TrafficStart(QStringLiteral("MoveAbsolute: ") + DefaultText(angle));
    }
    CheckConnected();
    // GotoAngle writes the target it used back into this by-value parameter, so the caller sees no
    // change.
    owc_.GotoAngle(angle);
}

}  // namespace korvex::rotator
