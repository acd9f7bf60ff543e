/*
 * Turns a Windows colour value into a QColor or its "#rrggbb" name: with the top bit clear, the
 * low three bytes are red, green and blue, and with it set, the low byte picks a role from the
 * application palette.
 */
#include "relaybox/ui/WindowsColour.h"

#include <QApplication>
#include <QPalette>

namespace korvex::relaybox::ui {

QColor ToQColor(int32_t value) {
    const auto raw = static_cast<uint32_t>(value);
    if ((raw & 0x80000000u) == 0) {
        // Example: kRed, 0x0000FF, has red 255 in its lowest byte and gives pure red.
        return QColor(int(raw & 0xFF), int((raw >> 8) & 0xFF), int((raw >> 16) & 0xFF));
    }
    const QPalette palette = QApplication::palette();
    switch (raw & 0xFFu) {
        case 5:  // window background
            return palette.color(QPalette::Base);
        case 8:  // window text
            return palette.color(QPalette::Text);
        case 13:  // highlight
            return palette.color(QPalette::Highlight);
        case 14:  // highlighted text
            return palette.color(QPalette::HighlightedText);
        case 18:  // button text
            return palette.color(QPalette::ButtonText);
        case 17:  // grey (disabled) text
            return palette.color(QPalette::Disabled, QPalette::Text);
        default:  // 15 button face and the rest
            return palette.color(QPalette::Button);
    }
}

// name() yields only "#rrggbb"; callers put it into their own style sheet text.
QString CssColour(int32_t value) { return ToQColor(value).name(); }

}  // namespace korvex::relaybox::ui
