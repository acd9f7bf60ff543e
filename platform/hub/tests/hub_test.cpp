// The hub's answers to link operations, in-process (no socket): attachment and port ownership.
#include "hub.h"

#include <gtest/gtest.h>

#include "ctl.h"
#include "korvex/sim/op.h"

namespace korvex::hub {
namespace {

using sim::Op;

// Drives Hub::Handle directly on a simulated controller with a manual clock. Clients are plain
// values with made-up descriptor numbers, so no socket is opened.
class HubTest : public ::testing::Test {
  protected:
    // Only the reply's rc is returned; the operation is cast to the number a Request carries on
    // the wire.
    int32_t Call(Client& client, Op op, int32_t port, int32_t a = 0, int32_t b = 0) {
        return hub.Handle(client, Request{static_cast<int32_t>(op), port, a, b}).rc;
    }
    // The state JSON with no clients listed. Comparing two copies shows whether any command
    // changed the controller.
    std::string State() { return StateJson(c, "KorvexMutex", {}); }
    static Client Connection(int fd) {
        Client client;
        client.fd = fd;
        return client;
    }

    // Members are built in declaration order, and each one takes the one before it: the controller
    // uses the clock, the hub uses the controller.
    sim::ManualClock clock;
    sim::Controller c{clock};
    Hub hub{"KorvexMutex", c};
};

// Kinds 1, 2, 3, 6 and 7 are accepted and bind the client to port 2. All other listed kinds,
// including 0, negatives and 1 << 20, are refused and leave port at -1. TKLSubExits after each
// case gives the slot up, so the next claim starts unbound.
TEST_F(HubTest, OnlyTheDriversDeviceKindsAttach) {
    struct {
        int32_t kind;
        int32_t rc;
    } cases[] = {{1, kClaimAccepted}, {2, kClaimAccepted},     {3, kClaimAccepted},
                 {6, kClaimAccepted}, {7, kClaimAccepted},     {0, kClaimRefused},
                 {4, kClaimRefused},  {5, kClaimRefused},      {8, kClaimRefused},
                 {-3, kClaimRefused}, {1 << 20, kClaimRefused}};
    Client client = Connection(10);
    for (const auto& tc : cases) {
        EXPECT_EQ(Call(client, Op::TKLSubArrives, 2, tc.kind), tc.rc) << tc.kind;
        EXPECT_EQ(client.port, tc.rc == kClaimAccepted ? 2 : -1) << tc.kind;
        Call(client, Op::TKLSubExits, 0);
    }
}

// Commands on a held port come only from its holder; reads and the ctl verbs stay open.
TEST_F(HubTest, CommandsOnAHeldPortComeOnlyFromItsHolder) {
    constexpr int32_t kHeld = 1;
    Client holder = Connection(10), otherDriver = Connection(11), noSlot = Connection(12);
    // The holder claims port 1. otherDriver claims port 2, so it is attached as a driver, just not
    // of port 1.
    ASSERT_EQ(Call(holder, Op::TKLSubArrives, kHeld, 3), kClaimAccepted);
    ASSERT_EQ(Call(otherDriver, Op::TKLSubArrives, 2, 6), kClaimAccepted);
    struct {
        Op op;
        int32_t a, b;
        bool command;
    } cases[] = {
        {Op::StepperGoto, 50, 0, true},
        {Op::StepperGotoBlash, 60, 5, true},
        {Op::StepperGotoODB, 70, 5, true},
        {Op::StepperSetPos, 10, 0, true},
        {Op::StepperStop, 0, 0, true},
        {Op::StepperSetModel, 1, 0, true},
        {Op::StepperSetHalfstep, 1, 0, true},
        {Op::StepperSetWireMode, 1, 0, true},
        {Op::StepperSetStopPow, 10, 0, true},
        {Op::StepperSetMovePow, 900, 0, true},
        {Op::StepperSetSpeedRangeUs, 5000, 4000, true},
        {Op::StepperSetSpeed, 5, 0, true},
        {Op::WriteDigital, 3, 1, true},
        {Op::RelioRelaySet, 2, 1, true},
        {Op::RelioRelayChange, 4, 0, true},
        {Op::RelioRelayPulse, 5, 100, true},
        {Op::StepperGetPos, 0, 0, false},
        {Op::ReadAnalog, 8, 0, false},  // bank 1, the filter wheel's mark sensor
        {Op::RelioRelayRead, 2, 0, false},
        {Op::RelioInputAnRead, 2, 0, false},
        {Op::RelioInputDigRead, 2, 0, false},
    };
    const std::string before = State();
    for (const auto& tc : cases) {
        for (Client* intruder : {&otherDriver, &noSlot}) {
            // A command from anyone but the holder gets kPortHeldByOther. A read returns 0 whoever
            // asks.
            EXPECT_EQ(Call(*intruder, tc.op, kHeld, tc.a, tc.b), tc.command ? kPortHeldByOther : 0)
                << sim::OpName(tc.op) << " from fd " << intruder->fd;
        }
    }
    // Refused commands leave the state exactly as it was.
    EXPECT_EQ(State(), before);
    for (const auto& tc : cases) {
        EXPECT_EQ(Call(holder, tc.op, kHeld, tc.a, tc.b), 0) << sim::OpName(tc.op);
    }
    EXPECT_NE(State(), before);

    const std::vector<ClientInfo> none;
    // ctl verbs go around the holder check: a position set through ctl is the one the held stepper
    // reports.
    EXPECT_EQ(RunCtl(c, "KorvexMutex", none, {"stepper", "1", "position=-7"}).status, 0);
    EXPECT_EQ(RunCtl(c, "KorvexMutex", none, {"relay", "1", "2", "open"}).status, 0);
    EXPECT_EQ(c.Stepper(kHeld).position, -7);

    // A port nobody holds is open, and a slot given up opens its port.
    EXPECT_EQ(Call(noSlot, Op::StepperGoto, 0, 40), 0);
    // Once the holder gives up its slot, a client with no slot can command port 1.
    Call(holder, Op::TKLSubExits, 0);
    EXPECT_EQ(Call(noSlot, Op::StepperGoto, kHeld, 40), 0);
}

}  // namespace
}  // namespace korvex::hub
