// What the rotator's windows work with: the process state, the core they forward clicks to and
// the framework services. The windows hold no rules of their own.
#pragma once

#include "framework/core/InicioState.h"
#include "framework/core/LanguageService.h"
#include "framework/core/MessageBoxService.h"
#include "framework/core/MlStringModule.h"
#include "framework/core/OWCSub.h"
#include "framework/core/PollLoop.h"
#include "framework/ui/TopmostAndUrl.h"
#include "rotator/core/OuterWorldControl.h"
#include "rotator/core/RotatorInicio.h"
#include "rotator/core/RotatorState.h"

namespace korvex::rotator::ui {

// Every reference must outlive the windows built with it.
struct RotatorUiContext {
    RotatorState& state;
    OuterWorldControl& owc;     // motion: GotoAngle, HaltRotator, PollController, ...
    RotatorInicio& inicio;      // RefreshDisplay, ApplySetup
    OWCSub& link;               // GetLinkLanguage
    PollLoop& loop;             // paused while the configuration dialog is open
    InicioState& process;       // ClientCount, ClosingDown, AlwaysOnTop, LastShownPosition, ...
    MlStringModule& texts;      // the rotator's string table
    LanguageService& language;  // LanguageChanged, SwitchAll
    MessageBoxService& boxes;
    korvex::ui::UrlOpener openUrl = {};  // empty: the desktop's browser
};

}  // namespace korvex::rotator::ui
