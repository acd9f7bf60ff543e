// indi_korvex_dome under indiserver: the relay box's roof through the sample scripts, its relays
// and sensors, through INDI's command-line clients, the controller seen through korvex-hub ctl.
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>

#include "BridgeFixture.h"
#include "korvex/testing/Processes.h"
#include "korvex/testing/WaitFor.h"

namespace korvex::indi::e2e {
namespace {

using testing::WaitFor;

const QString kThirdDome = QStringLiteral("Korvex Quill THIRD");
const QString kExpDome = QStringLiteral("Korvex Quill EXP");
constexpr int kExpPort = 1;
constexpr int kThirdPort = 2;

class DomeBridgeTest : public BridgeFixture {
  protected:
    void SetUp() override {
        driverProgIds = {QStringLiteral("Corrindale.Dome"), QStringLiteral("Corrindale.Help"),
                         QStringLiteral("Ashgrove.Dome"), QStringLiteral("Ashgrove.Help")};
        StartWith({QStringLiteral("indi_korvex_dome")});
        // The sample roof scripts in the user's script folder, as their README says.
        const QString scripts = world->Home() + QStringLiteral("/qscripts");
        ASSERT_TRUE(QDir().mkpath(scripts));
        const QDir samples(testing::BinDir() + QStringLiteral("/qscripts.sample"));
        const QStringList files = samples.entryList({QStringLiteral("*.sh")}, QDir::Files);
        ASSERT_FALSE(files.isEmpty()) << samples.path().toStdString();
        for (const QString& f : files) {
            const QString copy = scripts + QLatin1Char('/') + f;
            ASSERT_TRUE(QFile::copy(samples.filePath(f), copy));
            ASSERT_EQ(::chmod(QFile::encodeName(copy).constData(), 0644), 0);
        }
    }

    bool RelayClosed(int port, int index) const {
        return world->HubState()
            .value(QStringLiteral("relays"))
            .toArray()
            .at(port)
            .toArray()
            .at(index)
            .toBool();
    }
    // Sensor `index` of the THIRD port active (end stops are analog readings above 512).
    void Sensor(int index, bool active) const {
        Ctl({QStringLiteral("analog"), QString::number(kThirdPort), QString::number(index),
             active ? QStringLiteral("1000") : QStringLiteral("0")});
    }
};

TEST_F(DomeBridgeTest, ShutterOpensThroughTheSampleScriptsBusyUntilTheyReportOpen) {
    Sensor(1, true);  // the roof stands at its closed end stop
    ASSERT_EQ(server->Connect(kThirdDome), QStringLiteral("Ok")) << Log();
    ASSERT_TRUE(server->WaitValue(kThirdDome + QStringLiteral(".DOME_SHUTTER.SHUTTER_CLOSE"),
                                  QStringLiteral("On")));

    const qsizetype from = server->Mark();
    ASSERT_TRUE(server->Set(kThirdDome + QStringLiteral(".DOME_SHUTTER.SHUTTER_OPEN=On")));
    ASSERT_TRUE(server->WaitState(kThirdDome, QStringLiteral("DOME_SHUTTER"),
                                  QStringLiteral("Busy"), from));
    // The open script runs the motor (relay 1), and the bridge shows the relay closed.
    ASSERT_TRUE(WaitFor([&] { return RelayClosed(kThirdPort, 0); }, 20000));
    EXPECT_TRUE(server->WaitValue(kThirdDome + QStringLiteral(".DIGITAL_OUTPUT_1.ON"),
                                  QStringLiteral("On")));
    EXPECT_EQ(server->Get(kThirdDome + QStringLiteral(".DOME_SHUTTER._STATE")),
              QStringLiteral("Busy"));

    Sensor(1, false);
    Sensor(0, true);  // the open end stop
    ASSERT_TRUE(server->WaitState(kThirdDome, QStringLiteral("DOME_SHUTTER"), QStringLiteral("Ok"),
                                  from, 30000));
    EXPECT_EQ(server->Get(kThirdDome + QStringLiteral(".DOME_SHUTTER.SHUTTER_OPEN")),
              QStringLiteral("On"));
    EXPECT_TRUE(WaitFor([&] { return !RelayClosed(kThirdPort, 0); }, 20000));  // motor stopped
    EXPECT_TRUE(server->WaitValue(kThirdDome + QStringLiteral(".DIGITAL_INPUT_1.ON"),
                                  QStringLiteral("On")));
}

TEST_F(DomeBridgeTest, RelaysAreDigitalOutputsAndSensorsDigitalInputsWithTheDriversNames) {
    Sensor(1, true);
    ASSERT_EQ(server->Connect(kThirdDome), QStringLiteral("Ok")) << Log();
    const QString name =
        DriverValue(QStringLiteral("Corrindale.Help"),
                    {QStringLiteral("get"), QStringLiteral("RelayName"), QStringLiteral("5")});
    const QString label = server->Get(kThirdDome + QStringLiteral(".DIGITAL_OUTPUT_5._LABEL"));
    EXPECT_TRUE(label.contains(name)) << label.toStdString() << " / " << name.toStdString();

    for (const bool close : {true, false}) {
        SCOPED_TRACE(close);
        const qsizetype from = server->Mark();
        ASSERT_TRUE(server->Set(kThirdDome +
                                QStringLiteral(".DIGITAL_OUTPUT_5.%1=On")
                                    .arg(close ? QStringLiteral("ON") : QStringLiteral("OFF"))));
        ASSERT_TRUE(server->WaitState(kThirdDome, QStringLiteral("DIGITAL_OUTPUT_5"),
                                      QStringLiteral("Ok"), from));
        EXPECT_EQ(RelayClosed(kThirdPort, 4), close);
    }

    Sensor(6, true);
    EXPECT_TRUE(server->WaitValue(kThirdDome + QStringLiteral(".DIGITAL_INPUT_7.ON"),
                                  QStringLiteral("On")));
    EXPECT_EQ(server->Get(kThirdDome + QStringLiteral(".DIGITAL_INPUT_7._PERM")),
              QStringLiteral("ro"));
}

// The library offers dome rotation to every dome; this one has a shutter and nothing else. A
// rotation request is refused with a reason (it used to end the bridge program).
TEST_F(DomeBridgeTest, RotationIsRefusedAndTheDomeStaysConnected) {
    ASSERT_EQ(server->Connect(kExpDome), QStringLiteral("Ok")) << Log();
    for (const QString& element : {QStringLiteral("DOME_CW"), QStringLiteral("DOME_CCW")}) {
        SCOPED_TRACE(element.toStdString());
        const qsizetype from = server->Mark();
        ASSERT_TRUE(server->Set(kExpDome + QStringLiteral(".DOME_MOTION.%1=On").arg(element)));
        EXPECT_TRUE(server->WaitState(kExpDome, QStringLiteral("DOME_MOTION"),
                                      QStringLiteral("Alert"), from));
        EXPECT_TRUE(server->WaitMessage(kExpDome, QStringLiteral("nothing else"), from));
    }
    EXPECT_EQ(server->Get(kExpDome + QStringLiteral(".CONNECTION.CONNECT")), QStringLiteral("On"));
    const qsizetype from = server->Mark();
    ASSERT_TRUE(server->Set(kExpDome + QStringLiteral(".DIGITAL_OUTPUT_2.ON=On")));
    ASSERT_TRUE(server->WaitState(kExpDome, QStringLiteral("DIGITAL_OUTPUT_2"),
                                  QStringLiteral("Ok"), from));
    EXPECT_TRUE(RelayClosed(kExpPort, 1));
}

TEST_F(DomeBridgeTest, BothPortBuildsConnectAndDriveTheirOwnRelays) {
    ASSERT_EQ(server->Connect(kThirdDome), QStringLiteral("Ok")) << Log();
    ASSERT_EQ(server->Connect(kExpDome), QStringLiteral("Ok")) << Log();
    const qsizetype from = server->Mark();
    ASSERT_TRUE(server->Set(kExpDome + QStringLiteral(".DIGITAL_OUTPUT_3.ON=On")));
    ASSERT_TRUE(server->WaitState(kExpDome, QStringLiteral("DIGITAL_OUTPUT_3"),
                                  QStringLiteral("Ok"), from));
    EXPECT_TRUE(RelayClosed(kExpPort, 2));
    EXPECT_FALSE(RelayClosed(kThirdPort, 2));
}

// The relay box raises nothing while its controller is away (its reads answer 0, its commands do
// nothing): the bridge reads the driver's Connected and shows its relays, sensors and shutter
// Alert, instead of a relay command Busy for ever.
TEST_F(DomeBridgeTest, UnpluggedControllerTurnsRelaysSensorsAndShutterAlert) {
    Sensor(1, true);
    ASSERT_EQ(server->Connect(kThirdDome), QStringLiteral("Ok")) << Log();
    ASSERT_TRUE(server->WaitValue(kThirdDome + QStringLiteral(".DOME_SHUTTER._STATE"),
                                  QStringLiteral("Ok")));
    qsizetype from = server->Mark();
    Ctl({QStringLiteral("unplug")});
    for (const QString& property :
         {QStringLiteral("DIGITAL_OUTPUT_1"), QStringLiteral("DIGITAL_INPUT_8"),
          QStringLiteral("DOME_SHUTTER")}) {
        EXPECT_TRUE(server->WaitState(kThirdDome, property, QStringLiteral("Alert"), from))
            << property.toStdString();
    }
    EXPECT_TRUE(server->WaitMessage(kThirdDome, QStringLiteral("not connected"), from));

    // A relay switched meanwhile does not stay Busy.
    from = server->Mark();
    ASSERT_TRUE(server->Set(kThirdDome + QStringLiteral(".DIGITAL_OUTPUT_4.ON=On")));
    ASSERT_TRUE(server->WaitState(kThirdDome, QStringLiteral("DIGITAL_OUTPUT_4"),
                                  QStringLiteral("Alert"), from));
    EXPECT_EQ(server->StatesSeen(kThirdDome, QStringLiteral("DIGITAL_OUTPUT_4"), from).last(),
              QStringLiteral("Alert"));

    // Back again: the driver's states, Ok.
    from = server->Mark();
    Ctl({QStringLiteral("plug")});
    EXPECT_TRUE(server->WaitState(kThirdDome, QStringLiteral("DIGITAL_OUTPUT_1"),
                                  QStringLiteral("Ok"), from));
    // A status script that ran while the controller was away may have stored an error first.
    EXPECT_TRUE(server->WaitValue(kThirdDome + QStringLiteral(".DOME_SHUTTER.SHUTTER_CLOSE"),
                                  QStringLiteral("On")));
    EXPECT_EQ(server->Get(kThirdDome + QStringLiteral(".DOME_SHUTTER._STATE")),
              QStringLiteral("Ok"));
}

}  // namespace
}  // namespace korvex::indi::e2e
