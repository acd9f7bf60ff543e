// What the skeleton's window works with: the process state, the core it forwards clicks to and
// the framework services. The window holds no rules of its own.
#pragma once

#include "framework/core/InicioState.h"
#include "framework/core/LanguageService.h"
#include "framework/core/MlStringModule.h"
#include "framework/skeleton/core/OuterWorldControl.h"
#include "framework/skeleton/core/SkeletonState.h"

namespace korvex::skeleton::ui {

// Every reference must outlive the windows built with it.
struct SkeletonUiContext {
    const SkeletonState& state;
    OuterWorldControl& owc;      // MoveTo, Halt, LinkUp
    const InicioState& process;  // InstancePrefix
    MlStringModule& texts;       // the skeleton's string table
    LanguageService& language;   // LanguageChanged
};

}  // namespace korvex::skeleton::ui
