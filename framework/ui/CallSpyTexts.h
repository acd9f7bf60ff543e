// The string-table texts of the call spy window; each driver declares its own numbering.
#pragma once

#include "framework/ui/WindowTexts.h"

namespace korvex::ui {

struct CallSpyTexts {
    TextRef caption;
    TextRef erase;         // cmdClear
    TextRef disable;       // cmdDisable as the window loads
    TextRef enable;        // cmdDisable while the log is disabled
    TextRef disableAgain;  // cmdDisable once enabled again
    TextRef move;          // chkMove; id 0 keeps the fixed caption "Move / Halt"
    TextRef moving;        // chkMoving, "IsMoving"
    TextRef temp;          // chkTemp, "Temp Related"
    TextRef other;         // chkOther, "Other Calls"
};

}  // namespace korvex::ui
