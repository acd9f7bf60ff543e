#include "framework/app/Inicio.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QScreen>
#include <QThread>
#include <QWidget>

#include "framework/app/Signals.h"
#include "framework/com/ObjectServer.h"
#include "framework/com/StartMode.h"
#include "framework/core/LinkLibrary.h"
#include "framework/core/ProgramFolder.h"
#include "framework/core/SettingsReadBatch.h"
#include "framework/core/StartupAndTicks.h"
#include "framework/core/VantaroUtils.h"
#include "framework/core/WebSites.h"
#include "framework/ui/QtMessageBoxService.h"
#include "framework/ui/QtTranslations.h"
#include "framework/ui/ScreenPlacement.h"

namespace korvex {

namespace {

constexpr auto kLinkLibraryFile = "libtkl.so";

const char* PortName(int32_t port) {
    switch (port) {
        case port::Main:
            return "MAIN";
        case port::Exp:
            return "EXP";
        case port::Third:
            return "THIRD";
    }
    return "unknown";
}

}  // namespace

Inicio::Inicio(const DriverConstants& constants, const StringTable& table, DriverHooks& hooks,
               Options options)
    : constants_(constants),
      hooks_(hooks),
      options_(std::move(options)),
      texts_(table, constants.initialLanguage),
      language_(&texts_, kLanguageEnglish),
      ownBoxes_(options_.boxes ? nullptr : std::make_unique<ui::QtMessageBoxService>()),
      ownLauncher_(options_.launcher ? nullptr : std::make_unique<DetachedProcessLauncher>()),
      boxes_(options_.boxes ? options_.boxes : ownBoxes_.get()),
      launcher_(options_.launcher ? options_.launcher : ownLauncher_.get()),
      owc_(std::make_unique<OWCSub>(link_, state_, constants.port, constants.kind, *boxes_,
                                    *launcher_)),
      settings_(link_, constants.settingsKey),
      errores_(constants.reportError, state_, *boxes_),
      loop_(options_.tickTimer ? options_.tickTimer() : nullptr),
      cycle_(*owc_, language_, constants.languageFollow),
      profile_(options_.profileStore) {
    ui::FollowWithQtTranslations(language_);  // Qt's own texts (standard buttons) follow too
    // The one place the on-connect configuration is wired: OpenLink and every reconnection.
    owc_->SetOnConnect([this] { hooks_.ConfigureController(); });
    cycle_.SetBeforeCheck([this] { hooks_.BeforeCheck(); });
    cycle_.SetPoll([this] { hooks_.Poll(); });
    cycle_.SetLanguageFollowed([this] { hooks_.LanguageFollowed(); });
    cycle_.SetAfterPoll([this](OWCSub::Comms comms) { hooks_.ShowPoll(comms); });
    loop_.SetWork([this] { cycle_.Tick(); });
    ctx_.reset(new DriverContext{constants_, state_, texts_, language_, *boxes_, link_, *owc_, spy_,
                                 *launcher_, settings_, loop_, errores_});
}

Inicio::~Inicio() {
    if (handBox_) handBox_->removeEventFilter(this);
    if (linkLoaded_ && !shutDown_) FreeLinkLibrary(link_);
}

QString Inicio::Text(int32_t id, const QString& english) const {
    return texts_.GetText(id, english);
}

Inicio::Outcome Inicio::Main() {
    const StartupTextIds& ids = constants_.textIds;
    const QStringList args = options_.arguments ? *options_.arguments : qApp->arguments();

    // SIGTERM/SIGINT from here on: the orderly shutdown once running, a plain exit before.
    InstallTerminationHandler(this, [this] {
        if (running_) {
            UnloadHandBox(false);
        } else {
            QCoreApplication::exit(1);
        }
    });

    // 1. Texts, flags.
    texts_.InitTexts();
    state_.ClosingDown = false;
    state_.LastShownPosition = -999;

    // 2. The program folder is the current directory (scripts and markers are relative to it).
    state_.ProgramFolder = ProgramFolder();
    QDir::setCurrent(state_.ProgramFolder);

    // 3-5. Instance flavour, version, how the program was started.
    state_.ApplyInstanceFlavour(state_.ProgramFolder);
    state_.VersionText = ProgramVersionText();
    state_.StartedByUser = !com::StartedByCom(args);

    // 6. The link library.
    if (options_.link) {
        link_ = *options_.link;
    } else if (auto loaded = LoadLibraryFromAppFolder(kLinkLibraryFile)) {
        link_ = *loaded;
        linkLoaded_ = true;
    }
    if (!link_.Complete()) {
        try {
            errores_.ReportError(err::ComponentMissing, QStringLiteral("Component or DLL missing"),
                                 QStringLiteral("Failed to load TKL.DLL"));
        } catch (const KorvexError& e) {
            startupError_ = e;
        }
        return Outcome::LinkLibraryMissing;
    }

    // 7. The port slot.
    if (!owc_->AttachToLink()) {
        ctx_->Trace(constants_.refusalTrace);
        // A client that had the bus start this program is told at once why it gets no object.
        if (!state_.StartedByUser) {
            startupError_ = KorvexError{
                err::NotConnected, constants_.reportError.source,
                QStringLiteral("The %1 port is in use by another driver (%2)")
                    .arg(QLatin1String(PortName(constants_.port)), constants_.refusalTrace)};
        }
        return Outcome::AttachRefused;
    }
    hooks_.AfterAttach();

    // 8. The ASCOM profile (failure A).
    if (constants_.RegistersWithAscom() &&
        !profile_.SetDeviceType(constants_.registrations.front().deviceType)) {
        boxes_->Show({Text(ids.ascomMissing, constants_.ascomMissingText) + "\n" +
                          Text(ids.ascomDownload,
                               "Please download it from the ASCOM web site and relaunch Korvex"),
                      Text(ids.attentionTitle, "Attention!"), MsgIcon::Critical, MsgButtons::OK});
        const QUrl site(QString::fromLatin1(kAscomWebSite));
        if (options_.openUrl) {
            options_.openUrl(site);
        } else {
            QDesktopServices::openUrl(site);  // errors ignored
        }
        owc_->DetachFromLink();
        return Outcome::PlatformMissing;
    }

    // Steps 9-15 read the driver's settings from one store snapshot (one transaction instead of
    // one per value); every return and exception on the way ends it.
    SettingsReadBatch settingsBatch(link_, constants_.settingsKey);

    // 9. Hand box (loaded, hidden), device settings.
    handBox_ = &hooks_.LoadHandBox(*ctx_);
    handBox_->installEventFilter(this);
    if (auto* qtBoxes = dynamic_cast<ui::QtMessageBoxService*>(boxes_)) {
        qtBoxes->SetParent(handBox_);
    }
    hooks_.LoadSettings();
    state_.ClientCount = 0;

    // The classes served must be the ones the program declares (bus names, registrations).
    if (options_.serveBus) classes_ = hooks_.DeviceClasses();
    QStringList served;
    for (const auto& cls : classes_) served << cls->progId;
    if (const QString problem = ServedProgIdProblem(constants_, served);
        options_.serveBus && !problem.isEmpty()) {
        ctx_->Trace(QStringLiteral("Start-up: ") + problem);
        qCritical("%s", qPrintable(problem));
        owc_->DetachFromLink();
        return Outcome::ProgIdMismatch;
    }

    // 10. Registration (failure B).
    // The store's own reason follows the box's text, so that a damaged or read-only store is
    // not taken for missing rights.
    if (constants_.RegistersWithAscom() && !Register()) {
        const QString cause = profile_.Problem();
        if (!cause.isEmpty())
            ctx_->Trace(QStringLiteral("Start-up: registration refused: ") + cause);
        boxes_->Show({Text(ids.adminLine1, "Sorry you have to be an administrator (and run") +
                          "\n" +
                          Text(ids.adminLine2, "this program with admin rights, if using Vista)") +
                          "\n" + Text(ids.adminLine3, "Please relaunch it with admin rights") +
                          (cause.isEmpty() ? QString() : "\n\n" + cause),
                      Text(ids.attentionTitle, "Attention!"), MsgIcon::Critical, MsgButtons::OK});
        owc_->DetachFromLink();
        return Outcome::RegistrationRefused;
    }

    // 11. Registration version.
    if (constants_.RegistersWithAscom()) {
        hooks_.UpdateRegistrationVersion(settings_, state_.VersionText);
    }

    // 12. Open the link; configures the device at once when the controller is up.
    owc_->OpenLink();

    // 13-14. Configuration dialog, always-on-top choice.
    hooks_.LoadSetupDialog();
    if (constants_.readsAlwaysOnTop) {
        state_.AlwaysOnTop = StrToBool(settings_.Read({}, QStringLiteral("AlwaysOnTop")), false);
    }

    // 15. Window placement, kept on screen.
    handBox_->move(StrToLong(settings_.Read({}, QStringLiteral("Left")), ui::kDefaultWindowPixels),
                   StrToLong(settings_.Read({}, QStringLiteral("Top")), ui::kDefaultWindowPixels));
    settingsBatch.End();
    ui::AdjustScreenPosition(*handBox_);

    // 16. Display.
    hooks_.RefreshDisplay();
    hooks_.CreateExtraWindows();

    // 17-18. First window state, show.
    const bool minimized =
        FirstWindowMinimized(constants_.firstWindow, state_.StartedByUser, StartedMinimized() != 0);
    if (minimized) {
        handBox_->showMinimized();
    } else {
        handBox_->show();
    }

    // 19. The main loop.
    loop_.Start(hooks_.PollIntervalMs().value_or(constants_.timerIntervalMs));

    if (options_.serveBus) ServeBus();
    running_ = true;
    hooks_.AfterStart();
    return Outcome::Running;
}

bool Inicio::Register() {
    for (qsizetype i = 0; i < constants_.registrations.size(); ++i) {
        const AscomRegistration& reg = constants_.registrations[i];
        // The first device type was set in step 8; each further one is set again here.
        if (i > 0 && !profile_.SetDeviceType(reg.deviceType)) return false;
        if (!profile_.Register(reg.progId, constants_.registrationDescription)) return false;
    }
    return true;
}

void Inicio::ServeBus() {
    server_ = std::make_unique<com::ObjectServer>(options_.busAddress);
    connect(server_.get(), &com::ObjectServer::ClientCountChanged, this,
            &Inicio::OnClientCountChanged);
    // No client can reach a program started by the bus once the bus is gone: it closes, as
    // after its last client (a user's program keeps its window).
    connect(server_.get(), &com::ObjectServer::BusLost, this, [this] {
        ctx_->Trace(QStringLiteral("Bus: the message bus is gone"));
        if (!state_.StartedByUser && !state_.ClosingDown) {
            QTimer::singleShot(0, this, [this] { UnloadHandBox(false); });
        }
    });
    QString error;
    int served = 0;
    for (const auto& cls : classes_) {
        if (server_->Serve(cls, &error)) {
            ++served;
        } else {
            ctx_->Trace("Bus: " + error);
        }
    }
    // A program the bus started that serves nothing can never get a client: it closes, as
    // after its last client (a user's program keeps its window).
    if (served == 0 && !classes_.empty() && !state_.StartedByUser) {
        ctx_->Trace(QStringLiteral("Bus: nothing served, closing"));
        QTimer::singleShot(0, this, [this] { UnloadHandBox(false); });
        return;
    }
    if (!server_->RegisterActivation(QCoreApplication::applicationFilePath(), &error)) {
        ctx_->Trace("Bus: " + error);
    }
}

void Inicio::OnClientCountChanged(int count) {
    state_.ClientCount = static_cast<int16_t>(count);
    // The last client of a program started by the bus closes it, without a question, unless
    // a new client's call has already reached it (a script calling again at once).
    if (count == 0 && !state_.StartedByUser && !state_.ClosingDown) {
        QTimer::singleShot(0, this, [this] {
            if (server_) server_->ServeWaitingCalls();
            if (state_.ClientCount == 0) UnloadHandBox(false);
        });
    }
}

bool Inicio::UnloadHandBox(bool ask) {
    if (state_.ClosingDown) return true;
    // Inside the event loop of a dialog or message box (a client's SetupDialog, a box a tick
    // showed), the code that opened it still runs over what shutdown frees: the call being
    // answered, the link library. Close the modal windows and unload once that code is done.
    if (QThread::currentThread()->loopLevel() > 1) {
        CloseModalWindows();
        if (!unloadDeferred_) {
            unloadDeferred_ = true;
            QTimer::singleShot(kDeferredUnloadMs, this, [this, ask] {
                unloadDeferred_ = false;
                UnloadHandBox(ask);
            });
        }
        return true;
    }
    hooks_.HaltIfMoving();
    if (ask && state_.ClientCount > 0) {
        const StartupTextIds& ids = constants_.textIds;
        const QString text =
            Text(ids.stillThere, "There are still ") + QString::number(state_.ClientCount) +
            Text(ids.connectionsActive, " connections active, closing now") + "\n" +
            Text(ids.unpredictable, "can result in unpredictable behaviour, please confirm!");
        const MsgResult answer = boxes_->Show(
            {text, Text(ids.closeTitle, "Attention"), MsgIcon::Warning, MsgButtons::OKCancel});
        if (answer != MsgResult::OK) return false;
    }
    state_.ClosingDown = true;
    try {
        hooks_.UnloadWindows();
    } catch (...) {
    }
    try {
        ShutDown();
    } catch (...) {
    }
    if (handBox_) {
        handBox_->removeEventFilter(this);
        handBox_->hide();
    }
    emit Ended();
    return true;
}

void Inicio::CloseModalWindows() {
    // Innermost first; a window that refuses to close ends the attempt (the next try repeats it).
    while (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        } else {
            modal->close();
        }
        if (QApplication::activeModalWidget() == modal) break;
    }
}

void Inicio::ShutDown() {
    if (shutDown_) return;
    shutDown_ = true;
    // Leaves the bus first: no call reaches a device that is going, and a client that comes
    // meanwhile has the bus start the program again instead of waiting on this one for an
    // answer that never comes.
    server_.reset();
    loop_.Stop();
    hooks_.BeforeLinkCloses();
    owc_->CloseLink();
    owc_->DetachFromLink();
    hooks_.SaveOnShutdown();
    if (handBox_) {
        settings_.Save({}, QStringLiteral("Left"), QString::number(handBox_->x()));
        settings_.Save({}, QStringLiteral("Top"), QString::number(handBox_->y()));
    }
    if (linkLoaded_) {
        FreeLinkLibrary(link_);
        linkLoaded_ = false;
    }
}

bool Inicio::eventFilter(QObject* watched, QEvent* event) {
    // The close request is handled here in full; the window's own close handler never runs.
    if (watched == handBox_ && event->type() == QEvent::Close) {
        event->ignore();
        UnloadHandBox(true);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace korvex
