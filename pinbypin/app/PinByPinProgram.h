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
    void SaveOnShutdown() override;

  private:
    void ShowSetup();

    DriverContext* ctx_ = nullptr;
    PinByPinState state_;
    std::unique_ptr<OuterWorldControl> owc_;
    std::unique_ptr<PinControl> control_;
    std::unique_ptr<PinByPinDevice> device_;
    std::unique_ptr<ui::PinByPinUiContext> uiCtx_;
    std::unique_ptr<ui::frmHandBox> handBox_;
};

}  // namespace korvex::pinbypin
