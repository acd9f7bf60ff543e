/*
 * Keeps the log lines in a fixed array whose last entry is the current line. The setters touch
 * only that entry, and AddLine shifts the array up one before replacing it.
 */
#include "relaybox/core/LogLines.h"

namespace korvex::relaybox {

void LogLines::Clear() { lines_.fill(LogLine{}); }

void LogLines::AddLine(const QString& text) {
    // Copying runs from the top down, so each line is read before it is overwritten.
    for (int k = 1; k < kLogLines; ++k) lines_[k - 1] = lines_[k];
    Current() = LogLine{text};
}

void LogLines::UpdateLine(const QString& text) { Current().text = text; }

void LogLines::AddToLine(const QString& text) { Current().text += text; }

void LogLines::SetForeColor(int32_t colour) { Current().foreColour = colour; }

void LogLines::SetBackColor(int32_t colour) { Current().backColour = colour; }

void LogLines::SetBold(bool bold) { Current().bold = bold; }

}  // namespace korvex::relaybox
