// Runs a configuration dialog modally in place of the hand box, as every driver's
// "Configuration" button and its device's SetupDialog do. Bus calls keep being served while the
// dialog is open; the main loop is paused.
#pragma once

#include <QString>
#include <functional>

class QDialog;
class QWidget;

namespace korvex {
class PollLoop;
}

namespace korvex::ui {

// What the main loop does while the dialog is open: most drivers stop it, the pin-by-pin
// driver keeps its outputs running.
enum class LoopWhileOpen { Paused, Running };

// In this order: pause the main loop (unless `whileOpen` says it keeps running); `prepare`
// (enablement, fill from the state); hide the hand box; make the dialog topmost and run it modally;
// when accepted, `apply`; make the hand box topmost or not from `alwaysOnTop` (read after `apply`,
// which may change it), show it and resume the main loop. A call while the dialog is already open
// returns at once, changing nothing. True when the dialog was accepted.
bool RunSetupDialog(QWidget& handBox, QDialog& dialog, PollLoop& loop, const bool& alwaysOnTop,
                    const std::function<void()>& prepare, const std::function<void()>& apply,
                    LoopWhileOpen whileOpen = LoopWhileOpen::Paused);

// A client's SetupDialog on a program whose screen no one can see (the offscreen and minimal
// platforms) would open a window nobody can close and hold the call, and the main loop, for
// ever: this throws KorvexError 0x80040400 with `errorSource` instead. Does nothing on a real
// screen.
void CheckSomeoneCanSeeTheDialog(const QString& errorSource);

}  // namespace korvex::ui
