/*
 * Builds the rotator's objects when the framework loads the control window and forwards each
 * start-up, poll and shutdown hook to them. LoadHandBox creates the state first, then
 * OuterWorldControl, RotatorInicio and RotatorDevice over it, the UI context, the shared windows
 * and the control window, and connects the window's setup and about requests. Most other hooks use
 * these objects without checking, so they need LoadHandBox to have run; HaltIfMoving and ShowSetup
 * check first. LoadSetupDialog creates the setup window on its own, and ShowSetup does nothing
 * until it exists.
 */
#include "rotator/app/RotatorProgram.h"

#include "framework/app/DriverContext.h"
#include "framework/app/DriverWindows.h"
#include "framework/ui/SetupRunner.h"
#include "framework/ui/frmAbout.h"
#include "rotator/core/OuterWorldControl.h"
#include "rotator/core/RotatorDevice.h"
#include "rotator/core/RotatorInicio.h"
#include "rotator/core/RotatorState.h"
#include "rotator/device/RotatorClass.h"
#include "rotator/ui/RotatorWindowTexts.h"
#include "rotator/ui/ShowSetup.h"
#include "rotator/ui/frmHandBox.h"
#include "rotator/ui/frmSetup.h"

namespace korvex::rotator {

RotatorProgram::RotatorProgram(const RotatorBuild& build) : build_(build) {}

// Windows go before the state they show.
RotatorProgram::~RotatorProgram() {
    // The explicit resets keep this order even if the members are reordered.
    setup_.reset();
    handBox_.reset();
    windows_.reset();
}

QWidget& RotatorProgram::LoadHandBox(DriverContext& ctx) {
    ctx_ = &ctx;
    // Each object below takes references to those made before it, so the order of creation
    // matters.
    state_ = std::make_unique<RotatorState>();
    owc_ = std::make_unique<OuterWorldControl>(*state_, ctx.link, build_, ctx.spy, ctx.settings);
    inicio_ = std::make_unique<RotatorInicio>(*state_, ctx.settings, *owc_, ctx.boxes, ctx.texts);
    device_ =
        std::make_unique<RotatorDevice>(*state_, *owc_, ctx.link, ctx.spy, ctx.state.VersionText);
    // A client's SetupDialog: refused where no one can see the dialog.
    device_->SetShowSetup([this] {
        // The check comes before the dialog opens, so a client's request is refused first where no
        // one can see the dialog.
        korvex::ui::CheckSomeoneCanSeeTheDialog(QString::fromLatin1(kErrorSource));
        ShowSetup();
    });
    uiCtx_.reset(new ui::RotatorUiContext{*state_, *owc_, *inicio_, ctx.owc, ctx.loop, ctx.state,
                                          ctx.texts, ctx.language, ctx.boxes});

    windows_ =
        std::make_unique<DriverWindows>(ctx, ui::RotatorCallSpyTexts(), ui::RotatorAboutTexts(),
                                        QString::fromLatin1(build_.registrationDescription));

    handBox_ = std::make_unique<ui::frmHandBox>(*uiCtx_);
    // With the control window as the connection context, Qt drops these connections when that
    // window is destroyed.
    QObject::connect(handBox_.get(), &ui::frmHandBox::SetupRequested, handBox_.get(),
                     [this] { ShowSetup(); });
    QObject::connect(handBox_.get(), &ui::frmHandBox::AboutRequested, handBox_.get(),
                     [this] { windows_->OpenAbout(handBox_.get()); });
    // The framework receives the control window; this object keeps ownership of it.
    return *handBox_;
}

void RotatorProgram::LoadSettings() { inicio_->LoadSettings(); }

void RotatorProgram::ConfigureController() { owc_->ConfigureController(); }

std::vector<std::shared_ptr<const com::DeviceClass>> RotatorProgram::DeviceClasses() {
    // Each call builds a new device class over the same device object.
    return {MakeRotatorClass(QString::fromLatin1(build_.progId), *device_, ctx_->texts,
                             ctx_->language)};
}

void RotatorProgram::LoadSetupDialog() { setup_ = std::make_unique<ui::frmSetup>(*uiCtx_); }

void RotatorProgram::RefreshDisplay() { inicio_->RefreshDisplay(); }

void RotatorProgram::Poll() { owc_->PollController(); }

void RotatorProgram::LanguageFollowed() { handBox_->LanguageFollowed(); }

// Only the control window's display is refreshed; which link was polled is not used.
void RotatorProgram::ShowPoll(OWCSub::Comms) { handBox_->ShowPolled(); }

void RotatorProgram::HaltIfMoving() {
    // Checking the state lets this run safely before LoadHandBox or after its objects are gone.
    if (state_ && state_->moving) owc_->HaltRotator();
}

void RotatorProgram::UnloadWindows() {
    // The setup window is only hidden here; it is destroyed with the program.
    if (setup_) setup_->hide();
    if (windows_) windows_->Unload();
}

void RotatorProgram::SaveOnShutdown() {
    // The position is saved before the rest of the settings.
    inicio_->SavePosition();
    inicio_->SaveSettings();
}

void RotatorProgram::ShowSetup() {
    // Setup requests can arrive before LoadSetupDialog; until then they are ignored.
    if (handBox_ && setup_) ui::ShowSetup(*handBox_, *setup_, *uiCtx_);
}

}  // namespace korvex::rotator
