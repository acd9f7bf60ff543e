/*
 * Runs a callback on each mouse button release a widget receives, through an event filter parented
 * to that widget so that Qt deletes it along with the widget.
 */
#include "framework/ui/ClickFilter.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace korvex::ui {
namespace {

class ClickFilter : public QObject {
  public:
    ClickFilter(QObject* parent, std::function<void()> onClick)
        : QObject(parent), onClick_(std::move(onClick)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Any button counts, and returning the base filter's result (false) lets the release still
        // reach the widget.
        if (event->type() == QEvent::MouseButtonRelease) onClick_();
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> onClick_;
};

}  // namespace

void OnClick(QWidget& widget, std::function<void()> onClick) {
    widget.installEventFilter(new ClickFilter(&widget, std::move(onClick)));
}

}  // namespace korvex::ui
