// Where the focuser's string table keeps the texts of the framework's About box and call spy.
#pragma once

#include "focuser/texts/FocuserTexts.h"
#include "framework/ui/AboutTexts.h"
#include "framework/ui/CallSpyTexts.h"

namespace korvex::focuser::ui {

inline korvex::ui::AboutTexts FocuserAboutTexts() {
    return {{txt::AboutCaption, "About Korvex Focuser "},
            {txt::AboutTitle, "Korvex - motorized focuser"},
            {txt::AboutTraffic, "ASCOM traffic"},
            {txt::AboutOk, "OK"},
            {txt::AboutSysInfo, "System &Information"},
            {txt::AboutNotice, "Vantaro - controllers and drivers for astronomy"}};
}

// Caption, Erase and Disable; the check boxes keep their captions.
inline korvex::ui::CallSpyTexts FocuserCallSpyTexts() {
    return {{txt::SpyCaption, "ASCOM call spy"},
            {txt::SpyErase, "Erase"},
            {txt::SpyDisable, "Disable"},
            {txt::SpyEnable, "Enable"},
            {txt::SpyDisable, "Disable"},
            {0, "Move / Halt"},
            {0, "IsMoving"},
            {0, "Temp Related"},
            {0, "Other Calls"}};
}

}  // namespace korvex::focuser::ui
