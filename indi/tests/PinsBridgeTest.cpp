// indi_korvex_pins under indiserver: the pin-by-pin driver's outputs and temperatures through
// INDI's command-line clients, the controller seen through korvex-hub ctl.
#include <QJsonArray>

#include "BridgeFixture.h"
#include "korvex/testing/WaitFor.h"

namespace korvex::indi::e2e {
namespace {

using testing::WaitFor;

const QString kPins = QStringLiteral("Korvex Pins");
const QString kSettingsKey = QStringLiteral("Software\\Vantaro\\Korvex\\KorvexTHIRDPinByPin");
// Used as a zero-based index: the hub state's digitalOutputs array is indexed by it, and ctl
// receives it as the port number.
constexpr int kThirdPort = 2;

class PinsBridgeTest : public BridgeFixture {
  protected:
    void SetUp() override {
        driverProgIds = {QStringLiteral("KorvexTHIRDPinByPin.PinByPin")};
        StartWith({QStringLiteral("indi_korvex_pins")});
        // Every pin forced off, so that only the bridge turns an output on.
        for (int i = 0; i < 4; ++i) {
            // With i from 0 to 3 this writes OperatingMode0 through OperatingMode3 as "1"; the
            // first test relies on it when it expects outputs 1, 3 and 4 to read "0".
            Setting(kSettingsKey, QStringLiteral("OperatingMode%1").arg(i), QStringLiteral("1"));
        }
    }

    // The controller's digital output `channel` (1..8) on the THIRD port, as ctl reads it.
    QString Output(int channel) const {
        // Trimmed because ctl's output is compared as text against "0" or "1", and a trailing line
        // break would fail that comparison.
        return QString::fromUtf8(world
                                     ->Ctl({QStringLiteral("digital"), QString::number(kThirdPort),
                                            QString::number(channel)})
                                     .out)
            .trimmed();
    }
    // The same output as the hub reports it: digitalOutputs[port][channel - 1], so channel 2 reads
    // index 1 of array 2; toInt(-1) turns a missing or non-numeric entry into -1, which matches
    // neither 0 nor 1.
    int StateOutput(int channel) const {
        return world->HubState()
            .value(QStringLiteral("digitalOutputs"))
            .toArray()
            .at(kThirdPort)
            .toArray()
            .at(channel - 1)
            .toInt(-1);
    }
};

TEST_F(PinsBridgeTest, ForcedPinIsBusyUntilTheDriverAppliesItAndReachesTheController) {
    ASSERT_EQ(server->Connect(kPins), QStringLiteral("Ok")) << Log();

    // INDI output 2 is the class's pin 3: controller channel 2.
    struct Case {
        QString element;
        QString channelValue;
    };
    // ON runs before OFF, so the OFF case proves the channel goes back from 1 to 0 rather than
    // just staying at its starting value.
    for (const Case& c : {Case{QStringLiteral("ON"), QStringLiteral("1")},
                          Case{QStringLiteral("OFF"), QStringLiteral("0")}}) {
        SCOPED_TRACE(c.element.toStdString());
        // Marked before the Set so WaitState and StatesSeen ignore the updates of the previous
        // case.
        const qsizetype from = server->Mark();
        ASSERT_TRUE(server->Set(kPins + QStringLiteral(".DIGITAL_OUTPUT_2.%1=On").arg(c.element)));
        ASSERT_TRUE(server->WaitState(kPins, QStringLiteral("DIGITAL_OUTPUT_2"),
                                      QStringLiteral("Ok"), from));
        const QStringList states =
            server->StatesSeen(kPins, QStringLiteral("DIGITAL_OUTPUT_2"), from);
        // The first state after the mark must be Busy: the bridge reports the request as pending
        // before the Ok awaited above.
        EXPECT_EQ(states.first(), QStringLiteral("Busy"));
        EXPECT_EQ(Output(2), c.channelValue);
        EXPECT_EQ(StateOutput(2), c.channelValue.toInt());
        EXPECT_EQ(server->Get(kPins + QStringLiteral(".DIGITAL_OUTPUT_2.%1").arg(c.element)),
                  QStringLiteral("On"));
    }
    // The other pins were left alone.
    EXPECT_EQ(Output(1), QStringLiteral("0"));
    EXPECT_EQ(Output(3), QStringLiteral("0"));
    EXPECT_EQ(Output(4), QStringLiteral("0"));
}

TEST_F(PinsBridgeTest, TemperaturesAreTheDriversInDegrees) {
    // Worked through: 215 becomes 21.5 degrees, plus the offset of 2 gives the 23.5 expected
    // below; -37 becomes -3.7 with no offset.
    Ctl({QStringLiteral("temperature"), QStringLiteral("int"), QStringLiteral("215")});
    Ctl({QStringLiteral("temperature"), QStringLiteral("ext"), QStringLiteral("-37")});
    // The driver adds its internal-sensor offset; the bridge shows what the driver says.
    Setting(kSettingsKey, QStringLiteral("SIntOffset"), QStringLiteral("2"));
    ASSERT_EQ(server->Connect(kPins), QStringLiteral("Ok")) << Log();
    EXPECT_TRUE(server->WaitNumber(kPins + QStringLiteral(".TEMPERATURES.INTERNAL"), 23.5));
    EXPECT_TRUE(server->WaitNumber(kPins + QStringLiteral(".TEMPERATURES.EXTERNAL"), -3.7));
    // _PERM is the property's permission as indi_getprop reports it; the temperatures are
    // read-only.
    EXPECT_EQ(server->Get(kPins + QStringLiteral(".TEMPERATURES._PERM")), QStringLiteral("ro"));
}

TEST_F(PinsBridgeTest, UnpluggedControllerTurnsThePinsAlertWithTheDriversMessage) {
    ASSERT_EQ(server->Connect(kPins), QStringLiteral("Ok")) << Log();
    // Each phase takes a new mark, so a state or message from an earlier phase cannot satisfy the
    // next wait.
    qsizetype from = server->Mark();
    Ctl({QStringLiteral("unplug")});
    EXPECT_TRUE(server->WaitState(kPins, QStringLiteral("DIGITAL_OUTPUT_1"),
                                  QStringLiteral("Alert"), from));
    EXPECT_TRUE(server->WaitMessage(kPins, QStringLiteral("Not connected!"), from));

    // Forcing a pin meanwhile is refused by the driver.
    from = server->Mark();
    // Set only checks indi_setprop's exit code, which is 0 even though the driver refuses; the
    // refusal shows as the Alert below.
    ASSERT_TRUE(server->Set(kPins + QStringLiteral(".DIGITAL_OUTPUT_3.ON=On")));
    EXPECT_TRUE(server->WaitState(kPins, QStringLiteral("DIGITAL_OUTPUT_3"),
                                  QStringLiteral("Alert"), from));

    Ctl({QStringLiteral("plug")});
    // Marked after plug so only an Ok sent once the controller is back counts.
    from = server->Mark();
    EXPECT_TRUE(
        server->WaitState(kPins, QStringLiteral("DIGITAL_OUTPUT_1"), QStringLiteral("Ok"), from));
}

}  // namespace
}  // namespace korvex::indi::e2e
