// ShowSetup: runs the configuration dialog modally in place of the hand box (main loop paused);
// after it, in every case, the main loop runs again, also when a slip failure had stopped it.
#pragma once

namespace korvex::filterwheel::ui {

class frmHandBox;
class frmSetup;
struct FilterWheelUiContext;

void ShowSetup(frmHandBox& handBox, frmSetup& setup, FilterWheelUiContext& ctx);

}  // namespace korvex::filterwheel::ui
