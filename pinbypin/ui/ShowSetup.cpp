/*
 * Runs the shared setup-dialog runner over the hand box with the main loop and the always-on-top
 * flag. On OK it applies the fields, stores them and then redraws the hand box.
 */
#include "pinbypin/ui/ShowSetup.h"

#include "framework/ui/SetupRunner.h"
#include "pinbypin/core/PinByPinSettings.h"
#include "pinbypin/core/SetupRules.h"
#include "pinbypin/ui/frmHandBox.h"
#include "pinbypin/ui/frmSetup.h"

namespace korvex::pinbypin::ui {

bool ShowSetup(frmHandBox& handBox, frmSetup& setup, PinByPinUiContext& ctx) {
    return korvex::ui::RunSetupDialog(handBox, setup, ctx.loop, ctx.process.AlwaysOnTop, {}, [&] {
        // Fields go into the state before SaveSetup, so the stored values are the edited ones.
        ApplySetupFields(setup.Fields(), ctx.state);
        SaveSetup(ctx.settings, ctx.state);
        ctx.control.ShowSettingsApplied();
        handBox.SetFrameCaptions();
        handBox.ShowPolled();
    });
}

}  // namespace korvex::pinbypin::ui
