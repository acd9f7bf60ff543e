#include "framework/ui/SetupRunner.h"

#include <QDialog>

#include "framework/core/PollLoop.h"
#include "framework/ui/TopmostAndUrl.h"

namespace korvex::ui {

bool RunSetupDialog(QWidget& handBox, QDialog& dialog, PollLoop& loop, const bool& alwaysOnTop,
                    const std::function<void()>& prepare, const std::function<void()>& apply) {
    if (dialog.isVisible()) return false;
    PollPause pause(loop);
    if (prepare) prepare();
    handBox.hide();
    SetAlwaysOnTop(dialog, true);
    dialog.exec();
    const bool accepted = dialog.result() != 0;
    if (accepted && apply) apply();
    SetAlwaysOnTop(handBox, alwaysOnTop);
    handBox.show();
    return accepted;
}

}  // namespace korvex::ui
