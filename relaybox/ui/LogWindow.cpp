/*
 * Window makes the frmLog through the holder only when none is loaded; Show also raises it.
 */
#include "relaybox/ui/LogWindow.h"

namespace korvex::relaybox::ui {

frmLog& LogWindow::Window() {
    return *holder_.Get([] { return new frmLog(); });
}

void LogWindow::Show() {
    frmLog& w = Window();
    w.show();
    w.raise();
}

}  // namespace korvex::relaybox::ui
