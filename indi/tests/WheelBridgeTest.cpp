// indi_korvex_wheel under indiserver: the filter wheel driver's slot and names through INDI's
// command-line clients.
#include "BridgeFixture.h"
#include "korvex/testing/WaitFor.h"

namespace korvex::indi::e2e {
namespace {

const QString kWheel = QStringLiteral("Korvex Filter Wheel");
const QString kProgId = QStringLiteral("KorvexTHIRDFW.FilterWheel");
const QString kKey = QStringLiteral("Software\\Vantaro\\Korvex\\KorvexTHIRDFW.FilterWheel");
// Zero-based port index, as passed to world->Stepper.
constexpr int kThirdPort = 2;

class WheelBridgeTest : public BridgeFixture {
  protected:
    void SetUp() override {
        driverProgIds = {kProgId};
        StartWith({QStringLiteral("indi_korvex_wheel")});
        Ctl({QStringLiteral("speed"), QStringLiteral("20")});
        // A calibrated stepper wheel of five slots, 400 steps apart, standing at slot 1.
        for (int k = 0; k < 5; ++k) {
            // k from 0 to 4 gives SlotPos0 = 25000, SlotPos1 = 25400, and so on up to SlotPos4 =
            // 26600.
            Setting(kKey, QStringLiteral("SlotPos%1").arg(k), QString::number(25000 + 400 * k));
        }
        // Driver slot 2, which INDI numbers from 1 and shows as FILTER_SLOT_NAME_3.
        Setting(kKey, QStringLiteral("SlotName2"), QStringLiteral("Red"));
        // 25000 is SlotPos0, so the wheel starts at the slot INDI reports as 1.
        Setting(kKey, QStringLiteral("Position"), QStringLiteral("25000"));
        Setting(kKey, QStringLiteral("CurrentSlot"), QStringLiteral("1"));
    }
};

TEST_F(WheelBridgeTest, SlotIsBusyUntilTheWheelArrivesAndNamesAreTheDrivers) {
    ASSERT_EQ(server->Connect(kWheel), QStringLiteral("Ok")) << Log();
    EXPECT_EQ(server->Get(kWheel + QStringLiteral(".FILTER_NAME.FILTER_SLOT_NAME_3")),
              QStringLiteral("Red"));
    // Slot 0 has no stored name here, so the driver's own "Filter 0" appears under INDI's first
    // name.
    EXPECT_EQ(server->Get(kWheel + QStringLiteral(".FILTER_NAME.FILTER_SLOT_NAME_1")),
              QStringLiteral("Filter 0"));
    EXPECT_TRUE(server->WaitNumber(kWheel + QStringLiteral(".FILTER_SLOT.FILTER_SLOT_VALUE"), 1));

    const qsizetype from = server->Mark();
    ASSERT_TRUE(server->Set(kWheel + QStringLiteral(".FILTER_SLOT.FILTER_SLOT_VALUE=3")));
    ASSERT_TRUE(server->WaitState(kWheel, QStringLiteral("FILTER_SLOT"), QStringLiteral("Ok"), from,
                                  30000));
    // Busy first, then the Ok awaited above: the slot stays pending until the wheel arrives.
    EXPECT_EQ(server->StatesSeen(kWheel, QStringLiteral("FILTER_SLOT"), from).first(),
              QStringLiteral("Busy"));
    EXPECT_TRUE(server->WaitNumber(kWheel + QStringLiteral(".FILTER_SLOT.FILTER_SLOT_VALUE"), 3));
    // INDI slot 3 is driver slot 2, whose stored position is 25000 + 400 * 2 = 25800, the stepper
    // position checked next.
    EXPECT_EQ(DriverValue(kProgId, {QStringLiteral("get"), QStringLiteral("Position")}),
              QStringLiteral("2"));
    EXPECT_EQ(world->Stepper(kThirdPort).value(QStringLiteral("position")).toInt(), 25800);
}

// A slot request the driver refuses, or a wheel another client sends elsewhere meanwhile, turns
// the slot Alert at the slot the wheel stands at, instead of Busy for ever.
TEST_F(WheelBridgeTest, SlotNotReachedTurnsAlertAtTheSlotTheWheelStandsAt) {
    // -1 leaves the last slot, INDI's slot 5, without a stored position.
    Setting(kKey, QStringLiteral("SlotPos4"), QStringLiteral("-1"));
    ASSERT_EQ(server->Connect(kWheel), QStringLiteral("Ok")) << Log();
    ASSERT_TRUE(server->WaitNumber(kWheel + QStringLiteral(".FILTER_SLOT.FILTER_SLOT_VALUE"), 1));

    // Slot 5 has no stored position: the driver refuses it, with its message.
    qsizetype from = server->Mark();
    ASSERT_TRUE(server->Set(kWheel + QStringLiteral(".FILTER_SLOT.FILTER_SLOT_VALUE=5")));
    ASSERT_TRUE(
        server->WaitState(kWheel, QStringLiteral("FILTER_SLOT"), QStringLiteral("Alert"), from));
    // Matched as a substring of the driver's message; on failure every message since the mark is
    // printed.
    EXPECT_TRUE(server->WaitMessage(kWheel, QStringLiteral("0x80040404"), from))
        << server->Messages(kWheel, from).join(QLatin1Char('\n')).toStdString();
    // Refused means unmoved: driver slot 0, still INDI slot 1.
    EXPECT_EQ(DriverValue(kProgId, {QStringLiteral("get"), QStringLiteral("Position")}),
              QStringLiteral("0"));

    // On its way to slot 4, another client sends the wheel to slot 2.
    Ctl({QStringLiteral("speed"), QStringLiteral("2")});
    // The slower speed set just before keeps the move to slot 4 under way long enough for the Busy
    // wait and the interfering call below.
    from = server->Mark();
    ASSERT_TRUE(server->Set(kWheel + QStringLiteral(".FILTER_SLOT.FILTER_SLOT_VALUE=4")));
    ASSERT_TRUE(
        server->WaitState(kWheel, QStringLiteral("FILTER_SLOT"), QStringLiteral("Busy"), from));
    // Another client's command: driver Position 1 is INDI slot 2, which the Alert must then
    // report.
    world->Call(kProgId, {QStringLiteral("let"), QStringLiteral("Position"), QStringLiteral("1")});
    ASSERT_TRUE(server->WaitState(kWheel, QStringLiteral("FILTER_SLOT"), QStringLiteral("Alert"),
                                  from, 30000));
    EXPECT_TRUE(server->WaitMessage(kWheel, QStringLiteral("not at slot 4"), from))
        << server->Messages(kWheel, from).join(QLatin1Char('\n')).toStdString();
    // Alert carries the slot the wheel stands at, 2, not the requested 4.
    EXPECT_EQ(server->Get(kWheel + QStringLiteral(".FILTER_SLOT.FILTER_SLOT_VALUE")).toDouble(), 2);
    // Whatever came after the mark, the last update is no longer Busy, so the request did not
    // hang.
    EXPECT_NE(server->StatesSeen(kWheel, QStringLiteral("FILTER_SLOT"), from).last(),
              QStringLiteral("Busy"));

    // A slot it has goes through as usual afterwards.
    Ctl({QStringLiteral("speed"), QStringLiteral("20")});
    from = server->Mark();
    // The earlier Alerts leave no stuck state: an ordinary request to slot 3 ends Ok.
    ASSERT_TRUE(server->Set(kWheel + QStringLiteral(".FILTER_SLOT.FILTER_SLOT_VALUE=3")));
    EXPECT_TRUE(server->WaitState(kWheel, QStringLiteral("FILTER_SLOT"), QStringLiteral("Ok"), from,
                                  30000));
    EXPECT_TRUE(server->WaitNumber(kWheel + QStringLiteral(".FILTER_SLOT.FILTER_SLOT_VALUE"), 3));
}

TEST_F(WheelBridgeTest, UnpluggedControllerTurnsTheSlotAlertWithTheDriversMessage) {
    ASSERT_EQ(server->Connect(kWheel), QStringLiteral("Ok")) << Log();
    const qsizetype from = server->Mark();
    // Unplugging after the mark: the Alert and message awaited below must be caused by it.
    Ctl({QStringLiteral("unplug")});
    EXPECT_TRUE(
        server->WaitState(kWheel, QStringLiteral("FILTER_SLOT"), QStringLiteral("Alert"), from));
    EXPECT_TRUE(
        server->WaitMessage(kWheel, QStringLiteral("The filter wheel is not connected"), from));
}

}  // namespace
}  // namespace korvex::indi::e2e
