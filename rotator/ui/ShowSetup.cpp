/*
 * Hands the hand box, the dialog, the context's loop and its AlwaysOnTop flag to the framework's
 * setup runner, with one callback that prepares the dialog from the state and one that applies its
 * fields.
 */
#include "rotator/ui/ShowSetup.h"

#include "framework/ui/SetupRunner.h"
#include "rotator/core/SetupRules.h"
#include "rotator/ui/frmHandBox.h"
#include "rotator/ui/frmSetup.h"

namespace korvex::rotator::ui {

void ShowSetup(frmHandBox& handBox, frmSetup& setup, RotatorUiContext& ctx) {
    korvex::ui::RunSetupDialog(
        handBox, setup, ctx.loop, ctx.process.AlwaysOnTop,
        [&] {
            setup.SetEnablement();
            setup.Fill(FillSetup(ctx.state, ctx.process.AlwaysOnTop));
        },
        [&] { ctx.inicio.ApplySetup(setup.Fields(), ctx.process.AlwaysOnTop); });
}

}  // namespace korvex::rotator::ui
