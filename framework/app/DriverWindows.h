// The framework windows every driver offers from its hand box: the call spy and the About box
// (which opens the spy from its "ASCOM traffic" button), built over the driver's services and
// numbered by the driver's string table.
#pragma once

#include <QString>

#include "framework/app/DriverContext.h"
#include "framework/ui/CallSpyWindowHolder.h"
#include "framework/ui/frmAbout.h"

class QWidget;

namespace korvex {

class DriverWindows {
  public:
    // `ctx` must outlive this object. `programTitle` is the About box's title at load (the
    // registration description).
    DriverWindows(DriverContext& ctx, ui::CallSpyTexts spyTexts, ui::AboutTexts aboutTexts,
                  const QString& programTitle);

    // The About box over `parent`, modeless and raised.
    void OpenAbout(QWidget* parent) { about_.Open(parent); }
    ui::CallSpyWindowHolder& Spy() { return spy_; }
    ui::AboutBoxHolder& About() { return about_; }
    // Shutdown: both windows unloaded, the About box first.
    void Unload();

  private:
    ui::CallSpyWindowHolder spy_;
    ui::AboutBoxHolder about_;
};

}  // namespace korvex
