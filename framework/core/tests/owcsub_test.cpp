/*
 * Tests OWCSub's attachment to the link against a fake LinkTable. The table's entries are
 * capture-less lambdas that write to the global `fake`; the fixture points it at its own FakeLink
 * and clears it on destruction, so each test sees only its own calls. Attaching asks whether the
 * hub is present, launching "<ProgramFolder>/korvex-hub" when it is not. It then checks the mutex
 * name and asks for a slot with the port, kind and mutex name. The last tests drive PollCycle to
 * fix the order of the before-check step, reconnection check, language follow and poll within one
 * tick.
 */
#include "framework/core/OWCSub.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "framework/core/InicioState.h"
#include "framework/core/LanguageService.h"
#include "framework/core/MessageBoxService.h"
#include "framework/core/MlStringModule.h"
#include "framework/core/PollCycle.h"
#include "framework/core/ProcessLauncher.h"

namespace korvex {
namespace {

// The link as the attachment sees it; the C entries below read and log through it.
struct FakeLink {
    // The tests use -1 for a running hub and 0 for an absent one.
    int32_t mainPresent = -1;
    // 0 grants the slot; 1, -1 and 5 are each refused.
    int32_t arrivesResult = 0;
    // -1 counts as up and 0 as down when OpenLink decides whether to configure.
    int32_t commIsUp = -1;
    int32_t language = 9;
    std::deque<int32_t> checkComms;  // answers of TKLSubCheckComms, 0 when used up
    std::vector<std::string> calls;  // operations in call order, traces and arrivals with details
};
// A global, because the table's lambdas capture nothing; the fixture sets and clears it.
FakeLink* fake = nullptr;

LinkTable FakeTable() {
    LinkTable t;
    t.TKLMainIsPresent = [] {
        fake->calls.push_back("TKLMainIsPresent");
        return fake->mainPresent;
    };
    t.TKLSubArrives = [](int32_t port, int32_t kind, const char* name) {
        fake->calls.push_back("TKLSubArrives " + std::to_string(port) + " " + std::to_string(kind) +
                              " " + name);
        return fake->arrivesResult;
    };
    t.TKLSubOpen = [] { fake->calls.push_back("TKLSubOpen"); };
    t.TKLSubClose = [] { fake->calls.push_back("TKLSubClose"); };
    t.TKLSubExits = [] { fake->calls.push_back("TKLSubExits"); };
    t.TKLCommIsUp = [] { return fake->commIsUp; };
    t.TKLGetLanguage = [] { return fake->language; };
    t.TKLSubCheckComms = [] {
        int32_t rc = 0;
        // A drained queue answers 0, which the tests expect CheckComms to report as Up.
        if (!fake->checkComms.empty()) rc = fake->checkComms.front(), fake->checkComms.pop_front();
        return rc;
    };
    t.traza = [](const char* text) { fake->calls.push_back(std::string("traza ") + text); };
    return t;
}

class OWCSubTest : public testing::Test {
  protected:
    OWCSubTest() {
        fake = &link_;
        state_.ProgramFolder = "/opt/korvex/bin";
        // The connect callback logs "configure", so tests can see when OWCSub configures the
        // device.
        owc_.SetOnConnect([this] { link_.calls.push_back("configure"); });
    }
    ~OWCSubTest() override { fake = nullptr; }

    FakeLink link_;
    LinkTable table_ = FakeTable();
    InicioState state_;
    ScriptedMessageBoxes boxes_;
    RecordingProcessLauncher launcher_;
    // Declared last because members are built in declaration order, so the table, state, boxes and
    // launcher it receives already exist.
    OWCSub owc_{table_, state_, 1, 3, boxes_, launcher_};
};

// With the default fake the hub is running, so attaching makes just the presence call and the slot
// request, with the default mutex name.
TEST_F(OWCSubTest, AttachesWithoutStartingARunningHub) {
    EXPECT_TRUE(owc_.AttachToLink());
    EXPECT_TRUE(launcher_.launches.isEmpty());
    EXPECT_EQ(link_.calls,
              (std::vector<std::string>{"TKLMainIsPresent", "TKLSubArrives 1 3 KorvexMutex"}));
    EXPECT_TRUE(boxes_.Asked().isEmpty());
}

// The hub is started with no arguments from the program folder, and the slot is then asked with
// the second-instance mutex name.
TEST_F(OWCSubTest, StartsAbsentHubAndAttachesAtOnce) {
    link_.mainPresent = 0;
    state_.MutexName = kSecondMutexName;
    EXPECT_TRUE(owc_.AttachToLink());
    ASSERT_EQ(launcher_.launches.size(), 1);
    EXPECT_EQ(launcher_.launches[0].program, "/opt/korvex/bin/korvex-hub");
    EXPECT_TRUE(launcher_.launches[0].args.isEmpty());
    EXPECT_EQ(link_.calls.back(), "TKLSubArrives 1 3 Korvex2ndMutex");
    EXPECT_TRUE(boxes_.Asked().isEmpty());
}

// When the launcher refuses, attaching fails with a critical warning box.
TEST_F(OWCSubTest, HubThatCannotStart) {
    link_.mainPresent = 0;
    launcher_.refuse = true;
    EXPECT_FALSE(owc_.AttachToLink());
    ASSERT_EQ(boxes_.Asked().size(), 1);
    EXPECT_EQ(boxes_.Asked()[0].text, "Cannot find Korvex main program");
    EXPECT_EQ(boxes_.Asked()[0].title, "Warning");
    EXPECT_EQ(boxes_.Asked()[0].icon, MsgIcon::Critical);
    EXPECT_EQ(link_.calls, std::vector<std::string>{"TKLMainIsPresent"});  // no slot asked
}

// Names shorter than five characters, including empty, are rejected after the presence check and
// before any slot request.
TEST_F(OWCSubTest, WrongMutexName) {
    for (const char* name : {"", "Kx", "Korv"}) {
        boxes_.Clear();
        link_.calls.clear();
        state_.MutexName = name;
        EXPECT_FALSE(owc_.AttachToLink()) << name;
        ASSERT_EQ(boxes_.Asked().size(), 1);
        EXPECT_EQ(boxes_.Asked()[0].text, "Wrong mutex name");
        EXPECT_EQ(boxes_.Asked()[0].title, "Ugly error");
        EXPECT_EQ(boxes_.Asked()[0].icon, MsgIcon::Critical);
        EXPECT_EQ(link_.calls, std::vector<std::string>{"TKLMainIsPresent"});
    }
    state_.MutexName = "Korvx";  // five characters are enough
    EXPECT_TRUE(owc_.AttachToLink());
}

// Any nonzero slot answer fails the attach without showing a box.
TEST_F(OWCSubTest, TakenSlotIsRefusedSilently) {
    for (int32_t rc : {1, -1, 5}) {
        link_.arrivesResult = rc;
        EXPECT_FALSE(owc_.AttachToLink()) << rc;
    }
    EXPECT_TRUE(boxes_.Asked().isEmpty());
}

// A default LinkTable behaves like an absent hub on attach. The other calls return quietly, with
// language 0 and comms Down.
TEST_F(OWCSubTest, UnboundTableCountsAsMissingHub) {
    LinkTable empty;
    OWCSub owc(empty, state_, 0, 3, boxes_, launcher_);
    EXPECT_FALSE(owc.AttachToLink());
    ASSERT_EQ(boxes_.Asked().size(), 1);
    EXPECT_EQ(boxes_.Asked()[0].text, "Cannot find Korvex main program");
    owc.OpenLink();
    owc.CloseLink();
    owc.DetachFromLink();
    EXPECT_EQ(owc.GetLinkLanguage(), 0);
    EXPECT_EQ(owc.CheckComms(), OWCSub::Comms::Down);
}

// OpenLink always opens, then runs the connect callback only when the link reports comms up.
TEST_F(OWCSubTest, OpenConfiguresOnlyWhenCommsUp) {
    link_.commIsUp = 0;
    owc_.OpenLink();
    EXPECT_EQ(link_.calls, std::vector<std::string>{"TKLSubOpen"});
    link_.calls.clear();
    link_.commIsUp = -1;
    owc_.OpenLink();
    EXPECT_EQ(link_.calls, (std::vector<std::string>{"TKLSubOpen", "configure"}));
}

// Close and detach each make a single link call, in the order asked.
TEST_F(OWCSubTest, CloseThenDetach) {
    owc_.CloseLink();
    owc_.DetachFromLink();
    EXPECT_EQ(link_.calls, (std::vector<std::string>{"TKLSubClose", "TKLSubExits"}));
}

// Answer 1 gives JustConnected, negative answers give Down, and 0 or 2 give Up.
TEST_F(OWCSubTest, ReconnectionCheckAtPollStart) {
    link_.checkComms = {1, -1, -5, 0, 2, 1};
    const OWCSub::Comms expected[] = {OWCSub::Comms::JustConnected,
                                      OWCSub::Comms::Down,
                                      OWCSub::Comms::Down,
                                      OWCSub::Comms::Up,
                                      OWCSub::Comms::Up,
                                      OWCSub::Comms::JustConnected};
    for (OWCSub::Comms e : expected) EXPECT_EQ(owc_.CheckComms(), e);
    // Each fresh connection is traced, then configured; nothing else happens.
    EXPECT_EQ(link_.calls,
              (std::vector<std::string>{"traza Just connected, configuring...", "configure",
                                        "traza Just connected, configuring...", "configure"}));
}

// Reported languages outside the int16 range read as 0, not as a wrapped value.
TEST_F(OWCSubTest, LinkLanguageIsSixteenBits) {
    const struct {
        int32_t reported;
        int16_t language;
    } cases[] = {{9, 9}, {3082, 3082}, {32767, 32767}, {-32768, -32768}, {70000, 0}, {-70000, 0}};
    for (const auto& c : cases) {
        link_.language = c.reported;
        EXPECT_EQ(owc_.GetLinkLanguage(), c.language) << c.reported;
    }
}

// One tick of the main loop: the reconnection check runs once, before the device poll, and the
// language is followed on the side of the poll the driver declares.
TEST_F(OWCSubTest, PollCycleOrder) {
    // The after-poll step logs Comms as an integer, which the rows show as JustConnected 0, Down 1
    // and Up 2. On a fresh connection, the trace and configure come from the check inside the
    // tick. With the link down, the poll is skipped but the language is still followed before the
    // after-poll step.
    const struct {
        LanguageFollow follow;
        int32_t comms;  // TKLSubCheckComms
        std::vector<std::string> expected;
    } cases[] = {
        {LanguageFollow::BeforePoll, 0, {"language", "poll", "show 2"}},
        {LanguageFollow::AfterPoll, 0, {"poll", "language", "show 2"}},
        {LanguageFollow::BeforePoll,
         1,
         {"language", "traza Just connected, configuring...", "configure", "poll", "show 0"}},
        {LanguageFollow::AfterPoll, -1, {"language", "show 1"}},  // link down: no poll
    };
    for (const auto& c : cases) {
        // Each case builds its own texts and language service starting in English, so the Spanish
        // report is a change every time.
        StringTable table{};
        MlStringModule texts(table, kLanguageEnglish);
        LanguageService language(&texts);
        link_.calls.clear();
        link_.checkComms = {c.comms};
        link_.language = kLanguageSpanish;  // every case switches once
        PollCycle cycle(owc_, language, c.follow);
        cycle.SetPoll([this] { link_.calls.push_back("poll"); });
        cycle.SetLanguageFollowed([this] { link_.calls.push_back("language"); });
        cycle.SetAfterPoll([this](OWCSub::Comms comms) {
            link_.calls.push_back("show " + std::to_string(static_cast<int>(comms)));
        });
        cycle.Tick();
        EXPECT_EQ(link_.calls, c.expected) << static_cast<int>(c.follow) << " " << c.comms;
        link_.calls.clear();
        cycle.Tick();  // the language is followed once only
        EXPECT_EQ(std::count(link_.calls.begin(), link_.calls.end(), "language"), 0);
    }
}

// The before-check step runs first in every tick, even when the check then finds the link down and
// the poll is skipped.
TEST_F(OWCSubTest, PollCycleRunsTheBeforeCheckStepAheadOfTheCheckEvenWhenDown) {
    StringTable table{};
    MlStringModule texts(table, kLanguageEnglish);
    LanguageService language(&texts);
    PollCycle cycle(owc_, language, LanguageFollow::AfterPoll);
    cycle.SetBeforeCheck([this] { link_.calls.push_back("before"); });
    cycle.SetPoll([this] { link_.calls.push_back("poll"); });
    for (int32_t comms : {1, -1}) {
        link_.calls.clear();
        link_.checkComms = {comms};
        cycle.Tick();
        ASSERT_FALSE(link_.calls.empty());
        EXPECT_EQ(link_.calls.front(), "before") << comms;
        EXPECT_EQ(std::count(link_.calls.begin(), link_.calls.end(), "poll"), comms == 1 ? 1 : 0);
    }
}

}  // namespace
}  // namespace korvex
