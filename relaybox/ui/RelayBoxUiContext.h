// What the relay box windows work with: the model they show and change, the poll step's
// commands, the log window and the framework services. The windows hold no rules of their own.
#pragma once

#include "framework/core/InicioState.h"
#include "framework/core/LanguageService.h"
#include "framework/core/MessageBoxService.h"
#include "framework/core/MlStringModule.h"
#include "framework/ui/TopmostAndUrl.h"
#include "relaybox/core/LogLines.h"
#include "relaybox/core/RelayBoxControl.h"
#include "relaybox/core/RelayBoxState.h"

namespace korvex::relaybox::ui {

// Every reference must outlive the windows built with it.
struct RelayBoxUiContext {
    RelayBoxState& state;
    RelayBoxControl& control;   // relay commands, forced checks
    ScriptLog& log;             // the log window, created on demand
    InicioState& process;       // InstancePrefix, VersionText
    MlStringModule& texts;      // the relay box string table
    LanguageService& language;  // LanguageChanged
    MessageBoxService& boxes;
    QString portName;                    // "THIRD" or "EXP", in front of the caption
    korvex::ui::UrlOpener openUrl = {};  // empty: the desktop's browser
};

}  // namespace korvex::relaybox::ui
