// pellworth from the program folder with the real hub, libtkl.so and the bus, reached only
// through the public tools: korvex-call for clients, korvex-hub ctl for the controller,
// korvex-reg for the settings store.
#include <gtest/gtest.h>

#include <QJsonArray>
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
        // Every pin forced off, so that only the client's forcing turns an output on.
        for (int i = 0; i < 4; ++i) {
            const ToolRun set =
                world->Run(QStringLiteral("korvex-reg"),
                           {QStringLiteral("set"), kSettingsKey,
                            QStringLiteral("OperatingMode%1").arg(i), QStringLiteral("1")});
            ASSERT_EQ(set.status, 0) << set.err.toStdString();
        }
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

    // The controller's digital output `channel` (1..8) on the THIRD port.
    int Output(int channel) const {
        const QJsonArray ports =
            world->HubState().value(QStringLiteral("digitalOutputs")).toArray();
        return ports.at(kPort).toArray().at(channel - 1).toInt(-1);
    }

    std::unique_ptr<World> world;
    std::unique_ptr<UserProgram> program;
    std::unique_ptr<CallSession> client;
};

TEST_F(PinByPinEndToEndTest, ForcedPinDrivesTheControllersOutput) {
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

}  // namespace
}  // namespace korvex::pinbypin::e2e
