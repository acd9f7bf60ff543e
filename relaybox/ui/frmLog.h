// The script log window: twelve single-line labels lblLog(0..11), top to bottom, each with its
// own text, colours and weight (LogLines). Shown not modal and not topmost; closing it through
// its frame unloads it with its lines (Unloaded).
#pragma once

#include <QWidget>
#include <array>

#include "relaybox/core/LogLines.h"

class QLabel;

namespace korvex::relaybox::ui {

class frmLog : public QWidget {
    Q_OBJECT
  public:
    // Empty, hidden, captioned "Log".
    explicit frmLog(QWidget* parent = nullptr);

    void Clear();
    void AddLine(const QString& text);
    void UpdateLine(const QString& text);
    void AddToLine(const QString& text);
    void SetForeColor(int32_t colour);
    void SetBackColor(int32_t colour);
    void SetBold(bool bold);
    void SetTitle(const QString& title) { setWindowTitle(title); }

    const LogLines& Lines() const { return lines_; }

  signals:
    void Unloaded();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void Render();

    LogLines lines_;
    std::array<QLabel*, kLogLines> lblLog_{};
};

}  // namespace korvex::relaybox::ui
