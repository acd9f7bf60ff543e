// The relay box program: what it plugs into the framework's start-up, main loop and shutdown.
#pragma once

#include <memory>

#include "framework/app/DriverHooks.h"
#include "relaybox/core/RelayBoxState.h"

namespace korvex::relaybox {

// Forward declarations are enough because these are only held by unique_ptr and the destructor is
// defined where the full types are included.
class DomeDevice;
class HelpDevice;
class OuterWorldControl;
class RelayBoxControl;
class ScriptRunner;
class SwitchDevice;
namespace ui {
class frmHandBox;
class LogWindow;
class SettingsDialogs;
struct RelayBoxUiContext;
}  // namespace ui

class RelayBoxProgram final : public DriverHooks {
  public:
    RelayBoxProgram();
    ~RelayBoxProgram() override;

    QWidget& LoadHandBox(DriverContext& ctx) override;
    void LoadSettings() override;
    void ConfigureController() override;
    std::vector<std::shared_ptr<const com::DeviceClass>> DeviceClasses() override;
    void RefreshDisplay() override;
    void CreateExtraWindows() override;
    std::optional<int> PollIntervalMs() override;
    void Poll() override;
    void LanguageFollowed() override;
    void ShowPoll(OWCSub::Comms comms) override;
    void UnloadWindows() override;
    void SaveOnShutdown() override;

  private:
    // Null until LoadHandBox; every later hook dereferences it.
    DriverContext* ctx_ = nullptr;
    // Declared before every owned object, so it is destroyed after all of them, since members are
    // destroyed in reverse order.
    RelayBoxState state_;
    std::unique_ptr<OuterWorldControl> owc_;
    std::unique_ptr<ScriptRunner> scripts_;
    std::unique_ptr<RelayBoxControl> control_;
    std::unique_ptr<ui::LogWindow> log_;
    std::unique_ptr<DomeDevice> dome_;
    std::unique_ptr<SwitchDevice> switch_;
    std::unique_ptr<HelpDevice> help_;
    std::unique_ptr<ui::RelayBoxUiContext> uiCtx_;
    std::unique_ptr<ui::frmHandBox> handBox_;
    // Declared last, so the dialogs are destroyed first even without the destructor's explicit
    // resets.
    std::unique_ptr<ui::SettingsDialogs> dialogs_;
};

}  // namespace korvex::relaybox
