/*
 * Answers the focuser's client calls from the shared FocuserState, sends Halt and Move through
 * OuterWorldControl, and hands TempComp changes and SetupDialog to callbacks the program installs.
 * Guarded calls open their spy line, run CheckConnected and then close it, so a refusal throws
 * before the closing part is written. Move is refused while compensation runs and is otherwise
 * clamped to the state's step limits.
 */
#include "focuser/core/FocuserDevice.h"

#include "focuser/core/FocuserConstants.h"
#include "framework/core/KorvexError.h"
#include "framework/core/NumberText.h"

namespace korvex::focuser {

// DeviceBase receives the error source and the not-connected text its errors carry.
FocuserDevice::FocuserDevice(FocuserState& state, OuterWorldControl& owc, const LinkTable& link,
                             CallSpyHolder& spy, QString versionText)
    : DeviceBase(link, spy,
                 {QString::fromLatin1(kErrorSource), QString::fromLatin1(kNotConnectedText)},
                 std::move(versionText)),
      state_(state),
      owc_(owc) {}

// Nothing is traced without the link table's traza function; text outside Latin-1 does not survive
// the conversion.
void FocuserDevice::Trace(const QString& text) const {
    if (!link_.traza) return;
    const QByteArray line = text.toLatin1();
    link_.traza(line.constData());
}

QString FocuserDevice::Description() const {
    return QStringLiteral("Vantaro's Korvex Focuser driver");
}

QString FocuserDevice::DriverInfo() const {
    return QStringLiteral("Korvex Focuser driver ver. ") + VersionText();
}

QString FocuserDevice::name() const { return QStringLiteral("Korvex Focuser"); }

bool FocuserDevice::Absolute() const {
    SpyLine(SpyCategory::OtherCalls, QStringLiteral("Absolute: True"));
    return true;
}

// The spy line is written before the check, so even a refused call is recorded.
bool FocuserDevice::IsMoving() const {
    SpyChar(SpyCategory::IsMoving, QStringLiteral("IsMoving: ") + BoolText(state_.isMoving));
    CheckConnected();
    return state_.isMoving;
}

// Up only when TKLCommIsUp exists and returns nonzero; the call is unguarded, so it answers with
// the link down.
bool FocuserDevice::Link() const {
    const bool up = link_.TKLCommIsUp && link_.TKLCommIsUp() != 0;
    Trace(QStringLiteral("ASCOM: get link ") + (up ? QLatin1Char('T') : QLatin1Char('F')));
    SpyLine(SpyCategory::OtherCalls, QStringLiteral("Link: ") + BoolText(up));
    return up;
}

// The link is managed by the driver, so the value is only traced.
void FocuserDevice::SetLink(bool value) {
    Trace(QStringLiteral("ASCOM: let link %1 ignored, automanaged")
              .arg(value ? QLatin1Char('T') : QLatin1Char('F')));
}

// Equals MaxStep, so a single move may span the whole range.
int32_t FocuserDevice::MaxIncrement() const {
    SpyLine(SpyCategory::OtherCalls,
            QStringLiteral("MaxIncrement: ") + QString::number(state_.maxStep));
    return state_.maxStep;
}

int32_t FocuserDevice::MaxStep() const {
    SpyLine(SpyCategory::OtherCalls, QStringLiteral("MaxStep: ") + QString::number(state_.maxStep));
    return state_.maxStep;
}

int32_t FocuserDevice::Position() const {
    SpyStart(SpyCategory::OtherCalls, QStringLiteral("Position: "));
    CheckConnected();
    SpyEnd(SpyCategory::OtherCalls, QString::number(state_.position));
    return state_.position;
}

double FocuserDevice::StepSize() const {
    SpyStart(SpyCategory::OtherCalls, QStringLiteral("StepSize: "));
    SpyEnd(SpyCategory::OtherCalls, DefaultText(state_.stepSize));
    return state_.stepSize;
}

bool FocuserDevice::TempComp() const {
    SpyStart(SpyCategory::TempRelated, QStringLiteral("TempComp: "));
    CheckConnected();
    SpyEnd(SpyCategory::TempRelated, BoolText(state_.tempCompActive));
    return state_.tempCompActive;
}

// activate is true only on a change from off to on, so setting true while already on calls the box
// with (true, false). The state is set before the box runs.
void FocuserDevice::SetTempComp(bool value) {
    SpyStart(SpyCategory::TempRelated, QStringLiteral("TempComp: ") +
                                           BoolText(state_.tempCompActive) +
                                           QStringLiteral(" -> ") + BoolText(value));
    CheckConnected();
    const bool wasActive = state_.tempCompActive;
    state_.tempCompActive = value;
    if (box_) box_(value, value && !wasActive);
    SpyEnd(SpyCategory::TempRelated, QStringLiteral(" (done)"));
}

bool FocuserDevice::TempCompAvailable() const {
    SpyLine(SpyCategory::TempRelated, QStringLiteral("TempCompAvailable: True"));
    return true;
}

double FocuserDevice::Temperature() const {
    SpyStart(SpyCategory::TempRelated, QStringLiteral("Temperature: "));
    CheckConnected();
    SpyEnd(SpyCategory::TempRelated, DefaultText(state_.currentTemp));
    return state_.currentTemp;
}

// The halt is sent before the connection check, so it is attempted even when the call then fails.
void FocuserDevice::Halt() {
    SpyStart(SpyCategory::MoveHalt, QStringLiteral("Halt"));
    owc_.FocuserHalt();
    CheckConnected();
    SpyEnd(SpyCategory::MoveHalt, QStringLiteral(" (done)"));
}

void FocuserDevice::SetupDialog() {
    SpyStart(SpyCategory::OtherCalls, QStringLiteral("SetupDialog"));
    if (showSetup_) showSetup_();
    SpyEnd(SpyCategory::OtherCalls, QStringLiteral(" (done)"));
}

void FocuserDevice::Move(int32_t target) {
    SpyStart(SpyCategory::MoveHalt, QStringLiteral("Move: ") + QString::number(target));
    CheckConnected();
    if (state_.tempCompActive) {
        SpyEnd(SpyCategory::MoveHalt, QStringLiteral(" (aborting, TempComp Active)"));
        throw KorvexError(
            kErrorTempCompRunning, QString::fromLatin1(kErrorSource),
            QStringLiteral("Move") + QStringLiteral("The focuser cannot be moved while temperature "
                                                    "compensation running"));
    }
    // With minStep 0 and maxStep 10000, a target of 12000 goes to 10000 and -5 goes to 0.
    if (target < state_.minStep) {
        target = state_.minStep;
    } else if (target > state_.maxStep) {
        target = state_.maxStep;
    }
    owc_.FocuserGoto(target);
}

}  // namespace korvex::focuser
