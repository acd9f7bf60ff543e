/*
 * Keeps one connection per process to a hub instance over a Unix seqpacket socket, and carries
 * each library operation as one fixed-size request and one fixed-size reply. Get builds the single
 * client lazily and registers a fork handler. Join connects, waiting for the hub's socket to
 * appear, then claims a port slot and maps the hub's read-only state page. Later calls either read
 * that page through FromPage or go through CallLocked, which reconnects through EnsureConnected,
 * claims the slot again and drops the connection after any failed round trip. mu_ guards every
 * shared field, and the helpers marked "mutex held" expect the caller to hold it.
 */
#include "link_client.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <new>

#include "korvex/paths.h"
#include "korvex/sim/controller.h"
#include "korvex/sim/op.h"
#include "korvex/store.h"

namespace korvex::tkl {
namespace {

using sim::Op;

// Uses a monotonic clock, so deadlines and retry times do not move when the wall clock is set. For
// example, tv_sec 12 and tv_nsec 345678901 give 12345.
int64_t NowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// nanosleep writes the time still left back into ts, so an interrupted sleep resumes for the
// remainder instead of starting over. For example, 1500 ms splits into {1, 500000000}.
void SleepMs(int ms) {
    timespec ts{ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

// The wire code of an operation, placed in the first field of every request built here.
constexpr int32_t OpCode(Op op) { return static_cast<int32_t>(op); }

}  // namespace

// The client is allocated on the heap and never deleted. The handler passed as the third
// pthread_atfork argument runs only in the child, and its Get call returns the pointer already
// stored.
LinkClient& LinkClient::Get() {
    static LinkClient* const client = [] {
        auto* c = new LinkClient;
        c->defaultInstance_ = paths::InstanceForFolder(
            paths::ModuleFolder(reinterpret_cast<const void*>(&LinkClient::Get)));
        pthread_atfork(nullptr, nullptr, [] { Get().ResetAfterFork(); });
        return c;
    }();
    return *client;
}

// Returns -1 before creating any socket when the path and its terminating null do not fit in
// sun_path.
int LinkClient::Connect(const std::string& instance) {
    const std::string path = paths::HubSocket(instance);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) return -1;
    memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    // Bounds connect (full backlog of a stopped hub), send and receive alike.
    timeval timeout{0, kReplyTimeoutMs * 1000};
    // A kReplyTimeoutMs of 600 gives {0, 600000}. The microsecond field must stay below one
    // million.
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    // A hub of another user is never talked to, whatever the folder lets through.
    ucred cred{};
    socklen_t len = sizeof cred;
    // Any failing step closes fd before returning -1, so a refused or foreign hub leaves no
    // descriptor open.
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != geteuid()) {
        close(fd);
        return -1;
    }
    return fd;
}

// Returns the connected descriptor, or -1 once deadlineMs has passed. Without inotify it retries
// every 5 ms at most.
int LinkClient::ConnectWaiting(const std::string& instance, int64_t deadlineMs) {
    const std::string path = paths::HubSocket(instance);
    const std::string dir = path.substr(0, path.rfind('/'));
    // Watching before the first attempt: a socket made between the attempt and the wait is
    // still seen.
    const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (watch >= 0 && inotify_add_watch(watch, dir.c_str(), IN_CREATE | IN_MOVED_TO) < 0) {
        close(watch);
    }
    int fd;
    while ((fd = Connect(instance)) < 0) {
        const int64_t left = deadlineMs - NowMs();
        if (left <= 0) break;
        // No socket yet: sleep until one is made. A socket that refuses is a hub between bind
        // and listen, or one that was killed: look again soon.
        const bool present = access(path.c_str(), F_OK) == 0;
        // The wait is capped by the time left. For example, with 2000 ms left it is 5 ms when the
        // socket file exists and 100 ms when it does not; with 30 ms left and no file it is 30 ms.
        const int waitMs = static_cast<int>(std::min<int64_t>(left, present ? 5 : 100));
        if (watch < 0) {
            SleepMs(std::min(waitMs, 5));
            continue;
        }
        pollfd p{watch, POLLIN, 0};
        // The events are only drained so that the non-blocking queue is empty for the next poll.
        // Their content is not inspected; the loop simply tries Connect again.
        if (poll(&p, 1, waitMs) > 0) {
            char events[4096];
            while (read(watch, events, sizeof events) > 0) {
            }
        }
    }
    if (watch >= 0) close(watch);
    return fd;
}

// Hot path: one send and one receive, no allocation.
bool LinkClient::RoundTrip(int fd, const hub::Request& req, hub::Reply& rep, bool& timedOut) {
    // timedOut becomes true only when send or recv fails with EAGAIN or EWOULDBLOCK, that is, when
    // the socket's timeouts expire. A short transfer, a closed peer or any other error returns
    // false with timedOut left false.
    timedOut = false;
    ssize_t n;
    do {
        n = send(fd, &req, sizeof req, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    if (n != static_cast<ssize_t>(sizeof req)) {
        timedOut = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        return false;
    }
    do {
        // SOCK_SEQPACKET keeps message boundaries, so one recv yields exactly one reply. A reply
        // of any other size, or 0 when the hub closes, counts as a failure.
        n = recv(fd, &rep, sizeof rep, 0);
    } while (n < 0 && errno == EINTR);
    if (n != static_cast<ssize_t>(sizeof rep)) {
        timedOut = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        return false;
    }
    return true;
}

// Clearing connected_ and the page together with the socket keeps FromPage, which needs both page_
// and fd_, from serving values of a dead hub. claimed_ is kept, so the next call claims the slot
// again.
void LinkClient::Drop() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    connected_.clear();
    ForgetStatePage();
}

void LinkClient::ForgetStatePage() {
    if (page_) munmap(const_cast<hub::StatePage*>(page_), hub::kStatePageSize);
    page_ = nullptr;
    if (hubStatusFd_ >= 0) close(hubStatusFd_);
    hubStatusFd_ = -1;
}

// The reply carries the page's descriptor as SCM_RIGHTS data. A failed send or receive drops the
// whole connection, while a missing descriptor, a nonzero rc or a wrong magic only leave page_
// null, so calls go to the hub.
void LinkClient::MapStatePage() {
    ForgetStatePage();
    const hub::Request req{hub::kOpStatePage, 0, 0, 0};
    ssize_t n;
    do {
        n = send(fd_, &req, sizeof req, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    if (n != static_cast<ssize_t>(sizeof req)) {
        Drop();
        return;
    }
    hub::Reply rep{};
    iovec iov{&rep, sizeof rep};
    // There is room for exactly one descriptor. MSG_CMSG_CLOEXEC marks the received descriptor
    // close-on-exec.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    do {
        n = recvmsg(fd_, &msg, MSG_CMSG_CLOEXEC);
    } while (n < 0 && errno == EINTR);
    if (n != static_cast<ssize_t>(sizeof rep)) {
        Drop();
        return;
    }
    int pageFd = -1;
    for (cmsghdr* cm = CMSG_FIRSTHDR(&msg); cm; cm = CMSG_NXTHDR(&msg, cm)) {
        if (cm->cmsg_level == SOL_SOCKET && cm->cmsg_type == SCM_RIGHTS &&
            cm->cmsg_len == CMSG_LEN(sizeof(int))) {
            memcpy(&pageFd, CMSG_DATA(cm), sizeof pageFd);
        }
    }
    if (pageFd < 0) return;  // calls go to the hub
    void* mem = rep.rc == 0 ? mmap(nullptr, hub::kStatePageSize, PROT_READ, MAP_SHARED, pageFd, 0)
                            : MAP_FAILED;
    // The mapping stays valid after its descriptor is closed, so the descriptor is closed whether
    // or not mmap succeeded.
    close(pageFd);
    if (mem == MAP_FAILED) return;
    page_ = static_cast<const hub::StatePage*>(mem);
    if (page_->magic != hub::StatePage::kMagic) {
        munmap(mem, hub::kStatePageSize);
        page_ = nullptr;
        return;
    }
    ucred peer{};
    socklen_t len = sizeof peer;
    // The status file is found through the peer pid of the socket and is used by HubWaits. Without
    // it, HubWaits returns false and resting stepper reads go to the hub.
    if (getsockopt(fd_, SOL_SOCKET, SO_PEERCRED, &peer, &len) == 0 && peer.pid > 0) {
        const std::string status = "/proc/" + std::to_string(peer.pid) + "/status";
        hubStatusFd_ = open(status.c_str(), O_RDONLY | O_CLOEXEC);
    }
}

bool LinkClient::HubWaits() {
    if (hubStatusFd_ < 0) return false;
    // Signal n is bit n-1 of the hexadecimal masks in /proc status. For example, SIGSTOP (19 on
    // x86 Linux) is bit 18, 0x40000.
    constexpr unsigned long long kStopSignals = (1ull << (SIGSTOP - 1)) | (1ull << (SIGTSTP - 1)) |
                                                (1ull << (SIGTTIN - 1)) | (1ull << (SIGTTOU - 1));
    char buf[2048];
    // Two reads, in this order: a stop signal sent before this call is either still pending
    // (first read) or taken, and a hub that took it runs or is stopped until it is continued
    // (second read), never waiting again.
    for (int pass = 0; pass < 2; ++pass) {
        // pread at offset 0 rereads the file's current content on each pass. One byte is kept back
        // for the terminator.
        const ssize_t n = pread(hubStatusFd_, buf, sizeof buf - 1, 0);
        if (n <= 0) return false;
        buf[n] = '\0';
        if (pass == 0) {
            // Both the thread's pending set and the process-wide shared set are checked. A missing
            // field also counts as not waiting.
            for (const char* field : {"\nSigPnd:\t", "\nShdPnd:\t"}) {
                const char* at = strstr(buf, field);
                if (!at || strtoull(at + strlen(field), nullptr, 16) & kStopSignals) return false;
            }
        } else {
            const char* state = strstr(buf, "\nState:\t");
            // state[8] is the first character after the 8-character prefix. Only 'S', an
            // interruptible sleep, lets the page answer; R, T or t send the call to the hub.
            if (!state || state[8] != 'S') return false;
        }
    }
    return true;
}

int32_t LinkClient::StepperPosition(int32_t port, int32_t* pos) {
    if (!pos) return -1;
    {
        std::lock_guard<std::mutex> lock(mu_);
        hub::StateValues v;
        // The page first: the hub's status is read only for a stepper the page has at rest.
        if (claimed_ && port == port_ && FromPage(Op::StepperGetPos, v) && v.linkUp &&
            v.Resting(port) && HubWaits()) {
            *pos = v.position[port];
            return 0;
        }
    }
    // The lock is released before this point because Call takes mu_ itself and std::mutex is not
    // recursive.
    hub::Reply rep{};
    if (!Call(hub::Request{OpCode(Op::StepperGetPos), port, 0, 0}, rep)) return -1;
    // *pos is written only for rc 0. A failed Call returns -1 and leaves *pos untouched.
    if (rep.rc == 0) *pos = rep.out;
    return rep.rc;
}

bool LinkClient::FromPage(Op op, hub::StateValues& v) {
    if (!page_ || fd_ < 0) return false;
    // ReadState gives either a consistent copy, Busy while the hub is writing, or WriterGone. Ok
    // still gives false when a failure is injected into op, so the hub answers with the failure.
    switch (hub::ReadState(*page_, v)) {
        case hub::ReadResult::Ok:
            return !v.Failing(OpCode(op));
        case hub::ReadResult::WriterGone:
            Drop();  // the connection is as dead as the hub: the call re-joins or fails fast
            return false;
        case hub::ReadResult::Busy:
            return false;
    }
    return false;
}

bool LinkClient::EnsureConnected() {
    if (fd_ >= 0) return true;
    const int64_t now = NowMs();
    // At most one attempt per kRetryMs. For example, after an attempt at t=1000, calls before
    // t=1200 fail at once without touching a socket.
    if (now < nextAttemptMs_) return false;
    nextAttemptMs_ = now + kRetryMs;
    // Before any Join, instance_ is empty and the library folder's instance is used, with no claim
    // sent.
    const std::string& instance = instance_.empty() ? defaultInstance_ : instance_;
    if (instance.empty()) return false;
    const int fd = Connect(instance);
    if (fd < 0) return false;
    // The slot is claimed on the new socket before fd_ is published. A refused claim closes the
    // socket, so the client stays disconnected.
    if (claimed_) {
        hub::Reply rep{};
        bool timedOut = false;
        const hub::Request claim{OpCode(Op::TKLSubArrives), port_, kind_, 0};
        if (!RoundTrip(fd, claim, rep, timedOut) || rep.rc != hub::kClaimAccepted) {
            close(fd);
            if (timedOut) nextAttemptMs_ = NowMs() + kStalledRetryMs;
            return false;
        }
    }
    fd_ = fd;
    connected_ = instance;
    if (claimed_) {
        seen_ = 0;  // the claim reset the hub's watch: the next check reports the connection
        MapStatePage();
    }
    // MapStatePage can Drop on a failed exchange, so fd_ is checked again.
    return fd_ >= 0;
}

bool LinkClient::Call(const hub::Request& req, hub::Reply& rep) {
    std::lock_guard<std::mutex> lock(mu_);
    return CallLocked(req, rep);
}

// Any failed round trip drops the connection, so a late reply to this request is never read as the
// answer to the next one.
bool LinkClient::CallLocked(const hub::Request& req, hub::Reply& rep) {
    if (fd_ < 0 && !EnsureConnected()) return false;
    bool timedOut = false;
    if (RoundTrip(fd_, req, rep, timedOut)) return true;
    Drop();
    if (timedOut) nextAttemptMs_ = NowMs() + kStalledRetryMs;
    return false;
}

int32_t LinkClient::Join(int32_t port, int32_t kind, const char* name) {
    // Checked before the lock or any socket is touched: port in [0, sim::kPorts), a known device
    // kind, and a name of 1 to 64 characters with no '/'.
    if (port < 0 || port >= sim::kPorts || !sim::IsDeviceKind(kind) || !name || !*name ||
        strlen(name) > 64 || strchr(name, '/')) {
        return hub::kClaimRefused;
    }
    // This runs before the lock is taken because ReportRefusedFolder takes mu_ itself.
    const std::string problem = paths::RunDirProblem();
    if (!problem.empty()) {
        ReportRefusedFolder(problem);
        return kJoinUnsafeFolder;
    }
    std::lock_guard<std::mutex> lock(mu_);
    // Joining another instance drops the current connection; joining the same one again reuses it.
    if (fd_ >= 0 && connected_ != name) Drop();
    instance_ = name;
    // Cleared first, so that a join which fails leaves nothing for EnsureConnected to claim again.
    claimed_ = false;
    if (fd_ < 0) {
        const int fd = ConnectWaiting(instance_, NowMs() + kJoinWaitMs);
        if (fd < 0) return kJoinNoHub;
        fd_ = fd;
        connected_ = instance_;
    }
    hub::Reply rep{};
    bool timedOut = false;
    if (!RoundTrip(fd_, hub::Request{OpCode(Op::TKLSubArrives), port, kind, 0}, rep, timedOut)) {
        Drop();
        return kJoinNoHub;
    }
    // Only an accepted claim records the slot and maps the page. Other rc values, such as 1 for a
    // taken slot, are passed back with the connection kept.
    if (rep.rc == hub::kClaimAccepted) {
        claimed_ = true;
        port_ = port;
        kind_ = kind;
        seen_ = 0;
        MapStatePage();
    }
    return rep.rc;
}

void LinkClient::Leave() {
    std::lock_guard<std::mutex> lock(mu_);
    // Cleared even while disconnected, which stops EnsureConnected from claiming the slot again.
    // The reply's rc is not looked at.
    claimed_ = false;
    if (fd_ < 0) return;
    hub::Reply rep{};
    bool timedOut = false;
    if (!RoundTrip(fd_, hub::Request{OpCode(Op::TKLSubExits), 0, 0, 0}, rep, timedOut)) Drop();
}

// Answers from the page with no I/O when joined to a live hub. Otherwise it pings the current
// connection, then tries instance_ and defaultInstance_ on short-lived sockets that leave fd_
// alone.
int32_t LinkClient::HubPresent() {
    std::lock_guard<std::mutex> lock(mu_);
    hub::StateValues v;
    if (FromPage(Op::TKLMainIsPresent, v)) return 1;
    hub::Reply rep{};
    bool timedOut = false;
    const hub::Request ping{hub::kOpPing, 0, 0, 0};
    std::string tried;
    if (fd_ >= 0) {
        if (RoundTrip(fd_, ping, rep, timedOut)) return 1;
        if (timedOut) tried = connected_;  // a stopped hub: do not wait for it twice
        Drop();
    }
    for (const std::string* instance : {&instance_, &defaultInstance_}) {
        // Skips an instance that just timed out, and skips the second entry when it names the same
        // instance as the first.
        if (instance->empty() || *instance == tried) continue;
        tried = *instance;
        const int fd = Connect(*instance);
        if (fd < 0) continue;
        const bool answered = RoundTrip(fd, ping, rep, timedOut);
        close(fd);
        if (answered) return 1;
    }
    return 0;
}

// Each distinct text is said once: the same problem again is silent, a different one is reported.
// The writing happens outside the lock.
void LinkClient::ReportRefusedFolder(const std::string& problem) {
    const std::string text = "libtkl: refusing the runtime folder: " + problem;
    {
        std::lock_guard<std::mutex> lock(mu_);
        if (text == reported_) return;
        reported_ = text;
    }
    fprintf(stderr, "%s\n", text.c_str());
    store::AppendTrace(text.c_str());
}

int32_t LinkClient::CommIsUp() {
    std::lock_guard<std::mutex> lock(mu_);
    hub::StateValues v;
    // The page's linkUp becomes the library's convention: -1 for up, 0 for down.
    if (FromPage(Op::TKLCommIsUp, v)) return v.linkUp ? -1 : 0;
    hub::Reply rep{};
    return CallLocked(hub::Request{OpCode(Op::TKLCommIsUp), 0, 0, 0}, rep) ? rep.rc : 0;
}

// Returns 1 once for each new connection generation, 0 when it has already been reported, and -1
// when down or unreachable. For example, with seen_ 3 and page generation 4 it returns 1 and
// stores 4; the next call returns 0.
int32_t LinkClient::CheckComms() {
    std::lock_guard<std::mutex> lock(mu_);
    hub::StateValues v;
    if (FromPage(Op::TKLSubCheckComms, v)) {
        if (!v.linkUp) return -1;
        if (v.generation == seen_) return 0;
        seen_ = v.generation;
        return 1;
    }
    // Connected first: a re-join resets what was seen, and the request carries it.
    if (fd_ < 0 && !EnsureConnected()) return -1;
    hub::Reply rep{};
    // On the hub path, seen_ travels in the request and the hub's generation comes back in out.
    // The page path and the hub path therefore share one watch.
    const hub::Request req{OpCode(Op::TKLSubCheckComms), 0, static_cast<int32_t>(seen_),
                           hub::kWatchFromClient};
    if (!CallLocked(req, rep)) return -1;
    seen_ = static_cast<uint32_t>(rep.out);
    return rep.rc;
}

void LinkClient::SubOpen() {
    std::lock_guard<std::mutex> lock(mu_);
    hub::Reply rep{};
    // The hub takes a connection already up as seen; the reply says what it took.
    if (CallLocked(hub::Request{OpCode(Op::TKLSubOpen), 0, 0, 0}, rep) && rep.rc == 0) {
        seen_ = static_cast<uint32_t>(rep.out);
    }
}

int32_t LinkClient::Language() {
    std::lock_guard<std::mutex> lock(mu_);
    hub::StateValues v;
    // The cache starts at 9 and is returned while the hub cannot be reached. A hub rc of 0 or less
    // is passed on but not cached.
    if (FromPage(Op::TKLGetLanguage, v)) return language_ = v.language;
    hub::Reply rep{};
    if (!CallLocked(hub::Request{OpCode(Op::TKLGetLanguage), 0, 0, 0}, rep)) return language_;
    if (rep.rc > 0) language_ = rep.rc;
    return rep.rc;
}

int32_t LinkClient::CommMethod() {
    std::lock_guard<std::mutex> lock(mu_);
    hub::StateValues v;
    if (FromPage(Op::TKLGetCommMethod, v)) return commMethod_ = v.commMethod;
    hub::Reply rep{};
    // Same pattern as Language, except that an rc of 0 is also cached.
    if (!CallLocked(hub::Request{OpCode(Op::TKLGetCommMethod), 0, 0, 0}, rep)) return commMethod_;
    if (rep.rc >= 0) commMethod_ = rep.rc;
    return rep.rc;
}

int32_t LinkClient::FirmwareVersion() {
    std::lock_guard<std::mutex> lock(mu_);
    hub::StateValues v;
    if (FromPage(Op::SysGetFWVersion, v)) return v.linkUp ? v.firmware : 0;
    hub::Reply rep{};
    return CallLocked(hub::Request{OpCode(Op::SysGetFWVersion), 0, 0, 0}, rep) ? rep.rc : 0;
}

void LinkClient::ResetAfterFork() {
    // Only this thread exists in the child; a mutex held by another parent thread is reset.
    new (&mu_) std::mutex;
    if (fd_ >= 0) close(fd_);  // the child's copy; the parent's connection stays
    fd_ = -1;
    ForgetStatePage();
    // seen_ 0 makes the child's first check after a join report the connection.
    seen_ = 0;
    connected_.clear();
    // Clearing instance_ and claimed_ keeps the child from claiming the parent's slot.
    // defaultInstance_ is kept, so the child still reaches the folder's hub.
    instance_.clear();
    claimed_ = false;
    // Zero lets the child's first call try to connect at once.
    nextAttemptMs_ = 0;
}

}  // namespace korvex::tkl
