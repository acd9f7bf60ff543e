// The script log as the helper and the control window reach it: the one frmLog of the process,
// created again (empty, hidden, captioned "Log") by any call made while none exists.
#pragma once

#include "framework/ui/SingleWindow.h"
#include "relaybox/core/LogLines.h"
#include "relaybox/ui/frmLog.h"

namespace korvex::relaybox::ui {

class LogWindow final : public ScriptLog {
  public:
    // The window, created when none is loaded.
    frmLog& Window();
    // The loaded window or null.
    frmLog* Loaded() const { return holder_.Window(); }
    // Shutdown: closes and deletes the window, if any.
    void Unload() { holder_.Unload(); }

    void Clear() override { Window().Clear(); }
    void AddLine(const QString& text) override { Window().AddLine(text); }
    void UpdateLine(const QString& text) override { Window().UpdateLine(text); }
    void AddToLine(const QString& text) override { Window().AddToLine(text); }
    void SetForeColor(int32_t colour) override { Window().SetForeColor(colour); }
    void SetBackColor(int32_t colour) override { Window().SetBackColor(colour); }
    void SetBold(bool bold) override { Window().SetBold(bold); }
    void Show() override;
    void Hide() override { Window().hide(); }

  private:
    korvex::ui::SingleWindow<frmLog> holder_;
};

}  // namespace korvex::relaybox::ui
