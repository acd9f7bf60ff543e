// What the focuser windows work with: the state they show and change, the core they forward to
// and the framework services. The windows hold no rules of their own.
#pragma once

#include "focuser/core/FocuserInicio.h"
#include "focuser/core/FocuserProfiles.h"
#include "focuser/core/FocuserState.h"
#include "focuser/core/OuterWorldControl.h"
#include "focuser/core/TempCompensation.h"
#include "framework/core/InicioState.h"
#include "framework/core/LanguageService.h"
#include "framework/core/MessageBoxService.h"
#include "framework/core/MlStringModule.h"
#include "framework/core/PollLoop.h"
#include "framework/ui/TopmostAndUrl.h"

namespace korvex::focuser::ui {

// Every reference must outlive the windows built with it.
struct FocuserUiContext {
    FocuserState& state;
    OuterWorldControl& owc;
    FocuserInicio& inicio;
    TempCompensation& compensation;
    FocuserProfiles& profiles;
    PollLoop& loop;
    InicioState& process;       // InstancePrefix, AlwaysOnTop, VersionText
    MlStringModule& texts;      // the focuser string table
    LanguageService& language;  // LanguageChanged
    MessageBoxService& boxes;
    korvex::ui::UrlOpener openUrl = {};  // empty: the desktop's browser
};

}  // namespace korvex::focuser::ui
