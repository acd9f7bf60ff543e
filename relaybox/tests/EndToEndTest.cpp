// corrindale and ashgrove from the program folder with the real hub, libtkl.so and the bus,
// reached only through the public tools: korvex-call for clients and for the sample scripts,
// korvex-hub ctl for the controller, korvex-reg for the settings store. The sample roof scripts
// are copied into the user's script folder ($KORVEX_HOME/qscripts).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QThread>
#include <memory>

#include "korvex/testing/CallSession.h"
#include "korvex/testing/Processes.h"
#include "korvex/testing/UserProgram.h"
#include "korvex/testing/WaitFor.h"
#include "korvex/testing/World.h"

namespace korvex::relaybox::e2e {
namespace {

using korvex::testing::Answer;
using korvex::testing::CallSession;
using korvex::testing::CommandLine;
using korvex::testing::ToolRun;
using korvex::testing::UserProgram;
using korvex::testing::WaitFor;
using korvex::testing::World;

const QString kDome = QStringLiteral("Corrindale.Dome");
const QString kHelp = QStringLiteral("Corrindale.Help");
const QString kSwitch = QStringLiteral("Corrindale.Switch");
const QString kExpDome = QStringLiteral("Ashgrove.Dome");
const QString kKey = QStringLiteral("Software\\Vantaro\\Korvex\\Corrindale.Dome");
const QString kExpKey = QStringLiteral("Software\\Vantaro\\Korvex\\Ashgrove.Dome");
constexpr int kThird = 2;
constexpr int kExp = 1;
const QByteArray kNotImplemented = "0x80040400 Korvex:  is not implemented by this dome driver.";

class RelayBoxEndToEndTest : public ::testing::Test {
  protected:
    void SetUp() override {
        world = std::make_unique<World>();
        QString why;
        ASSERT_TRUE(world->Start(&why)) << why.toStdString();
        // The shortest poll period: every item is read every 400 ms.
        for (const QString& key : {kKey, kExpKey}) {
            Reg({QStringLiteral("set"), key + QStringLiteral("\\IPData"), QStringLiteral("Refresh"),
                 QStringLiteral("50")});
        }
        scripts = world->Home() + QStringLiteral("/qscripts");
        ASSERT_TRUE(QDir().mkpath(scripts));
        const QDir samples(QStringLiteral(KORVEX_FAMILY_BIN_DIR "/qscripts.sample"));
        const QStringList files = samples.entryList({QStringLiteral("*.sh")}, QDir::Files);
        ASSERT_FALSE(files.isEmpty()) << "no sample scripts in " << samples.path().toStdString();
        for (const QString& f : files) {
            ASSERT_TRUE(QFile::copy(samples.filePath(f), scripts + QLatin1Char('/') + f));
            Mode(f, 0644);
        }
    }

    // Scripts still running when a test ends would call a helper whose program is gone, and
    // the bus would start the program again for them: let them finish while it still runs.
    void TearDown() override {
        clients.clear();
        EXPECT_TRUE(WaitFor([&] { return ScriptsRunning() == 0; }, 20000))
            << ScriptsRunning() << " scripts still running";
        programs.clear();
        world.reset();
    }

    // Processes whose command line names a file of the script folder.
    int ScriptsRunning() const {
        if (scripts.isEmpty()) return 0;
        int running = 0;
        const QByteArray folder = QFile::encodeName(scripts);
        for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            QFile cmdline(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
            if (pid.toLongLong() > 0 && cmdline.open(QIODevice::ReadOnly) &&
                cmdline.readAll().contains(folder)) {
                ++running;
            }
        }
        return running;
    }

    void Reg(const QStringList& args) {
        const ToolRun run = world->Run(QStringLiteral("korvex-reg"), args);
        ASSERT_EQ(run.status, 0) << run.err.toStdString();
    }
    void Ctl(const QStringList& words) {
        const ToolRun run = world->Ctl(words);
        ASSERT_EQ(run.status, 0) << words.join(' ').toStdString() << ": " << run.err.toStdString();
    }
    void Mode(const QString& file, mode_t mode) {
        ASSERT_EQ(::chmod(QFile::encodeName(scripts + QLatin1Char('/') + file).constData(), mode),
                  0);
    }
    void Script(const QString& name, const QByteArray& body) {
        QFile f(scripts + QLatin1Char('/') + name + QStringLiteral(".sh"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(body);
        f.close();
        Mode(name + QStringLiteral(".sh"), 0644);
    }

    // Starts `program` as its user would and waits until it serves `progId`.
    UserProgram& Start(const char* program, const QString& progId) {
        programs.push_back(std::make_unique<UserProgram>(
            *world, QStringLiteral(KORVEX_FAMILY_BIN_DIR "/") + QString::fromLatin1(program)));
        EXPECT_TRUE(WaitFor([&] { return world->HasOwner(progId); }, 20000));
        return *programs.back();
    }
    CallSession& Client(const QString& progId) {
        clients.push_back(std::make_unique<CallSession>(*world, progId));
        return *clients.back();
    }

    // Relay `index` of `port` closed in the controller.
    bool RelayClosed(int port, int index) const {
        const QJsonArray ports = world->HubState().value(QStringLiteral("relays")).toArray();
        return ports.at(port).toArray().at(index).toBool();
    }
    // Reads ShutterStatus (starting the status script each time) until it answers `value`.
    bool ShutterReaches(CallSession& dome, const char* value) {
        return WaitFor(
            [&] {
                QThread::msleep(100);
                return dome.Do(QStringLiteral("get ShutterStatus")).text == value;
            },
            20000);
    }

    std::unique_ptr<World> world;
    QString scripts;
    std::vector<std::unique_ptr<UserProgram>> programs;
    std::vector<std::unique_ptr<CallSession>> clients;
};

TEST_F(RelayBoxEndToEndTest, RoofOpensAndClosesThroughTheSampleScripts) {
    UserProgram& third = Start("corrindale", kDome);
    UserProgram& exp = Start("ashgrove", kExpDome);
    EXPECT_EQ(world->HubClientOf(third.Pid()).value(QStringLiteral("port")).toInt(-1), kThird);
    EXPECT_EQ(world->HubClientOf(third.Pid()).value(QStringLiteral("kind")).toInt(-1), 6);
    EXPECT_EQ(world->HubClientOf(exp.Pid()).value(QStringLiteral("port")).toInt(-1), kExp);

    CallSession& dome = Client(kDome);
    EXPECT_EQ(dome.Do(QStringLiteral("get ShutterStatus")).text, "0");  // nothing stored yet
    ASSERT_TRUE(dome.Do(QStringLiteral("call OpenShutter")).ok);
    // The open script closed relay 1 (the motor's opening direction) through the helper.
    ASSERT_TRUE(WaitFor([&] { return RelayClosed(kThird, 0); }, 20000));
    EXPECT_FALSE(RelayClosed(kThird, 1));
    ASSERT_TRUE(ShutterReaches(dome, "2"));  // shutterOpening
    ASSERT_NO_FATAL_FAILURE(Ctl({QStringLiteral("analog"), QStringLiteral("2"), QStringLiteral("0"),
                                 QStringLiteral("1000")}));
    ASSERT_TRUE(ShutterReaches(dome, "0"));  // shutterOpen: the status script saw the end stop
    EXPECT_TRUE(WaitFor([&] { return !RelayClosed(kThird, 0); }, 20000));  // motor stopped

    ASSERT_NO_FATAL_FAILURE(Ctl(
        {QStringLiteral("analog"), QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("0")}));
    ASSERT_TRUE(dome.Do(QStringLiteral("call CloseShutter")).ok);
    ASSERT_TRUE(ShutterReaches(dome, "3"));  // shutterClosing
    EXPECT_TRUE(RelayClosed(kThird, 1));
    ASSERT_NO_FATAL_FAILURE(Ctl({QStringLiteral("analog"), QStringLiteral("2"), QStringLiteral("1"),
                                 QStringLiteral("1000")}));
    ASSERT_TRUE(ShutterReaches(dome, "1"));  // shutterClosed
    EXPECT_TRUE(WaitFor([&] { return !RelayClosed(kThird, 1); }, 20000));

    // The EXP build's scripts reach its own helper: its relays move, the THIRD port's do not.
    CallSession& expDome = Client(kExpDome);
    ASSERT_TRUE(expDome.Do(QStringLiteral("call CloseShutter")).ok);
    ASSERT_TRUE(WaitFor([&] { return RelayClosed(kExp, 1); }, 20000));
    EXPECT_FALSE(RelayClosed(kThird, 1));
}

TEST_F(RelayBoxEndToEndTest, SensorScriptStartsOnceAndNeverAcrossUnknown) {
    Reg({QStringLiteral("set"), kKey, QStringLiteral("SensorScripts"), QStringLiteral("1")});
    // Each start counts itself in a helper variable.
    const QByteArray count =
        "help=\"${KORVEX_HELPER}\"\n"
        "n=$(korvex-call \"$help\" get UserVar %1)\n"
        "korvex-call \"$help\" let UserVar %1 $((n + 1))\n";
    Script(QStringLiteral("SensorOn5"), QByteArray(count).replace("%1", "1"));
    Script(QStringLiteral("SensorOff5"), QByteArray(count).replace("%1", "2"));
    UserProgram& program = Start("corrindale", kDome);
    CallSession& help = Client(kHelp);
    QThread::msleep(1000);  // two rounds: the first readings fill the change memory only

    ASSERT_NO_FATAL_FAILURE(Ctl({QStringLiteral("analog"), QStringLiteral("2"), QStringLiteral("4"),
                                 QStringLiteral("900")}));
    ASSERT_TRUE(
        WaitFor([&] { return help.Do(QStringLiteral("get UserVar 1")).text == "1"; }, 20000));
    QThread::msleep(1200);  // three more rounds: no second start
    EXPECT_EQ(help.Do(QStringLiteral("get UserVar 1")).text, "1");
    EXPECT_EQ(help.Do(QStringLiteral("get UserVar 2")).text, "0");

    // Active -> unknown -> inactive starts nothing.
    ASSERT_NO_FATAL_FAILURE(Ctl({QStringLiteral("fail"), QStringLiteral("RelioInputAnRead"),
                                 QStringLiteral("port=2"), QStringLiteral("index=4")}));
    QThread::msleep(1200);
    ASSERT_NO_FATAL_FAILURE(Ctl({QStringLiteral("analog"), QStringLiteral("2"), QStringLiteral("4"),
                                 QStringLiteral("100")}));
    ASSERT_NO_FATAL_FAILURE(Ctl({QStringLiteral("clear")}));
    QThread::msleep(1200);
    EXPECT_EQ(help.Do(QStringLiteral("get UserVar 2")).text, "0");
    EXPECT_EQ(help.Do(QStringLiteral("get UserVar 1")).text, "1");
    // A plain change now starts the off script.
    ASSERT_NO_FATAL_FAILURE(Ctl({QStringLiteral("analog"), QStringLiteral("2"), QStringLiteral("4"),
                                 QStringLiteral("900")}));
    ASSERT_TRUE(
        WaitFor([&] { return help.Do(QStringLiteral("get UserVar 1")).text == "2"; }, 20000));

    // Both script switches are written when the program shuts down.
    ASSERT_TRUE(world->DeleteSetting(kKey, QStringLiteral("SensorScripts")));
    clients.clear();
    EXPECT_TRUE(WaitFor([&] { return ScriptsRunning() == 0; }, 20000));
    ASSERT_TRUE(program.Terminate());
    EXPECT_EQ(world->Setting(kKey, QStringLiteral("SensorScripts")), "1");
    EXPECT_EQ(world->Setting(kKey, QStringLiteral("RelayScripts")), "0");
}

TEST_F(RelayBoxEndToEndTest, DomeAnswersSwitchAndRefusedScripts) {
    UserProgram& third = Start("corrindale", kDome);
    Start("ashgrove", kExpDome);
    CallSession& dome = Client(kDome);
    EXPECT_EQ(dome.Do(QStringLiteral("get CanSetShutter")).text, "true");
    EXPECT_EQ(dome.Do(QStringLiteral("get InterfaceVersion")).text, "1");
    EXPECT_EQ(dome.Do(QStringLiteral("get name")).text, "\"Korvex Quill\"");
    EXPECT_TRUE(dome.Do(QStringLiteral("let Slaved False")).ok);
    EXPECT_TRUE(dome.Do(QStringLiteral("let Connected False")).ok);
    EXPECT_EQ(dome.Do(QStringLiteral("get Connected")).text, "true");
    for (const char* op : {"let Slaved True", "call Park", "call FindHome", "get Altitude",
                           "get AtPark", "call SlewToAzimuth 10", "call CommandString x"}) {
        const Answer a = dome.Do(QString::fromLatin1(op));
        EXPECT_FALSE(a.ok) << op;
        EXPECT_EQ(a.text, kNotImplemented) << op;
    }

    // Registered as a dome by both builds, as a switch by the THIRD-port one only.
    const QString drivers = QStringLiteral("Software\\ASCOM\\%1 Drivers\\%2");
    EXPECT_EQ(world->Setting(drivers.arg("Dome", kDome), {}), "Korvex Quill (THIRD port)");
    EXPECT_EQ(world->Setting(drivers.arg("Switch", kSwitch), {}), "Korvex Quill (THIRD port)");
    EXPECT_EQ(world->Setting(drivers.arg("Dome", kExpDome), {}), "Korvex Quill (EXP port)");
    EXPECT_TRUE(world->Setting(drivers.arg("Switch", "Ashgrove.Switch"), {}).isNull());

    const ToolRun sw =
        world->Call(kSwitch, {QStringLiteral("get"), QStringLiteral("InterfaceVersion")});
    EXPECT_EQ(sw.status, 0) << sw.err.toStdString();
    EXPECT_EQ(sw.out, "2\n");
    EXPECT_EQ(world->Call(kSwitch, {QStringLiteral("get"), QStringLiteral("Description")}).out,
              "Vantaro's Korvex Switch driver for the Quill\n");
    EXPECT_NE(world
                  ->Call(QStringLiteral("Ashgrove.Switch"),
                         {QStringLiteral("get"), QStringLiteral("InterfaceVersion")})
                  .status,
              0);

    // A missing script is skipped without an error and without a word in the log.
    ASSERT_TRUE(QFile::remove(scripts + QStringLiteral("/CloseShutter.sh")));
    EXPECT_TRUE(dome.Do(QStringLiteral("call CloseShutter")).ok);
    EXPECT_EQ(world->LogLines(third.Pid(), "CloseShutter"), 0);
    // A script another user could change is never run.
    Mode(QStringLiteral("OpenShutter.sh"), 0666);
    EXPECT_TRUE(dome.Do(QStringLiteral("call OpenShutter")).ok);
    EXPECT_TRUE(WaitFor([&] { return world->LogLines(third.Pid(), "Script not run") > 0; }, 10000));
    QThread::msleep(500);
    EXPECT_FALSE(RelayClosed(kThird, 0));
    EXPECT_FALSE(RelayClosed(kThird, 1));
}

TEST_F(RelayBoxEndToEndTest, LastObjectReleasedClosesABusStartedProgram) {
    {
        // A user start writes the activation files, as installing the driver would.
        UserProgram install(*world, QStringLiteral(KORVEX_FAMILY_BIN_DIR "/corrindale"));
        ASSERT_TRUE(WaitFor([&] { return world->HasOwner(kHelp); }, 20000));
        ASSERT_TRUE(install.Terminate());
    }
    ASSERT_TRUE(WaitFor([&] { return !world->HasOwner(kDome); }));
    for (const QString& id : {kDome, kSwitch, kHelp}) {
        ASSERT_TRUE(QFile::exists(world->ServicesDir() + QLatin1Char('/') + id +
                                  QStringLiteral(".service")));
    }
    auto help = std::make_unique<CallSession>(*world, kHelp);
    ASSERT_TRUE(help->Do(QStringLiteral("get Connected")).ok);
    const qint64 pid = world->OwnerPid(kHelp);
    world->Adopt(pid);
    EXPECT_TRUE(CommandLine(pid).contains(QStringLiteral("-Embedding")));
    auto dome = std::make_unique<CallSession>(*world, kDome);
    auto sw = std::make_unique<CallSession>(*world, kSwitch);
    ASSERT_TRUE(dome->Do(QStringLiteral("get Slewing")).ok);
    ASSERT_TRUE(sw->Do(QStringLiteral("get Connected")).ok);
    EXPECT_EQ(world->OwnerPid(kDome), pid);  // one program serves all three

    ASSERT_TRUE(dome->Close());
    ASSERT_TRUE(sw->Close());
    QThread::msleep(500);
    EXPECT_FALSE(korvex::testing::ProcessEnded(pid));
    ASSERT_TRUE(help->Close());
    EXPECT_TRUE(WaitFor([&] { return korvex::testing::ProcessEnded(pid); }, 20000));
}

}  // namespace
}  // namespace korvex::relaybox::e2e
