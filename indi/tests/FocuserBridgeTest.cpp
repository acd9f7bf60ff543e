// indi_korvex_focuser under indiserver: the focuser driver's position, limit and temperature
// through INDI's command-line clients.
#include "BridgeFixture.h"
#include "korvex/testing/WaitFor.h"

namespace korvex::indi::e2e {
namespace {

using testing::WaitFor;

const QString kFocuser = QStringLiteral("Korvex Focuser");
// The class whose owner on the bus the fixture watches at teardown, and that DriverValue queries.
const QString kProgId = QStringLiteral("KorvexTHIRDFocuser.Focuser");
const QString kAbs = QStringLiteral("ABS_FOCUS_POSITION");

class FocuserBridgeTest : public BridgeFixture {
  protected:
    void SetUp() override {
        driverProgIds = {kProgId};
        StartWith({QStringLiteral("indi_korvex_focuser")});
        // Run through the hub's ctl tool before each test starts the device.
        Ctl({QStringLiteral("speed"), QStringLiteral("20")});
    }

    // Reads a driver member through korvex-call; output that is not a number gives 0.
    int Driver(const QString& member) const {
        return DriverValue(kProgId, {QStringLiteral("get"), member}).toInt();
    }
    // The bridge's view of the position, read with indi_getprop, as opposed to Driver's read of
    // the driver itself.
    double Position() const {
        return server->Get(kFocuser + QStringLiteral(".ABS_FOCUS_POSITION.FOCUS_ABSOLUTE_POSITION"))
            .toDouble();
    }
};

TEST_F(FocuserBridgeTest, AbsoluteAndRelativeMovesAreBusyUntilTheDriverArrives) {
    ASSERT_EQ(server->Connect(kFocuser), QStringLiteral("Ok")) << Log();
    ASSERT_TRUE(world->HasOwner(kProgId)) << "the bridge starts the driver";

    // The limit is the driver's.
    const int max = Driver(QStringLiteral("MaxStep"));
    EXPECT_TRUE(server->WaitNumber(kFocuser + QStringLiteral(".FOCUS_MAX.FOCUS_MAX_VALUE"), max));

    const int start = Driver(QStringLiteral("Position"));
    // Keeps the target within the driver's range. For example, with start 1000 and max 1200, 1400
    // exceeds max, so the target is 600.
    const int target = start + 400 <= max ? start + 400 : start - 400;
    // Taken before the request, so only states sent after it count.
    qsizetype from = server->Mark();
    ASSERT_TRUE(server->Set(
        kFocuser + QStringLiteral(".ABS_FOCUS_POSITION.FOCUS_ABSOLUTE_POSITION=%1").arg(target)));
    ASSERT_TRUE(server->WaitState(kFocuser, kAbs, QStringLiteral("Ok"), from, 30000));
    // The first update after the request must be Busy, showing that the move was not reported done
    // at once.
    EXPECT_EQ(server->StatesSeen(kFocuser, kAbs, from).first(), QStringLiteral("Busy"));
    EXPECT_EQ(Position(), target);
    EXPECT_EQ(Driver(QStringLiteral("Position")), target);

    // Inward by 150 steps.
    ASSERT_TRUE(server->Set(kFocuser + QStringLiteral(".FOCUS_MOTION.FOCUS_INWARD=On")));
    from = server->Mark();
    ASSERT_TRUE(
        server->Set(kFocuser + QStringLiteral(".REL_FOCUS_POSITION.FOCUS_RELATIVE_POSITION=150")));
    ASSERT_TRUE(server->WaitState(kFocuser, QStringLiteral("REL_FOCUS_POSITION"),
                                  QStringLiteral("Ok"), from, 30000));
    EXPECT_TRUE(server->WaitNumber(
        kFocuser + QStringLiteral(".ABS_FOCUS_POSITION.FOCUS_ABSOLUTE_POSITION"), target - 150));
    EXPECT_EQ(Driver(QStringLiteral("Position")), target - 150);
}

TEST_F(FocuserBridgeTest, TemperatureIsTheDriversAndTheLimitCannotBeSetHere) {
    // The two probes get different readings; the wait below only needs the bridge to match the
    // driver, whichever probe it reads.
    Ctl({QStringLiteral("temperature"), QStringLiteral("int"), QStringLiteral("215")});
    Ctl({QStringLiteral("temperature"), QStringLiteral("ext"), QStringLiteral("-42")});
    ASSERT_EQ(server->Connect(kFocuser), QStringLiteral("Ok")) << Log();
    // Whichever probe the driver uses, the bridge shows the driver's reading.
    ASSERT_TRUE(WaitFor([&] {
        const double driver =
            DriverValue(kProgId, {QStringLiteral("get"), QStringLiteral("Temperature")}).toDouble();
        // A driver reading of 0 is taken as no reading yet, so the wait continues.
        return driver != 0 &&
               server->Get(kFocuser + QStringLiteral(".FOCUS_TEMPERATURE.TEMPERATURE"))
                       .toDouble() == driver;
    }));

    const int max = Driver(QStringLiteral("MaxStep"));
    // The result of Set is not checked. The test only requires that the driver's limit is
    // unchanged and the bridge still shows it.
    server->Set(kFocuser + QStringLiteral(".FOCUS_MAX.FOCUS_MAX_VALUE=%1").arg(max / 2));
    EXPECT_EQ(Driver(QStringLiteral("MaxStep")), max);
    EXPECT_TRUE(server->WaitNumber(kFocuser + QStringLiteral(".FOCUS_MAX.FOCUS_MAX_VALUE"), max));
}

TEST_F(FocuserBridgeTest, AbortStopsTheDriverAndUnpluggingTurnsAlertWithItsMessage) {
    ASSERT_EQ(server->Connect(kFocuser), QStringLiteral("Ok")) << Log();
    // The move below must still be under way when the abort arrives; the test then checks that the
    // driver stopped short of the target.
    Ctl({QStringLiteral("speed"), QStringLiteral("1")});
    const int start = Driver(QStringLiteral("Position"));
    const int max = Driver(QStringLiteral("MaxStep"));
    // Like the move in the first test, but 5000 steps, flipped inward when start + 5000 would pass
    // max.
    const int target = start + 5000 <= max ? start + 5000 : start - 5000;
    qsizetype from = server->Mark();
    ASSERT_TRUE(server->Set(
        kFocuser + QStringLiteral(".ABS_FOCUS_POSITION.FOCUS_ABSOLUTE_POSITION=%1").arg(target)));
    ASSERT_TRUE(server->WaitState(kFocuser, kAbs, QStringLiteral("Busy"), from));
    ASSERT_TRUE(server->Set(kFocuser + QStringLiteral(".FOCUS_ABORT_MOTION.ABORT=On")));
    EXPECT_TRUE(server->WaitState(kFocuser, kAbs, QStringLiteral("Ok"), from));
    EXPECT_EQ(DriverValue(kProgId, {QStringLiteral("get"), QStringLiteral("IsMoving")}),
              QStringLiteral("False"));
    EXPECT_NE(Driver(QStringLiteral("Position")), target);

    from = server->Mark();
    // With the controller away, the bridge must turn the position property Alert and send its
    // message.
    Ctl({QStringLiteral("unplug")});
    EXPECT_TRUE(server->WaitState(kFocuser, kAbs, QStringLiteral("Alert"), from));
    EXPECT_TRUE(
        server->WaitMessage(kFocuser, QStringLiteral("The focuser is not connected"), from));
}

}  // namespace
}  // namespace korvex::indi::e2e
