/*
 * Connects the shared focuser state, the stored settings and the hardware layer for start-up and
 * for the configuration dialog. LoadSettings reads the profile named by currentProfileKey, then
 * refreshes. RefreshDisplay clamps the position, sends it to the controller, picks the temperature
 * to show, calls the window hook and pushes the motor setup. ApplySetup copies the dialog into the
 * state, refreshes, and only then saves.
 */
#include "focuser/core/FocuserInicio.h"

#include <utility>

#include "focuser/core/FocuserSettings.h"
#include "framework/core/KorvexError.h"
#include "framework/core/NumberText.h"

namespace korvex::focuser {

// A duty of 512 gives 512 * 100 / 1024 = 50.0, returned as 50.
int32_t DutyToPercent(int32_t duty) { return RoundToInt32(duty * 100.0 / 1024.0); }

// 33 percent gives 33 * 1024 / 100 = 337.92, stored as 338.
int32_t PercentToDuty(int32_t percent) { return RoundToInt32(percent * 1024.0 / 100.0); }

int16_t NarrowCompensationField(int32_t typed, int16_t current) {
    // A typed 40000 keeps the previous value; -5 passes through unchanged.
    if (typed < INT16_MIN || typed > INT16_MAX) return current;
    return static_cast<int16_t>(typed);
}

FocuserInicio::FocuserInicio(FocuserState& state, const DriverSettings& settings,
                             OuterWorldControl& owc)
    : state_(state), settings_(settings), owc_(owc) {}

void FocuserInicio::LoadSettings() {
    ReadSettings(settings_, state_);
    RefreshDisplay();
}

void FocuserInicio::SaveSettings() { focuser::SaveSettings(settings_, state_); }

void FocuserInicio::SavePosition() { focuser::SavePosition(settings_, state_); }

void FocuserInicio::RefreshDisplay() {
    // Clamping first keeps inside the limits both the count sent to the controller and the count
    // that SaveSettings later stores.
    if (state_.position < state_.minStep) state_.position = state_.minStep;
    if (state_.position > state_.maxStep) state_.position = state_.maxStep;
    try {
        owc_.SetFocuserPosition(state_.position);
    } catch (const KorvexError&) {
        // Limits stored below 0: the controller keeps its counter; nothing here can report it.
    }
    // Set before the hook runs, so the window shows the sensor in use.
    state_.currentTemp = state_.extProbeInUse ? state_.extTemp : state_.intTemp;
    if (display_) display_();
    owc_.PushConfiguration();
}

void FocuserInicio::ApplySetup(const SetupFields& f, bool& alwaysOnTop) {
    state_.maxStep = f.maxStep;
    state_.minStep = f.minStep;
    // Limits typed the wrong way round, such as minimum 60000 and maximum 50000, are swapped
    // rather than refused.
    if (state_.minStep > state_.maxStep) std::swap(state_.minStep, state_.maxStep);
    state_.stepSize = f.stepSize;
    alwaysOnTop = f.alwaysOnTop;
    settings_.Save({}, QStringLiteral("AlwaysOnTop"),
                   alwaysOnTop ? QStringLiteral("1") : QStringLiteral("0"));
    state_.extProbeInUse = f.useExternalProbe;
    state_.model = f.model;
    state_.halfstep = f.halfstep;
    state_.maxDuty = PercentToDuty(f.maxDutyPercent);
    state_.stoppedDuty = PercentToDuty(f.stoppedDutyPercent);
    state_.backlash = f.backlash;
    state_.moveRate = f.moveRate;
    state_.tcMinDelta = NarrowCompensationField(f.minDelta, state_.tcMinDelta);
    state_.tcCheckEvery = NarrowCompensationField(f.checkEvery, state_.tcCheckEvery);
    state_.tcAbsolute = f.tcAbsolute;
    state_.stepMode = f.stepMode;
    state_.revButtons = f.revButtons;
    // The refresh comes before the save, so the stored position is the one clamped to the new
    // limits.
    RefreshDisplay();
    SaveSettings();
}

}  // namespace korvex::focuser
