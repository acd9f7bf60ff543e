// indi_korvex_rotator under indiserver, driven by INDI's command-line clients, with the rotator
// programs started by the bridge on the private bus.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>

#include "BridgeFixture.h"
#include "korvex/testing/Processes.h"
#include "korvex/testing/WaitFor.h"

namespace korvex::indi::e2e {
namespace {

using testing::WaitFor;

const QString kMain = QStringLiteral("Korvex Rotator MAIN");
const QString kThird = QStringLiteral("Korvex Rotator THIRD");
const QString kPins = QStringLiteral("Korvex Pins");
const QString kMainProgId = QStringLiteral("KorvexRotator.Rotator");
const QString kAngle = QStringLiteral("ABS_ROTATOR_ANGLE");

class RotatorBridgeTest : public BridgeFixture {
  protected:
    void SetUp() override {
        driverProgIds = {kMainProgId, QStringLiteral("KorvexEXPRotator.Rotator"),
                         QStringLiteral("KorvexTHIRDRotator.Rotator"),
                         QStringLiteral("KorvexTHIRDPinByPin.PinByPin")};
        StartWith({QStringLiteral("indi_korvex_rotator"), QStringLiteral("indi_korvex_pins")});
        // Moves of a few seconds: long enough to be seen Busy, short enough for a test.
        Ctl({QStringLiteral("speed"), QStringLiteral("20")});
    }

    double Angle(const QString& device) const {
        return server->Get(device + QStringLiteral(".ABS_ROTATOR_ANGLE.ANGLE")).toDouble();
    }
};

TEST_F(RotatorBridgeTest, MoveIsBusyUntilTheDriverEndsItThenOkAtTheAngleReached) {
    ASSERT_EQ(server->Connect(kMain), QStringLiteral("Ok")) << Log();
    EXPECT_TRUE(world->HasOwner(kMainProgId)) << "the bridge starts the driver";

    const qsizetype from = server->Mark();
    ASSERT_TRUE(server->Set(kMain + QStringLiteral(".ABS_ROTATOR_ANGLE.ANGLE=60")));
    ASSERT_TRUE(server->WaitState(kMain, kAngle, QStringLiteral("Busy"), from));
    // Still turning: the driver says it moves, the angle is on its way.
    EXPECT_EQ(DriverValue(kMainProgId, {QStringLiteral("get"), QStringLiteral("IsMoving")}),
              QStringLiteral("True"));
    ASSERT_TRUE(server->WaitState(kMain, kAngle, QStringLiteral("Ok"), from, 30000));

    const QStringList states = server->StatesSeen(kMain, kAngle, from);
    EXPECT_EQ(states.first(), QStringLiteral("Busy"));
    EXPECT_EQ(states.last(), QStringLiteral("Ok"));
    EXPECT_EQ(server->Get(kMain + QStringLiteral(".ABS_ROTATOR_ANGLE._STATE")),
              QStringLiteral("Ok"));
    EXPECT_NEAR(Angle(kMain), 60.0, 0.05);
    EXPECT_EQ(DriverValue(kMainProgId, {QStringLiteral("get"), QStringLiteral("IsMoving")}),
              QStringLiteral("False"));
    EXPECT_NEAR(
        DriverValue(kMainProgId, {QStringLiteral("get"), QStringLiteral("Position")}).toDouble(),
        60.0, 0.05);
}

TEST_F(RotatorBridgeTest, EveryPortBuildConnectsAsItsOwnDevice) {
    for (const QString& device : {kMain, QStringLiteral("Korvex Rotator EXP"), kThird}) {
        EXPECT_EQ(server->Connect(device), QStringLiteral("Ok")) << device.toStdString() << Log();
    }
    // Three drivers, each holding its own port as a rotator.
    const QJsonArray clients = world->HubState().value(QStringLiteral("clients")).toArray();
    QList<int> ports;
    for (const QJsonValue& c : clients) {
        if (c.toObject().value(QStringLiteral("kind")).toInt() == 3) {
            ports << c.toObject().value(QStringLiteral("port")).toInt();
        }
    }
    std::sort(ports.begin(), ports.end());
    EXPECT_EQ(ports, (QList<int>{0, 1, 2}))
        << QJsonDocument(world->HubState()).toJson().toStdString();

    // A move on one port leaves the others where they are.
    ASSERT_TRUE(server->Set(QStringLiteral("Korvex Rotator EXP.ABS_ROTATOR_ANGLE.ANGLE=15")));
    ASSERT_TRUE(WaitFor(
        [&] { return std::abs(Angle(QStringLiteral("Korvex Rotator EXP")) - 15) < 0.05; }, 30000));
    EXPECT_NEAR(Angle(kMain), 0.0, 0.05);
    EXPECT_NEAR(Angle(kThird), 0.0, 0.05);
}

TEST_F(RotatorBridgeTest, UnpluggedControllerTurnsTheAngleAlertWithTheDriversMessage) {
    ASSERT_EQ(server->Connect(kMain), QStringLiteral("Ok")) << Log();
    qsizetype from = server->Mark();
    Ctl({QStringLiteral("unplug")});
    EXPECT_TRUE(server->WaitState(kMain, kAngle, QStringLiteral("Alert"), from));
    EXPECT_TRUE(server->WaitMessage(kMain, QStringLiteral("The Rotator is not connected"), from));

    // A move asked meanwhile is refused by the driver, and says so.
    from = server->Mark();
    ASSERT_TRUE(server->Set(kMain + QStringLiteral(".ABS_ROTATOR_ANGLE.ANGLE=30")));
    EXPECT_TRUE(server->WaitMessage(kMain, QStringLiteral("The Rotator is not connected"), from));
    EXPECT_EQ(server->Get(kMain + QStringLiteral(".ABS_ROTATOR_ANGLE._STATE")),
              QStringLiteral("Alert"));

    // Back again: a move goes through once the driver has taken up the fresh connection (a
    // move it accepts before that is overtaken by its reconfiguration).
    Ctl({QStringLiteral("plug")});
    EXPECT_TRUE(WaitFor(
        [&] {
            from = server->Mark();
            server->Set(kMain + QStringLiteral(".ABS_ROTATOR_ANGLE.ANGLE=5"));
            return server->WaitState(kMain, kAngle, QStringLiteral("Ok"), from, 5000) &&
                   std::abs(Angle(kMain) - 5.0) < 0.05;
        },
        30000));
}

TEST_F(RotatorBridgeTest, ReverseAbortAndSyncGoToTheDriver) {
    ASSERT_EQ(server->Connect(kMain), QStringLiteral("Ok")) << Log();

    ASSERT_TRUE(server->Set(kMain + QStringLiteral(".ROTATOR_REVERSE.INDI_ENABLED=On")));
    EXPECT_TRUE(WaitFor([&] {
        return DriverValue(kMainProgId, {QStringLiteral("get"), QStringLiteral("Reverse")}) ==
               QStringLiteral("True");
    }));
    // Changed in the driver by another client: the bridge shows the driver's value.
    world->Call(kMainProgId,
                {QStringLiteral("let"), QStringLiteral("Reverse"), QStringLiteral("False")});
    EXPECT_TRUE(server->WaitValue(kMain + QStringLiteral(".ROTATOR_REVERSE.INDI_DISABLED"),
                                  QStringLiteral("On")));

    Ctl({QStringLiteral("speed"), QStringLiteral("1")});
    qsizetype from = server->Mark();
    ASSERT_TRUE(server->Set(kMain + QStringLiteral(".ABS_ROTATOR_ANGLE.ANGLE=170")));
    ASSERT_TRUE(server->WaitState(kMain, kAngle, QStringLiteral("Busy"), from));
    ASSERT_TRUE(server->Set(kMain + QStringLiteral(".ROTATOR_ABORT_MOTION.ABORT=On")));
    EXPECT_TRUE(server->WaitState(kMain, kAngle, QStringLiteral("Ok"), from));
    EXPECT_EQ(DriverValue(kMainProgId, {QStringLiteral("get"), QStringLiteral("IsMoving")}),
              QStringLiteral("False"));
    EXPECT_LT(Angle(kMain), 100.0);

    // A sync keeps an offset in the bridge: the sky angle is shown and asked for, the
    // driver's own angle stays where the motor is.
    const double stopped =
        DriverValue(kMainProgId, {QStringLiteral("get"), QStringLiteral("Position")}).toDouble();
    from = server->Mark();
    ASSERT_TRUE(server->Set(kMain + QStringLiteral(".SYNC_ROTATOR_ANGLE.ANGLE=242")));
    EXPECT_TRUE(
        server->WaitState(kMain, QStringLiteral("SYNC_ROTATOR_ANGLE"), QStringLiteral("Ok"), from))
        << Log();
    EXPECT_NEAR(Angle(kMain), 242.0, 0.05);
    EXPECT_NEAR(
        DriverValue(kMainProgId, {QStringLiteral("get"), QStringLiteral("Position")}).toDouble(),
        stopped, 0.05);

    from = server->Mark();
    ASSERT_TRUE(server->Set(kMain + QStringLiteral(".ABS_ROTATOR_ANGLE.ANGLE=252")));
    ASSERT_TRUE(server->WaitState(kMain, kAngle, QStringLiteral("Ok"), from, 30000));
    EXPECT_NEAR(Angle(kMain), 252.0, 0.05);
    EXPECT_NEAR(
        DriverValue(kMainProgId, {QStringLiteral("get"), QStringLiteral("Position")}).toDouble(),
        stopped + 10.0, 0.05);

    // Kept beside the settings: a reconnection (or a new bridge) reads the same sky angle.
    QFile kept(world->Home() + QStringLiteral("/indi-offsets.txt"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_TRUE(kept.readAll().contains("rotator/0 "));
    ASSERT_EQ(server->Connect(kMain, false), QStringLiteral("Idle"));
    ASSERT_EQ(server->Connect(kMain), QStringLiteral("Ok")) << Log();
    EXPECT_TRUE(server->WaitNumber(kMain + QStringLiteral(".ABS_ROTATOR_ANGLE.ANGLE"), 252.0, 0.05))
        << Angle(kMain);
}

TEST_F(RotatorBridgeTest, DisconnectReleasesTheDriverSoAnotherDeviceOfItsPortConnects) {
    const QString thirdProgId = QStringLiteral("KorvexTHIRDRotator.Rotator");
    ASSERT_EQ(server->Connect(kThird), QStringLiteral("Ok")) << Log();

    // The THIRD port is the rotator's: the pins' driver is refused and the bridge says why.
    qsizetype from = server->Mark();
    EXPECT_EQ(server->Connect(kPins), QStringLiteral("Alert"));
    EXPECT_TRUE(server->WaitMessage(kPins, QStringLiteral("in use"), from)) << Log();

    ASSERT_EQ(server->Connect(kThird, false), QStringLiteral("Idle"));
    // The bridge's object was the rotator program's last: it closes and frees the port.
    ASSERT_TRUE(WaitFor([&] { return !world->HasOwner(thirdProgId); }, 20000));
    // The refused pin-by-pin program has answered and gone too.
    ASSERT_TRUE(WaitFor(
        [&] { return !world->HasOwner(QStringLiteral("KorvexTHIRDPinByPin.PinByPin")); }, 20000));
    from = server->Mark();
    EXPECT_EQ(server->Connect(kPins), QStringLiteral("Ok"))
        << server->Messages(kPins, from).join(QLatin1Char('\n')).toStdString();
}

// The activation file of a driver copy that was moved away names a program that is gone: the
// bridge starts the driver beside it instead.
TEST_F(RotatorBridgeTest, StaleActivationFileStartsTheDriverBesideTheBridge) {
    ASSERT_TRUE(QDir().mkpath(world->ServicesDir()));
    QFile file(world->ServicesDir() + QLatin1Char('/') + kMainProgId + QStringLiteral(".service"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        "[D-BUS Service]\nName=KorvexRotator.Rotator\n"
        "Exec=/nonexistent/old-build/rotator -Embedding\n");
    file.close();
    // The bus has read the file once it offers the name for activation.
    ASSERT_TRUE(WaitFor([&] {
        QProcess list;
        list.setProcessEnvironment(world->Environment());
        list.start(
            QStringLiteral("dbus-send"),
            {QStringLiteral("--session"), QStringLiteral("--print-reply"),
             QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
             QStringLiteral("org.freedesktop.DBus.ListActivatableNames")});
        return list.waitForFinished(5000) && list.readAllStandardOutput().contains("KorvexRotator");
    }));

    ASSERT_EQ(server->Connect(kMain), QStringLiteral("Ok")) << Log();
    EXPECT_TRUE(world->HasOwner(kMainProgId));
    EXPECT_TRUE(server->WaitNumber(kMain + QStringLiteral(".ABS_ROTATOR_ANGLE.ANGLE"), 0.0));
}

// A driver that ends before it offers its class is not waited for: the connection fails at once
// with the reason, well within the 30 s given to a driver to start.
TEST_F(RotatorBridgeTest, DriverThatEndsAtStartUpFailsTheConnectionAtOnce) {
    // A program folder of its own: a copy of the bridge beside a rotator program that ends.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString bridge = folder.filePath(QStringLiteral("indi_korvex_rotator"));
    ASSERT_TRUE(QFile::copy(testing::BinDir() + QStringLiteral("/indi_korvex_rotator"), bridge));
    QFile driver(folder.filePath(QStringLiteral("rotator")));
    ASSERT_TRUE(driver.open(QIODevice::WriteOnly));
    driver.write("#!/bin/sh\nexit 1\n");
    driver.close();
    for (const QString& path : {bridge, driver.fileName()}) {
        ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner |
                                                    QFile::ExeOwner | QFile::ReadGroup |
                                                    QFile::ExeGroup));
    }
    server = std::make_unique<IndiServer>(*world);
    QString why;
    ASSERT_TRUE(server->Start({bridge}, &why)) << why.toStdString();

    const qsizetype from = server->Mark();
    EXPECT_EQ(server->Connect(kMain, true, 10000), QStringLiteral("Alert")) << Log();
    EXPECT_TRUE(server->WaitMessage(kMain, QStringLiteral("ended before it offered"), from, 1000))
        << server->Messages(kMain, from).join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(world->HasOwner(kMainProgId));
}

TEST_F(RotatorBridgeTest, WhenTheServerEndsTheBridgeEndsAndItsDriverCloses) {
    ASSERT_EQ(server->Connect(kMain), QStringLiteral("Ok")) << Log();
    ASSERT_TRUE(world->HasOwner(kMainProgId));
    // indiserver gone: the bridge reads the end of its input and exits, leaving the bus; the
    // driver the bus started for it releases its object and closes.
    server.reset();
    EXPECT_TRUE(WaitFor([&] { return !world->HasOwner(kMainProgId); }, 15000));
}

// A client that chose one port's device in its equipment profile starts the program for that
// name (indiserver passes it in INDIDEV): the program serves that device alone under its name.
TEST(RotatorProgramTest, StartedForOneDeviceServesOnlyThatDevice) {
    struct Case {
        QString chosen;
        QString served;
    };
    for (const Case& c :
         {Case{QStringLiteral("Korvex Rotator EXP"), QStringLiteral("Korvex Rotator EXP")},
          Case{QStringLiteral("My rotator"), QStringLiteral("My rotator")}}) {
        SCOPED_TRACE(c.chosen.toStdString());
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("INDIDEV"), c.chosen);
        program.setProcessEnvironment(env);
        program.start(testing::BinDir() + QStringLiteral("/indi_korvex_rotator"), {});
        ASSERT_TRUE(program.waitForStarted(10000));
        program.write("<getProperties version=\"1.7\"/>\n");
        QByteArray out;
        WaitFor([&] {
            program.waitForReadyRead(100);
            out += program.readAllStandardOutput();
            return out.contains("CONNECTION");
        });
        program.closeWriteChannel();  // end of input: the program ends
        EXPECT_TRUE(program.waitForFinished(10000));
        out += program.readAllStandardOutput();

        QSet<QString> devices;
        static const QRegularExpression device(QStringLiteral("device=['\"]([^'\"]*)['\"]"));
        for (const QRegularExpressionMatch& m : device.globalMatch(QString::fromUtf8(out))) {
            devices << m.captured(1);
        }
        EXPECT_EQ(devices, QSet<QString>{c.served}) << out.toStdString();
    }
}

}  // namespace
}  // namespace korvex::indi::e2e
