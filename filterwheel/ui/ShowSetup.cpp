#include "filterwheel/ui/ShowSetup.h"

#include "filterwheel/core/FilterWheelConstants.h"
#include "filterwheel/ui/FilterWheelUiContext.h"
#include "filterwheel/ui/frmHandBox.h"
#include "filterwheel/ui/frmSetup.h"
#include "framework/ui/SetupRunner.h"

namespace korvex::filterwheel::ui {

void ShowSetup(frmHandBox& handBox, frmSetup& setup, FilterWheelUiContext& ctx) {
    korvex::ui::RunSetupDialog(
        handBox, setup, ctx.loop, ctx.process.AlwaysOnTop, [&] { setup.Prepare(); },
        [&] { setup.Apply(); });
    // The dialog is what restarts polling stopped by a slip failure.
    if (!ctx.loop.IsStarted() && !ctx.process.ClosingDown) ctx.loop.Start(kIntervalMs);
}

}  // namespace korvex::filterwheel::ui
