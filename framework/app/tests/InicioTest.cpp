// Start-up, the unload handler and shutdown of the minimal driver, in this process: the link
// table bound to the simulated controller, message boxes answered from a queue, a profile store
// that can refuse, and device objects served on the test's private session bus.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <memory>
#include <stdexcept>

#include "framework/app/Inicio.h"
#include "framework/app/tests/MinimalDriver.h"
#include "framework/com/ObjectServer.h"
#include "framework/core/ProgramFolder.h"
#include "framework/core/VantaroUtils.h"
#include "framework/core/WebSites.h"
#include "framework/testing/AppTestSupport.h"
#include "korvex/paths.h"
#include "korvex/sim/link.h"
#include "korvex/store.h"

namespace korvex::apptest {
namespace {

const QString kProgId = QString::fromLatin1(kMinimalProgId);
// Argument lists as the program gets them: a user start has nothing after the program name, a bus
// start adds -Embedding.
const QStringList kByUser{QStringLiteral("korvex-minimal-driver")};
const QStringList kByBus{QStringLiteral("korvex-minimal-driver"), QStringLiteral("-Embedding")};

// Settings key of the driver, or of one of its subkeys; the default empty subkey gives the
// driver's own key.
std::string DriverKey(const char* subkey = "") {
    return SettingsPath(QStringLiteral("Korvex"), kProgId, QString::fromLatin1(subkey))
        .toStdString();
}

// nullopt when the name is not stored under that key.
std::optional<std::string> Stored(const std::string& name, const char* subkey = "") {
    return store::Get(DriverKey(subkey), name);
}

// The whole trace log, or empty text when it cannot be opened, so a contains check then fails.
QString TraceLog() {
    QFile log(QString::fromStdString(paths::LogFile()));
    if (!log.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(log.readAll());
}

// Each test gets new temporary folders, a new simulated controller, a new profile store, and its
// own driver and Inicio.
class InicioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid() && programFolder.isValid() && dataHome.isValid());
        // Set before any Inicio exists, since start-up reads its store and writes its log under
        // this home.
        qputenv("KORVEX_HOME", home.path().toUtf8());
        // Activation files of the served classes go here, never to the real home.
        qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
        qunsetenv("KORVEX_START_MINIMIZED");
        // Start-up works from this folder: it becomes the current folder, and the hub and
        // libtkl.so are looked for in it.
        SetProgramFolderOverride(programFolder.path());
        // The link table calls the simulated controller directly instead of a loaded library.
        sim::BindInProcess(link, controller);
        // Records link calls, so tests can compare linklog::Calls() against expected sequences.
        linklog::Wrap(link);
        // A store that each test can make refuse to open or to write.
        profile = std::make_shared<TestProfileStore>();
        constants = MinimalConstants();
    }

    void TearDown() override {
        // Inicio goes first, while the controller link and environment it was built with are still
        // in place.
        inicio.reset();
        sim::UnbindInProcess();
        SetProgramFolderOverride({});
        qunsetenv("KORVEX_START_MINIMIZED");
        // Closes the store so the next test opens its own file under a new home.
        store::Close();
        qunsetenv("KORVEX_HOME");
    }

    // An Inicio over the in-process controller; `withLink` false loads libtkl.so from the
    // (empty) program folder instead.
    Inicio& Make(const QStringList& args, bool serveBus = false, bool withLink = true) {
        Inicio::Options options;
        // The options carry the fakes: boxes answer from a queue, the launcher only records, and
        // URLs are collected in opened.
        options.arguments = args;
        options.boxes = &boxes;
        options.launcher = &launcher;
        options.profileStore = profile;
        // Without a link, Inicio has to load the library itself, which fails in an empty folder.
        if (withLink) options.link = link;
        options.serveBus = serveBus;
        options.busAddress = busAddress;
        options.openUrl = [this](const QUrl& url) { opened << url; };
        // Replaces any earlier Inicio; MinimalTexts() supplies the string table.
        inicio = std::make_unique<Inicio>(constants, MinimalTexts(), driver, options);
        return *inicio;
    }

    Inicio& StartRunning(const QStringList& args = kByUser, bool serveBus = false) {
        Inicio& started = Make(args, serveBus);
        // Checked without stopping the test, so a failed start still returns the Inicio for
        // further checks.
        EXPECT_EQ(started.Main(), Inicio::Outcome::Running);
        return started;
    }

    QTemporaryDir home;
    QTemporaryDir programFolder;
    QTemporaryDir dataHome;
    sim::Controller controller;
    LinkTable link;
    ScriptedMessageBoxes boxes;
    RecordingProcessLauncher launcher;
    std::shared_ptr<TestProfileStore> profile;
    QList<QUrl> opened;
    QString busAddress;  // empty: the test's session bus
    DriverConstants constants;
    MinimalDriver driver;  // declared before inicio: start-up holds a reference to it
    std::unique_ptr<Inicio> inicio;
};

TEST_F(InicioTest, RunningStartCallsTheHooksInStepOrderAndPushesStoredStateOnConnect) {
    // A stored step count under the driver's subkey, to see it pushed to the controller when the
    // link opens.
    ASSERT_TRUE(store::Set(DriverKey(kMinimalSubkey), "Position", "1234"));
    Inicio& started = StartRunning();

    // The hooks run once each, in this order.
    EXPECT_EQ(driver.journal,
              QStringList({"LoadHandBox", "LoadSettings", "ConfigureController", "LoadSetupDialog",
                           "RefreshDisplay", "CreateExtraWindows", "AfterStart"}));
    // Settings are loaded before the link opens, so the stored count reaches the controller.
    EXPECT_EQ(controller.Stepper(port::Exp).position, 1234);
    // The slot as the simulated hub sees it: attached, opened, on the EXP port as a rotator, under
    // the default mutex name.
    const sim::InProcessLink slot = sim::InProcessState();
    EXPECT_TRUE(slot.attached);
    EXPECT_TRUE(slot.open);
    EXPECT_EQ(slot.port, port::Exp);
    EXPECT_EQ(slot.kind, kind::Rotator);
    // KorvexMutex is the name used without a marker file; InstanceFlavourTest covers the other.
    EXPECT_EQ(slot.name, "KorvexMutex");

    EXPECT_TRUE(started.State().StartedByUser);
    EXPECT_FALSE(started.State().ClosingDown);
    EXPECT_EQ(started.State().VersionText, ProgramVersionText());
    // Compared with the canonical path, since the temporary folder's path may pass through a
    // symbolic link.
    EXPECT_EQ(QDir::currentPath(), QDir(programFolder.path()).canonicalPath());
    EXPECT_TRUE(inicio->Loop().IsRunning());
    // The driver's periodic loop ticks every 250 ms once start-up is done.
    EXPECT_EQ(inicio->Loop().Interval(), 250);
    ASSERT_NE(driver.HandBox(), nullptr);
    EXPECT_TRUE(driver.HandBox()->isVisible());
    // Shown exactly once during start-up.
    EXPECT_EQ(driver.HandBox()->ShowCount(), 1);
    // Registration writes the description as the default value of the ProgID's key in the profile
    // store.
    const auto registration = profile->Read(
        QStringLiteral("Software\\ASCOM\\Rotator Drivers\\KorvexTest.Minimal"), QString());
    EXPECT_EQ(registration, QStringLiteral("Korvex Minimal Test (EXP port)"));
    // A clean start asks nothing, launches nothing and leaves no error for RunDriver to report.
    EXPECT_TRUE(boxes.Asked().isEmpty());
    EXPECT_TRUE(launcher.launches.isEmpty());
    EXPECT_FALSE(started.StartupError().has_value());
}

// One way of failing to load the link library: start mode, error style, whether a file that is not
// a library is present, and what the user or bus client gets.
struct MissingLibraryCase {
    const char* name;
    QStringList args;
    ReportErrorStyle style;
    bool garbageFile;     // a libtkl.so that is not a library
    const char* boxText;  // nullptr: no box
    // Whether StartupError() is set, which RunDriver then serves to the activating client.
    bool raised;
};

class MissingLibraryTest : public InicioTest,
                           public ::testing::WithParamInterface<MissingLibraryCase> {};

// The report depends on start mode and style: a user always gets a box; a bus start gets the error
// raised with no box when the style raises, and a box otherwise.
TEST_P(MissingLibraryTest, EndsBeforeAnyWindowWithTheReportOfTheStartMode) {
    const MissingLibraryCase& c = GetParam();
    constants.reportError = c.style;
    // A file under the expected name that fails to load is reported the same way as a missing one.
    if (c.garbageFile) {
        QFile file(programFolder.path() + QStringLiteral("/libtkl.so"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a library\n");
    }
    // withLink false makes Inicio look for libtkl.so in the program folder.
    Inicio& started = Make(c.args, false, /*withLink=*/false);
    EXPECT_EQ(started.Main(), Inicio::Outcome::LinkLibraryMissing);

    if (c.boxText) {
        // PromptOnly boxes show only the prompt line; TextLinePrompt puts the error text before
        // it.
        ASSERT_EQ(boxes.Asked().size(), 1);
        EXPECT_EQ(boxes.Asked()[0].text, QString::fromUtf8(c.boxText));
        EXPECT_EQ(boxes.Asked()[0].title, QStringLiteral("Problem"));
        EXPECT_EQ(boxes.Asked()[0].icon, MsgIcon::Critical);
    } else {
        EXPECT_TRUE(boxes.Asked().isEmpty());
    }
    if (c.raised) {
        ASSERT_TRUE(started.StartupError().has_value());
        EXPECT_EQ(started.StartupError()->Number(), 0x80040405u);
        // The error's source is the style's source text.
        EXPECT_EQ(started.StartupError()->Source(), c.style.source);
        EXPECT_EQ(started.StartupError()->Description(),
                  QStringLiteral("Component or DLL missing\nFailed to load TKL.DLL"));
    } else {
        EXPECT_FALSE(started.StartupError().has_value());
    }
    // The library check comes before the hand box, the hub launch and the attach.
    EXPECT_TRUE(driver.journal.isEmpty());  // no hand box loaded
    EXPECT_TRUE(launcher.launches.isEmpty());
    EXPECT_EQ(sim::InProcessState().arrivals, 0);
}

// Style fields in order: body form, whether a bus start raises, and the error source.
const ReportErrorStyle kPromptOnly{ReportBody::PromptOnly, true, "Korvex Rotator"};
const ReportErrorStyle kTextLinePrompt{ReportBody::TextLinePrompt, true, "Korvex Filter Wheel"};
const ReportErrorStyle kNeverRaises{ReportBody::TextLinePrompt, false, "Korvex PinByPin"};

INSTANTIATE_TEST_SUITE_P(
    Forms, MissingLibraryTest,
    ::testing::Values(
        MissingLibraryCase{"UserPromptOnly", kByUser, kPromptOnly, false, "Failed to load TKL.DLL",
                           false},
        MissingLibraryCase{"UserTextAndPrompt", kByUser, kTextLinePrompt, false,
                           "Component or DLL missing\nFailed to load TKL.DLL", false},
        MissingLibraryCase{"UserGarbageLibraryFile", kByUser, kPromptOnly, true,
                           "Failed to load TKL.DLL", false},
        MissingLibraryCase{"BusRaises", kByBus, kPromptOnly, false, nullptr, true},
        MissingLibraryCase{"BusRaisesTextAndPrompt", kByBus, kTextLinePrompt, true, nullptr, true},
        MissingLibraryCase{"BusStyleThatNeverRaises", kByBus, kNeverRaises, false,
                           "Component or DLL missing\nFailed to load TKL.DLL", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The controller refuses the slot, as when another driver holds the EXP port.
TEST_F(InicioTest, RefusedSlotIsTracedAndEndsWithoutWindowOrBox) {
    controller.InjectFailure(sim::Op::TKLSubArrives);
    Inicio& started = Make(kByUser);
    // The refusal is only traced to the log; no box, no hooks.
    EXPECT_EQ(started.Main(), Inicio::Outcome::AttachRefused);

    EXPECT_TRUE(TraceLog().contains(QStringLiteral("Minimal slot not empty!")));
    EXPECT_TRUE(boxes.Asked().isEmpty());
    EXPECT_TRUE(driver.journal.isEmpty());
    EXPECT_FALSE(sim::InProcessState().attached);
    // The link is never opened after a refused attach.
    EXPECT_FALSE(linklog::Calls().contains(QStringLiteral("TKLSubOpen")));
}

// A client that had the bus start the program learns at once that the port is taken, instead
// of waiting for the activation to fail; a user sees nothing (the refusal is traced).
TEST_F(InicioTest, RefusedSlotAnswersABusStartWithAnErrorNamingThePort) {
    controller.InjectFailure(sim::Op::TKLSubArrives);
    Inicio& byBus = Make(kByBus);
    EXPECT_EQ(byBus.Main(), Inicio::Outcome::AttachRefused);
    ASSERT_TRUE(byBus.StartupError().has_value());
    // err::NotConnected, with the program's source and a description naming the port and the
    // traced refusal.
    EXPECT_EQ(byBus.StartupError()->Number(), err::NotConnected);
    EXPECT_EQ(byBus.StartupError()->Source(), kMinimalSource);
    EXPECT_EQ(byBus.StartupError()->Description(),
              "The EXP port is in use by another driver (Minimal slot not empty!)");
    EXPECT_TRUE(boxes.Asked().isEmpty());

    // The same refusal on a user start sets no StartupError, so RunDriver would just return 1.
    inicio.reset();
    controller.InjectFailure(sim::Op::TKLSubArrives);
    EXPECT_EQ(Make(kByUser).Main(), Inicio::Outcome::AttachRefused);
    EXPECT_FALSE(inicio->StartupError().has_value());
}

// A program whose classes are not the ProgIDs it declares stops before showing anything.
TEST_F(InicioTest, ServedClassesOtherThanTheDeclaredOnesEndStartUp) {
    // The driver serves classes under a ProgID other than the declared one.
    constants.progIds = {QStringLiteral("KorvexTest.Other")};
    Inicio& started = Make(kByUser, /*serveBus=*/true);
    EXPECT_EQ(started.Main(), Inicio::Outcome::ProgIdMismatch);
    EXPECT_TRUE(TraceLog().contains(QStringLiteral("not the declared ProgIDs")));
    // The hand box exists but is never shown, and the slot is never taken.
    EXPECT_EQ(driver.HandBox()->ShowCount(), 0);
    EXPECT_FALSE(sim::InProcessState().attached);
    // No object server is kept after the mismatch.
    EXPECT_EQ(started.Server(), nullptr);
}

TEST_F(InicioTest, AbsentHubIsStartedFromTheProgramFolderAndNotWaitedFor) {
    // The hub reports itself absent; start-up launches it and goes on to attach at once.
    controller.InjectFailure(sim::Op::TKLMainIsPresent);
    StartRunning();
    ASSERT_EQ(launcher.launches.size(), 1);
    // The hub is looked for in the program folder.
    EXPECT_EQ(launcher.launches[0].program, programFolder.path() + QStringLiteral("/korvex-hub"));
    EXPECT_TRUE(sim::InProcessState().attached);
}

TEST_F(InicioTest, HubThatCannotBeStartedIsReportedThenTheRefusalTraced) {
    controller.InjectFailure(sim::Op::TKLMainIsPresent);
    // The launch fails: a box first, then the refused attach is traced as usual.
    launcher.refuse = true;
    Inicio& started = Make(kByUser);
    EXPECT_EQ(started.Main(), Inicio::Outcome::AttachRefused);

    ASSERT_EQ(boxes.Asked().size(), 1);
    EXPECT_EQ(boxes.Asked()[0].text, QStringLiteral("Cannot find Korvex main program"));
    EXPECT_EQ(boxes.Asked()[0].title, QStringLiteral("Warning"));
    EXPECT_EQ(boxes.Asked()[0].icon, MsgIcon::Critical);
    EXPECT_TRUE(TraceLog().contains(QStringLiteral("Minimal slot not empty!")));
    EXPECT_TRUE(driver.journal.isEmpty());
}

// A language id with the box body and title expected in that language.
struct LanguageCase {
    int32_t language;
    const char* body;
    const char* title;
};

class PlatformMissingTest : public InicioTest,
                            public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(PlatformMissingTest, ShowsTheTextsByIdOpensTheSiteAndLeavesTheLink) {
    // The start-up language, used before any hub language is known.
    constants.initialLanguage = GetParam().language;
    // A profile store that cannot be opened counts as a missing platform.
    profile->canOpen = false;
    Inicio& started = Make(kByUser);
    EXPECT_EQ(started.Main(), Inicio::Outcome::PlatformMissing);

    ASSERT_EQ(boxes.Asked().size(), 1);
    EXPECT_EQ(boxes.Asked()[0].text, QString::fromUtf8(GetParam().body));
    EXPECT_EQ(boxes.Asked()[0].title, QString::fromUtf8(GetParam().title));
    EXPECT_EQ(boxes.Asked()[0].icon, MsgIcon::Critical);
    EXPECT_EQ(boxes.Asked()[0].buttons, MsgButtons::OK);
    // The ASCOM web site is opened, exactly once.
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QString::fromLatin1(kAscomWebSite))});
    // Attached in step 7, so the failure leaves the slot; the link was never opened.
    EXPECT_EQ(sim::InProcessState().arrivals, 1);
    EXPECT_FALSE(sim::InProcessState().attached);
    // Leaving the slot is the only link call.
    EXPECT_EQ(linklog::Calls(), QStringList{QStringLiteral("TKLSubExits")});
    EXPECT_TRUE(driver.journal.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Languages, PlatformMissingTest,
    ::testing::Values(
        LanguageCase{kLanguageEnglish,
                     "You need to install the ASCOM platform for this software to run\n"
                     "Please download it from the ASCOM web site and relaunch Korvex",
                     "Attention!"},
        LanguageCase{kLanguageSpanish,
                     "Necesita instalar la plataforma ASCOM para que este programa funcione\n"
                     "Descárguela del sitio web de ASCOM y vuelva a iniciar Korvex",
                     "¡Atención!"}));

// The box text a read-only profile store gives, before any reason from the store.
const QString kRegistrationRefused = QStringLiteral(
    "Sorry you have to be an administrator (and run\n"
    "this program with admin rights, if using Vista)\n"
    "Please relaunch it with admin rights");

TEST_F(InicioTest, RefusedRegistrationLeavesTheLoadedHandBoxNeverShown) {
    // The store opens but refuses writes, so registration fails after the settings are loaded.
    profile->writable = false;
    Inicio& started = Make(kByUser);
    EXPECT_EQ(started.Main(), Inicio::Outcome::RegistrationRefused);

    ASSERT_EQ(boxes.Asked().size(), 1);
    EXPECT_EQ(boxes.Asked()[0].text, kRegistrationRefused);
    EXPECT_EQ(boxes.Asked()[0].title, QStringLiteral("Attention!"));
    EXPECT_EQ(boxes.Asked()[0].icon, MsgIcon::Critical);
    // Start-up stops after LoadSettings: the hand box is loaded but none of the later hooks run.
    EXPECT_EQ(driver.journal, QStringList({"LoadHandBox", "LoadSettings"}));
    ASSERT_NE(driver.HandBox(), nullptr);
    // Lets any queued show run before checking that none happened.
    DrainEvents();
    EXPECT_EQ(driver.HandBox()->ShowCount(), 0);
    EXPECT_FALSE(driver.HandBox()->isVisible());
    EXPECT_FALSE(inicio->Loop().IsRunning());
    EXPECT_FALSE(sim::InProcessState().attached);
    EXPECT_EQ(linklog::Calls(), QStringList{QStringLiteral("TKLSubExits")});
    // The version marker is not written when registration failed.
    EXPECT_FALSE(Stored("RegVer").has_value());
}

TEST_F(InicioTest, RefusedRegistrationNamesTheStoresReasonAfterTheBoxsText) {
    profile->writable = false;
    // The store's own reason, here a path and an SQLite message.
    profile->problem = QStringLiteral(
        "/home/u/.local/share/korvex/registry.sqlite3: write: "
        "attempt to write a readonly database");
    Inicio& started = Make(kByUser);
    EXPECT_EQ(started.Main(), Inicio::Outcome::RegistrationRefused);

    ASSERT_EQ(boxes.Asked().size(), 1);
    // The reason follows the box text after a blank line.
    EXPECT_EQ(boxes.Asked()[0].text, kRegistrationRefused + "\n\n" + profile->problem);
}

struct FlavourCase {
    const char* marker;  // "" for none
    const char* mutex;
    const char* prefix;
};

class InstanceFlavourTest : public InicioTest, public ::testing::WithParamInterface<FlavourCase> {};

TEST_P(InstanceFlavourTest, MarkerFileChoosesTheHubInstanceAndCaptionPrefix) {
    const FlavourCase& c = GetParam();
    // An empty marker means no file: the default instance.
    if (*c.marker) {
        QFile marker(programFolder.path() + QLatin1Char('/') + QLatin1String(c.marker));
        ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    }
    Inicio& started = StartRunning();
    // With a marker: the second hub instance's mutex and a caption prefix of 2 and a space.
    EXPECT_EQ(started.State().MutexName, QLatin1String(c.mutex));
    EXPECT_EQ(started.State().InstancePrefix, QLatin1String(c.prefix));
    EXPECT_EQ(sim::InProcessState().name, c.mutex);
    // The prefix is put before the hand box's caption.
    EXPECT_EQ(driver.HandBox()->windowTitle(),
              QLatin1String(c.prefix) + QStringLiteral("EXP Korvex Minimal Test"));
}

// Both Second.txt and second select the second instance.
INSTANTIATE_TEST_SUITE_P(Markers, InstanceFlavourTest,
                         ::testing::Values(FlavourCase{"Second.txt", "Korvex2ndMutex", "2 "},
                                           FlavourCase{"second", "Korvex2ndMutex", "2 "},
                                           FlavourCase{"", "KorvexMutex", ""}));

struct RegVerCase {
    const char* stored;  // nullptr: missing
    // Whether start-up logged a save of RegVer.
    bool written;
};

class RegVerTest : public InicioTest, public ::testing::WithParamInterface<RegVerCase> {};

// RegVer is saved only when the stored text is missing or differs from ProgramVersionText();
// either way it ends equal to it.
TEST_P(RegVerTest, WrittenOnlyWhenItDiffersFromTheRunningVersion) {
    const QString version = ProgramVersionText();
    if (GetParam().stored) {
        ASSERT_TRUE(store::Set(DriverKey(), "RegVer", GetParam().stored));
    }
    StartRunning();
    // linklog records stored values as Save name=value.
    EXPECT_EQ(linklog::Calls().contains(QStringLiteral("Save RegVer=") + version),
              GetParam().written);
    EXPECT_EQ(Stored("RegVer"), version.toStdString());
}

// A missing, older or empty stored value is rewritten; the last case expects no save, so its
// stored text must equal the running version.
INSTANTIATE_TEST_SUITE_P(Versions, RegVerTest,
                         ::testing::Values(RegVerCase{nullptr, true}, RegVerCase{"4.6.0", true},
                                           RegVerCase{"", true}, RegVerCase{"4.7.0", false}));

// Each coordinate is checked on its own against the primary screen: from 0 to the size less 100 it
// is kept; otherwise, or when missing or not a number, it becomes 100.
TEST_F(InicioTest, StoredPlacementIsKeptOnScreen) {
    const QSize screen = QApplication::primaryScreen()->geometry().size();
    const int right = screen.width() - 100;
    const int bottom = screen.height() - 100;
    struct Case {
        std::optional<QString> left, top;
        QPoint expected;
    };
    // For example left -50 is below 0 and becomes 100 while top 40 stays; right and bottom
    // themselves are kept, one past them becomes 100.
    const Case cases[] = {
        {QStringLiteral("-50"), QStringLiteral("40"), {100, 40}},
        {QString::number(right + 1), QStringLiteral("-1"), {100, 100}},
        {QString::number(right), QString::number(bottom), {right, bottom}},
        {QStringLiteral("0"), QString::number(bottom + 1), {0, 100}},
        {std::nullopt, std::nullopt, {100, 100}},
        {QStringLiteral("abc"), QStringLiteral("  "), {100, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left.value_or("missing").toStdString() + ", " +
                     c.top.value_or("missing").toStdString());
        store::Delete(DriverKey(), "Left");
        store::Delete(DriverKey(), "Top");
        if (c.left) store::Set(DriverKey(), "Left", c.left->toStdString());
        if (c.top) store::Set(DriverKey(), "Top", c.top->toStdString());
        // A new Inicio each round, so the placement is read afresh.
        inicio.reset();
        StartRunning();
        EXPECT_EQ(driver.HandBox()->pos(), c.expected);
    }
}

struct WindowCase {
    const char* name;
    FirstWindowRule rule;
    bool byBus;
    bool askedMinimized;  // KORVEX_START_MINIMIZED=1
    // Whether the hand box is expected minimized.
    bool minimized;
};

class FirstWindowTest : public InicioTest, public ::testing::WithParamInterface<WindowCase> {};

// From the cases: rule A minimizes on a bus start or when asked, B only on a bus start that was
// also asked, Normal never.
TEST_P(FirstWindowTest, HandBoxIsShownInTheStateTheRuleGives) {
    const WindowCase& c = GetParam();
    constants.firstWindow = c.rule;
    // KORVEX_START_MINIMIZED=1 asks for a minimized start.
    if (c.askedMinimized) qputenv("KORVEX_START_MINIMIZED", "1");
    Inicio& started = StartRunning(c.byBus ? kByBus : kByUser);
    EXPECT_EQ(started.State().StartedByUser, !c.byBus);
    // Minimized or not, the hand box is shown.
    EXPECT_TRUE(driver.HandBox()->isVisible());
    EXPECT_EQ(driver.HandBox()->isMinimized(), c.minimized);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, FirstWindowTest,
    ::testing::Values(WindowCase{"AByBus", FirstWindowRule::A, true, false, true},
                      WindowCase{"AByUserAskedMinimized", FirstWindowRule::A, false, true, true},
                      WindowCase{"AByUser", FirstWindowRule::A, false, false, false},
                      WindowCase{"BByBus", FirstWindowRule::B, true, false, false},
                      WindowCase{"BByBusAskedMinimized", FirstWindowRule::B, true, true, true},
                      WindowCase{"NormalAskedMinimized", FirstWindowRule::Normal, false, true,
                                 false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InicioTest, ClosingWithTwoClientsAsksAndCancelKeepsEverythingRunning) {
    // Served on the session bus so real clients can create objects.
    Inicio& started = StartRunning(kByUser, /*serveBus=*/true);
    TestBusClient a(QStringLiteral("client-a"));
    TestBusClient b(QStringLiteral("client-b"));
    const auto pathA = a.Create(kProgId);
    const auto pathB = b.Create(kProgId);
    ASSERT_TRUE(pathA && pathB);
    // Each created object counts as one client.
    ASSERT_EQ(started.State().ClientCount, 2);

    // The answer is queued first, because closing the hand box asks at once.
    boxes.Enqueue(MsgResult::Cancel);
    driver.HandBox()->close();
    ASSERT_EQ(boxes.Asked().size(), 1);
    const MessageRequest& asked = boxes.Asked()[0];
    // The client count is put into the text: 2 here.
    EXPECT_EQ(asked.text.split('\n'),
              QStringList({"There are still 2 connections active, closing now",
                           "can result in unpredictable behaviour, please confirm!"}));
    EXPECT_EQ(asked.title, QStringLiteral("Attention"));
    EXPECT_EQ(asked.buttons, MsgButtons::OKCancel);
    EXPECT_EQ(asked.icon, MsgIcon::Warning);
    // A moving device is halted before the question, whatever the answer.
    EXPECT_TRUE(driver.journal.contains(QStringLiteral("HaltIfMoving")));

    // After Cancel the hand box, the loop and the link stay as they were.
    EXPECT_TRUE(driver.HandBox()->isVisible());
    EXPECT_TRUE(inicio->Loop().IsRunning());
    EXPECT_FALSE(started.State().ClosingDown);
    EXPECT_FALSE(started.IsShutDown());
    EXPECT_TRUE(sim::InProcessState().open);
    EXPECT_FALSE(driver.journal.contains(QStringLiteral("UnloadWindows")));
    // Clients still get answers.
    const BusReply ping = a.Invoke(kProgId, *pathA, "call", "Ping");
    EXPECT_TRUE(ping.ok) << ping.Error().toStdString();
    EXPECT_EQ(ping.value.toString(), QStringLiteral("Pong"));
}

// SIGTERM (or the last client leaving) while a client's SetupDialog has its dialog open: the
// dialog closes, the call is answered, and shutdown runs only once the call is done with what
// shutdown frees. The program's main loop is the outer loop here, as under QApplication::exec.
TEST_F(InicioTest, ShutdownAskedInsideAClientsSetupDialogWaitsForTheCall) {
    Inicio& started = StartRunning(kByUser, /*serveBus=*/true);
    TestBusClient a(QStringLiteral("client-a"));
    const auto path = a.Create(kProgId);
    ASSERT_TRUE(path);

    QTimer terminate;  // the termination request, as soon as the dialog is up
    QObject::connect(&terminate, &QTimer::timeout, [&] {
        // Polls every 5 ms until the dialog's modal widget is up, then asks for shutdown from
        // inside its loop.
        if (QApplication::activeModalWidget()) {
            terminate.stop();
            started.UnloadHandBox(false);
            EXPECT_FALSE(started.IsShutDown());  // not inside the dialog's loop
        }
    });
    terminate.start(5);
    // Should the dialog stay open, the test fails instead of waiting for ever.
    QTimer::singleShot(3000, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    BusReply reply;
    QEventLoop mainLoop;
    // The call is made from inside an outer loop, so the dialog's loop is nested as in the running
    // program.
    QTimer::singleShot(0, &mainLoop, [&] {
        reply = a.Invoke(kProgId, *path, "call", "SetupDialog");
        mainLoop.quit();
    });
    mainLoop.exec();

    EXPECT_TRUE(reply.ok) << reply.Error().toStdString();
    EXPECT_TRUE(driver.journal.contains(QStringLiteral("SetupDialog returned")));
    // Shutdown had not yet begun when the driver's SetupDialog returned.
    EXPECT_FALSE(driver.closingDownWhenSetupReturned);
    // Shutdown follows once the call has returned.
    EXPECT_TRUE(WaitFor([&] { return started.IsShutDown(); }, 5000));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(InicioTest, ConfirmedCloseShutsDownInOrderAndLeavesTheBus) {
    Inicio& started = StartRunning(kByUser, /*serveBus=*/true);
    QSignalSpy ended(&started, &Inicio::Ended);
    TestBusClient a(QStringLiteral("client-a"));
    TestBusClient b(QStringLiteral("client-b"));
    ASSERT_TRUE(a.Create(kProgId) && b.Create(kProgId));
    // A placement other than the default, to see it saved.
    driver.HandBox()->move(321, 234);
    bool timerActiveAtSave = true;
    // Notes whether the loop was still running at save time and puts a marker into the link log
    // between the link calls and the saves.
    driver.onSaveOnShutdown = [&] {
        timerActiveAtSave = inicio->Loop().IsRunning();
        linklog::Note(QStringLiteral("SaveOnShutdown"));
    };
    // Only the shutdown's link calls are compared below.
    linklog::Calls().clear();

    boxes.Enqueue(MsgResult::OK);
    driver.HandBox()->close();

    EXPECT_EQ(boxes.Asked().size(), 1);
    // The loop is stopped before the driver's save.
    EXPECT_FALSE(timerActiveAtSave);
    // The link is closed and the slot left before saving; the controller position and the
    // placement are saved after.
    EXPECT_EQ(linklog::Calls(), QStringList({"TKLSubClose", "TKLSubExits", "SaveOnShutdown",
                                             "Save Position=0", "Save Left=321", "Save Top=234"}));
    EXPECT_EQ(Stored("Left"), "321");
    EXPECT_EQ(Stored("Top"), "234");
    // Halt, unload windows and save, in that order, at the end of the journal.
    EXPECT_EQ(driver.journal.mid(driver.journal.indexOf("HaltIfMoving")),
              QStringList({"HaltIfMoving", "UnloadWindows", "SaveOnShutdown"}));
    EXPECT_TRUE(started.State().ClosingDown);
    EXPECT_TRUE(started.IsShutDown());
    // Ended is emitted once; RunDriver connects it to quitting the application.
    EXPECT_EQ(ended.count(), 1);
    EXPECT_FALSE(driver.HandBox()->isVisible());
    // The bus name is given up.
    EXPECT_FALSE(a.NameHasOwner(kProgId));

    // Unloading again does nothing more.
    EXPECT_TRUE(started.UnloadHandBox(false));
    EXPECT_EQ(driver.journal.count(QStringLiteral("SaveOnShutdown")), 1);
    EXPECT_EQ(ended.count(), 1);
}

TEST_F(InicioTest, ClosingAsksOnlyWhileAClientIsConnected) {
    Inicio& started = StartRunning(kByUser, /*serveBus=*/true);
    TestBusClient a(QStringLiteral("client-a"));
    const auto path = a.Create(kProgId);
    ASSERT_TRUE(path);

    boxes.Enqueue(MsgResult::Cancel);
    driver.HandBox()->close();
    ASSERT_EQ(boxes.Asked().size(), 1);
    // The count is put into the text as it is, even for one client.
    EXPECT_TRUE(boxes.Asked()[0].text.startsWith(
        QStringLiteral("There are still 1 connections active, closing now\n")));
    EXPECT_FALSE(started.IsShutDown());

    ASSERT_TRUE(a.Release(kProgId, *path).ok);
    ASSERT_EQ(started.State().ClientCount, 0);
    // No clients left: closing neither asks nor waits, and shuts down at once.
    driver.HandBox()->close();
    EXPECT_EQ(boxes.Asked().size(), 1);
    EXPECT_TRUE(started.IsShutDown());
    // The hand box never moved from its default place, so 100, 100 is stored.
    EXPECT_EQ(Stored("Left"), "100");
    EXPECT_EQ(Stored("Top"), "100");
}

// Two ways a client leaves: releasing its object, or dropping its bus connection.
enum class Leaving { Release, LeaveBus };

class LastClientTest : public InicioTest, public ::testing::WithParamInterface<Leaving> {
  protected:
    void Leave(TestBusClient& client, const QString& path) {
        if (GetParam() == Leaving::Release) {
            ASSERT_TRUE(client.Release(kProgId, path).ok);
        } else {
            // The program has to notice the connection going and drop that client's objects.
            client.Disconnect();
        }
    }
};

// A bus start ends only when the last client leaves, and asks nothing.
TEST_P(LastClientTest, EndsAProgramStartedByTheBusWithoutAQuestion) {
    Inicio& started = StartRunning(kByBus, /*serveBus=*/true);
    QSignalSpy ended(&started, &Inicio::Ended);
    TestBusClient a(QStringLiteral("client-a"));
    TestBusClient b(QStringLiteral("client-b"));
    const auto pathA = a.Create(kProgId);
    const auto pathB = b.Create(kProgId);
    ASSERT_TRUE(pathA && pathB);

    Leave(a, *pathA);
    ASSERT_TRUE(WaitFor([&] { return started.State().ClientCount == 1; }));
    // Lets any queued shutdown run before checking that none happened.
    DrainEvents();
    EXPECT_EQ(ended.count(), 0);

    Leave(b, *pathB);
    EXPECT_TRUE(WaitFor([&] { return ended.count() == 1; }));
    EXPECT_TRUE(started.IsShutDown());
    EXPECT_TRUE(boxes.Asked().isEmpty());
    EXPECT_EQ(Stored("Left"), "100");
}

// A script that calls again at once: its new object is asked for while the program is about to
// close after the last release. The program stays and serves it.
TEST_F(InicioTest, ANewClientRightAfterTheLastReleaseKeepsABusStartedProgram) {
    Inicio& started = StartRunning(kByBus, /*serveBus=*/true);
    QSignalSpy ended(&started, &Inicio::Ended);
    TestBusClient a(QStringLiteral("client-a"));
    TestBusClient b(QStringLiteral("client-b"));
    const auto path = a.Create(kProgId);
    ASSERT_TRUE(path);

    // Both calls reach the program before it handles either.
    a.Connection().send(QDBusMessage::createMethodCall(
        kProgId, *path, QStringLiteral("org.korvex.Dispatch"), QStringLiteral("Release")));
    // Sent without waiting: the release and the new CreateObject are both queued before the
    // program runs.
    QDBusPendingCall created = b.Connection().asyncCall(QDBusMessage::createMethodCall(
        kProgId, QStringLiteral("/"), QStringLiteral("org.korvex.ClassFactory"),
        QStringLiteral("CreateObject")));
    // Time for both messages to arrive before the program handles either.
    QThread::msleep(100);

    ASSERT_TRUE(WaitFor([&] { return created.isFinished(); }));
    const QDBusPendingReply<QDBusObjectPath> reply(created);
    ASSERT_TRUE(reply.isValid()) << reply.error().message().toStdString();
    DrainEvents();
    // The new object keeps the program alive.
    EXPECT_EQ(ended.count(), 0);
    EXPECT_FALSE(started.IsShutDown());
    // Only the new object counts.
    EXPECT_EQ(started.State().ClientCount, 1);
    EXPECT_TRUE(
        b.Invoke(kProgId, reply.value().path(), QStringLiteral("get"), QStringLiteral("Connected"))
            .ok);

    // Its release is the last one: the program closes.
    ASSERT_TRUE(b.Release(kProgId, reply.value().path()).ok);
    EXPECT_TRUE(WaitFor([&] { return ended.count() == 1; }));
}

// A user start stays open with its hand box and loop when the last client leaves.
TEST_P(LastClientTest, LeavesAProgramStartedByTheUserOpen) {
    Inicio& started = StartRunning(kByUser, /*serveBus=*/true);
    QSignalSpy ended(&started, &Inicio::Ended);
    TestBusClient a(QStringLiteral("client-a"));
    const auto path = a.Create(kProgId);
    ASSERT_TRUE(path);

    Leave(a, *path);
    ASSERT_TRUE(WaitFor([&] { return started.State().ClientCount == 0; }));
    DrainEvents();
    EXPECT_EQ(ended.count(), 0);
    EXPECT_FALSE(started.IsShutDown());
    EXPECT_TRUE(driver.HandBox()->isVisible());
    EXPECT_TRUE(inicio->Loop().IsRunning());
}

// Nobody can reach a program that cannot serve on its bus: one the bus started closes (it would
// otherwise stay, with the hub it started, after its bus is gone); a user's stays open.
TEST_F(InicioTest, ProgramThatCannotReachItsBusClosesWhenTheBusStartedIt) {
    // A socket path in the temporary home where no bus listens.
    busAddress = QStringLiteral("unix:path=") + home.path() + QStringLiteral("/no-bus");
    for (const bool byBus : {true, false}) {
        SCOPED_TRACE(byBus ? "started by the bus" : "started by the user");
        Inicio& started = StartRunning(byBus ? kByBus : kByUser, /*serveBus=*/true);
        QSignalSpy ended(&started, &Inicio::Ended);
        if (byBus) {
            // A bus start that cannot serve ends by itself and asks nothing.
            EXPECT_TRUE(WaitFor([&] { return ended.count() == 1; }));
            EXPECT_TRUE(started.IsShutDown());
            EXPECT_TRUE(boxes.Asked().isEmpty());
        } else {
            DrainEvents();
            EXPECT_EQ(ended.count(), 0);
            EXPECT_TRUE(driver.HandBox()->isVisible());
            // The user start has to be unloaded by hand before the next round.
            started.UnloadHandBox(false);
        }
        inicio.reset();
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, LastClientTest,
                         ::testing::Values(Leaving::Release, Leaving::LeaveBus),
                         [](const auto& info) {
                             return info.param == Leaving::Release ? "Release" : "LeaveBus";
                         });

TEST_F(InicioTest, HubLanguageReachesEveryListenerOnce) {
    Inicio& started = StartRunning();
    // Listens to the language service's change signal, which carries the new language and a text.
    QSignalSpy changed(&started.Context().language, &LanguageService::LanguageChanged);
    DriverContext& ctx = started.Context();
    // True when following the hub changed the language, false when hub and driver already agree.
    auto followHub = [&ctx] { return ctx.language.FollowHub(ctx.owc.GetLinkLanguage()); };

    EXPECT_FALSE(followHub());  // hub and driver both English
    controller.SetLanguage(kLanguageSpanish);
    EXPECT_TRUE(followHub());
    // One change, one signal.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toInt(), kLanguageSpanish);
    EXPECT_EQ(changed[0][1].toString(), QStringLiteral("What'sup"));
    EXPECT_EQ(started.Context().texts.CurrentLanguage(), kLanguageSpanish);
    // The hand box caption follows the new language.
    EXPECT_EQ(driver.HandBox()->windowTitle(), QStringLiteral("EXP Prueba mínima Korvex"));
    // Same language again: no change, no second signal.
    EXPECT_FALSE(followHub());
    EXPECT_EQ(changed.count(), 1);

    // The driver's tick follows the hub by itself.
    controller.SetLanguage(kLanguageEnglish);
    // Now without calling followHub: the running driver's tick does it.
    EXPECT_TRUE(WaitFor([&] { return changed.count() == 2; }, 5000));
    EXPECT_EQ(driver.HandBox()->windowTitle(), QStringLiteral("EXP Korvex Minimal Test"));
}

// A value written to the store file by another connection, as another process writes it.
void WriteBehindTheStore(const std::string& key, const std::string& name,
                         const std::string& value) {
    // Its own connection to the store file, as another process would have.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(paths::RegistryFile().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    // Waits up to 5 s for a lock the store may hold instead of failing as busy.
    sqlite3_busy_timeout(db, 5000);
    // Inserts the value, or replaces it when the key and name already exist.
    const std::string sql = "INSERT INTO settings VALUES('" + key + "', '" + name + "', '" + value +
                            "') ON CONFLICT(key, name) DO UPDATE SET value = excluded.value";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close_v2(db);
}

// Steps 9 to 15 read the settings from one snapshot: a placement another process writes while
// the driver loads its settings is not half taken.
TEST_F(InicioTest, StartUpReadsItsSettingsFromOneSnapshot) {
    ASSERT_TRUE(store::Set(DriverKey(), "Left", "30"));
    ASSERT_TRUE(store::Set(DriverKey(), "Top", "40"));
    // The other writes land while the driver is loading its settings.
    driver.onLoadSettings = [] {
        WriteBehindTheStore(DriverKey(), "Left", "60");
        WriteBehindTheStore(DriverKey(), "Top", "70");
    };
    StartRunning();
    // The hand box takes the values from the snapshot read before those writes.
    EXPECT_EQ(driver.HandBox()->pos(), QPoint(30, 40));
    // A read made after start-up sees the other process's value.
    EXPECT_EQ(ReadSetting(link, QStringLiteral("Korvex"), kProgId, {}, QStringLiteral("Left"), {}),
              QStringLiteral("60"));
}

// The ways start-up can end: running, two refusals, and a hook throwing.
enum class WayOut { Running, RegistrationRefused, ProgIdMismatch, Exception };

class StartUpBatchTest : public InicioTest, public ::testing::WithParamInterface<WayOut> {};

// However start-up ends, its read batch ends with it: a value another process writes afterwards
// is read at once, not from the start-up's snapshot.
TEST_P(StartUpBatchTest, EndsWithStartUp) {
    // Something stored under the subkey, so start-up has a value to read in its batch.
    ASSERT_TRUE(store::Set(DriverKey(kMinimalSubkey), "Position", "1234"));
    bool serveBus = false;
    switch (GetParam()) {
        case WayOut::Running:
            break;
        case WayOut::RegistrationRefused:
            profile->writable = false;
            break;
        case WayOut::ProgIdMismatch:
            constants.progIds = {QStringLiteral("KorvexTest.Other")};
            serveBus = true;
            break;
        case WayOut::Exception:
            // A failing hook: the exception leaves Main.
            driver.onLoadSettings = [] { throw std::runtime_error("settings hook failed"); };
            break;
    }
    Inicio& started = Make(kByUser, serveBus);
    if (GetParam() == WayOut::Exception) {
        EXPECT_THROW(started.Main(), std::runtime_error);
    } else {
        const Inicio::Outcome outcome = started.Main();
        EXPECT_EQ(outcome == Inicio::Outcome::Running, GetParam() == WayOut::Running);
    }
    // LoadSettings ran on every way out, so the batch had begun before start-up ended.
    EXPECT_EQ(driver.journal.value(1), QStringLiteral("LoadSettings")) << "the snapshot taken";

    // Written after start-up; the read below must see 4321, not the snapshot's 1234.
    WriteBehindTheStore(DriverKey(kMinimalSubkey), "Position", "4321");
    EXPECT_EQ(ReadSetting(link, QStringLiteral("Korvex"), kProgId,
                          QString::fromLatin1(kMinimalSubkey), QStringLiteral("Position"), {}),
              QStringLiteral("4321"));
}

INSTANTIATE_TEST_SUITE_P(Ways, StartUpBatchTest,
                         ::testing::Values(WayOut::Running, WayOut::RegistrationRefused,
                                           WayOut::ProgIdMismatch, WayOut::Exception),
                         [](const auto& info) {
                             // Exception has no return inside the switch and falls through to the
                             // one after it.
                             switch (info.param) {
                                 case WayOut::Running:
                                     return "Running";
                                 case WayOut::RegistrationRefused:
                                     return "RegistrationRefused";
                                 case WayOut::ProgIdMismatch:
                                     return "ProgIdMismatch";
                                 case WayOut::Exception:
                                     break;
                             }
                             return "Exception";
                         });

}  // namespace
}  // namespace korvex::apptest
