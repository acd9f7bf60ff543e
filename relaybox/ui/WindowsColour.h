// Windows colour values as the relay box's windows and scripts give them: 0x00BBGGRR for plain
// colours, 0x80000000 plus a system colour index for the desktop's own colours.
#pragma once

#include <QColor>
#include <cstdint>

namespace korvex::relaybox::ui {

inline constexpr int32_t kRed = 0x0000FF;
inline constexpr int32_t kGreen = 0x00FF00;
inline constexpr int32_t kMagenta = 0xFF00FF;
inline constexpr int32_t kWindowBackground = static_cast<int32_t>(0x80000005u);

// The colour of a value; system colours come from the application's palette (an unknown index
// gives the button face).
QColor ToQColor(int32_t value);

// "background: #rrggbb" style texts for a colour value.
QString CssColour(int32_t value);

}  // namespace korvex::relaybox::ui
