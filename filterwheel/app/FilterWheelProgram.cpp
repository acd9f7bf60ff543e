#include "filterwheel/app/FilterWheelProgram.h"

#include "filterwheel/core/FilterWheelConstants.h"
#include "filterwheel/core/FilterWheelDevice.h"
#include "filterwheel/core/FilterWheelSettings.h"
#include "filterwheel/core/OuterWorldControl.h"
#include "filterwheel/device/FilterWheelClass.h"
#include "filterwheel/ui/FilterWheelUiContext.h"
#include "filterwheel/ui/ShowSetup.h"
#include "filterwheel/ui/frmCalibration.h"
#include "filterwheel/ui/frmHandBox.h"
#include "filterwheel/ui/frmSetup.h"
#include "framework/app/DriverContext.h"
#include "framework/ui/SetupRunner.h"

namespace korvex::filterwheel {

FilterWheelProgram::FilterWheelProgram() = default;

// Windows go before the state they show.
FilterWheelProgram::~FilterWheelProgram() {
    setup_.reset();
    handBox_.reset();
}

QWidget& FilterWheelProgram::LoadHandBox(DriverContext& ctx) {
    ctx_ = &ctx;
    ctx.state.AlwaysOnTop = false;
    owc_ = std::make_unique<OuterWorldControl>(state_, ctx.link, ctx.constants.port, ctx.settings,
                                               ctx.owc, ctx.loop);
    owc_->SetReportSlip([this](const QString& text) { ReportSlip(text); });
    device_ = std::make_unique<FilterWheelDevice>(state_, *owc_, ctx.link, ctx.spy,
                                                  ctx.state.VersionText);
    // A client's SetupDialog: refused where no one can see the window.
    device_->SetShowCalibration([this] {
        korvex::ui::CheckSomeoneCanSeeTheDialog(QString::fromLatin1(kErrorSource));
        ShowCalibration();
    });
    uiCtx_.reset(new ui::FilterWheelUiContext{state_, *owc_, ctx.loop, ctx.state, ctx.texts,
                                              ctx.language, ctx.boxes, ctx.settings});
    SetSlotDefaults(state_);
    handBox_ = std::make_unique<ui::frmHandBox>(*uiCtx_);
    QObject::connect(handBox_.get(), &ui::frmHandBox::SetupRequested, handBox_.get(),
                     [this] { ShowSetup(); });
    QObject::connect(handBox_.get(), &ui::frmHandBox::CalibrationRequested, handBox_.get(),
                     [this] { ShowCalibration(); });
    return *handBox_;
}

void FilterWheelProgram::LoadSettings() {
    ReadSettings(ctx_->settings, state_);
    state_.slotMoveInProgress = false;
    handBox_->RefreshSlotButtons();
}

// OpenLink when the link is up, every fresh connection, and a link reopened by a tick.
void FilterWheelProgram::ConfigureController() {
    owc_->ConfigureWheel();
    handBox_->RefreshSlotButtons();
}

std::vector<std::shared_ptr<const com::DeviceClass>> FilterWheelProgram::DeviceClasses() {
    return {
        MakeFilterWheelClass(QString::fromLatin1(kProgId), *device_, ctx_->texts, ctx_->language)};
}

void FilterWheelProgram::LoadSetupDialog() { setup_ = std::make_unique<ui::frmSetup>(*uiCtx_); }

void FilterWheelProgram::RefreshDisplay() { handBox_->RefreshSlotButtons(); }

// A search run started by the connection at start-up needs the fast tick from the first one.
std::optional<int> FilterWheelProgram::PollIntervalMs() {
    if (state_.slotMoveInProgress && state_.operatingMode == mode::Atik) return kSearchIntervalMs;
    return std::nullopt;
}

void FilterWheelProgram::BeforeCheck() { owc_->BeforeCheck(); }

void FilterWheelProgram::Poll() { owc_->PollWheel(); }

void FilterWheelProgram::LanguageFollowed() { handBox_->LanguageFollowed(); }

void FilterWheelProgram::ShowPoll(OWCSub::Comms) {
    owc_->AfterPoll();
    handBox_->ShowPolled();
    if (uiCtx_->calibration) uiCtx_->calibration->ShowPolled();
}

void FilterWheelProgram::HaltIfMoving() { owc_->HaltForClose(); }

void FilterWheelProgram::UnloadWindows() {
    if (uiCtx_ && uiCtx_->calibration) uiCtx_->calibration->reject();
    if (setup_) setup_->hide();
}

void FilterWheelProgram::SaveOnShutdown() { SaveSettings(ctx_->settings, state_); }

void FilterWheelProgram::ShowSetup() {
    if (handBox_ && setup_) ui::ShowSetup(*handBox_, *setup_, *uiCtx_);
}

void FilterWheelProgram::ShowCalibration() {
    if (handBox_) ui::ShowCalibration(*handBox_, *uiCtx_);
}

// Started by the user: the message box. Started by the bus the report raises, with no client
// call to receive it: it is traced and kept for the next client call that asks for a position.
void FilterWheelProgram::ReportSlip(const QString& text) {
    try {
        ctx_->errores.ReportError(err::WheelSlip, text, QString());
    } catch (const KorvexError& e) {
        ctx_->Trace(QStringLiteral("Filter wheel: ") + text);
        state_.pendingSlipError = e;
    }
}

}  // namespace korvex::filterwheel
