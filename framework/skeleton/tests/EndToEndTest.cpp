// korvex-skeleton from the test program folder with the real hub, libtkl.so and the bus, reached
// only through the public tools: korvex-call for clients, korvex-hub ctl for the controller,
// korvex-reg for the settings store, and the trace file.
#include <gtest/gtest.h>

#include <QJsonObject>
#include <QProcess>
#include <memory>

#include "korvex/testing/CallSession.h"
#include "korvex/testing/Processes.h"
#include "korvex/testing/UserProgram.h"
#include "korvex/testing/WaitFor.h"
#include "korvex/testing/World.h"

namespace korvex::skeleton::e2e {
namespace {

using korvex::testing::CallSession;
using korvex::testing::ToolRun;
using korvex::testing::UserProgram;
using korvex::testing::WaitFor;
using korvex::testing::World;

// The bus name the program owns; it is also the last part of kSettingsKey, where the driver's
// settings live.
const QString kProgId = QStringLiteral("KorvexSkeleton.Stepper");
const QString kSettingsKey =
    QStringLiteral("Software\\Vantaro\\Korvex\\KorvexSkeleton.Stepper\\Default");
constexpr int kPort = 1;         // EXP
constexpr int kStartCount = 40;  // stored before each start
// The text the client tools print for the not-connected error: number, then source, then
// description.
constexpr auto kNotConnected = "0x80040402 Korvex Skeleton Control: The Skeleton is not connected";

class SkeletonEndToEndTest : public ::testing::Test {
  protected:
    // Each test gets a fresh world and stores 40 as the position before the program starts, then
    // waits up to 20 seconds for the program to own its bus name. The two checks below show that
    // start-up read the stored count and put it into the controller.
    void SetUp() override {
        world = std::make_unique<World>();
        QString why;
        ASSERT_TRUE(world->Start(&why)) << why.toStdString();
        const ToolRun set = world->Run(QStringLiteral("korvex-reg"),
                                       {QStringLiteral("set"), kSettingsKey,
                                        QStringLiteral("Position"), QString::number(kStartCount)});
        ASSERT_EQ(set.status, 0) << set.err.toStdString();
        program = std::make_unique<UserProgram>(
            *world, QStringLiteral(KORVEX_FAMILY_BIN_DIR "/korvex-skeleton"));
        ASSERT_TRUE(WaitFor([&] { return world->HasOwner(kProgId); }, 20000));
        client = std::make_unique<CallSession>(*world, kProgId);
        // Start-up loaded the stored count into the controller before it served the bus.
        EXPECT_EQ(StepperPosition(), kStartCount);
        EXPECT_EQ(client->Do(QStringLiteral("get Position")).text, "40");
    }

    // Released in reverse order of creation: the client leaves the bus, the program ends, then the
    // world it ran in goes.
    void TearDown() override {
        client.reset();
        program.reset();
        world.reset();
    }

    // A hub control command; a non-zero status fails the test with the words sent and the tool's
    // error output.
    void Ctl(const QStringList& words) {
        const ToolRun run = world->Ctl(words);
        ASSERT_EQ(run.status, 0) << words.join(' ').toStdString() << ": " << run.err.toStdString();
    }

    int StepperPosition() const {
        // The -99999 fallback makes a missing "position" field show up as a mismatch rather than a
        // zero.
        return world->Stepper(kPort).value(QStringLiteral("position")).toInt(-99999);
    }

    // Asks IsMoving through the client over and over until it reads "false", within WaitFor's
    // default time.
    bool Idle() {
        return WaitFor([&] { return client->Do(QStringLiteral("get IsMoving")).text == "false"; });
    }

    std::unique_ptr<World> world;
    std::unique_ptr<UserProgram> program;
    std::unique_ptr<CallSession> client;
};

// The hub lists the program on port 1 with kind 3. With instant moves on, the 500-step move ends
// at once. Deleting the stored position after the client closes means a "500" found after the
// process ends can only come from the shutdown's write; exit code 0 shows the termination ran a
// normal shutdown.
TEST_F(SkeletonEndToEndTest, MovesThroughTheBusAndSavesItsPositionOnShutdown) {
    const QJsonObject slot = world->HubClientOf(program->Process().processId());
    EXPECT_EQ(slot.value(QStringLiteral("port")).toInt(-1), kPort);
    EXPECT_EQ(slot.value(QStringLiteral("kind")).toInt(-1), 3);

    Ctl({QStringLiteral("instant"), QStringLiteral("on")});
    const auto move = client->Do(QStringLiteral("call Move 500"));
    ASSERT_TRUE(move.ok) << move.text.toStdString();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(client->Do(QStringLiteral("get Position")).text, "500");
    EXPECT_EQ(StepperPosition(), 500);

    // The move saved the position already; only the shutdown can write it again.
    ASSERT_TRUE(client->Close());
    ASSERT_TRUE(world->DeleteSetting(kSettingsKey, QStringLiteral("Position")));
    program->Process().terminate();
    ASSERT_TRUE(program->Process().waitForFinished(20000));
    EXPECT_EQ(program->Process().exitCode(), 0);
    EXPECT_EQ(world->Setting(kSettingsKey, QStringLiteral("Position")), "500");
}

// The controller's count is set to 7 while its position reads fail and the link is down. Commands,
// and the one-shot tool (status 1, error on stderr), are refused, while Position still answers the
// last count, 40. After the plug, one more "Just connected" log line marks the reconnection, and a
// controller count of 40 rather than 7 shows the driver's count was written back.
TEST_F(SkeletonEndToEndTest, UnpluggedRaisesNotConnectedAndReturnIsConfigured) {
    const qint64 pid = program->Process().processId();
    const int connections = world->LogLines(pid, "Just connected, configuring...");
    // The controller loses its count while the driver cannot see it.
    Ctl({QStringLiteral("fail"), QStringLiteral("StepperGetPos")});
    Ctl({QStringLiteral("stepper"), QString::number(kPort), QStringLiteral("position=7")});
    Ctl({QStringLiteral("unplug")});

    for (const char* line : {"get IsMoving", "call Move 10", "call Halt"}) {
        const auto refused = client->Do(QString::fromLatin1(line));
        EXPECT_FALSE(refused.ok) << line;
        EXPECT_EQ(refused.text, kNotConnected) << line;
    }
    const ToolRun oneShot =
        world->Call(kProgId, {QStringLiteral("get"), QStringLiteral("IsMoving")});
    EXPECT_EQ(oneShot.status, 1);
    EXPECT_EQ(oneShot.err.trimmed(), kNotConnected);
    EXPECT_EQ(client->Do(QStringLiteral("get Position")).text, "40");
    EXPECT_EQ(client->Do(QStringLiteral("get Connected")).text, "false");

    // Back: the next tick configures the controller with the driver's count.
    Ctl({QStringLiteral("plug")});
    ASSERT_TRUE(WaitFor(
        [&] { return world->LogLines(pid, "Just connected, configuring...") == connections + 1; }));
    Ctl({QStringLiteral("clear")});
    EXPECT_EQ(StepperPosition(), kStartCount);
    EXPECT_EQ(client->Do(QStringLiteral("get Connected")).text, "true");
    Ctl({QStringLiteral("instant"), QStringLiteral("on")});
    ASSERT_TRUE(client->Do(QStringLiteral("call Move 100")).ok);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(StepperPosition(), 100);
}

}  // namespace
}  // namespace korvex::skeleton::e2e
