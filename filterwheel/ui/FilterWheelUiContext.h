// What the filter wheel windows work with: the state they show and change, the motion layer,
// the main loop (paused by the configuration dialog, restarted after it) and the framework
// services. The windows hold no rules of their own beyond their fields.
#pragma once

#include "filterwheel/core/FilterWheelState.h"
#include "filterwheel/core/OuterWorldControl.h"
#include "framework/core/DriverSettings.h"
#include "framework/core/InicioState.h"
#include "framework/core/LanguageService.h"
#include "framework/core/MessageBoxService.h"
#include "framework/core/MlStringModule.h"
#include "framework/core/PollLoop.h"
#include "framework/ui/TopmostAndUrl.h"

namespace korvex::filterwheel::ui {

class frmCalibration;

// Every reference must outlive the windows built with it.
struct FilterWheelUiContext {
    FilterWheelState& state;
    OuterWorldControl& hw;
    PollLoop& loop;
    InicioState& process;  // InstancePrefix, VersionText, AlwaysOnTop, ClosingDown
    MlStringModule& texts;
    LanguageService& language;
    MessageBoxService& boxes;
    const DriverSettings& settings;         // "AlwaysOnTop"
    korvex::ui::UrlOpener openUrl = {};     // empty: the desktop's browser
    frmCalibration* calibration = nullptr;  // the calibration window while it is open
};

}  // namespace korvex::filterwheel::ui
