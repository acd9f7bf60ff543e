#include "pinbypin/app/PinByPinProgram.h"

#include "framework/app/DriverContext.h"
#include "framework/ui/SetupRunner.h"
#include "pinbypin/core/OuterWorldControl.h"
#include "pinbypin/core/PinByPinConstants.h"
#include "pinbypin/core/PinByPinDevice.h"
#include "pinbypin/core/PinByPinSettings.h"
#include "pinbypin/core/PinControl.h"
#include "pinbypin/device/PinByPinClass.h"
#include "pinbypin/ui/PinByPinUiContext.h"
#include "pinbypin/ui/ShowSetup.h"
#include "pinbypin/ui/frmHandBox.h"
#include "pinbypin/ui/frmSetup.h"

namespace korvex::pinbypin {

PinByPinProgram::PinByPinProgram() = default;

// The windows go before the state they show.
PinByPinProgram::~PinByPinProgram() {
    setup_.reset();
    handBox_.reset();
}

QWidget& PinByPinProgram::LoadHandBox(DriverContext& ctx) {
    ctx_ = &ctx;
    ctx.state.AlwaysOnTop = false;
    owc_ = std::make_unique<OuterWorldControl>(state_, ctx.link, ctx.constants.port);
    control_ = std::make_unique<PinControl>(state_, *owc_);
    device_ = std::make_unique<PinByPinDevice>(state_, ctx.link, ctx.spy, ctx.state.VersionText);
    // A client's SetupDialog: refused where no one can see the dialog.
    device_->SetShowSetup([this] {
        korvex::ui::CheckSomeoneCanSeeTheDialog(QString::fromLatin1(kErrorSource));
        ShowSetup();
    });
    uiCtx_.reset(new ui::PinByPinUiContext{state_, *control_, ctx.state, ctx.texts, ctx.language,
                                           ctx.boxes, ctx.loop, ctx.settings});
    handBox_ = std::make_unique<ui::frmHandBox>(*uiCtx_);
    device_->SetOnModeForced([this](int) { handBox_->SelectModes(); });
    QObject::connect(handBox_.get(), &ui::frmHandBox::SetupRequested, handBox_.get(),
                     [this] { ShowSetup(); });
    return *handBox_;
}

// Registered nowhere, the program still keeps "RegVer" up to date before reading its pins.
void PinByPinProgram::LoadSettings() {
    UpdateRegistrationVersion(ctx_->settings, ctx_->state.VersionText);
    ReadSettings(ctx_->settings, state_);
    handBox_->SelectModes();
}

// Called by OpenLink when the link is up and on every fresh connection.
void PinByPinProgram::ConfigureController() { owc_->ConfigureController(); }

std::vector<std::shared_ptr<const com::DeviceClass>> PinByPinProgram::DeviceClasses() {
    return {MakePinByPinClass(QString::fromLatin1(kProgId), *device_, ctx_->texts, ctx_->language)};
}

void PinByPinProgram::RefreshDisplay() { handBox_->SetFrameCaptions(); }

void PinByPinProgram::Poll() { control_->PollTick(true); }

void PinByPinProgram::LanguageFollowed() { handBox_->LanguageFollowed(); }

// The pin loop counts its phase on every tick, also while the reconnection check finds the
// link down (then without reading the sensors).
void PinByPinProgram::ShowPoll(OWCSub::Comms comms) {
    if (comms == OWCSub::Comms::Down) control_->PollTick(false);
    handBox_->ShowPolled();
}

// Before the link is closed: pin by pin the output off, then its six values; then the offset.
void PinByPinProgram::BeforeLinkCloses() {
    for (int i = 0; i < kPins; ++i) {
        owc_->SetPinOutput(i, 0);
        SavePinSettings(ctx_->settings, state_, i);
    }
    SaveIntOffset(ctx_->settings, state_);
}

void PinByPinProgram::SaveOnShutdown() { SaveIsV2(ctx_->settings, state_); }

// Shutdown closes an open dialog through its Cancel; the code that runs it unloads it.
void PinByPinProgram::UnloadWindows() {
    if (setup_) setup_->reject();
}

void PinByPinProgram::ShowSetup() {
    if (setup_ || !handBox_) return;
    setup_ = std::make_unique<ui::frmSetup>(*uiCtx_);
    ui::ShowSetup(*handBox_, *setup_, *uiCtx_);
    setup_.reset();
}

}  // namespace korvex::pinbypin
