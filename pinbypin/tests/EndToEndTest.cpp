// pellworth from the program folder with the real hub, libtkl.so and the bus, reached only
// through the public tools: korvex-call for clients, korvex-hub ctl for the controller,
// korvex-reg for the settings store.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <memory>

#include "korvex/testing/CallSession.h"
#include "korvex/testing/Processes.h"
#include "korvex/testing/UserProgram.h"
#include "korvex/testing/WaitFor.h"
#include "korvex/testing/World.h"

namespace korvex::pinbypin::e2e {
namespace {

using korvex::testing::CallSession;
using korvex::testing::ToolRun;
using korvex::testing::UserProgram;
using korvex::testing::WaitFor;
using korvex::testing::World;

const QString kProgId = QStringLiteral("KorvexTHIRDPinByPin.PinByPin");
const QString kSettingsKey = QStringLiteral("Software\\Vantaro\\Korvex\\KorvexTHIRDPinByPin");
constexpr int kPort = 2;  // THIRD

class PinByPinEndToEndTest : public ::testing::Test {
  protected:
    void SetUp() override {
        world = std::make_unique<World>();
        QString why;
        ASSERT_TRUE(world->Start(&why)) << why.toStdString();
        // Every pin forced off, so that only what a test sets turns an output on.
        for (int i = 0; i < 4; ++i) Store(QStringLiteral("OperatingMode%1").arg(i), "1");
    }

    void Store(const QString& name, const char* value) {
        const ToolRun set =
            world->Run(QStringLiteral("korvex-reg"),
                       {QStringLiteral("set"), kSettingsKey, name, QString::fromLatin1(value)});
        ASSERT_EQ(set.status, 0) << set.err.toStdString();
    }

    void Ctl(const QStringList& words) {
        const ToolRun run = world->Ctl(words);
        ASSERT_EQ(run.status, 0) << words.join(' ').toStdString() << ": " << run.err.toStdString();
    }

    // Started as the user starts it, with a client holding an object.
    void StartByUser() {
        program = std::make_unique<UserProgram>(*world,
                                                QStringLiteral(KORVEX_FAMILY_BIN_DIR "/pellworth"));
        ASSERT_TRUE(WaitFor([&] { return world->HasOwner(kProgId); }, 20000));
        client = std::make_unique<CallSession>(*world, kProgId);
    }

    void TearDown() override {
        client.reset();
        program.reset();
        world.reset();
    }

    // The controller's digital output `channel` (1..8) on the THIRD port, as a person reads it
    // (`korvex-hub ctl digital 2 CHANNEL`); -1 when the hub does not answer.
    int Output(int channel) const {
        const ToolRun run = world->Ctl(
            {QStringLiteral("digital"), QString::number(kPort), QString::number(channel)});
        if (run.status != 0) return -1;
        bool number = false;
        const int value = run.out.trimmed().toInt(&number);
        return number ? value : -1;
    }

    std::unique_ptr<World> world;
    std::unique_ptr<UserProgram> program;
    std::unique_ptr<CallSession> client;
};

TEST_F(PinByPinEndToEndTest, ForcedPinDrivesTheControllersOutput) {
    ASSERT_NO_FATAL_FAILURE(StartByUser());
    const QJsonObject slot = world->HubClientOf(program->Process().processId());
    EXPECT_EQ(slot.value(QStringLiteral("port")).toInt(-1), kPort);
    EXPECT_EQ(slot.value(QStringLiteral("kind")).toInt(-1), 7);

    // Pin 3 is pin index 1, digital channel 2.
    ASSERT_TRUE(client->Do(QStringLiteral("let PinOn 3 True")).ok);
    ASSERT_TRUE(WaitFor([&] { return Output(2) == 1; }, 5000));
    EXPECT_EQ(client->Do(QStringLiteral("get PinOn 3")).text, "true");
    EXPECT_EQ(Output(1), 0);

    ASSERT_TRUE(client->Do(QStringLiteral("let PinOn 3 False")).ok);
    ASSERT_TRUE(WaitFor([&] { return Output(2) == 0; }, 5000));
    EXPECT_EQ(client->Do(QStringLiteral("get PinOn 3")).text, "false");

    const auto refused = client->Do(QStringLiteral("get PinOn 1"));
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.text.contains("0x800A0009 Korvex PinByPin")) << refused.text.toStdString();
}

TEST_F(PinByPinEndToEndTest, ShutdownSwitchesOutputsOffAndStoresTheModes) {
    ASSERT_NO_FATAL_FAILURE(StartByUser());
    ASSERT_TRUE(client->Do(QStringLiteral("let PinOn 5 True")).ok);
    ASSERT_TRUE(WaitFor([&] { return Output(4) == 1; }, 5000));
    ASSERT_TRUE(client->Close());
    program->Process().terminate();
    ASSERT_TRUE(program->Process().waitForFinished(20000));
    EXPECT_EQ(Output(4), 0);
    EXPECT_EQ(world->Setting(kSettingsKey, QStringLiteral("OperatingMode3")), "0");
    EXPECT_EQ(world->Setting(kSettingsKey, QStringLiteral("DeltaToDeActivate0")), "2");
    EXPECT_EQ(world->Setting(kSettingsKey, QStringLiteral("IsV2")), "0");
}

// Pin 2 (index 0, channel 1) in automatic delta mode with the default thresholds 6 and 2: it
// follows the external temperature set on the controller within one read period (2.5 s), and
// holds its state between the thresholds.
TEST_F(PinByPinEndToEndTest, AutomaticPinFollowsTheTemperatureWithHysteresis) {
    Store(QStringLiteral("OperatingMode0"), "2");
    Ctl({QStringLiteral("temperature"), QStringLiteral("int"), QStringLiteral("200")});
    Ctl({QStringLiteral("temperature"), QStringLiteral("ext"), QStringLiteral("210")});
    ASSERT_NO_FATAL_FAILURE(StartByUser());
    const auto read = [&](int tenths) {
        return WaitFor(
            [&] {
                return client->Do(QStringLiteral("get ExternalTemp")).text ==
                       QByteArray::number(tenths);
            },
            4000);
    };
    ASSERT_TRUE(read(210));
    ASSERT_TRUE(WaitFor([&] { return client->Do(QStringLiteral("get PinOn 2")).ok; }));
    EXPECT_EQ(Output(1), 0);
    const struct {
        int external;  // tenths; internal 20.0 degrees
        int output;    // once the driver has read it
    } steps[] = {
        {240, 0},  // delta 4: between the thresholds, still off
        {270, 1},  // delta 7: on
        {240, 1},  // delta 4: still on
        {225, 0},  // delta 2.5 rounds to 2, the deactivation threshold: off
        {240, 0},  // delta 4: still off
        {260, 1},  // delta 6, the activation threshold: on
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.external);
        QElapsedTimer elapsed;
        elapsed.start();
        Ctl({QStringLiteral("temperature"), QStringLiteral("ext"), QString::number(step.external)});
        ASSERT_TRUE(read(step.external));
        // The tick that read the temperature evaluated the pin before the client's next call.
        EXPECT_EQ(Output(1), step.output);
        EXPECT_EQ(client->Do(QStringLiteral("get PinOn 2")).text,
                  step.output == 1 ? "true" : "false");
        EXPECT_LT(elapsed.elapsed(), 4000);
    }
    EXPECT_EQ(Output(2), 0) << "the forced-off pins never moved";
}

// Started by the bus for a client: the client's forcing drives the output, and releasing the
// last object closes the program, which switches the outputs off and stores the settings.
TEST_F(PinByPinEndToEndTest, ActivatedProgramClosesWithItsLastRelease) {
    {
        // A user start writes the activation file, as installing the driver would.
        UserProgram installed(*world, QStringLiteral(KORVEX_FAMILY_BIN_DIR "/pellworth"));
        ASSERT_TRUE(WaitFor([&] { return world->HasOwner(kProgId); }, 20000));
        ASSERT_TRUE(installed.Terminate());
    }
    ASSERT_TRUE(WaitFor([&] { return !world->HasOwner(kProgId); }));
    ASSERT_TRUE(QFile::exists(world->ServicesDir() + QLatin1Char('/') + kProgId +
                              QStringLiteral(".service")));

    CallSession first(*world, kProgId);
    ASSERT_TRUE(first.Do(QStringLiteral("let PinOn 4 True")).ok);
    const qint64 pid = world->OwnerPid(kProgId);
    ASSERT_GT(pid, 0);
    world->Adopt(pid);
    ASSERT_TRUE(WaitFor([&] { return Output(3) == 1; }, 5000));

    CallSession second(*world, kProgId);
    ASSERT_EQ(second.Do(QStringLiteral("get PinOn 4")).text, "true");
    ASSERT_TRUE(first.Close());
    EXPECT_EQ(second.Do(QStringLiteral("get PinOn 4")).text, "true");
    EXPECT_FALSE(korvex::testing::ProcessEnded(pid)) << "one client is left";

    ASSERT_TRUE(second.Close());
    EXPECT_TRUE(WaitFor([&] { return korvex::testing::ProcessEnded(pid); }, 20000));
    EXPECT_FALSE(world->HasOwner(kProgId));
    EXPECT_EQ(Output(3), 0);
    EXPECT_EQ(world->Setting(kSettingsKey, QStringLiteral("OperatingMode2")), "0");
    EXPECT_TRUE(WaitFor([&] { return world->HubClientOf(pid).isEmpty(); }));
}

// Without a screen (the tests run offscreen) a client's SetupDialog is refused at once instead
// of opening a dialog no one can close; the program goes on serving.
TEST_F(PinByPinEndToEndTest, SetupDialogWithoutAScreenIsRefusedAtOnce) {
    ASSERT_NO_FATAL_FAILURE(StartByUser());
    const ToolRun run =
        world->Call(kProgId, {QStringLiteral("call"), QStringLiteral("SetupDialog")});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.startsWith(
        "0x80040400 Korvex PinByPin: SetupDialog needs a screen: this driver runs without one "
        "(offscreen)"))
        << run.err.toStdString();
    EXPECT_TRUE(client->Do(QStringLiteral("get Link")).ok);
}

}  // namespace
}  // namespace korvex::pinbypin::e2e
