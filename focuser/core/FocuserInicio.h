// The focuser's part of start-up and of its windows' runners: loading and saving the settings of
// the profile in use, the display refresh, the configuration dialog's apply step.
#pragma once

#include <functional>

#include "focuser/core/FocuserState.h"
#include "focuser/core/OuterWorldControl.h"
#include "framework/core/DriverSettings.h"

namespace korvex::focuser {

// What the configuration dialog hands back on OK (percent powers, as typed).
struct SetupFields {
    int32_t maxStep = 50000;
    int32_t minStep = 0;
    double stepSize = 2.0;
    bool alwaysOnTop = false;
    bool useExternalProbe = false;
    int32_t model = 0;
    int32_t halfstep = 0;
    int32_t maxDutyPercent = 100;
    int32_t stoppedDutyPercent = 0;
    int32_t backlash = 1;
    int32_t moveRate = 10;
    int32_t minDelta = 1;
    int32_t checkEvery = 1800;
    bool tcAbsolute = false;
    int32_t stepMode = 0;
    bool revButtons = false;
};

// Powers between the controller's 0..1024 and the dialog's percent, rounded halves to even.
int32_t DutyToPercent(int32_t duty);
int32_t PercentToDuty(int32_t percent);
// A compensation field as the 16-bit value it is kept in: values outside -32768..32767 are
// refused and the field keeps `current`.
int16_t NarrowCompensationField(int32_t typed, int16_t current);

class FocuserInicio {
  public:
    // Every reference must outlive this object.
    FocuserInicio(FocuserState& state, const DriverSettings& settings, OuterWorldControl& owc);

    // The window's part of RefreshDisplay (sensor label, temperature, position, profile name).
    void SetDisplayHook(std::function<void()> show) { display_ = std::move(show); }

    // The settings of `currentProfileKey`, then RefreshDisplay.
    void LoadSettings();
    void SaveSettings();
    void SavePosition();
    // Position clamped to the limits and written into the controller, the sensor in use copied
    // to currentTemp, the display hook, then PushConfiguration.
    void RefreshDisplay();

    // The dialog's OK, in order: limits (swapped when the minimum is larger), step size,
    // always-on-top (stored at once in the base key), sensor, motor settings, compensation
    // parameters, wiring, button direction; then RefreshDisplay and SaveSettings.
    void ApplySetup(const SetupFields& fields, bool& alwaysOnTop);

  private:
    FocuserState& state_;
    const DriverSettings& settings_;
    OuterWorldControl& owc_;
    std::function<void()> display_;
};

}  // namespace korvex::focuser
