// The poll step on the in-process controller with a manual clock: one item per tick, the change
// memory of the event scripts, the helper timers, the firmware message, the link state, relay
// commands with their confirmations, the forced sensor check.
#include "korvex/sim/op.h"
#include "relaybox/core/tests/RelayBoxFixture.h"

namespace korvex::relaybox {
namespace {

using korvex::testing::CallsStartingWith;
using korvex::testing::gLinkCalls;

class PollStepTest : public RelayBoxFixture {
  protected:
    // Sets the simulated raw analog value of one input on kPort. The test fails here if the
    // simulator rejects the index.
    void Analog(int index, int32_t raw) {
        ASSERT_TRUE(controller.SetAnalogInput(kPort, index, raw));
    }
    // Changes the relay in the simulated hardware, not through the control, so the state shows it
    // only after the poll step reads it.
    void RelayHw(int index, bool closed) { ASSERT_TRUE(controller.SetRelay(kPort, index, closed)); }
    // Ticks until item `index` has just been polled.
    void PollItem(int index) {
        // The do-while always ticks at least once. Asking for the item that was just polled
        // therefore waits a whole round for its next turn.
        do {
            Tick();
        } while (state.lastPolled != index);
    }
};

// Items are polled one per tick from 0. The first tick reads relay 0, ticks two to seven read
// items 1 to 6, and only the eighth reads item 7. After item 7, pollIndex wraps back to 0.
TEST_F(PollStepTest, OneItemPerTickInOrder) {
    RelayHw(0, true);
    RelayHw(7, true);
    Analog(7, 900);
    Tick();
    EXPECT_EQ(state.lastPolled, 0);
    EXPECT_EQ(state.relays[0].level, 1);
    EXPECT_EQ(state.relays[7].level, 0);  // not read yet
    Ticks(6);
    EXPECT_EQ(state.relays[7].level, 0);
    // Clearing the record here leaves only the calls of the tick that polls item 7 to be counted.
    gLinkCalls.clear();
    Tick();
    EXPECT_EQ(state.lastPolled, 7);
    EXPECT_EQ(state.relays[7].level, 1);
    EXPECT_EQ(state.sensors[7].level, kSensorActive);
    EXPECT_EQ(state.pollIndex, 0);
    // The tick's link calls: fresh-connection check, firmware, analog read, relay read, link
    // state, language.
    EXPECT_EQ(gLinkCalls.size(), 6u);
    // Each read names the port and item index, and kPort appears as 2 in the recorded calls.
    EXPECT_EQ(CallsStartingWith("RelioInputAnRead"),
              std::vector<std::string>{"RelioInputAnRead(2,7,*)"});
    EXPECT_EQ(CallsStartingWith("RelioRelayRead"),
              std::vector<std::string>{"RelioRelayRead(2,7,*)"});
}

// One failed analog read and one failed relay read turn both levels of item 1 to kUnknown. On the
// next turn of item 1 both read normally again.
TEST_F(PollStepTest, FailedReadsMakeTheItemUnknown) {
    Analog(1, 900);
    RelayHw(1, true);
    PollItem(1);
    ASSERT_EQ(state.sensors[1].level, kSensorActive);
    controller.InjectFailure(sim::Op::RelioInputAnRead, kPort, 1, 1);
    controller.InjectFailure(sim::Op::RelioRelayRead, kPort, 1, 1);
    PollItem(1);
    EXPECT_EQ(state.sensors[1].level, kUnknown);
    EXPECT_EQ(state.relays[1].level, kUnknown);
    PollItem(1);
    EXPECT_EQ(state.sensors[1].level, kSensorActive);
    EXPECT_EQ(state.relays[1].level, 1);
}

// Script names are one-based, so sensor index 2 owns SensorOn3 and SensorOff3. The first round
// only fills the change memory. Changing the input starts nothing on item 0's tick. The drop from
// 900 to 100 starts SensorOff3 once, at sensor 2's own poll. A further round with no change starts
// nothing, and 600 starts SensorOn3. SensorOn4 never runs because sensor 3 stays put.
TEST_F(PollStepTest, SensorScriptStartsOnceAtTheSensorsNextPoll) {
    for (const char* name : {"SensorOn3", "SensorOff3", "SensorOn4"})
        AddScript(QString::fromLatin1(name));
    state.sensorScriptsOn = true;
    Analog(2, 900);  // active before start-up: the first reading starts nothing
    Round();
    EXPECT_TRUE(TakeStarted().isEmpty());
    Analog(2, 100);
    Tick();  // item 0
    EXPECT_TRUE(TakeStarted().isEmpty());
    PollItem(2);
    EXPECT_EQ(TakeStarted(), QStringList{"SensorOff3"});
    Round();
    EXPECT_TRUE(TakeStarted().isEmpty());
    Analog(2, 600);
    Round();
    EXPECT_EQ(TakeStarted(), QStringList{"SensorOn3"});
}

// The failed read makes levelSeen kUnknown. The following change from unknown to active starts
// neither SensorOn4 nor SensorOff4.
TEST_F(PollStepTest, ChangesToOrFromUnknownStartNothing) {
    AddScript(QStringLiteral("SensorOn4"));
    AddScript(QStringLiteral("SensorOff4"));
    state.sensorScriptsOn = true;
    Round();  // inactive seen
    controller.InjectFailure(sim::Op::RelioInputAnRead, kPort, 3, 1);
    Round();
    EXPECT_EQ(state.sensors[3].levelSeen, kUnknown);
    Analog(3, 900);
    Round();  // unknown -> active
    EXPECT_EQ(state.sensors[3].levelSeen, kSensorActive);
    EXPECT_TRUE(TakeStarted().isEmpty());
}

// With relay scripts off, the change memory still follows relay 1, so switching scripts on later
// does not fire RelayClose2 for the old close. A command shows its level at once, but scripts
// start only at the relay's poll. That poll compares with the memory, so open-then-close between
// polls counts as no change.
TEST_F(PollStepTest, MemoryFollowsWhileScriptsAreOff) {
    AddScript(QStringLiteral("RelayClose2"));
    Round();
    ASSERT_TRUE(control.Command(1, RelayCommand::Close));
    EXPECT_EQ(state.relays[1].level, 1);  // shown at once
    Round();
    state.relayScriptsOn = true;
    Round();
    EXPECT_TRUE(TakeStarted().isEmpty());
    ASSERT_TRUE(control.Command(1, RelayCommand::Open));
    ASSERT_TRUE(control.Command(1, RelayCommand::Close));
    EXPECT_TRUE(TakeStarted().isEmpty());  // not until relay 2's turn
    Round();
    EXPECT_TRUE(TakeStarted().isEmpty());  // open then closed again before its turn: no change
    ASSERT_TRUE(control.Command(1, RelayCommand::Open));
    // RelayOpen2 is created after the open command but before the poll, and it still starts. The
    // script file is therefore looked up when the change is acted on.
    AddScript(QStringLiteral("RelayOpen2"));
    Round();
    EXPECT_EQ(TakeStarted(), QStringList{"RelayOpen2"});
    ASSERT_TRUE(control.Command(1, RelayCommand::Close));
    Round();
    EXPECT_EQ(TakeStarted(), QStringList{"RelayClose2"});
}

// No script files exist, so the close of relay 4 launches nothing. Its levelSeen still moves to 1.
TEST_F(PollStepTest, MissingScriptIsSkipped) {
    state.relayScriptsOn = true;
    Round();
    RelayHw(4, true);
    Round();
    EXPECT_TRUE(launcher.launches.isEmpty());
    EXPECT_EQ(state.relays[4].levelSeen, 1);
}

// Tick(0) only records the start tick, close to the counter's top, so the following ticks measure
// 1000 ms each. Timer 0 goes 1500 to 500 to -500 and then stays put. Timer 2, already negative, is
// never touched.
TEST_F(PollStepTest, HelperTimersCountDownAcrossTheTickWrap) {
    ticks.Set(0xFFFFFC00u);
    Tick(0);  // the step remembers the tick
    state.helperTimer = {1500, 0, -40, 0, 0, 0, 0, 0};
    state.helperTimerActive[0] = true;
    Tick(1000);  // the counter wraps during this second
    EXPECT_EQ(state.helperTimer[0], 500);
    Tick(1000);
    EXPECT_EQ(state.helperTimer[0], -500);
    Tick(1000);
    EXPECT_EQ(state.helperTimer[0], -500);
    EXPECT_EQ(state.helperTimer[2], -40);
    EXPECT_TRUE(state.helperTimerActive[0]);  // the countdown never clears the flag
}

// Each case resets firmwareWarned and the message record, so each version gets its own three
// ticks. 1230 and 230 show the message once in those three ticks, while 1240 and 0 show none.
TEST_F(PollStepTest, FirmwareMessageOncePerRun) {
    const struct {
        int32_t firmware;
        int messages;
    } cases[] = {{1230, 1}, {230, 1}, {1240, 0}, {0, 0}};
    for (const auto& c : cases) {
        state.firmwareWarned = false;
        boxes.Clear();
        controller.SetFirmwareVersion(c.firmware);
        Ticks(3);
        ASSERT_EQ(boxes.Asked().size(), c.messages) << c.firmware;
        if (c.messages) {
            EXPECT_EQ(boxes.Asked()[0].text,
                      "This programs needs at least firmware 2.4 to run.\n"
                      "Please exit and update the firmware");
            EXPECT_EQ(boxes.Asked()[0].title, "Attention");
            EXPECT_EQ(boxes.Asked()[0].icon, MsgIcon::Critical);
        }
    }
}

// hasConnected is cleared first. An unplugged link before any connection then shows Waiting rather
// than Unconnected.
TEST_F(PollStepTest, LinkStateAfterTheFirstConnection) {
    state.hasConnected = false;
    controller.Unplug();
    Tick();
    EXPECT_EQ(state.connection, ConnectionShown::Waiting);
    controller.Plug();
    Tick();
    EXPECT_EQ(state.connection, ConnectionShown::Connected);
    // After the connection the polled relay reads as open (0). After the unplug the polled sensor
    // reads kUnknown.
    EXPECT_EQ(state.relays[state.lastPolled].level, 0);
    controller.Unplug();
    Tick();
    EXPECT_EQ(state.connection, ConnectionShown::Unconnected);
    EXPECT_EQ(state.sensors[state.lastPolled].level, kUnknown);
    controller.SetCommMethod(1);
    Tick();
    EXPECT_EQ(state.connection, ConnectionShown::NetworkDown);
}

// Each refused question leaves the hardware as it was and makes Command return false. The Yes that
// follows performs the command. Close shuts relay 3 and Open opens it. Change then toggles it from
// open to closed, which is why its closedAfterYes is true.
TEST_F(PollStepTest, ProtectedRelayAsksBeforeEachCommand) {
    Relay& r = state.relays[3];
    r.isProtected = true;
    r.name = QStringLiteral("Roof");
    r.openLabel = QStringLiteral("Roof open");
    r.closedLabel = QStringLiteral("Roof shut");
    const struct {
        RelayCommand command;
        const char* question;
        bool closedAfterYes;
    } cases[] = {
        {RelayCommand::Close,
         "Are you sure you want to close\nthe relay Roof\n(setting it to Roof shut)?", true},
        {RelayCommand::Open,
         "Are you sure you want to open\nthe relay Roof\n(setting it to Roof open)?", false},
        {RelayCommand::Change, "Are you sure you want to change\nthe relay Roof?", true},
    };
    for (const auto& c : cases) {
        // The hardware state is taken before the refused command so the check on the No path has
        // something to compare with.
        const bool before = controller.RelayClosed(kPort, 3);
        boxes.Clear();
        boxes.Enqueue(MsgResult::No);
        EXPECT_FALSE(control.Command(3, c.command));
        EXPECT_EQ(controller.RelayClosed(kPort, 3), before);
        ASSERT_EQ(boxes.Asked().size(), 1);
        EXPECT_EQ(boxes.Asked()[0].text, c.question);
        EXPECT_EQ(boxes.Asked()[0].title, "Please confirm");
        EXPECT_EQ(boxes.Asked()[0].buttons, MsgButtons::YesNo);
        EXPECT_EQ(boxes.Asked()[0].icon, MsgIcon::None);
        boxes.Enqueue(MsgResult::Yes);
        EXPECT_TRUE(control.Command(3, c.command));
        EXPECT_EQ(controller.RelayClosed(kPort, 3), c.closedAfterYes);
        EXPECT_EQ(state.relays[3].level, c.closedAfterYes ? 1 : 0);
    }
    boxes.Clear();
    EXPECT_TRUE(control.Command(2, RelayCommand::Close));  // not protected: no question
    EXPECT_TRUE(boxes.Asked().isEmpty());
}

// The relay-call filter also matches relay reads, so each command must produce exactly one relay
// call. Pulsed relay 5 gets a pulse with its stored 300 ms even though it is closed. Unpulsed
// relay 6 gets a plain change and shows 1 at once.
TEST_F(PollStepTest, ChangePulsesAPulsedRelayWhateverItsState) {
    state.relays[5].pulsed = true;
    state.relays[5].pulsePeriod = 300;
    RelayHw(5, true);
    gLinkCalls.clear();
    control.Command(5, RelayCommand::Change);
    EXPECT_EQ(CallsStartingWith("RelioRelay"),
              std::vector<std::string>{"RelioRelayPulse(2,5,300,*)"});
    gLinkCalls.clear();
    control.Command(6, RelayCommand::Change);
    EXPECT_EQ(CallsStartingWith("RelioRelay"), std::vector<std::string>{"RelioRelayChange(2,6,*)"});
    EXPECT_EQ(state.relays[6].level, 1);
}

// ForceCheck reads sensor 5 at once, without a tick, and sets its level. It starts no script
// although SensorOn6 exists and sensor scripts are on. A failed read sets kUnknown.
TEST_F(PollStepTest, ForceCheckReadsNowAndStartsNoScript) {
    AddScript(QStringLiteral("SensorOn6"));
    state.sensorScriptsOn = true;
    Round();
    Analog(5, 1000);
    control.ForceCheck(5);
    EXPECT_EQ(state.sensors[5].level, kSensorActive);
    EXPECT_TRUE(TakeStarted().isEmpty());
    controller.InjectFailure(sim::Op::RelioInputAnRead, kPort, 5, 1);
    control.ForceCheck(5);
    EXPECT_EQ(state.sensors[5].level, kUnknown);
}

// A library answering a positive result code with a reading: the poll step takes it as a failed
// read, the Force check button only refuses negative codes.
TEST_F(PollStepTest, PositiveResultFailsThePollButNotTheForceCheck) {
    // The replacement returns 3 with a reading of 900. The poll treats it as failed and shows
    // kUnknown, while ForceCheck accepts it as active. Only the negative -2 makes ForceCheck show
    // kUnknown.
    link.RelioInputAnRead = [](int32_t, int32_t, int32_t* value) -> int32_t {
        *value = 900;
        return 3;
    };
    PollItem(2);
    EXPECT_EQ(state.sensors[2].level, kUnknown);
    control.ForceCheck(2);
    EXPECT_EQ(state.sensors[2].level, kSensorActive);
    link.RelioInputAnRead = [](int32_t, int32_t, int32_t* value) -> int32_t {
        *value = 900;
        return -2;
    };
    control.ForceCheck(2);
    EXPECT_EQ(state.sensors[2].level, kUnknown);
}

}  // namespace
}  // namespace korvex::relaybox
