/*
 * Builds the call spy and About box over the driver context and unloads them at shutdown.
 */
#include "framework/app/DriverWindows.h"

namespace korvex {

// spy_ must exist before about_, which takes it as a service; the header's member order guarantees
// that.
DriverWindows::DriverWindows(DriverContext& ctx, ui::CallSpyTexts spyTexts,
                             ui::AboutTexts aboutTexts, const QString& programTitle)
    : spy_(ctx.spy, ctx.texts, ctx.language, spyTexts),
      about_(ui::AboutBoxServices{ctx.texts, ctx.language, spy_, ctx.boxes, ctx.launcher},
             aboutTexts, ui::AboutBoxInfo{programTitle, ctx.state.VersionText, {}}) {}

void DriverWindows::Unload() {
    // The About box, which holds the spy, is unloaded before it.
    about_.Unload();
    spy_.Unload();
}

}  // namespace korvex
