// The services start-up creates once per process and hands to the driver's windows, device
// core and device objects. Everything here lives from Main to the end of ShutDown.
#pragma once

#include "framework/core/CallSpy.h"
#include "framework/core/DriverConstants.h"
#include "framework/core/DriverSettings.h"
#include "framework/core/Errores.h"
#include "framework/core/InicioState.h"
#include "framework/core/LanguageService.h"
#include "framework/core/MessageBoxService.h"
#include "framework/core/MlStringModule.h"
#include "framework/core/OWCSub.h"
#include "framework/core/PollLoop.h"
#include "framework/core/ProcessLauncher.h"
#include "tkl_table.h"

namespace korvex {

struct DriverContext {
    const DriverConstants& constants;
    InicioState& state;
    MlStringModule& texts;
    LanguageService& language;
    MessageBoxService& boxes;
    const LinkTable& link;
    OWCSub& owc;
    CallSpyHolder& spy;
    ProcessLauncher& launcher;
    // The driver's own key ("Software\Vantaro\Korvex\<settings key>").
    DriverSettings& settings;
    // The main loop: start-up starts it, dialogs pause it, the driver may change its interval
    // or stop it (the filter wheel).
    PollLoop& loop;
    // ReportError in the driver's form, also at run time (the filter wheel's slip error).
    Errores& errores;

    // True while TKLCommIsUp() returns -1.
    bool LinkUp() const { return korvex::LinkUp(link); }
    // A line to the link library's log.
    void Trace(const QString& text) const;
};

}  // namespace korvex
