// The link library's connection to its hub: one SOCK_SEQPACKET socket, one request and one
// reply per operation, under one mutex.
//
// Bounded calls: with the hub gone a call fails in microseconds (connect refused, rate-limited
// re-joins); with a hub that does not answer (stopped) a call gives up after kReplyTimeoutMs and
// the connection is dropped, so a late reply can never be taken for another call's.
// Re-joining: while joined to an instance, a call made while disconnected reconnects (at most
// every kRetryMs, kStalledRetryMs after a timeout) and claims its slot again.
// The state page: once joined, the link state, connection generation, language, link kind and
// firmware come from the hub's state page (korvex/hub/state_page.h) with no round trip, as long
// as the hub lives and no failure is injected into the operation (then the hub answers). The
// reconnection watch of TKLSubCheckComms is kept here and handed to the hub when it answers.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "korvex/hub/protocol.h"
#include "korvex/hub/state_page.h"
#include "korvex/sim/op.h"

namespace korvex::tkl {

class LinkClient {
  public:
    static constexpr int kReplyTimeoutMs = 600;
    static constexpr int kRetryMs = 200;
    static constexpr int kStalledRetryMs = 2000;
    static constexpr int kJoinWaitMs = 3000;  // TKLSubArrives waits this long for a hub to start
    static constexpr int32_t kJoinNoHub = 2;
    static constexpr int32_t kJoinUnsafeFolder = 3;  // paths::RunDirProblem() refused the folder

    // The one instance of the process (never destroyed, so calls during exit stay safe).
    static LinkClient& Get();

    // Sends one operation and waits for its reply; false when the hub cannot be reached.
    bool Call(const hub::Request& req, hub::Reply& rep);
    // TKLSubArrives: 0 accepted, 1 slot taken, -1 refused (bad argument), 2 no hub, 3 the
    // runtime folder is not private (said on stderr and in the log, once).
    int32_t Join(int32_t port, int32_t kind, const char* name);
    // TKLSubExits: releases the slot and stops re-claiming it.
    void Leave();
    // TKLMainIsPresent: 1 when the joined instance or the library folder's instance answers.
    int32_t HubPresent();
    // The operations the state page serves; each falls back to a round trip.
    int32_t CommIsUp();         // -1 up, 0 down or no hub
    int32_t CheckComms();       // TKLSubCheckComms
    int32_t Language();         // the hub's last answer while it is gone (9 before any)
    int32_t CommMethod();       // likewise (0 before any)
    int32_t FirmwareVersion();  // 0 while down or gone
    // StepperGetPos: a stepper at rest on the joined port is read from the state page while
    // the hub waits for work; anything else (moving, another port, failure injected, hub
    // stopped or busy) is asked of the hub.
    int32_t StepperPosition(int32_t port, int32_t* pos);
    void SubOpen();

    // Forgets everything in a forked child: the parent's connection is not the child's.
    void ResetAfterFork();

  private:
    LinkClient() = default;
    bool EnsureConnected();                    // mutex held
    int Connect(const std::string& instance);  // a connected socket or -1
    // Connect, waiting until `deadlineMs` for the hub's socket to appear and listen.
    int ConnectWaiting(const std::string& instance, int64_t deadlineMs);
    bool RoundTrip(int fd, const hub::Request& req, hub::Reply& rep, bool& timedOut);
    void Drop();                                                // mutex held
    bool CallLocked(const hub::Request& req, hub::Reply& rep);  // mutex held
    // Maps the hub's state page after a join (mutex held; without it calls go to the hub).
    void MapStatePage();
    void ForgetStatePage();  // unmaps it and closes the hub's status file (mutex held)
    // A consistent copy of the page, false when there is none (not joined, hub gone or busy,
    // or `op` has a failure injected). A hub found gone drops the connection. Mutex held.
    bool FromPage(sim::Op op, hub::StateValues& v);
    // True when the hub process waits for work (sleeping, no stop signal pending). A hub that
    // is stopped or about to be (SIGSTOP, a debugger) still has a page that reads as alive,
    // but it would answer nothing; a busy one is asked. Mutex held.
    bool HubWaits();
    void ReportRefusedFolder(const std::string& problem);

    std::mutex mu_;
    int fd_ = -1;
    std::string connected_;        // instance fd_ is connected to
    std::string instance_;         // joined instance; "" before TKLSubArrives
    std::string defaultInstance_;  // marker-rule instance of the library's folder
    bool claimed_ = false;
    int32_t port_ = -1;
    int32_t kind_ = 0;
    int64_t nextAttemptMs_ = 0;
    int32_t language_ = 9;
    int32_t commMethod_ = 0;
    std::string reported_;  // last refusal said
    const hub::StatePage* page_ = nullptr;
    int hubStatusFd_ = -1;  // /proc/<hub>/status of the page's hub, -1 when unknown
    uint32_t seen_ = 0;     // connection generation TKLSubCheckComms has reported
};

}  // namespace korvex::tkl
