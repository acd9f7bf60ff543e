// ShowSetup: loads the configuration dialog, runs it modally in place of the hand box and
// unloads it. Used by the hand box's "Configuration" button and by a client's SetupDialog,
// which returns when the dialog closes. Bus calls and the main loop keep running while the dialog
// is open: the outputs go on following the settings in force until OK applies the edited ones.
#pragma once

#include "pinbypin/ui/PinByPinUiContext.h"

namespace korvex::pinbypin::ui {

class frmHandBox;
class frmSetup;

// The runner's steps around `setup` (already loaded, filled from the state): on OK the fields
// are applied to the state and stored, the on pins' indicators drawn again for their duty-cycle
// choice and the frame captions renumbered. True when OK closed the dialog.
bool ShowSetup(frmHandBox& handBox, frmSetup& setup, PinByPinUiContext& ctx);

}  // namespace korvex::pinbypin::ui
