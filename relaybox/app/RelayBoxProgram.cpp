/*
 * Connects the relay box to the driver framework's start-up, main loop and shutdown hooks.
 * LoadHandBox must run first: it keeps the context and builds, in dependency order, the
 * outer-world control, script runner, control, log window, the three devices and the hand box, all
 * sharing one RelayBoxState. The other hooks dereference ctx_ and these objects unchecked.
 * Settings, extra windows, polling and shutdown then read or update that state and refresh the
 * hand box. Destruction removes the windows before the objects they show.
 */
#include "relaybox/app/RelayBoxProgram.h"

#include "framework/app/DriverContext.h"
#include "relaybox/core/DomeDevice.h"
#include "relaybox/core/HelpDevice.h"
#include "relaybox/core/OuterWorldControl.h"
#include "relaybox/core/RelayBoxConstants.h"
#include "relaybox/core/RelayBoxControl.h"
#include "relaybox/core/RelayBoxSettings.h"
#include "relaybox/core/ScriptRunner.h"
#include "relaybox/core/SwitchDevice.h"
#include "relaybox/device/RelayBoxClasses.h"
#include "relaybox/ui/LogWindow.h"
#include "relaybox/ui/RelayBoxUiContext.h"
#include "relaybox/ui/SettingsDialogs.h"
#include "relaybox/ui/frmHandBox.h"

namespace korvex::relaybox {

// ctx_ starts null and every owned object starts empty until LoadHandBox.
RelayBoxProgram::RelayBoxProgram() = default;

// The windows go before the state they show.
RelayBoxProgram::~RelayBoxProgram() {
    // The dialogs go first because their callback calls into handBox_.
    dialogs_.reset();
    handBox_.reset();
    // log_ is null when LoadHandBox never ran.
    if (log_) log_->Unload();
}

QWidget& RelayBoxProgram::LoadHandBox(DriverContext& ctx) {
    // Kept as a raw pointer, so the context must outlive this program object.
    ctx_ = &ctx;
    const int32_t port = ctx.constants.port;
    // Scripts inherit it and know which helper to call (Corrindale.Help or Ashgrove.Help).
    qputenv("KORVEX_HELPER", NamesForPort(port).helpProgId.toUtf8());
    owc_ = std::make_unique<OuterWorldControl>(state_, ctx.link, port);
    scripts_ = std::make_unique<ScriptRunner>(ctx.launcher, ScriptRunner::DefaultFolders(),
                                              [&ctx](const QString& line) { ctx.Trace(line); });
    // Needs owc_ and scripts_ already built, as the order above ensures.
    control_ = std::make_unique<RelayBoxControl>(state_, *owc_, *scripts_, ctx.boxes, ctx.texts);
    // Before the settings: helper tables, tick, change memory, firmware message.
    control_->ResetForStart();
    log_ = std::make_unique<ui::LogWindow>();
    const QString version = ctx.state.VersionText;
    dome_ = std::make_unique<DomeDevice>(state_, ctx.link, ctx.spy, version, *scripts_);
    switch_ = std::make_unique<SwitchDevice>(ctx.link, ctx.spy, version);
    help_ = std::make_unique<HelpDevice>(state_, *owc_, *log_, ctx.link, ctx.spy, version);
    // reset(new ...) because make_unique cannot brace-initialise an aggregate.
    uiCtx_.reset(new ui::RelayBoxUiContext{state_, *control_, *log_, ctx.state, ctx.texts,
                                           ctx.language, ctx.boxes, NamesForPort(port).portName});
    handBox_ = std::make_unique<ui::frmHandBox>(*uiCtx_);
    return *handBox_;
}

void RelayBoxProgram::LoadSettings() {
    // Fills state_ from the stored settings, then the hand box redraws its labels and the level of
    // each of the kItems relays and sensors.
    ReadSettings(ctx_->settings, state_);
    handBox_->LabelForm();
    for (int i = 0; i < kItems; ++i) {
        handBox_->RelayStatus(i, state_.relays[i].level);
        handBox_->SensorStatus(i, state_.sensors[i].level);
    }
}

// OpenLink with the link up, and every fresh connection: nothing to configure.
void RelayBoxProgram::ConfigureController() { owc_->ConfigureController(); }

// The dome class always comes first, then the switch class only when the port's names give it a
// ProgID, then the help class.
std::vector<std::shared_ptr<const com::DeviceClass>> RelayBoxProgram::DeviceClasses() {
    const RelayBoxNames names = NamesForPort(ctx_->constants.port);
    std::vector<std::shared_ptr<const com::DeviceClass>> classes{
        MakeDomeClass(names.domeProgId, *dome_, ctx_->texts, ctx_->language)};
    if (!names.switchProgId.isEmpty()) {
        classes.push_back(
            MakeSwitchClass(names.switchProgId, *switch_, ctx_->texts, ctx_->language));
    }
    classes.push_back(MakeHelpClass(names.helpProgId, *help_, ctx_->texts, ctx_->language));
    return classes;
}

void RelayBoxProgram::RefreshDisplay() { handBox_->LabelForm(); }

// The dialogs and the log window, loaded hidden; the log titled for the relay box.
void RelayBoxProgram::CreateExtraWindows() {
    // The callback it is given relabels the hand box.
    dialogs_ = std::make_unique<ui::SettingsDialogs>(state_, *owc_, ctx_->settings, ctx_->loop,
                                                     ctx_->texts, ctx_->language,
                                                     [this] { handBox_->LabelForm(); });
    // handBox_ is the context object, so these connections end when the hand box is destroyed; the
    // dialogs_ check covers requests after UnloadWindows has reset it.
    QObject::connect(handBox_.get(), &ui::frmHandBox::RelaySettingsRequested, handBox_.get(),
                     [this](int i) {
                         if (dialogs_) dialogs_->EditRelay(i);
                     });
    QObject::connect(handBox_.get(), &ui::frmHandBox::SensorSettingsRequested, handBox_.get(),
                     [this](int i) {
                         if (dialogs_) dialogs_->EditSensor(i);
                     });
    QObject::connect(handBox_.get(), &ui::frmHandBox::ConnectionSettingsRequested, handBox_.get(),
                     [this] {
                         if (dialogs_) dialogs_->EditRefresh();
                     });
    log_->Window().SetTitle(QStringLiteral("Quill log"));
}

std::optional<int> RelayBoxProgram::PollIntervalMs() { return state_.refreshPeriod; }

void RelayBoxProgram::Poll() { control_->PollStep(); }

void RelayBoxProgram::LanguageFollowed() { handBox_->LanguageFollowed(); }

// The poll step runs on every tick; while the reconnection check finds the link down its reads
// fail and show the items as unknown.
void RelayBoxProgram::ShowPoll(OWCSub::Comms comms) {
    if (comms == OWCSub::Comms::Down) control_->PollStep();
    handBox_->ShowPolled();
}

void RelayBoxProgram::UnloadWindows() {
    // The hand box stays until destruction; the destructor calls Unload on the log again.
    dialogs_.reset();
    log_->Unload();
}

// Only the script switches are saved at shutdown.
void RelayBoxProgram::SaveOnShutdown() { SaveScriptSwitches(ctx_->settings, state_); }

}  // namespace korvex::relaybox
