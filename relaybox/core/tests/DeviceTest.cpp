// The dome, switch and script helper logic on the core fixture: exact answers, the
// not-implemented error, scripts started by the shutter members, the helper's number checks,
// relay commands, timers and the log calls.
#include <functional>
#include <limits>

#include "framework/core/KorvexError.h"
#include "relaybox/core/DomeDevice.h"
#include "relaybox/core/HelpDevice.h"
#include "relaybox/core/LogLines.h"
#include "relaybox/core/SwitchDevice.h"
#include "relaybox/core/tests/RelayBoxFixture.h"

namespace korvex::relaybox {
namespace {

using korvex::testing::CallsStartingWith;
using korvex::testing::gLinkCalls;

// Records every log call as text.
class RecordingLog final : public ScriptLog {
  public:
    // Each override appends one entry, so the list keeps both the call order and any repeated
    // calls.
    void Clear() override { calls << QStringLiteral("Clear"); }
    void AddLine(const QString& t) override { calls << "AddLine " + t; }
    void UpdateLine(const QString& t) override { calls << "UpdateLine " + t; }
    void AddToLine(const QString& t) override { calls << "AddToLine " + t; }
    void SetForeColor(int32_t c) override { calls << "Fore " + QString::number(c); }
    void SetBackColor(int32_t c) override { calls << "Back " + QString::number(c); }
    void SetBold(bool b) override { calls << QStringLiteral("Bold ") + (b ? "1" : "0"); }
    void Show() override { calls << QStringLiteral("Show"); }
    void Hide() override { calls << QStringLiteral("Hide"); }
    QStringList calls;
};

// All three devices share the fixture's link and spy holder, and the dome and helper also share
// its state. A value the helper stores is therefore seen by the dome, and unplugging the
// controller affects all three.
class DeviceTest : public RelayBoxFixture {
  protected:
    // The error `call` raises; number 0 when it raises none.
    static KorvexError Raised(const std::function<void()>& call) {
        try {
            call();
        } catch (const KorvexError& e) {
            return e;
        }
        return KorvexError(0, {}, {});
    }

    RecordingLog log;
    // The members are initialized in declaration order, so log already exists when help is built
    // with a reference to it.
    DomeDevice dome{state, link, spyHolder, QStringLiteral("4.7.0"), scripts};
    SwitchDevice sw{link, spyHolder, QStringLiteral("4.7.0")};
    HelpDevice help{state, hw, log, link, spyHolder, QStringLiteral("4.7.0")};
};

// SetConnected(false) leaves the answer at true because the answer follows the link alone.
// Unplugging the controller turns Connected false for the dome, the switch and the helper.
TEST_F(DeviceTest, DomeIdentityAndFixedAnswers) {
    EXPECT_TRUE(dome.Connected());
    dome.SetConnected(false);
    EXPECT_TRUE(dome.Connected());  // the link is never closed by a client
    EXPECT_EQ(dome.Description(), "Vantaro's Korvex Dome driver for the Quill");
    EXPECT_EQ(dome.DriverInfo(), "Korvex Quill Dome driver ver. 4.7.0");
    EXPECT_EQ(dome.DriverVersion(), "4.7");
    EXPECT_EQ(dome.InterfaceVersion(), 1);
    EXPECT_EQ(dome.Name(), "Korvex Quill");
    EXPECT_TRUE(dome.CanSetShutter());
    EXPECT_FALSE(dome.CanPark() || dome.CanFindHome() || dome.CanSetAltitude() ||
                 dome.CanSetAzimuth() || dome.CanSetPark() || dome.CanSlave() ||
                 dome.CanSyncAzimuth() || dome.Slewing() || dome.Slaved());
    controller.Unplug();
    EXPECT_FALSE(dome.Connected());
    EXPECT_FALSE(sw.Connected());
    EXPECT_FALSE(help.Connected());
}

// All fourteen unsupported members must raise the same number, source and description.
// SetSlaved(false) and SetupDialog are the two calls checked to raise nothing.
TEST_F(DeviceTest, EveryMissingDomeMemberRaisesTheSameError) {
    const std::function<void()> members[] = {
        [&] { dome.Altitude(); },        [&] { dome.AtHome(); },
        [&] { dome.AtPark(); },          [&] { dome.Azimuth(); },
        [&] { dome.SetSlaved(true); },   [&] { dome.CommandBlind("x"); },
        [&] { dome.CommandBool("x"); },  [&] { dome.CommandString("x"); },
        [&] { dome.FindHome(); },        [&] { dome.Park(); },
        [&] { dome.SetPark(); },         [&] { dome.SlewToAltitude(10); },
        [&] { dome.SlewToAzimuth(10); }, [&] { dome.SyncToAzimuth(10); },
    };
    for (const auto& member : members) {
        const KorvexError e = Raised(member);
        EXPECT_EQ(e.Number(), 0x80040400u);
        EXPECT_EQ(e.Source(), "Korvex");
        EXPECT_EQ(e.Description(), " is not implemented by this dome driver.");
    }
    EXPECT_EQ(Raised([&] { dome.SetSlaved(false); }).Number(), 0u);
    EXPECT_EQ(Raised([&] { dome.SetupDialog(); }).Number(), 0u);
}

// Before any scripts exist, the stored status is returned and nothing is launched. Once the
// scripts exist, each shutter member starts its own script, and every ShutterStatus read starts
// "ShutterStatus" again, which gives the three entries at the end. The status is whatever the
// helper last stored, unchecked, so 77 reads back as 77.
TEST_F(DeviceTest, ShutterMembersStartTheirScripts) {
    EXPECT_EQ(dome.ShutterStatus(), shutter::Open);  // nothing stored, no script
    dome.OpenShutter();                              // missing: nothing happens
    EXPECT_TRUE(launcher.launches.isEmpty());
    for (const char* name : {"OpenShutter", "CloseShutter", "AbortSlew", "ShutterStatus"}) {
        AddScript(QString::fromLatin1(name));
    }
    dome.OpenShutter();
    dome.CloseShutter();
    dome.AbortSlew();
    help.SetAscomShutterStatus(shutter::Closed);
    EXPECT_EQ(dome.ShutterStatus(), shutter::Closed);
    help.SetAscomShutterStatus(4);
    EXPECT_EQ(dome.ShutterStatus(), shutter::Error);
    help.SetAscomShutterStatus(77);  // never checked
    EXPECT_EQ(dome.ShutterStatus(), 77);
    EXPECT_EQ(help.AscomShutterStatus(), 77);
    EXPECT_EQ(TakeStarted(), (QStringList{"OpenShutter", "CloseShutter", "AbortSlew",
                                          "ShutterStatus", "ShutterStatus", "ShutterStatus"}));
}

// The switch reports interface version 2 where the dome reports 1; the name and version texts
// follow the same pattern.
TEST_F(DeviceTest, SwitchIdentity) {
    EXPECT_TRUE(sw.Connected());
    EXPECT_EQ(sw.Description(), "Vantaro's Korvex Switch driver for the Quill");
    EXPECT_EQ(sw.DriverInfo(), "Korvex Quill Switch driver ver. 4.7.0");
    EXPECT_EQ(sw.DriverVersion(), "4.7");
    EXPECT_EQ(sw.InterfaceVersion(), 2);
    EXPECT_EQ(sw.Name(), "Korvex Quill");
}

// Every bad number must raise its error before any state change or link call. Indices 1..8 are
// valid, while 0, 9 and -1 are out of range. The 16-bit and 32-bit minimums report overflow
// instead of out of range.
TEST_F(DeviceTest, HelperNumbersAreCheckedBeforeAnythingChanges) {
    const int16_t min16 = std::numeric_limits<int16_t>::min();
    const int32_t min32 = std::numeric_limits<int32_t>::min();
    const struct {
        const char* what;
        std::function<void()> call;
        uint32_t number;
    } cases[] = {
        {"flag(0)", [&] { help.Flag(0); }, kOutOfRange},
        {"let flag(9)", [&] { help.SetFlag(9, true); }, kOutOfRange},
        {"UserVar(9)", [&] { help.UserVar(9); }, kOutOfRange},
        {"let timer(-1)", [&] { help.SetTimer(-1, 5); }, kOutOfRange},
        {"timerActive(9)", [&] { help.TimerActive(9); }, kOutOfRange},
        {"RelayName(0)", [&] { help.RelayName(0); }, kOutOfRange},
        {"RelayName(9)", [&] { help.RelayName(9); }, kOutOfRange},
        {"SensorName(9)", [&] { help.SensorName(9); }, kOutOfRange},
        {"RelayChange(9)", [&] { help.RelayChange(9); }, kOutOfRange},
        {"timer(-32768)", [&] { help.Timer(min16); }, kOverflow},
        {"let UserVar(-32768)", [&] { help.SetUserVar(min16, 1); }, kOverflow},
        {"RelayName(min)", [&] { help.RelayName(min32); }, kOverflow},
        {"RelayClose(min)", [&] { help.RelayClose(min32); }, kOverflow},
    };
    // The link record is cleared so any call made by a refused case would show, and the state is
    // copied so the flags and timers can be compared afterwards.
    gLinkCalls.clear();
    const RelayBoxState before = state;
    for (const auto& c : cases) {
        const KorvexError e = Raised(c.call);
        EXPECT_EQ(e.Number(), c.number) << c.what;
        EXPECT_EQ(e.Source(), "Korvex") << c.what;
        EXPECT_FALSE(e.Description().isEmpty()) << c.what;
    }
    EXPECT_TRUE(gLinkCalls.empty());
    EXPECT_EQ(state.helperFlag, before.helperFlag);
    EXPECT_EQ(state.helperTimer, before.helperTimer);
    // The boundary indices 1 and 8 map to items 0 and 7 and still answer after all the refused
    // calls.
    EXPECT_EQ(help.RelayName(1), "Relay1");
    EXPECT_EQ(help.SensorName(8), "Sensor8");
}

// A positive timer value turns its active flag on. Setting 0 or a negative value leaves the flag
// as it was, so timer 1 stays off after being cleared and timer 2 stays on at -5.
TEST_F(DeviceTest, HelperTablesAndTimerFlag) {
    help.SetTimer(1, 500);
    EXPECT_TRUE(help.TimerActive(1));
    help.SetTimerActive(1, false);
    help.SetTimer(1, 0);
    EXPECT_FALSE(help.TimerActive(1));
    help.SetTimerActive(2, true);
    help.SetTimer(2, -5);
    EXPECT_TRUE(help.TimerActive(2));
    EXPECT_EQ(help.Timer(2), -5);
    help.SetFlag(8, true);
    EXPECT_TRUE(help.Flag(8));
    EXPECT_FALSE(help.Flag(7));
    help.SetUserVar(3, -123456);
    EXPECT_EQ(help.UserVar(3), -123456);
    // Each Tick counts 1000 ms here, taking 1500 to 500 and then to -500. A timer can pass below
    // zero in one step, after which the countdown skips it.
    help.SetTimer(2, 1500);
    Tick();
    EXPECT_EQ(help.Timer(2), 500);
    Tick();
    EXPECT_EQ(help.Timer(2), -500);
}

// Helper relay numbers are 1-based and reach the library 0-based, so RelayClose(1) becomes
// RelioRelaySet(2,0,1,*). A pulsed relay's Change becomes a pulse with that relay's own period,
// while a plain relay's Change becomes RelioRelayChange. The first argument is the same 2 in every
// call, and * matches the last argument.
TEST_F(DeviceTest, HelperRelayAndSensorCallsReachTheLibrary) {
    state.relays[2].pulsed = true;
    state.relays[2].pulsePeriod = 1200;
    gLinkCalls.clear();
    help.RelayClose(1);
    help.RelayOpen(2);
    help.RelayChange(3);
    help.RelayChange(4);
    help.RelayClose(9);  // unchecked: the library decides
    EXPECT_EQ(CallsStartingWith("RelioRelay"),
              (std::vector<std::string>{"RelioRelaySet(2,0,1,*)", "RelioRelaySet(2,1,0,*)",
                                        "RelioRelayPulse(2,2,1200,*)", "RelioRelayChange(2,3,*)",
                                        "RelioRelaySet(2,8,1,*)"}));
    // RelayRead asks the library directly. Relays 1 and 4 were closed or toggled above and read
    // true, while relay 2 was opened and reads false.
    EXPECT_TRUE(help.RelayRead(1));
    EXPECT_TRUE(help.RelayRead(4));
    EXPECT_FALSE(help.RelayRead(2));
    EXPECT_FALSE(help.RelayRead(0));      // the library refuses index -1: answered false
    EXPECT_EQ(state.relays[0].level, 0);  // helper commands show at the relay's next poll
    // Analog input 5 is sensor 6 in helper numbering. The set value 700 reads back exactly and
    // counts as digital true, while sensor 5, with no input set, reads false.
    ASSERT_TRUE(controller.SetAnalogInput(kPort, 5, 700));
    EXPECT_EQ(help.SensorAnRead(6), 700);
    EXPECT_TRUE(help.SensorDigRead(6));
    EXPECT_FALSE(help.SensorDigRead(5));
}

// Each log member forwards to exactly one ScriptLog call, in order. The back colour 0x80000005
// exceeds INT32_MAX and arrives as the negative int32 with the same bits.
TEST_F(DeviceTest, LogMembersReachTheLogWindow) {
    help.LogClear();
    help.LogShow();
    help.LogAddLine(QStringLiteral("a"));
    help.LogUpdateLine(QStringLiteral("b"));
    help.LogAddToLine(QStringLiteral("c"));
    help.LogSetForeColor(255);
    help.LogSetBackColor(0x80000005);
    help.LogSetBold(true);
    help.LogHide();
    EXPECT_EQ(log.calls,
              (QStringList{"Clear", "Show", "AddLine a", "UpdateLine b", "AddToLine c", "Fore 255",
                           "Back " + QString::number(int32_t(0x80000005)), "Bold 1", "Hide"}));
}

}  // namespace
}  // namespace korvex::relaybox
