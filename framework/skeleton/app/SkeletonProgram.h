// The skeleton program: what it plugs into the framework's start-up, main loop and shutdown.
#pragma once

#include <memory>

#include "framework/app/DriverHooks.h"
#include "framework/skeleton/core/SkeletonState.h"

namespace korvex::skeleton {

class OuterWorldControl;
class SkeletonDevice;
namespace ui {
class frmHandBox;
struct SkeletonUiContext;
}  // namespace ui

// Owns every object the hooks use; LoadHandBox creates all of them.
class SkeletonProgram final : public DriverHooks {
  public:
    SkeletonProgram();
    ~SkeletonProgram() override;

    QWidget& LoadHandBox(DriverContext& ctx) override;
    void LoadSettings() override;
    void ConfigureController() override;
    std::vector<std::shared_ptr<const com::DeviceClass>> DeviceClasses() override;
    void RefreshDisplay() override;
    void Poll() override;
    void ShowPoll(OWCSub::Comms comms) override;
    void HaltIfMoving() override;
    void SaveOnShutdown() override;

  private:
    // Set by LoadHandBox; the other hooks dereference it, so they need that call to have run
    // first.
    DriverContext* ctx_ = nullptr;
    // Declared before the objects that hold references to it, so it is destroyed after them.
    SkeletonState state_;
    std::unique_ptr<OuterWorldControl> owc_;
    std::unique_ptr<SkeletonDevice> device_;
    std::unique_ptr<ui::SkeletonUiContext> uiCtx_;
    std::unique_ptr<ui::frmHandBox> handBox_;
};

}  // namespace korvex::skeleton
