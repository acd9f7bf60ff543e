#include "focuser/app/FocuserProgram.h"

#include "focuser/core/FocuserConstants.h"
#include "focuser/core/FocuserDevice.h"
#include "focuser/core/FocuserInicio.h"
#include "focuser/core/FocuserProfiles.h"
#include "focuser/core/FocuserSettings.h"
#include "focuser/core/FocuserState.h"
#include "focuser/core/OuterWorldControl.h"
#include "focuser/core/TempCompensation.h"
#include "focuser/device/FocuserClass.h"
#include "focuser/ui/FocuserUiContext.h"
#include "focuser/ui/FocuserWindowTexts.h"
#include "focuser/ui/dlgAskString.h"
#include "focuser/ui/frmHandBox.h"
#include "focuser/ui/frmSetup.h"
#include "focuser/ui/frmTempCompProfile.h"
#include "framework/app/DriverContext.h"
#include "framework/app/DriverWindows.h"
#include "framework/core/KorvexError.h"
#include "framework/ui/SetupRunner.h"
#include "framework/ui/TopmostAndUrl.h"

namespace korvex::focuser {

FocuserProgram::FocuserProgram() = default;

// Windows go before the state they show.
FocuserProgram::~FocuserProgram() {
    setup_.reset();
    profileEditor_.reset();
    prompt_.reset();
    handBox_.reset();
    windows_.reset();
}

QWidget& FocuserProgram::LoadHandBox(DriverContext& ctx) {
    ctx_ = &ctx;
    // Start-up's first step after the attachment that reaches the driver.
    ctx.Trace(QStringLiteral("ASCOM: arranca main"));
    state_ = std::make_unique<FocuserState>();
    owc_ = std::make_unique<OuterWorldControl>(*state_, ctx.link, ctx.spy, ctx.settings,
                                               ctx.constants.port);
    inicio_ = std::make_unique<FocuserInicio>(*state_, ctx.settings, *owc_);
    compensation_ = std::make_unique<TempCompensation>(*state_, *owc_, ctx.boxes, ctx.texts);
    // Until the end of start-up the compensation box's handler does nothing.
    compensation_->SetStarting(true);
    profiles_ = std::make_unique<FocuserProfiles>(*state_, ctx.settings, *inicio_, *owc_, ctx.boxes,
                                                  ctx.texts);
    device_ =
        std::make_unique<FocuserDevice>(*state_, *owc_, ctx.link, ctx.spy, ctx.state.VersionText);
    device_->SetShowSetup([this] {
        korvex::ui::CheckSomeoneCanSeeTheDialog(QString::fromLatin1(kErrorSource));
        ShowSetup();
    });
    uiCtx_.reset(new ui::FocuserUiContext{*state_, *owc_, *inicio_, *compensation_, *profiles_,
                                          ctx.loop, ctx.state, ctx.texts, ctx.language, ctx.boxes});
    windows_ =
        std::make_unique<DriverWindows>(ctx, ui::FocuserCallSpyTexts(), ui::FocuserAboutTexts(),
                                        QString::fromLatin1(kRegistrationDescription));
    handBox_ = std::make_unique<ui::frmHandBox>(*uiCtx_);
    device_->SetTempCompBox([this](bool ticked, bool activate) {
        // A failed activation asked by a client on a program without a screen is traced.
        bool seen = true;
        try {
            korvex::ui::CheckSomeoneCanSeeTheDialog(QString::fromLatin1(kErrorSource));
        } catch (const KorvexError&) {
            seen = false;
        }
        if (!seen) {
            compensation_->SetQuietReport([this](const QString& text) {
                ctx_->Trace(QStringLiteral("ASCOM: TempComp not activated: ") +
                            QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
            });
        }
        handBox_->SetTempComp(ticked, activate);
        compensation_->SetQuietReport({});
    });
    QObject::connect(handBox_.get(), &ui::frmHandBox::SetupRequested, handBox_.get(),
                     [this] { ShowSetup(); });
    QObject::connect(handBox_.get(), &ui::frmHandBox::ProfilesRequested, handBox_.get(),
                     [this] { ShowProfiles(); });
    QObject::connect(handBox_.get(), &ui::frmHandBox::AboutRequested, handBox_.get(),
                     [this] { windows_->OpenAbout(handBox_.get()); });
    return *handBox_;
}

// The settings come with the profile editor's load (LoadSetupDialog); here only what is not
// stored starts.
void FocuserProgram::LoadSettings() {
    state_->isMoving = false;
    state_->tempCompActive = false;
    state_->compTickCount = kCompTicksAtStart;
}

void FocuserProgram::ConfigureController() { owc_->ConfigureController(); }

std::vector<std::shared_ptr<const com::DeviceClass>> FocuserProgram::DeviceClasses() {
    return {MakeFocuserClass(QString::fromLatin1(kProgId), *device_, ctx_->texts, ctx_->language,
                             ctx_->state)};
}

void FocuserProgram::UpdateRegistrationVersion(const DriverSettings& settings,
                                               const QString& version) {
    UpgradeRegistrationVersion(settings, version);
}

// The profile editor's load selects the stored profile and so loads the settings; then the
// configuration dialog and the prompt.
void FocuserProgram::LoadSetupDialog() {
    prompt_ = std::make_unique<ui::dlgAskString>(*uiCtx_);
    profiles_->Load();
    profileEditor_ = std::make_unique<ui::frmTempCompProfile>(*uiCtx_, *prompt_);
    setup_ = std::make_unique<ui::frmSetup>(*uiCtx_);
}

// Start-up's refresh. The sensors are read first: a client's first Temperature, or a relative
// compensation switched on before the first tick, would otherwise take 0 degrees for a reading.
void FocuserProgram::RefreshDisplay() {
    if (owc_->LinkUp()) owc_->ReadTemperatures();
    inicio_->RefreshDisplay();
    handBox_->ShowStartValues();
}

void FocuserProgram::AfterStart() {
    compensation_->SetStarting(false);
    state_->innerMark = -1;
    state_->outerMark = -1;
    ctx_->Trace(QStringLiteral("ASCOM: fin main"));
}

// The hand box shows the tick's readings before the compensation step runs.
void FocuserProgram::Poll() {
    PollTick(*state_, *owc_, *compensation_, [this] { handBox_->ShowPolled(); });
}

void FocuserProgram::LanguageFollowed() { handBox_->LanguageFollowed(); }

// With the link down: "N.C." and "NO CONN" (with the link up the poll has shown its readings).
void FocuserProgram::ShowPoll(OWCSub::Comms) {
    if (!owc_->LinkUp()) handBox_->ShowPolled();
}

void FocuserProgram::HaltIfMoving() {
    if (state_ && state_->isMoving) owc_->FocuserHalt();
}

// The profile editor's unload stores its points, the settings and the profile list.
void FocuserProgram::UnloadWindows() {
    if (setup_) setup_->hide();
    if (profiles_) profiles_->Close();
    if (profileEditor_) profileEditor_->hide();
    if (prompt_) prompt_->hide();
    if (windows_) windows_->Unload();
}

void FocuserProgram::SaveOnShutdown() { inicio_->SavePosition(); }

void FocuserProgram::ShowSetup() {
    if (handBox_ && setup_) ui::ShowSetup(*handBox_, *setup_, *uiCtx_);
}

// Modal and topmost over a disabled hand box; the display refreshed when it closes.
void FocuserProgram::ShowProfiles() {
    if (!profileEditor_ || profileEditor_->isVisible()) return;
    handBox_->setEnabled(false);
    profileEditor_->ShowLists();
    korvex::ui::SetAlwaysOnTop(*profileEditor_, true);
    profileEditor_->exec();
    handBox_->setEnabled(true);
    inicio_->RefreshDisplay();
}

}  // namespace korvex::focuser
