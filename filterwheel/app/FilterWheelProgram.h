// The filter wheel program: what it plugs into the framework's start-up, main loop and
// shutdown.
#pragma once

#include <memory>

#include "filterwheel/core/FilterWheelState.h"
#include "framework/app/DriverHooks.h"

namespace korvex::filterwheel {

class OuterWorldControl;
class FilterWheelDevice;
namespace ui {
class frmHandBox;
class frmSetup;
struct FilterWheelUiContext;
}  // namespace ui

// Plugs the filter wheel into the framework's DriverHooks, so the framework calls these overrides
// at start-up, in its main loop and at shutdown.
class FilterWheelProgram final : public DriverHooks {
  public:
    FilterWheelProgram();
    ~FilterWheelProgram() override;

    QWidget& LoadHandBox(DriverContext& ctx) override;
    void LoadSettings() override;
    void ConfigureController() override;
    std::vector<std::shared_ptr<const com::DeviceClass>> DeviceClasses() override;
    void LoadSetupDialog() override;
    void RefreshDisplay() override;
    std::optional<int> PollIntervalMs() override;
    void BeforeCheck() override;
    void Poll() override;
    void LanguageFollowed() override;
    void ShowPoll(OWCSub::Comms comms) override;
    void HaltIfMoving() override;
    void UnloadWindows() override;
    void SaveOnShutdown() override;

    FilterWheelState& State() { return state_; }
    // Null while handBox_ holds no window.
    ui::frmHandBox* HandBox() { return handBox_.get(); }

  private:
    void ShowSetup();
    void ShowCalibration();
    void ReportSlip(const QString& text);

    // Starts null.
    DriverContext* ctx_ = nullptr;
    // Declared before owc_ and device_: members are destroyed in reverse order, so both objects,
    // which hold references to this state, are destroyed before it.
    FilterWheelState state_;
    // Declared before device_, which holds a reference to it, so device_ is destroyed first.
    std::unique_ptr<OuterWorldControl> owc_;
    std::unique_ptr<FilterWheelDevice> device_;
    std::unique_ptr<ui::FilterWheelUiContext> uiCtx_;
    std::unique_ptr<ui::frmHandBox> handBox_;
    std::unique_ptr<ui::frmSetup> setup_;
};

}  // namespace korvex::filterwheel
