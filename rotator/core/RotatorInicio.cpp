/*
 * Ties the settings store to the shared rotator state and to OuterWorldControl. Loading fills the
 * state and then refreshes. The dialog's apply step updates the state, refreshes and saves. Every
 * refresh pushes the configuration to the controller and warns when the position lies strictly
 * inside the forbidden zone.
 */
#include "rotator/core/RotatorInicio.h"

#include "rotator/core/RotatorSettings.h"

namespace korvex::rotator {

RotatorInicio::RotatorInicio(RotatorState& state, const DriverSettings& settings,
                             OuterWorldControl& owc, MessageBoxService& boxes,
                             const MlStringModule& texts)
    : state_(state), settings_(settings), owc_(owc), boxes_(boxes), texts_(texts) {}

void RotatorInicio::LoadSettings() {
    ReadSettings(settings_, state_);
    RefreshDisplay();
}

void RotatorInicio::SaveSettings() { rotator::SaveSettings(settings_, state_); }

void RotatorInicio::SavePosition() { rotator::SavePosition(settings_, state_); }

bool RotatorInicio::RefreshDisplay() {
    if (display_) display_();
    owc_.PushConfiguration();
    // Both bounds are exclusive: with a zone of 170 to 190, a position of 170 passes silently and
    // 175 warns.
    if (!(state_.zoneLow < state_.position && state_.position < state_.zoneHigh)) return false;

    MessageRequest request;
    request.text =
        texts_.GetText(
            kTextForbidden1,
            QStringLiteral(
                "Somehow you have managed to set the rotator to a forbidden position.")) +
        QLatin1Char('\n') +
        texts_.GetText(
            kTextForbidden2,
            QStringLiteral("Please go to configuration and fix this, or the rotator will escape")) +
        QLatin1Char('\n') +
        texts_.GetText(kTextForbidden3, QStringLiteral("to an allowed position at first chance"));
    request.title = texts_.GetText(kTextInvalidPosition, QStringLiteral("Invalid position"));
    request.icon = MsgIcon::Warning;
    request.buttons = MsgButtons::OK;
    boxes_.Show(request);
    return true;
}

void RotatorInicio::ApplySetup(const SetupFields& fields, bool& alwaysOnTop) {
    alwaysOnTop = fields.alwaysOnTop;
    // This value is saved with an empty subkey, unlike the rotator values, which go under their
    // own subkey.
    settings_.Save({}, QStringLiteral("AlwaysOnTop"),
                   alwaysOnTop ? QStringLiteral("1") : QStringLiteral("0"));
    ApplySetupFields(fields, state_);
    // The refresh must come before the save. PushConfiguration, through SetZone, may move an idle
    // count above the zone to the negative side, and SaveSettings then stores that count.
    RefreshDisplay();
    SaveSettings();
}

}  // namespace korvex::rotator
