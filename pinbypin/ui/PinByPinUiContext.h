// What the pin-by-pin windows work with: the state they show and change, the control loop
// (indicator redraw), the main loop (paused while the configuration dialog is open), the
// driver's settings and the framework services. The windows hold no rules of their own.
#pragma once

#include "framework/core/DriverSettings.h"
#include "framework/core/InicioState.h"
#include "framework/core/LanguageService.h"
#include "framework/core/MessageBoxService.h"
#include "framework/core/MlStringModule.h"
#include "framework/core/PollLoop.h"
#include "framework/ui/TopmostAndUrl.h"
#include "pinbypin/core/PinByPinState.h"
#include "pinbypin/core/PinControl.h"

namespace korvex::pinbypin::ui {

// Every reference must outlive the windows built with it.
struct PinByPinUiContext {
    PinByPinState& state;
    PinControl& control;        // UpdatePinDisplay after a language switch
    InicioState& process;       // InstancePrefix, VersionText
    MlStringModule& texts;      // the pin-by-pin string table
    LanguageService& language;  // LanguageChanged
    MessageBoxService& boxes;
    PollLoop& loop;
    DriverSettings& settings;            // the driver's key
    korvex::ui::UrlOpener openUrl = {};  // empty: the desktop's browser
};

}  // namespace korvex::pinbypin::ui
