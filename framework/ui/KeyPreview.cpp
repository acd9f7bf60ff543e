/*
 * Filters the key presses of a window and of the controls it held at construction, asking a
 * verdict function to pass, swallow or drop each key that produces a character. Dropped keys beep
 * and are counted. DigitsOnly and DigitsAndPoint are the two verdicts the number boxes use, and
 * both rest on one character test.
 */
#include "framework/ui/KeyPreview.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace korvex::ui {

KeyPreview::KeyPreview(QWidget& window, std::function<Verdict(const QKeyEvent&)> preview)
    : QObject(&window), preview_(std::move(preview)) {
    window.installEventFilter(this);
    for (QWidget* child : window.findChildren<QWidget*>()) child->installEventFilter(this);
}

bool KeyPreview::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const auto& key = static_cast<const QKeyEvent&>(*event);
    // Returning false lets the event go on to the focused control untouched.
    if (key.text().isEmpty() || key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab ||
        (key.modifiers() & Qt::AltModifier)) {
        return false;
    }
    switch (preview_(key)) {
        case Verdict::Pass:
            return false;
        case Verdict::Consumed:
            return true;
        case Verdict::Drop:
            break;
    }
    // Only Drop reaches here; Consumed also stops the key, but silently and without counting.
    ++beeps_;
    QApplication::beep();
    return true;
}

namespace {

bool OneOf(const QKeyEvent& key, bool point) {
    const QString text = key.text();
    // Backspace passes whatever text it carries. Otherwise the text must be exactly one character,
    // 0 to 9 or (with point) '.', so a single event carrying "12" is dropped.
    if (key.key() == Qt::Key_Backspace) return true;
    if (text.size() != 1) return false;
    return (text[0] >= u'0' && text[0] <= u'9') || (point && text[0] == u'.');
}

}  // namespace

KeyPreview::Verdict DigitsOnly(const QKeyEvent& key) {
    return OneOf(key, false) ? KeyPreview::Verdict::Pass : KeyPreview::Verdict::Drop;
}

KeyPreview::Verdict DigitsAndPoint(const QKeyEvent& key) {
    return OneOf(key, true) ? KeyPreview::Verdict::Pass : KeyPreview::Verdict::Drop;
}

}  // namespace korvex::ui
