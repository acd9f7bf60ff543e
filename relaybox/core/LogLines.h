// The twelve lines of the script log window, top (0) to bottom (11): text, text colour,
// background colour and bold flag each. Line 11 is the current line every operation but Clear
// and AddLine's scrolling works on. Colours are Windows colour values: 0x00BBGGRR, or
// 0x80000000 plus a system colour index.
#pragma once

#include <QString>
#include <array>
#include <cstdint>

namespace korvex::relaybox {

inline constexpr int kLogLines = 12;
inline constexpr int32_t kButtonTextColour = static_cast<int32_t>(0x80000012u);
inline constexpr int32_t kButtonFaceColour = static_cast<int32_t>(0x8000000Fu);

struct LogLine {
    QString text;
    int32_t foreColour = kButtonTextColour;
    int32_t backColour = kButtonFaceColour;
    bool bold = false;
};

class LogLines {
  public:
    // Every line empty, default colours, not bold.
    void Clear();
    // Scrolls up by one (line 0 is lost, each line keeps its look), then line 11 = `text` with
    // the default look.
    void AddLine(const QString& text);
    void UpdateLine(const QString& text);  // line 11's text; look unchanged
    void AddToLine(const QString& text);   // appended to line 11
    void SetForeColor(int32_t colour);
    void SetBackColor(int32_t colour);
    void SetBold(bool bold);

    const LogLine& Line(int index) const { return lines_.at(index); }

  private:
    LogLine& Current() { return lines_[kLogLines - 1]; }
    std::array<LogLine, kLogLines> lines_{};
};

// The log window as the script helper reaches it: every call creates the window (empty, hidden,
// captioned "Log") when it does not exist, so none of them fails for lack of one.
class ScriptLog {
  public:
    virtual ~ScriptLog() = default;
    virtual void Clear() = 0;
    virtual void AddLine(const QString& text) = 0;
    virtual void UpdateLine(const QString& text) = 0;
    virtual void AddToLine(const QString& text) = 0;
    virtual void SetForeColor(int32_t colour) = 0;
    virtual void SetBackColor(int32_t colour) = 0;
    virtual void SetBold(bool bold) = 0;
    virtual void Show() = 0;  // not modal, not topmost
    virtual void Hide() = 0;
};

}  // namespace korvex::relaybox
