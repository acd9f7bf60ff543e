/*
 * Runs a setup dialog modally in place of the hand box, and refuses setup dialogs on platforms
 * with no visible screen by throwing a not-implemented error.
 */
#include "framework/ui/SetupRunner.h"

#include <QDialog>
#include <QGuiApplication>
#include <optional>

#include "framework/core/KorvexError.h"
#include "framework/core/PollLoop.h"
#include "framework/ui/TopmostAndUrl.h"

namespace korvex::ui {

bool RunSetupDialog(QWidget& handBox, QDialog& dialog, PollLoop& loop, const bool& alwaysOnTop,
                    const std::function<void()>& prepare, const std::function<void()>& apply,
                    LoopWhileOpen whileOpen) {
    if (dialog.isVisible()) return false;
    // The pause sits in an optional that ends at return, after the hand box is shown again; with
    // Running it is never made.
    std::optional<PollPause> pause;
    if (whileOpen == LoopWhileOpen::Paused) pause.emplace(loop);
    if (prepare) prepare();
    handBox.hide();
    SetAlwaysOnTop(dialog, true);
    dialog.exec();
    // Any nonzero result counts as accepted; Accepted is 1 and Rejected is 0.
    const bool accepted = dialog.result() != 0;
    if (accepted && apply) apply();
    // alwaysOnTop is read through the reference only now, so a change that apply makes takes
    // effect.
    SetAlwaysOnTop(handBox, alwaysOnTop);
    handBox.show();
    return accepted;
}

void CheckSomeoneCanSeeTheDialog(const QString& errorSource) {
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal")) return;
    throw KorvexError(err::NotImplemented, errorSource,
                      QStringLiteral("SetupDialog needs a screen: this driver runs without one "
                                     "(%1), where no one could see or close the dialog")
                          .arg(platform));
}

}  // namespace korvex::ui
