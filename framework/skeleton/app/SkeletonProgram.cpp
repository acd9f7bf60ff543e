/*
 * Implements the skeleton's framework hooks. LoadHandBox builds the hardware layer, the device,
 * the UI context and the hand box in that order, each taking references to the shared state and to
 * the objects before it, and it keeps the DriverContext. Every other hook uses these objects, so
 * LoadHandBox must come first.
 */
#include "framework/skeleton/app/SkeletonProgram.h"

#include "framework/app/DriverContext.h"
#include "framework/skeleton/core/OuterWorldControl.h"
#include "framework/skeleton/core/SkeletonConstants.h"
#include "framework/skeleton/core/SkeletonDevice.h"
#include "framework/skeleton/core/SkeletonSettings.h"
#include "framework/skeleton/device/SkeletonClass.h"
#include "framework/skeleton/ui/frmHandBox.h"

namespace korvex::skeleton {

SkeletonProgram::SkeletonProgram() = default;

// The window goes before the state it shows.
SkeletonProgram::~SkeletonProgram() { handBox_.reset(); }

QWidget& SkeletonProgram::LoadHandBox(DriverContext& ctx) {
    ctx_ = &ctx;
    owc_ = std::make_unique<OuterWorldControl>(state_, ctx.link, ctx.constants.port, ctx.settings);
    device_ =
        std::make_unique<SkeletonDevice>(state_, *owc_, ctx.link, ctx.spy, ctx.state.VersionText);
    uiCtx_.reset(new ui::SkeletonUiContext{state_, *owc_, ctx.state, ctx.texts, ctx.language});
    handBox_ = std::make_unique<ui::frmHandBox>(*uiCtx_);
    return *handBox_;
}

void SkeletonProgram::LoadSettings() { ReadSettings(ctx_->settings, state_); }

void SkeletonProgram::ConfigureController() { owc_->ConfigureController(); }

// Each call builds a new class object, and all of them sit over the same device_.
std::vector<std::shared_ptr<const com::DeviceClass>> SkeletonProgram::DeviceClasses() {
    return {MakeSkeletonClass(QString::fromLatin1(kProgId), *device_, ctx_->texts, ctx_->language)};
}

void SkeletonProgram::RefreshDisplay() { handBox_->ShowPolled(); }

void SkeletonProgram::Poll() { owc_->PollController(); }

void SkeletonProgram::ShowPoll(OWCSub::Comms) { handBox_->ShowPolled(); }

// Halt is sent only when the state records a move under way.
void SkeletonProgram::HaltIfMoving() {
    if (state_.moving) owc_->Halt();
}

void SkeletonProgram::SaveOnShutdown() { SaveSettings(ctx_->settings, state_); }

}  // namespace korvex::skeleton
