/*
 * Two window helpers. SetAlwaysOnTop toggles the stays-on-top hint and puts back the window's
 * geometry and visibility afterwards. OpenUrl turns user text into a URL and hands it to the
 * injected opener, or to QDesktopServices when none is given; when that fails, it shows a warning
 * through the message box service.
 */
#include "framework/ui/TopmostAndUrl.h"

#include <QDesktopServices>
#include <QWidget>

namespace korvex::ui {

void SetAlwaysOnTop(QWidget& window, bool onTop) {
    // When the flag already matches, the native window is not re-created; an on-top window is only
    // raised again.
    if (window.windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop) {
        if (onTop) window.raise();
        return;
    }
    // Changing a window flag re-creates the native window hidden and may lose its place.
    const QRect geometry = window.geometry();
    const bool visible = window.isVisible();
    window.setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    window.setGeometry(geometry);
    if (visible) {
        window.show();
        if (onTop) window.raise();
    }
}

bool OpenUrl(const QString& target, MessageBoxService& boxes, const UrlOpener& open) {
    const QUrl url = QUrl::fromUserInput(target);
    // An invalid URL never reaches the opener and goes straight to the warning. An empty
    // std::function counts as no opener.
    const bool opened = url.isValid() && (open ? open(url) : QDesktopServices::openUrl(url));
    if (!opened) {
        MessageRequest request;
        request.text = QStringLiteral("It seems as if you don't have an Internet browser!");
        request.title = QStringLiteral("Problem");
        request.icon = MsgIcon::Warning;
        request.foreground = true;
        boxes.Show(request);
    }
    return opened;
}

}  // namespace korvex::ui
