// Where the rotator's string table keeps the texts of the framework's About box and call spy.
#pragma once

#include "framework/ui/AboutTexts.h"
#include "framework/ui/CallSpyTexts.h"

namespace korvex::rotator::ui {

inline korvex::ui::AboutTexts RotatorAboutTexts() {
    return {{199, "About Korvex Camera Rotator "},
            {204, "Korvex - camera rotator"},
            {200, "ASCOM traffic"},
            {201, "OK"},
            {202, "System &Information"},
            {203, "Vantaro - controllers and drivers for astronomy"}};
}

// Caption, Erase and Disable; the check boxes keep their captions.
inline korvex::ui::CallSpyTexts RotatorCallSpyTexts() {
    return {{193, "ASCOM call spy"}, {194, "Erase"},      {216, "Disable"},
            {136, "Enable"},         {137, "Disable"},    {0, "Move / Halt"},
            {0, "IsMoving"},         {0, "Temp Related"}, {0, "Other Calls"}};
}

}  // namespace korvex::rotator::ui
