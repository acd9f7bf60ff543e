/*
 * Runs the configuration dialog modally while the hand box is hidden. The dialog's enablement is
 * set before it is filled from the state, and its fields reach ApplySetup only when it closed with
 * OK.
 */
#include "korvex/rotator/ui/ShowSetup.h"

#include "framework/ui/WindowsAPI.h"
#include "korvex/rotator/SetupRules.h"
#include "korvex/rotator/ui/frmHandBox.h"
#include "korvex/rotator/ui/frmSetup.h"

namespace korvex::rotator::ui {

void ShowSetup(frmHandBox& handBox, frmSetup& setup, RotatorUiContext& ctx) {
    // A call while the dialog is already open returns at once.
    if (setup.isVisible()) return;
    PollPause pause(ctx.loop);
    setup.SetEnablement();
    setup.Fill(FillSetup(ctx.state, ctx.process.AlwaysOnTop));
    handBox.hide();
    korvex::ui::SetAlwaysOnTop(setup, true);
    setup.exec();
    if (setup.result()) ctx.inicio.ApplySetup(setup.Fields(), ctx.process.AlwaysOnTop);
    korvex::ui::SetAlwaysOnTop(handBox, ctx.process.AlwaysOnTop);
    handBox.show();
}

}  // namespace korvex::rotator::ui
