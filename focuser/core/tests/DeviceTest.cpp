// The Focuser members: guards, clamping, the refusal while compensating, the link, the spy lines.
#include <functional>

#include "focuser/core/tests/FocuserFixture.h"
#include "framework/core/KorvexError.h"

namespace korvex::focuser {
namespace {

class DeviceTest : public FocuserFixture {
  protected:
    // The error `call` raises, or 0 when it raises none.
    static uint32_t ErrorOf(const std::function<void()>& call, QString* description = nullptr) {
        try {
            call();
        } catch (const KorvexError& e) {
            // Every raised error is also checked for the driver's source name.
            EXPECT_EQ(e.Source(), "Korvex Focuser Control");
            if (description) *description = e.Description();
            return e.Number();
        }
        return 0;
    }
};

TEST_F(DeviceTest, GuardedMembersRaiseWhileTheLinkIsDownAndTheOthersAnswer) {
    controller.Unplug();
    // One tick after unplugging lets the driver see the link down before the members are called.
    Ticks(1);
    const struct {
        const char* member;
        std::function<void()> call;
        uint32_t number;
    } cases[] = {
        {"Position", [&] { device.Position(); }, 0x80040402u},
        {"IsMoving", [&] { device.IsMoving(); }, 0x80040402u},
        {"Temperature", [&] { device.Temperature(); }, 0x80040402u},
        {"TempComp", [&] { device.TempComp(); }, 0x80040402u},
        {"TempComp let", [&] { device.SetTempComp(true); }, 0x80040402u},
        {"Halt", [&] { device.Halt(); }, 0x80040402u},
        {"Move", [&] { device.Move(100); }, 0x80040402u},
        {"Absolute", [&] { device.Absolute(); }, 0},
        {"MaxStep", [&] { device.MaxStep(); }, 0},
        {"MaxIncrement", [&] { device.MaxIncrement(); }, 0},
        {"StepSize", [&] { device.StepSize(); }, 0},
        {"TempCompAvailable", [&] { device.TempCompAvailable(); }, 0},
        {"SetupDialog", [&] { device.SetupDialog(); }, 0},
        {"Link", [&] { EXPECT_FALSE(device.Link()); }, 0},
    };
    for (const auto& c : cases) {
        QString description;
        EXPECT_EQ(ErrorOf(c.call, &description), c.number) << c.member;
        // Only the members that raise carry the not-connected description.
        if (c.number) {
            EXPECT_EQ(description, "The focuser is not connected") << c.member;
        }
    }
    // The refused TempComp let left compensation off.
    EXPECT_FALSE(state.tempCompActive);
    EXPECT_EQ(device.DriverInfo(), "Korvex Focuser driver ver. 4.7.0");
    EXPECT_EQ(device.DriverVersion(), "4.7");
}

TEST_F(DeviceTest, MoveClampsToTheLimits) {
    // Requests are clamped to 0 and to the maximum step, which is 50000 here. The tick after each
    // move ends the instant move.
    const struct { int32_t asked, sent; } cases[] = {{-100, 0}, {60000, 50000}, {1234, 1234}};
    for (const auto& c : cases) {
        device.Move(c.asked);
        EXPECT_EQ(Stepper().target, c.sent) << c.asked;
        Ticks(1);
        EXPECT_EQ(device.Position(), c.sent);
        EXPECT_FALSE(device.IsMoving());
    }
}

TEST_F(DeviceTest, MoveIsRefusedWhileCompensatingAndHaltStillWorks) {
    OpenSpy();
    state.tempCompActive = true;
    QString description;
    // While compensating, the move is refused with its own number, and the description begins with
    // the member name.
    EXPECT_EQ(ErrorOf([&] { device.Move(100); }, &description), 0x80040403u);
    EXPECT_EQ(description,
              "MoveThe focuser cannot be moved while temperature compensation running");
    EXPECT_EQ(Take("StepperGoto").size(), 0u) << "nothing moved";
    EXPECT_EQ(spy.writes, (QStringList{"Start:Move: 100", "End: (aborting, TempComp Active)"}));
    // Halt is not refused and still reaches StepperStop.
    device.Halt();
    EXPECT_EQ(Take("StepperStop"), std::vector<std::string>{"StepperStop(2)"});
}

TEST_F(DeviceTest, LinkLetChangesNothingAndIsTraced) {
    // Setting the link is ignored and traced, and the getter still reports true.
    device.SetLink(false);
    EXPECT_TRUE(device.Link());
    EXPECT_EQ(Take("traza"),
              (std::vector<std::string>{"traza(ASCOM: let link F ignored, automanaged)",
                                        "traza(ASCOM: get link T)"}));
}

TEST_F(DeviceTest, TemperatureIsTheSensorInUseAfterTheNextTick) {
    controller.SetInternalTemp(215);
    controller.SetExternalTemp(-40);
    // Temperature reads currentTemp, which stays 0 until a tick copies in the sensor in use.
    EXPECT_DOUBLE_EQ(device.Temperature(), 0);
    Ticks(1);
    EXPECT_DOUBLE_EQ(device.Temperature(), 21.5);
    state.extProbeInUse = true;
    Ticks(1);
    EXPECT_DOUBLE_EQ(device.Temperature(), -4.0);
}

TEST_F(DeviceTest, SpyLinesGoUnderTheirCategories) {
    OpenSpy();
    device.IsMoving();
    device.TempComp();
    device.Position();
    device.StepSize();
    device.MaxStep();
    device.Halt();
    // Each call writes either one Char or Line entry, or a Start entry followed by an End entry
    // holding the result.
    EXPECT_EQ(spy.writes, (QStringList{"Char:IsMoving: False", "Start:TempComp: ", "End:False",
                                       "Start:Position: ", "End:25000", "Start:StepSize: ", "End:4",
                                       "Line:MaxStep: 50000", "Start:Halt", "Line:FocuserHalt ",
                                       "End: (done)"}));
}

}  // namespace
}  // namespace korvex::focuser
