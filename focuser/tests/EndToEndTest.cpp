// brantley from the program folder with the real hub, libtkl.so and the bus, reached only
// through the public tools: korvex-call for clients, korvex-hub ctl for the controller,
// korvex-reg for the settings store.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonObject>
#include <memory>

#include "korvex/testing/CallSession.h"
#include "korvex/testing/Processes.h"
#include "korvex/testing/UserProgram.h"
#include "korvex/testing/WaitFor.h"
#include "korvex/testing/World.h"

namespace korvex::focuser::e2e {
namespace {

using korvex::testing::Answer;
using korvex::testing::CallSession;
using korvex::testing::ProcessEnded;
using korvex::testing::ToolRun;
using korvex::testing::UserProgram;
using korvex::testing::WaitFor;
using korvex::testing::World;

const QString kProgId = QStringLiteral("KorvexTHIRDFocuser.Focuser");
const QString kBaseKey = QStringLiteral("Software\\Vantaro\\Korvex\\KorvexTHIRDFocuser.Focuser");
const QString kProfileKey = kBaseKey + QStringLiteral("\\TCP:Warm");
constexpr int kPort = 2;  // THIRD
constexpr auto kNotConnected = "0x80040402 Korvex Focuser Control: The focuser is not connected";

class FocuserEndToEndTest : public ::testing::Test {
  protected:
    void SetUp() override {
        world = std::make_unique<World>();
        QString why;
        ASSERT_TRUE(world->Start(&why)) << why.toStdString();
    }
    void TearDown() override { world.reset(); }

    void Set(const QString& key, const QString& name, const QString& value) {
        const ToolRun run =
            world->Run(QStringLiteral("korvex-reg"), {QStringLiteral("set"), key, name, value});
        ASSERT_EQ(run.status, 0) << run.err.toStdString();
    }
    void Ctl(const QStringList& words) {
        const ToolRun run = world->Ctl(words);
        ASSERT_EQ(run.status, 0) << words.join(' ').toStdString() << ": " << run.err.toStdString();
    }
    QJsonObject Stepper() const { return world->Stepper(kPort); }

    // One profile "Warm" with two recorded points (10 degrees at 1000, 20 at 800: slope -20,
    // offset 1200), absolute mode, `checkEvery` seconds between compensation moves, 50 steps of
    // backlash, and motor settings other than the controller's power-on values.
    void StoreProfile(const char* checkEvery = "0") {
        Set(kBaseKey, QStringLiteral("TempCompProfiles"), QStringLiteral("1"));
        Set(kBaseKey, QStringLiteral("TCP1"), QStringLiteral("Warm"));
        Set(kBaseKey, QStringLiteral("TCPSelected"), QStringLiteral("0"));
        Set(kProfileKey, QStringLiteral("Position"), QStringLiteral("1000"));
        Set(kProfileKey, QStringLiteral("Backlash"), QStringLiteral("50"));
        Set(kProfileKey, QStringLiteral("TCCheckEvery"), QString::fromLatin1(checkEvery));
        Set(kProfileKey, QStringLiteral("Model"), QStringLiteral("1"));
        Set(kProfileKey, QStringLiteral("Halfstep"), QStringLiteral("1"));
        Set(kProfileKey, QStringLiteral("StepMode"), QStringLiteral("2"));
        Set(kProfileKey, QStringLiteral("StoppedDuty"), QStringLiteral("100"));
        Set(kProfileKey, QStringLiteral("MaxDuty"), QStringLiteral("900"));
        Set(kProfileKey, QStringLiteral("MoveRate"), QStringLiteral("4000"));
        Set(kProfileKey, QStringLiteral("TCMinDelta"), QStringLiteral("5"));
        Set(kProfileKey, QStringLiteral("TCAbsolute"), QStringLiteral("1"));
        Set(kProfileKey, QStringLiteral("TCPCount"), QStringLiteral("2"));
        Set(kProfileKey, QStringLiteral("Point:1"), QStringLiteral("Temp: 10 Focus: 1000"));
        Set(kProfileKey, QStringLiteral("Point:2"), QStringLiteral("Temp: 20 Focus: 800"));
    }

    // A user start writes the activation file, as installing the driver would.
    void Install() {
        UserProgram program(*world, QStringLiteral(KORVEX_FAMILY_BIN_DIR "/brantley"));
        ASSERT_TRUE(WaitFor([&] { return world->HasOwner(kProgId); }, 20000));
        ASSERT_TRUE(program.Terminate());
        ASSERT_TRUE(WaitFor([&] { return !world->HasOwner(kProgId); }));
    }

    bool PositionIs(CallSession& client, const char* text, int timeoutMs = 10000) {
        return WaitFor([&] { return client.Do(QStringLiteral("get Position")).text == text; },
                       timeoutMs);
    }

    std::unique_ptr<World> world;
};

TEST_F(FocuserEndToEndTest,
       ActivatedFocuserMovesWithinItsLimitsFollowsTheLineAndClosesWithItsClient) {
    // Two seconds between compensation moves: the next check comes 2.5 s after a move.
    ASSERT_NO_FATAL_FAILURE(StoreProfile("2"));
    ASSERT_NO_FATAL_FAILURE(Install());
    Ctl({QStringLiteral("instant"), QStringLiteral("on")});

    CallSession client(*world, kProgId);
    ASSERT_TRUE(client.Do(QStringLiteral("get Link")).ok);
    const qint64 pid = world->OwnerPid(kProgId);
    world->Adopt(pid);
    ASSERT_TRUE(PositionIs(client, "1000"));
    EXPECT_EQ(Stepper().value(QStringLiteral("position")).toInt(), 1000);
    const QJsonObject slot = world->HubClientOf(pid);
    EXPECT_EQ(slot.value(QStringLiteral("kind")).toInt(-1), 1);

    // Clamped at both limits; backlash only on a reversal.
    ASSERT_TRUE(client.Do(QStringLiteral("call Move 60000")).ok);
    ASSERT_TRUE(PositionIs(client, "50000"));
    EXPECT_EQ(Stepper().value(QStringLiteral("lastCommand")).toString(), "blash");
    EXPECT_EQ(Stepper().value(QStringLiteral("lastBacklash")).toInt(), 50);
    ASSERT_TRUE(client.Do(QStringLiteral("call Move -100")).ok);
    ASSERT_TRUE(PositionIs(client, "0"));
    EXPECT_EQ(Stepper().value(QStringLiteral("lastCommand")).toString(), "blash");
    ASSERT_TRUE(client.Do(QStringLiteral("call Move 10")).ok);
    ASSERT_TRUE(PositionIs(client, "10"));
    ASSERT_TRUE(client.Do(QStringLiteral("call Move 20")).ok);
    ASSERT_TRUE(PositionIs(client, "20"));
    EXPECT_EQ(Stepper().value(QStringLiteral("lastCommand")).toString(), "goto");
    EXPECT_TRUE(WaitFor([&] {
        return world->Setting(kProfileKey, QStringLiteral("Position")) == "20";
    })) << "the position is stored when a move ends";

    // The temperature follows the controller's sensor; compensation follows the line.
    Ctl({QStringLiteral("temperature"), QStringLiteral("int"), QStringLiteral("215")});
    ASSERT_TRUE(
        WaitFor([&] { return client.Do(QStringLiteral("get Temperature")).text == "21.5"; }));
    ASSERT_TRUE(client.Do(QStringLiteral("let TempComp True")).ok);
    EXPECT_EQ(client.Do(QStringLiteral("get TempComp")).text, "true");
    ASSERT_TRUE(PositionIs(client, "770"));  // -20 * 21.5 + 1200
    const Answer refused = client.Do(QStringLiteral("call Move 5000"));
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.text.contains("0x80040403 Korvex Focuser Control: MoveThe focuser cannot"))
        << refused.text.toStdString();
    // The next move waits for the check interval, then follows the line.
    Ctl({QStringLiteral("temperature"), QStringLiteral("int"), QStringLiteral("150")});
    EXPECT_FALSE(
        WaitFor([&] { return client.Do(QStringLiteral("get Position")).text != "770"; }, 1000))
        << "moved again before the check interval";
    ASSERT_TRUE(PositionIs(client, "900"));  // -20 * 15.0 + 1200
    ASSERT_TRUE(client.Do(QStringLiteral("let TempComp False")).ok);
    ASSERT_TRUE(client.Do(QStringLiteral("call Move 1000")).ok);
    ASSERT_TRUE(PositionIs(client, "1000"));

    // Unplugged: guarded members refuse. Plugged back after a power cut (counter 0, motor
    // settings at their power-on values): the counter and every motor setting are the driver's
    // again.
    const int connections = world->LogLines(pid, "Just connected, configuring...");
    Ctl({QStringLiteral("unplug")});
    ASSERT_TRUE(WaitFor(
        [&] { return client.Do(QStringLiteral("get Position")).text.contains(kNotConnected); }));
    EXPECT_EQ(client.Do(QStringLiteral("get Link")).text, "false");
    Ctl({QStringLiteral("plug"), QStringLiteral("cleared")});
    ASSERT_TRUE(WaitFor(
        [&] { return world->LogLines(pid, "Just connected, configuring...") == connections + 1; }));
    ASSERT_TRUE(PositionIs(client, "1000"));
    const QJsonObject configured = Stepper();
    EXPECT_EQ(configured.value(QStringLiteral("position")).toInt(), 1000);
    EXPECT_EQ(configured.value(QStringLiteral("model")).toInt(), 1);
    EXPECT_EQ(configured.value(QStringLiteral("halfStep")).toInt(), 1);
    EXPECT_EQ(configured.value(QStringLiteral("wireMode")).toInt(), 2);
    EXPECT_EQ(configured.value(QStringLiteral("stopPower")).toInt(), 100);
    EXPECT_EQ(configured.value(QStringLiteral("movePower")).toInt(), 900);
    EXPECT_EQ(configured.value(QStringLiteral("slowUs")).toInt(), 4000);
    EXPECT_EQ(configured.value(QStringLiteral("fastUs")).toInt(), 4000);

    // The last release closes a program the bus started; the position is stored on the way.
    ASSERT_TRUE(world->DeleteSetting(kProfileKey, QStringLiteral("Position")));
    ASSERT_TRUE(client.Close());
    EXPECT_TRUE(WaitFor([&] { return ProcessEnded(pid); }, 20000));
    EXPECT_EQ(world->LogLines(pid, "ASCOM: de Class_Terminate a unload"), 1);
    EXPECT_EQ(world->Setting(kProfileKey, QStringLiteral("Position")), "1000");
    EXPECT_EQ(world->Setting(kProfileKey, QStringLiteral("TCPCount")), "2");
    EXPECT_EQ(world->Setting(kBaseKey, QStringLiteral("TCP1")), "Warm");
}

// A program the bus starts for one call answers it before its first tick: the sensors are read
// during start-up, so neither the temperature nor a relative compensation's origin is 0 degrees.
TEST_F(FocuserEndToEndTest, ABusStartedFocuserHasItsSensorReadingsFromTheFirstCall) {
    ASSERT_NO_FATAL_FAILURE(StoreProfile());
    Set(kProfileKey, QStringLiteral("TCAbsolute"), QStringLiteral("0"));
    ASSERT_NO_FATAL_FAILURE(Install());
    Ctl({QStringLiteral("temperature"), QStringLiteral("int"), QStringLiteral("215")});
    const ToolRun temperature =
        world->Call(kProgId, {QStringLiteral("get"), QStringLiteral("Temperature")});
    ASSERT_EQ(temperature.status, 0) << temperature.err.toStdString();
    EXPECT_EQ(temperature.out.trimmed(), "21.5");
    ASSERT_TRUE(WaitFor([&] { return !world->HasOwner(kProgId); }, 20000));

    const ToolRun on = world->Call(
        kProgId, {QStringLiteral("let"), QStringLiteral("TempComp"), QStringLiteral("True")});
    ASSERT_EQ(on.status, 0) << on.err.toStdString();
    ASSERT_TRUE(WaitFor([&] { return !world->HasOwner(kProgId); }, 20000));
    EXPECT_EQ(world->Setting(kProfileKey, QStringLiteral("TempCompActive")), "1");
    EXPECT_EQ(world->Setting(kProfileKey, QStringLiteral("TCOriTemp")), "21.5");
}

TEST_F(FocuserEndToEndTest, AStoredCompensationResumesWithItsStoredLineAtStart) {
    ASSERT_NO_FATAL_FAILURE(StoreProfile());
    // A line other than the points' fit (-20, 1200): resuming must not fit again.
    Set(kProfileKey, QStringLiteral("TempCompActive"), QStringLiteral("1"));
    Set(kProfileKey, QStringLiteral("TCPendiente"), QStringLiteral("-10"));
    Set(kProfileKey, QStringLiteral("TCOffset"), QStringLiteral("2000"));
    Set(kProfileKey, QStringLiteral("TCOriTemp"), QStringLiteral("0"));
    Set(kProfileKey, QStringLiteral("TCOriPos"), QStringLiteral("0"));
    Ctl({QStringLiteral("instant"), QStringLiteral("on")});
    Ctl({QStringLiteral("temperature"), QStringLiteral("int"), QStringLiteral("100")});
    UserProgram program(*world, QStringLiteral(KORVEX_FAMILY_BIN_DIR "/brantley"));
    ASSERT_TRUE(WaitFor([&] { return world->HasOwner(kProgId); }, 20000));
    CallSession client(*world, kProgId);
    ASSERT_TRUE(PositionIs(client, "1900"));  // -10 * 10.0 + 2000
    EXPECT_EQ(client.Do(QStringLiteral("get TempComp")).text, "true");
    EXPECT_FALSE(client.Do(QStringLiteral("call Move 500")).ok);
    ASSERT_TRUE(client.Close());
    ASSERT_TRUE(program.Terminate());
    EXPECT_EQ(world->Setting(kProfileKey, QStringLiteral("TCPendiente")), "-10");
    EXPECT_EQ(world->Setting(kProfileKey, QStringLiteral("TempCompActive")), "1");
}

TEST_F(FocuserEndToEndTest, FirstRunStartsAtMidRangeWithTheDefaultSettings) {
    UserProgram program(*world, QStringLiteral(KORVEX_FAMILY_BIN_DIR "/brantley"));
    ASSERT_TRUE(WaitFor([&] { return world->HasOwner(kProgId); }, 20000));
    CallSession client(*world, kProgId);
    ASSERT_TRUE(PositionIs(client, "25000"));
    EXPECT_EQ(Stepper().value(QStringLiteral("position")).toInt(), 25000);
    EXPECT_EQ(client.Do(QStringLiteral("get MaxStep")).text, "50000");
    EXPECT_EQ(client.Do(QStringLiteral("get TempComp")).text, "false");
    // Without a profile there is no line to follow: the call returns, compensation stays off
    // (no message box waits for a person on a program without a screen).
    ASSERT_TRUE(client.Do(QStringLiteral("let TempComp True"), 5000).ok);
    EXPECT_EQ(client.Do(QStringLiteral("get TempComp")).text, "false");
    ASSERT_TRUE(client.Do(QStringLiteral("call Move 24000")).ok);
    ASSERT_TRUE(client.Close());
    EXPECT_TRUE(program.Running()) << "a program the user started stays";
    ASSERT_TRUE(program.Terminate());
    EXPECT_EQ(
        world->Setting(kBaseKey + QStringLiteral("\\TCP:Default"), QStringLiteral("Position")),
        "25000");
    EXPECT_EQ(world->Setting(kBaseKey, QStringLiteral("RegVer")), QString()) << "fresh install";
}

}  // namespace
}  // namespace korvex::focuser::e2e
