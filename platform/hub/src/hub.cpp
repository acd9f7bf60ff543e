/*
 * Runs one hub instance behind a single-threaded epoll loop. Open takes an exclusive lock file,
 * binds a user-only SEQPACKET socket, routes termination signals through a signalfd and creates a
 * sealed shared-memory state page; Run then dispatches readiness events. Each client datagram is
 * either a fixed-size Request, which Handle answers against the controller, or a text message
 * starting with kOpCtl, which RunCtl answers. slotOwner_ maps each port to the fd of the client
 * holding it, and must agree with that client's port field; Claim, Release and Drop keep both
 * sides aligned. After every request, ctl command and drop, Publish refreshes the state page if
 * the controller's link-level values changed.
 */
#include "hub.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/epoll.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>

#include "ctl.h"
#include "korvex/paths.h"
#include "korvex/sim/op.h"
#include "korvex/store.h"

namespace korvex::hub {
namespace {

using sim::Op;

constexpr int kListenBacklog = 64;
// Events taken per epoll_wait; further ready descriptors stay ready and are reported on the next
// turn, since every registration is level-triggered.
constexpr int kMaxEvents = 32;
// Out of descriptors, the listening socket stays readable while accept() fails: it is left
// alone this long before the next try, and waiting connections stay in the backlog.
constexpr int64_t kAcceptPauseMs = 250;

// Monotonic milliseconds, so the accept pause is not stretched or cut short by wall-clock changes.
int64_t NowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Example: tv_sec 3 and tv_nsec 250000000 give 3000 + 250 = 3250.
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Splits ctl text on newlines and drops empty pieces: "a\n\nb\n" gives {"a","b"}, and an empty
// text gives no words.
std::vector<std::string> SplitWords(std::string_view text) {
    std::vector<std::string> words;
    size_t start = 0;
    // The <= lets the piece after the last newline be taken; when start equals the size, substr
    // yields an empty view that is skipped before the loop breaks.
    while (start <= text.size()) {
        const size_t end = text.find('\n', start);
        const std::string_view w = text.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!w.empty()) words.emplace_back(w);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return words;
}

// Operations that move a stepper, change its settings or drive an output of `port`: only the
// sub-client holding the port's slot may send them while the slot is held.
bool IsPortCommand(int32_t op) {
    // A number outside the enum still reaches default; reads such as StepperGetPos or
    // RelioRelayRead fall there too, so they are never refused for a held port.
    switch (static_cast<Op>(op)) {
        case Op::StepperGoto:
        case Op::StepperGotoBlash:
        case Op::StepperGotoODB:
        case Op::StepperSetPos:
        case Op::StepperStop:
        case Op::StepperSetModel:
        case Op::StepperSetHalfstep:
        case Op::StepperSetWireMode:
        case Op::StepperSetStopPow:
        case Op::StepperSetMovePow:
        case Op::StepperSetSpeedRangeUs:
        case Op::StepperSetSpeed:
        case Op::WriteDigital:
        case Op::RelioRelaySet:
        case Op::RelioRelayChange:
        case Op::RelioRelayPulse:
            return true;
        default:
            return false;
    }
}

}  // namespace

// buffer_ is sized to kMaxMessage, the largest datagram Serve reads; with SEQPACKET a longer
// message is truncated by recv.
Hub::Hub(std::string instance, sim::Controller& controller)
    : instance_(std::move(instance)), controller_(controller), buffer_(kMaxMessage) {}

// Clients are closed without Release or Publish, since the process is ending. The socket file is
// unlinked only when listenFd_ was opened, so a hub that found the lock held (Open returned 1)
// leaves the serving hub's socket in place.
Hub::~Hub() {
    for (auto& [fd, client] : clients_) close(fd);
    if (listenFd_ >= 0) {
        close(listenFd_);
        unlink(socketPath_.c_str());
    }
    if (epollFd_ >= 0) close(epollFd_);
    if (signalFd_ >= 0) close(signalFd_);
    if (lockFd_ >= 0) close(lockFd_);
    if (reserveFd_ >= 0) close(reserveFd_);
    // The page stays mapped: its liveness mutex is held until the process ends.
    if (pageFd_ >= 0) close(pageFd_);
}

// A memfd has no name in the filesystem; the page reaches clients only as a descriptor passed by
// SendStatePage.
bool Hub::OpenStatePage() {
    pageFd_ = memfd_create("korvex-state", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (pageFd_ < 0 || ftruncate(pageFd_, kStatePageSize) != 0) return false;
    // Sub-clients get the descriptor: none of them can resize the file under the hub.
    fcntl(pageFd_, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL);
    void* mem = mmap(nullptr, kStatePageSize, PROT_READ | PROT_WRITE, MAP_SHARED, pageFd_, 0);
    if (mem == MAP_FAILED) return false;
    // Constructs the StatePage object in place in the shared mapping before InitStatePage prepares
    // it.
    page_ = new (mem) StatePage{};
    if (!InitStatePage(*page_)) return false;
    published_ = StateValues{};
    published_.generation = ~0u;  // differs from anything: the first Publish writes
    // Publishing here puts real values in the page before any client can be handed the descriptor.
    Publish();
    return true;
}

// Builds a fresh snapshot from the controller and writes it only when it differs from the last one
// written, so the page is rewritten only on a real change.
void Hub::Publish() {
    if (!page_) return;
    StateValues v;
    v.linkUp = controller_.Plugged() ? 1 : 0;
    v.generation = static_cast<uint32_t>(controller_.ConnectCount());
    v.language = controller_.Language();
    v.commMethod = controller_.CommMethod();
    v.firmware = controller_.FirmwareVersion();
    // Each failure rule sets the bit numbered by its op: a rule on op 5 sets 0x20. Ops outside
    // 0..63 have no bit and are left out.
    for (const sim::FailureRule& rule : controller_.Failures()) {
        const auto op = static_cast<int32_t>(rule.op);
        if (op >= 0 && op < 64) v.failing |= uint64_t{1} << op;
    }
    static_assert(kStepperPorts == sim::kPorts);
    // A port whose RestingPosition reports true gets its bit and its position filled; port 1
    // resting sets resting |= 2.
    for (int32_t port = 0; port < kStepperPorts; ++port) {
        if (controller_.RestingPosition(port, &v.position[port])) v.resting |= 1u << port;
    }
    if (v == published_) return;
    WriteState(*page_, v);
    published_ = v;
}

// Answers kOpStatePage: rc 0 with the page descriptor attached as SCM_RIGHTS ancillary data, or rc
// -1 and no descriptor when no page exists.
void Hub::SendStatePage(Client& client) {
    Reply rep{pageFd_ >= 0 ? 0 : -1, 0};
    iovec iov{&rep, sizeof rep};
    // CMSG_FIRSTHDR and CMSG_DATA need memory aligned for cmsghdr; CMSG_SPACE includes the padding
    // after the int.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    if (pageFd_ >= 0) {
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        cmsghdr* cm = CMSG_FIRSTHDR(&msg);
        cm->cmsg_level = SOL_SOCKET;
        cm->cmsg_type = SCM_RIGHTS;
        cm->cmsg_len = CMSG_LEN(sizeof(int));
        memcpy(CMSG_DATA(cm), &pageFd_, sizeof(int));
    }
    // A failed or short send, including EAGAIN on a full peer queue, drops the client.
    if (sendmsg(client.fd, &msg, MSG_DONTWAIT | MSG_NOSIGNAL) != sizeof rep) Drop(client.fd);
}

// Steps run in order: runtime folder check, lock, socket, signals, epoll, state page,
// registration. A -1 return leaves whatever was opened to the destructor.
int Hub::Open() {
    const std::string problem = paths::RunDirProblem();
    if (!problem.empty()) {
        fprintf(stderr, "korvex-hub: refusing the runtime folder: %s\n", problem.c_str());
        return -1;
    }
    const std::string lockPath = paths::HubLock(instance_);
    // O_NOFOLLOW refuses a symlink at the lock path; fchmod narrows a pre-existing file whose mode
    // was wider.
    lockFd_ = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd_ < 0 || fchmod(lockFd_, 0600) != 0) {
        fprintf(stderr, "korvex-hub: cannot open %s: %s\n", lockPath.c_str(), strerror(errno));
        return -1;
    }
    // LOCK_NB turns a lock held by another hub into an immediate return of 1 instead of a wait;
    // the lock lasts as long as lockFd_ stays open.
    if (flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        close(lockFd_);
        lockFd_ = -1;
        return 1;
    }
    // Holding the lock, any socket file left is stale (a hub that was killed).
    socketPath_ = paths::HubSocket(instance_);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (socketPath_.size() >= sizeof addr.sun_path) {
        fprintf(stderr, "korvex-hub: socket path too long: %s\n", socketPath_.c_str());
        return -1;
    }
    // size + 1 copies the terminating NUL; the check above guarantees it fits in sun_path.
    memcpy(addr.sun_path, socketPath_.c_str(), socketPath_.size() + 1);
    unlink(socketPath_.c_str());
    listenFd_ = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // The socket file is created 0600: only this user may connect.
    const mode_t umaskBefore = umask(0177);
    const bool bound =
        listenFd_ >= 0 && bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    // umask is process-wide, so it is restored right after bind.
    umask(umaskBefore);
    if (!bound || listen(listenFd_, kListenBacklog) != 0) {
        fprintf(stderr, "korvex-hub: cannot listen on %s: %s\n", socketPath_.c_str(),
                strerror(errno));
        return -1;
    }
    const std::string pid = std::to_string(getpid()) + "\n";
    // Truncating first keeps digits of an older, longer pid from trailing the new one.
    if (ftruncate(lockFd_, 0) == 0 && write(lockFd_, pid.data(), pid.size()) < 0) {
        // The pid in the lock file is informative only.
    }

    // The signals are blocked so they arrive only through signalFd_; Run returns when that
    // descriptor turns readable.
    sigset_t mask;
    sigemptyset(&mask);
    sigaddset(&mask, SIGTERM);
    sigaddset(&mask, SIGINT);
    sigaddset(&mask, SIGHUP);
    sigprocmask(SIG_BLOCK, &mask, nullptr);
    // SIGPIPE is ignored as well, though each send here passes MSG_NOSIGNAL.
    signal(SIGPIPE, SIG_IGN);
    signalFd_ = signalfd(-1, &mask, SFD_CLOEXEC | SFD_NONBLOCK);
    epollFd_ = epoll_create1(EPOLL_CLOEXEC);
    if (signalFd_ < 0 || epollFd_ < 0) {
        fprintf(stderr, "korvex-hub: %s\n", strerror(errno));
        return -1;
    }
    // Holds one descriptor slot that PauseAccepting frees to write its log line.
    reserveFd_ = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (!OpenStatePage()) {
        fprintf(stderr, "korvex-hub: cannot create the state page: %s\n", strerror(errno));
        return -1;
    }
    // ev.data.fd carries the descriptor itself; Run compares it with listenFd_ and signalFd_ and
    // otherwise looks it up in clients_.
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = listenFd_;
    epoll_ctl(epollFd_, EPOLL_CTL_ADD, listenFd_, &ev);
    ev.data.fd = signalFd_;
    epoll_ctl(epollFd_, EPOLL_CTL_ADD, signalFd_, &ev);
    return 0;
}

int Hub::Run() {
    epoll_event events[kMaxEvents];
    for (;;) {
        // While paused, the timeout is the time left until resumeAcceptMs_ (never below 0);
        // otherwise the wait has no limit.
        const int timeout =
            acceptPaused_ ? static_cast<int>(std::max<int64_t>(0, resumeAcceptMs_ - NowMs())) : -1;
        const int n = epoll_wait(epollFd_, events, kMaxEvents, timeout);
        if (n < 0) {
            if (errno == EINTR) continue;
            fprintf(stderr, "korvex-hub: epoll_wait: %s\n", strerror(errno));
            return 1;
        }
        // Checked after every wakeup, so the pause also ends when another descriptor woke the loop
        // first.
        if (acceptPaused_ && NowMs() >= resumeAcceptMs_) SetAccepting(true);
        for (int i = 0; i < n; ++i) {
            const int fd = events[i].data.fd;
            // The signal is not read; events left in this batch are ignored.
            if (fd == signalFd_) return 0;  // the destructor removes the socket
            if (fd == listenFd_) {
                Accept();
                continue;
            }
            auto it = clients_.find(fd);
            if (it == clients_.end()) continue;  // dropped earlier in this batch
            // EPOLLIN is tested first, so data that arrived together with a hang-up is still
            // served; Serve's later recv of 0 drops the client. Hang-up or error without data
            // drops at once.
            if (events[i].events & EPOLLIN) {
                Serve(it->second);
            } else {
                Drop(fd);
            }
        }
    }
}

// Disarming sets the event mask to 0 with EPOLL_CTL_MOD instead of removing the socket, so
// re-arming needs only another MOD.
void Hub::SetAccepting(bool on) {
    acceptPaused_ = !on;
    epoll_event ev{};
    ev.events = on ? uint32_t{EPOLLIN} : 0u;
    ev.data.fd = listenFd_;
    epoll_ctl(epollFd_, EPOLL_CTL_MOD, listenFd_, &ev);
}

// shortageLogged_ limits logging to once per shortage; Accept clears it on the next successful
// accept.
void Hub::PauseAccepting(int error) {
    SetAccepting(false);
    resumeAcceptMs_ = NowMs() + kAcceptPauseMs;
    if (shortageLogged_) return;
    shortageLogged_ = true;
    const std::string text = std::string("korvex-hub: out of file descriptors (") +
                             strerror(error) + "), new connections wait; " +
                             std::to_string(clients_.size()) + " clients served";
    fprintf(stderr, "%s\n", text.c_str());
    // The log file needs a descriptor: the reserved one is lent for the write.
    if (reserveFd_ >= 0) close(reserveFd_);
    store::AppendTrace(text.c_str());
    reserveFd_ = open("/dev/null", O_RDONLY | O_CLOEXEC);
}

void Hub::Accept() {
    // Loops until accept4 fails, because one level-triggered wakeup can stand for several waiting
    // connections.
    for (;;) {
        const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            // Transient errors: the next connection is tried at once.
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                PauseAccepting(errno);
            }
            return;  // EAGAIN: all taken
        }
        // A successful accept ends the shortage, so the next one is logged again.
        shortageLogged_ = false;
        Client client;
        client.fd = fd;
        ucred cred{};
        socklen_t len = sizeof cred;
        // Only this user's processes are served (the folder and the socket's mode see to it
        // already; this holds even if they were loosened).
        if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != geteuid()) {
            // A peer of another user, or one whose credentials cannot be read, is closed without
            // being registered.
            close(fd);
            continue;
        }
        // Kept for Claim's same-process takeover and for the client list ctl reports.
        client.pid = cred.pid;
        epoll_event ev{};
        // EPOLLRDHUP reports the peer's hang-up even when no data is pending.
        ev.events = EPOLLIN | EPOLLRDHUP;
        ev.data.fd = fd;
        if (epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &ev) != 0) {
            close(fd);
            continue;
        }
        // Keyed by fd; every later lookup, Drop and slotOwner_ entry uses this key.
        clients_.emplace(fd, client);
    }
}

void Hub::Serve(Client& client) {
    // SEQPACKET keeps message boundaries: one recv returns exactly one datagram.
    const ssize_t n = recv(client.fd, buffer_.data(), buffer_.size(), MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    // n == 0 is the peer's orderly close; any other error also drops.
    if (n <= 0) {
        Drop(client.fd);
        return;
    }
    // The op code tells the two kinds of message apart: a command can have a request's size.
    int32_t op = 0;
    // A datagram shorter than an int32 leaves op at 0.
    if (n >= static_cast<ssize_t>(sizeof op)) memcpy(&op, buffer_.data(), sizeof op);
    if (op != kOpCtl && n == static_cast<ssize_t>(sizeof(Request))) {
        Request req;
        memcpy(&req, buffer_.data(), sizeof req);
        if (req.op == kOpStatePage) {
            SendStatePage(client);
            return;
        }
        const Reply rep = Handle(client, req);
        Publish();  // before the answer: the caller's next read of the page sees the change
        // A client that does not read its replies is broken; it loses its connection.
        if (send(client.fd, &rep, sizeof rep, MSG_DONTWAIT | MSG_NOSIGNAL) != sizeof rep) {
            Drop(client.fd);
        }
        return;
    }
    if (op != kOpCtl) {
        Drop(client.fd);  // not our protocol
        return;
    }
    // The text after the op code, with words separated by newlines as main's Ctl joins them.
    const std::string_view text(buffer_.data() + sizeof op, n - sizeof op);
    const CtlResult result = RunCtl(controller_, instance_, Clients(), SplitWords(text));
    Publish();
    std::string answer(sizeof(int32_t), '\0');
    memcpy(answer.data(), &result.status, sizeof result.status);
    // The text is cut so status plus text fit kMaxMessage, the size the ctl side receives into.
    answer += result.text.substr(0, kMaxMessage - sizeof(int32_t));
    // Only a failed send drops the client here.
    if (send(client.fd, answer.data(), answer.size(), MSG_DONTWAIT | MSG_NOSIGNAL) < 0) {
        Drop(client.fd);
    }
}

// Release runs before the erase so slotOwner_ no longer names this fd; a later connection given
// the same fd number would otherwise inherit the slot.
void Hub::Drop(int fd) {
    auto it = clients_.find(fd);
    if (it == clients_.end()) return;
    Release(it->second);
    epoll_ctl(epollFd_, EPOLL_CTL_DEL, fd, nullptr);
    close(fd);
    clients_.erase(it);
    Publish();  // what the client held is released
}

// Returns kClaimRefused for a bad port or kind, or when an injected TKLSubArrives failure on that
// port is consumed; kClaimSlotTaken when another process holds the slot; kClaimAccepted otherwise.
int32_t Hub::Claim(Client& client, int32_t port, int32_t kind) {
    if (port < 0 || port >= sim::kPorts || !sim::IsDeviceKind(kind) ||
        controller_.ConsumeFailure(Op::TKLSubArrives, port)) {
        return kClaimRefused;
    }
    const int owner = slotOwner_[port];
    // owner == client.fd is the same connection claiming again and needs no takeover.
    if (owner >= 0 && owner != client.fd) {
        auto it = clients_.find(owner);
        // The same process again on a new connection: its old connection is dead but its
        // hang-up has not been read yet.
        if (it == clients_.end() || it->second.pid != client.pid || client.pid == 0) {
            // pid 0 never counts as the same process, so an unknown pid cannot take a slot.
            return kClaimSlotTaken;
        }
        // The old connection keeps its socket until its hang-up is read; since slotOwner_ no
        // longer names it, its later Release leaves the slot alone.
        it->second.port = -1;
    }
    // Frees any slot this client held before, so a client holds at most one: a client on port 0
    // claiming port 2 frees port 0.
    Release(client);
    slotOwner_[port] = client.fd;
    client.port = port;
    client.kind = kind;
    // The connection watch starts afresh for the new claim.
    client.watch.Reset();
    return kClaimAccepted;
}

void Hub::Release(Client& client) {
    // slotOwner_ is cleared only while it still names this client, so a slot taken over in Claim
    // survives the old connection's release.
    if (client.port >= 0 && slotOwner_[client.port] == client.fd) slotOwner_[client.port] = -1;
    client.port = -1;
    client.open = false;
}

std::vector<ClientInfo> Hub::Clients() const {
    std::vector<ClientInfo> out;
    // The list follows unordered_map order, which is not the order of connection.
    for (const auto& [fd, c] : clients_) out.push_back({c.pid, c.port, c.kind, c.open});
    return out;
}

bool Hub::HeldByAnother(const Client& client, int32_t port) const {
    // An out-of-range port or a free slot (-1) is never held by another.
    return port >= 0 && port < sim::kPorts && slotOwner_[port] >= 0 &&
           slotOwner_[port] != client.fd;
}

Reply Hub::Handle(Client& client, const Request& r) {
    sim::Controller& c = controller_;
    // Unknown ops keep rc -1 and out 0.
    Reply rep{-1, 0};
    // Checked before the switch, so a refused command never reaches the controller.
    if (IsPortCommand(r.op) && HeldByAnother(client, r.port)) {
        rep.rc = kPortHeldByOther;
        return rep;
    }
    switch (r.op) {
        case kOpPing:
            rep.rc = 0;
            break;
        case static_cast<int32_t>(Op::TKLCommIsUp):
            rep.rc = c.TKLCommIsUp();
            break;
        case static_cast<int32_t>(Op::TKLMainIsPresent):
            // An injected failure, when consumed, reports the main unit as absent (rc 0).
            rep.rc = c.ConsumeFailure(Op::TKLMainIsPresent) ? 0 : 1;
            break;
        case static_cast<int32_t>(Op::TKLSubArrives):
            rep.rc = Claim(client, r.port, r.a);
            break;
        case static_cast<int32_t>(Op::TKLSubOpen):
            // A consumed failure leaves the client closed, yet rc is still 0; out reports the
            // watch's seen value either way.
            if (!c.ConsumeFailure(Op::TKLSubOpen)) {
                client.open = true;
                client.watch.See(c);
            }
            rep.rc = 0;
            rep.out = static_cast<int32_t>(client.watch.Seen());
            break;
        case static_cast<int32_t>(Op::TKLSubClose):
            if (!c.ConsumeFailure(Op::TKLSubClose)) client.open = false;
            rep.rc = 0;
            break;
        case static_cast<int32_t>(Op::TKLSubExits):
            if (!c.ConsumeFailure(Op::TKLSubExits)) Release(client);
            rep.rc = 0;
            break;
        case static_cast<int32_t>(Op::TKLSubCheckComms):
            // With kWatchFromClient, the seen value the client sends in a is adopted before Check
            // compares against it.
            if (r.b == kWatchFromClient) client.watch.SetSeen(static_cast<uint32_t>(r.a));
            rep.rc = c.ConsumeFailure(Op::TKLSubCheckComms) ? -1 : client.watch.Check(c);
            rep.out = static_cast<int32_t>(client.watch.Seen());
            break;
        case static_cast<int32_t>(Op::TKLGetLanguage):
            rep.rc = c.TKLGetLanguage();
            break;
        case static_cast<int32_t>(Op::TKLGetCommMethod):
            rep.rc = c.TKLGetCommMethod();
            break;
        case static_cast<int32_t>(Op::SysGetFWVersion):
            rep.rc = c.SysGetFWVersion();
            break;
        case static_cast<int32_t>(Op::StepperGoto):
            rep.rc = c.StepperGoto(r.port, r.a);
            break;
        case static_cast<int32_t>(Op::StepperGotoBlash):
            rep.rc = c.StepperGotoBlash(r.port, r.a, r.b);
            break;
        case static_cast<int32_t>(Op::StepperGotoODB):
            rep.rc = c.StepperGotoODB(r.port, r.a, r.b);
            break;
        case static_cast<int32_t>(Op::StepperGetPos):
            // Ops with a read result return it in rep.out and their status in rep.rc.
            rep.rc = c.StepperGetPos(r.port, &rep.out);
            break;
        case static_cast<int32_t>(Op::StepperSetPos):
            rep.rc = c.StepperSetPos(r.port, r.a);
            break;
        case static_cast<int32_t>(Op::StepperStop):
            rep.rc = c.StepperStop(r.port);
            break;
        case static_cast<int32_t>(Op::StepperSetModel):
            rep.rc = c.StepperSetModel(r.port, r.a);
            break;
        case static_cast<int32_t>(Op::StepperSetHalfstep):
            rep.rc = c.StepperSetHalfstep(r.port, r.a);
            break;
        case static_cast<int32_t>(Op::StepperSetWireMode):
            rep.rc = c.StepperSetWireMode(r.port, r.a);
            break;
        case static_cast<int32_t>(Op::StepperSetStopPow):
            rep.rc = c.StepperSetStopPow(r.port, r.a);
            break;
        case static_cast<int32_t>(Op::StepperSetMovePow):
            rep.rc = c.StepperSetMovePow(r.port, r.a);
            break;
        case static_cast<int32_t>(Op::StepperSetSpeedRangeUs):
            rep.rc = c.StepperSetSpeedRangeUs(r.port, r.a, r.b);
            break;
        case static_cast<int32_t>(Op::StepperSetSpeed):
            rep.rc = c.StepperSetSpeed(r.port, r.a);
            break;
        case static_cast<int32_t>(Op::ReadCalibIntTempSensor):
            rep.rc = c.ReadCalibIntTempSensor(&rep.out);
            break;
        case static_cast<int32_t>(Op::ReadCalibExtTempSensor):
            rep.rc = c.ReadCalibExtTempSensor(&rep.out);
            break;
        case static_cast<int32_t>(Op::ReadAnalog):
            rep.rc = c.ReadAnalog(r.port, r.a, &rep.out);
            break;
        case static_cast<int32_t>(Op::WriteDigital):
            rep.rc = c.WriteDigital(r.port, r.a, r.b);
            break;
        case static_cast<int32_t>(Op::RelioRelayRead):
            rep.rc = c.RelioRelayRead(r.port, r.a, &rep.out);
            break;
        case static_cast<int32_t>(Op::RelioRelaySet):
            rep.rc = c.RelioRelaySet(r.port, r.a, r.b, &rep.out);
            break;
        case static_cast<int32_t>(Op::RelioRelayChange):
            rep.rc = c.RelioRelayChange(r.port, r.a, &rep.out);
            break;
        case static_cast<int32_t>(Op::RelioRelayPulse):
            rep.rc = c.RelioRelayPulse(r.port, r.a, r.b, &rep.out);
            break;
        case static_cast<int32_t>(Op::RelioInputAnRead):
            rep.rc = c.RelioInputAnRead(r.port, r.a, &rep.out);
            break;
        case static_cast<int32_t>(Op::RelioInputDigRead):
            rep.rc = c.RelioInputDigRead(r.port, r.a, &rep.out);
            break;
        default:
            break;  // unknown or library-local operation (store, trace)
    }
    return rep;
}

}  // namespace korvex::hub
