// The rotator program: what it plugs into the framework's start-up and shutdown. One source for
// the three port builds; the build record tells them apart.
#pragma once

#include <QPointer>
#include <memory>

#include "framework/app/DriverHooks.h"
#include "rotator/core/RotatorBuild.h"

namespace korvex {
class DriverWindows;
}

namespace korvex::rotator {

class OuterWorldControl;
class RotatorDevice;
class RotatorInicio;
struct RotatorState;
namespace ui {
class frmHandBox;
class frmSetup;
struct RotatorUiContext;
}  // namespace ui

// Implements the framework's start-up and shutdown hooks for one rotator build, owning every
// object it creates.
class RotatorProgram final : public DriverHooks {
  public:
    explicit RotatorProgram(const RotatorBuild& build);
    ~RotatorProgram() override;

    QWidget& LoadHandBox(DriverContext& ctx) override;
    void LoadSettings() override;
    void ConfigureController() override;
    std::vector<std::shared_ptr<const com::DeviceClass>> DeviceClasses() override;
    void LoadSetupDialog() override;
    void RefreshDisplay() override;
    void Poll() override;
    void LanguageFollowed() override;
    void ShowPoll(OWCSub::Comms comms) override;
    void HaltIfMoving() override;
    void UnloadWindows() override;
    void SaveOnShutdown() override;

    // Both accessors return null until LoadHandBox or LoadSetupDialog has run.
    ui::frmHandBox* HandBox() const { return handBox_.get(); }
    ui::frmSetup* Setup() const { return setup_.get(); }

  private:
    void ShowSetup();

    // Held by reference, so the build record must outlive the program.
    const RotatorBuild& build_;
    // Set by LoadHandBox; DeviceClasses uses it and needs that call first.
    DriverContext* ctx_ = nullptr;
    // Owned here; the later objects hold references into the state, so it must outlive them.
    std::unique_ptr<RotatorState> state_;
    std::unique_ptr<OuterWorldControl> owc_;
    std::unique_ptr<RotatorInicio> inicio_;
    std::unique_ptr<RotatorDevice> device_;
    std::unique_ptr<ui::RotatorUiContext> uiCtx_;
    std::unique_ptr<DriverWindows> windows_;
    std::unique_ptr<ui::frmHandBox> handBox_;
    std::unique_ptr<ui::frmSetup> setup_;
};

}  // namespace korvex::rotator
