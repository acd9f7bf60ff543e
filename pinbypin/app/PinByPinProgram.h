// The pin-by-pin program: what it plugs into the framework's start-up, main loop and shutdown.
#pragma once

#include <memory>

#include "framework/app/DriverHooks.h"
#include "pinbypin/core/PinByPinState.h"

namespace korvex::pinbypin {

class OuterWorldControl;
class PinControl;
class PinByPinDevice;
namespace ui {
class frmHandBox;
class frmSetup;
struct PinByPinUiContext;
}  // namespace ui

class PinByPinProgram final : public DriverHooks {
  public:
    PinByPinProgram();
    ~PinByPinProgram() override;

    QWidget& LoadHandBox(DriverContext& ctx) override;
    void LoadSettings() override;
    void ConfigureController() override;
    std::vector<std::shared_ptr<const com::DeviceClass>> DeviceClasses() override;
    void RefreshDisplay() override;
    void Poll() override;
    void LanguageFollowed() override;
    void ShowPoll(OWCSub::Comms comms) override;
    void BeforeLinkCloses() override;
    void UnloadWindows() override;
    void SaveOnShutdown() override;

    ui::frmHandBox* HandBox() const { return handBox_.get(); }
    // The configuration dialog while it is open, else null.
    ui::frmSetup* Setup() const { return setup_.get(); }

  private:
    // Loads, runs and unloads the configuration dialog; nothing while it is already open.
    void ShowSetup();

    DriverContext* ctx_ = nullptr;
    PinByPinState state_;
    std::unique_ptr<OuterWorldControl> owc_;
    std::unique_ptr<PinControl> control_;
    std::unique_ptr<PinByPinDevice> device_;
    std::unique_ptr<ui::PinByPinUiContext> uiCtx_;
    std::unique_ptr<ui::frmHandBox> handBox_;
    std::unique_ptr<ui::frmSetup> setup_;
};

}  // namespace korvex::pinbypin
