// korvex-hub as a program: instances, locking, clean exit, ctl without a hub.
#include "hub_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "korvex/hub/protocol.h"
#include "korvex/paths.h"

namespace korvex::test {

using korvex::testing::WaitUntil;
namespace {

// True when stat succeeds, whatever kind of file the path names; a socket file nobody listens on
// counts as existing.
bool Exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// A connection to the hub of `instance` that gives up waiting for a reply after 300 ms; -1 when
// connecting failed.
int Connect(const std::string& instance) {
    // Connect fails at once when nobody accepts on the path, and also when the socket could not be
    // made. In both cases -1 is returned.
    const std::string path = paths::HubSocket(instance);
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // addr was zeroed and one byte is kept back, so the copied path always ends in a zero byte.
    strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    // Both timeouts bound the helpers built on this connection. Without them, a hub that has a
    // queued connection it never accepts would block Ping in recv for good.
    timeval timeout{0, 300 * 1000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// True only when one whole request goes out, exactly one reply of sizeof Reply comes back and its
// rc is 0. A timeout, a closed connection and a short packet all give false. MSG_NOSIGNAL keeps a
// peer that has closed from raising SIGPIPE in the test.
bool Ping(int fd) {
    const hub::Request ping{hub::kOpPing, 0, 0, 0};
    hub::Reply rep{-1, 0};
    return send(fd, &ping, sizeof ping, MSG_NOSIGNAL) == sizeof ping &&
           recv(fd, &rep, sizeof rep, 0) == sizeof rep && rep.rc == 0;
}

// User and system CPU time of process `pid` so far, in milliseconds.
int64_t CpuMs(pid_t pid) {
    // The process name in /proc/PID/stat is in parentheses and may itself hold spaces or ')'. So
    // the fields are counted from just after the last ')' plus one space, which is field 3, the
    // state.
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Fields after "pid (name) ": state is field 3, utime 14, stime 15.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    int64_t ticks = 0;
    // Only fields 14 (utime) and 15 (stime) are summed. If the stream runs out early, the total is
    // simply smaller.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i >= 14) ticks += std::stoll(field);
    }
    // Clock ticks become milliseconds at the system tick rate. For example, 25 ticks at 100 per
    // second give 250 ms; multiplying before dividing keeps small counts from rounding to zero.
    return ticks * 1000 / sysconf(_SC_CLK_TCK);
}

// What the hub and ctl did wrong with the refused runtime folder `dir`, "" when both failed at
// once with a message naming it.
std::string RefusalFaults(const std::string& dir) {
    // Each failed check appends its own text. A single EXPECT on the result can then show every
    // problem at once, and an empty string means all checks passed.
    std::string faults;
    const int64_t t0 = NowMs();
    // /usr/bin/timeout stops a hub that starts serving instead of refusing. It then exits 124,
    // which fails the status check. A correct hub exits 1 within 2000 ms.
    const ProgramResult hub =
        RunProgram({"/usr/bin/timeout", "3", BinDir() + "/korvex-hub", "--instance", "PrivMutex"});
    if (hub.status != 1 || NowMs() - t0 > 2000) {
        faults += "hub exit status " + std::to_string(hub.status) + "; ";
    }
    // The hub's standard error must hold the refusal text followed by the exact folder path that
    // was refused.
    if (hub.err.find("refusing the runtime folder: " + dir) == std::string::npos) {
        faults += "hub said \"" + hub.err + "\"; ";
    }
    // ctl is checked on its own. It must exit 2 with the same refusal text, and it must not report
    // a missing hub.
    const ProgramResult ctl = Ctl("PrivMutex", {"ping"});
    if (ctl.status != 2 ||
        ctl.err.find("refusing the runtime folder: " + dir) == std::string::npos) {
        faults += "ctl exit status " + std::to_string(ctl.status) + ", said \"" + ctl.err + "\"";
    }
    return faults;
}

// Searching again from at + 1 counts overlapping matches: "aaa" holds "aa" twice.
size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// A second hub for an instance that is already served must print "already served", exit 0 within 2
// s, and leave the first hub answering ctl.
TEST(HubProgram, SecondHubForAnInstanceExitsAtOnce) {
    HubProcess first("LockMutex");
    ASSERT_TRUE(first.Start());
    const int64_t t0 = NowMs();
    const ProgramResult second = RunProgram({BinDir() + "/korvex-hub", "--instance", "LockMutex"});
    EXPECT_LT(NowMs() - t0, 2000);
    EXPECT_EQ(second.status, 0);
    EXPECT_NE(second.out.find("already served"), std::string::npos) << second.out;
    EXPECT_EQ(Ctl("LockMutex", {"ping"}).out, "pong\n");
}

// An empty instance starts the hub without --instance. The instance it serves is derived from the
// program folder, and the state JSON must name that instance.
TEST(HubProgram, DefaultInstanceFollowsTheProgramFolder) {
    HubProcess hub("");
    ASSERT_TRUE(hub.Start());
    const std::string instance = paths::InstanceForFolder(BinDir());
    const ProgramResult state = Ctl(instance, {"state"});
    ASSERT_EQ(state.status, 0) << state.err;
    EXPECT_NE(state.out.find("\"instance\":\"" + instance + "\""), std::string::npos);
}

// A leftover socket file must not stop a new hub from starting. SIGTERM and SIGINT must each end
// the hub with status 0 and the socket file removed.
TEST(HubProgram, TerminationRemovesTheSocketAndAStaleOneIsReplaced) {
    const std::string socket = paths::HubSocket("StaleMutex");
    {
        // A socket file nobody listens on, as a killed hub leaves it.
        const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        strncpy(addr.sun_path, socket.c_str(), sizeof addr.sun_path - 1);
        // bind creates the socket file. Closing without listen leaves the file on disk with
        // nothing behind it, so connects to it are refused.
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        close(fd);
    }
    ASSERT_TRUE(Exists(socket));
    // The second round starts after the first hub removed the socket, so it also covers a fresh
    // start after a clean exit.
    for (int sig : {SIGTERM, SIGINT}) {
        HubProcess hub("StaleMutex");
        ASSERT_TRUE(hub.Start());
        hub.Signal(sig);
        EXPECT_EQ(hub.Wait(), 0);
        EXPECT_FALSE(Exists(socket));
    }
}

TEST(HubProgram, SocketAndLockAreForThisUserOnly) {
    HubProcess hub("PrivateMutex");
    ASSERT_TRUE(hub.Start());
    struct {
        std::string path;
        mode_t mode;
    } files[] = {{paths::RunDir(), S_IFDIR | 0700},
                 {paths::HubSocket("PrivateMutex"), S_IFSOCK | 0600},
                 {paths::HubLock("PrivateMutex"), S_IFREG | 0600}};
    for (const auto& f : files) {
        struct stat st {};
        ASSERT_EQ(stat(f.path.c_str(), &st), 0) << f.path;
        // Masking with S_IFMT | 07777 keeps the file type along with the setuid, setgid, sticky
        // and permission bits. A wrong type or any extra bit therefore fails, for example a socket
        // at 0660.
        EXPECT_EQ(st.st_mode & (S_IFMT | 07777), f.mode)
            << f.path << std::oct << " mode 0" << st.st_mode;
    }
}

// A runtime folder that others can write to must be refused by both hub and ctl. The folder is
// made 0700 and then chmod-ed to 0777, because mkdir's mode is reduced by the umask.
TEST(HubProgram, RunFolderOthersCanWriteIsRefused) {
    // The new home is made inside the test program's KORVEX_HOME, so it is read from the
    // environment here.
    const std::string home = std::string(getenv("KORVEX_HOME")) + "/open";
    ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
    ASSERT_EQ(mkdir((home + "/run").c_str(), 0700), 0);
    ASSERT_EQ(chmod((home + "/run").c_str(), 0777), 0);
    const std::string saved = getenv("KORVEX_HOME");
    // Spawned programs receive this process's environ, so the hub and ctl that RefusalFaults
    // starts see the new home.
    setenv("KORVEX_HOME", home.c_str(), 1);
    EXPECT_EQ(RefusalFaults(home + "/run"), "");
    // The original home is put back for the tests that follow in this process.
    setenv("KORVEX_HOME", saved.c_str(), 1);
}

// Without XDG_RUNTIME_DIR the folder is /tmp/vantaro-UID, which anyone can create first.
TEST(HubProgram, FallbackRunFolderCreatedByAnotherUserIsRefused) {
    // Handing the folder to another owner with chown needs root, so other users skip the test.
    if (geteuid() != 0) GTEST_SKIP() << "giving the folder to another user (chown) needs root";
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    // The work runs in a child because unshare and the /tmp mount change the mount namespace of
    // the calling process. The parent keeps its view and only reads the child's findings from the
    // pipe.
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        std::string faults;
        // A /tmp of this child's own: the real one is shared with everybody. A program folder
        // under /tmp (a build there) is bound back into it.
        const std::string bin = BinDir();
        int binFd = -1;  // opened inside the new namespace, before /tmp is covered
        auto bindBack = [&] {
            // A program folder outside /tmp stays visible through the new tmpfs, so nothing has to
            // be bound back.
            if (bin.rfind("/tmp/", 0) != 0) return true;
            std::error_code ec;
            std::filesystem::create_directories(bin, ec);
            // The descriptor was opened before the tmpfs covered /tmp, so it still reaches the
            // real folder. Bind-mounting its /proc/self/fd path puts that folder back at the same
            // path inside the private /tmp.
            const std::string held = "/proc/self/fd/" + std::to_string(binFd);
            return !ec && mount(held.c_str(), bin.c_str(), nullptr, MS_BIND, nullptr) == 0;
        };
        // The order is needed. First a new namespace, then every mount is made private so the
        // tmpfs does not spread to the host. Then the program folder is opened while still
        // reachable, and only then is /tmp covered.
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            (binFd = open(bin.c_str(), O_PATH | O_DIRECTORY)) < 0 ||
            mount("tmpfs", "/tmp", "tmpfs", 0, "mode=1777") != 0 || !bindBack()) {
            // A failed setup is sent with a "skip: " prefix so the parent skips the test instead
            // of failing it.
            faults = std::string("skip: no private /tmp: ") + strerror(errno);
        } else {
            // With these unset and HOME at /tmp, the hub falls back to /tmp/vantaro-UID.
            for (const char* name :
                 {"KORVEX_HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_STATE_HOME"}) {
                unsetenv(name);
            }
            setenv("HOME", "/tmp", 1);
            const std::string dir = "/tmp/vantaro-" + std::to_string(getuid());
            // The folder gets the right mode but a different owner, so only an owner check can
            // refuse it.
            if (mkdir(dir.c_str(), 0700) != 0 || chown(dir.c_str(), 65534, 65534) != 0) {
                faults = "cannot set up " + dir;
            } else {
                faults = RefusalFaults(dir);
            }
        }
        // The child reports through the pipe and leaves with _exit. This skips the destructors and
        // test-framework teardown copied from the parent by fork. A failed write shows up as exit
        // status 1.
        if (write(pipeFds[1], faults.data(), faults.size()) < 0) _exit(1);
        _exit(0);
    }
    close(pipeFds[1]);
    std::string faults;
    char buf[512];
    // Reads until end of file, which comes when the child's write end closes at exit. The parent
    // closed its own copy first, otherwise read would never return 0.
    for (ssize_t n; (n = read(pipeFds[0], buf, sizeof buf)) > 0;) faults.append(buf, n);
    close(pipeFds[0]);
    int status = -1;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A child that died from a signal or could not report fails the test before its text is
    // judged.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    if (faults.rfind("skip: ", 0) == 0) GTEST_SKIP() << faults;
    EXPECT_EQ(faults, "");
}

// With no hub for the instance, ctl must fail and say "no hub". An instance name containing a
// slash must also make ctl fail; only the status is checked for it.
TEST(HubProgram, CtlWithoutAHubFailsWithAMessage) {
    const ProgramResult r = Ctl("NobodyMutex", {"state"});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("no hub"), std::string::npos) << r.err;
    const ProgramResult none =
        RunProgram({BinDir() + "/korvex-hub", "ctl", "--instance", "A/B", "ping"});
    EXPECT_NE(none.status, 0);
}

// ctl exits 1 for a command the hub refused, here language 7, and must print a reason on standard
// error.
TEST(HubProgram, CtlReportsRefusedCommands) {
    HubProcess hub("CtlMutex");
    ASSERT_TRUE(hub.Start());
    const ProgramResult bad = Ctl("CtlMutex", {"language", "7"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_FALSE(bad.err.empty());
    ASSERT_EQ(Ctl("CtlMutex", {"analog", "0", "3", "600"}).status, 0);
    // Port 0, channel 3 is the fourth entry of the first row of inputs, so 600 shows as
    // [[0,0,0,600,.
    EXPECT_NE(Ctl("CtlMutex", {"state"}).out.find("\"inputs\":[[0,0,0,600,"), std::string::npos);
}

// A command whose message has the size of a link request (4 + 12 bytes) is still a command.
TEST(HubProgram, CtlCommandsOfAnySizeAreCarriedOut) {
    HubProcess hub("ShortMutex");
    ASSERT_TRUE(hub.Start());
    struct {
        std::vector<std::string> words;
        const char* shown;
    } cases[] = {
        {{"analog", "0", "3", "5"}, "\"inputs\":[[0,0,0,5,"},
        {{"analog", "1", "0", "0"}, "[0,0,0,5,0,0,0,0],[0,0,"},
        {{"analog", "2", "7", "9"}, ",9]],"},
        {{"firmware", "123"}, "\"firmware\":123,"},
        {{"speed", "2.5000"}, "\"speedScale\":2.5,"},
    };
    // Each command is followed by a state read. After analog 1 0 0, the first row
    // [0,0,0,5,0,0,0,0] is followed by a second row starting 0. analog 2 7 9 puts 9 last in the
    // final row, hence ",9]],". speed 2.5000 shows as 2.5.
    for (const auto& tc : cases) {
        const ProgramResult r = Ctl("ShortMutex", tc.words);
        EXPECT_EQ(r.status, 0) << tc.words[0] << ": " << r.err;
        EXPECT_NE(Ctl("ShortMutex", {"state"}).out.find(tc.shown), std::string::npos) << tc.shown;
    }
}

// --help must exit 0 and mention both the ctl form and the unplug verb.
TEST(HubProgram, HelpDocumentsTheVerbs) {
    const ProgramResult r = RunProgram({BinDir() + "/korvex-hub", "--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("korvex-hub ctl"), std::string::npos);
    EXPECT_NE(r.out.find("unplug"), std::string::npos);
}

TEST(HubProgram, OutOfDescriptorsTheHubWaitsInsteadOfSpinning) {
    HubProcess hub("FdMutex");
    ASSERT_TRUE(hub.Start());
    rlimit few{};
    // The hub's current limits are read first so the hard limit stays as it was; only the soft
    // limit of open descriptors drops to 16.
    ASSERT_EQ(prlimit(hub.Pid(), RLIMIT_NOFILE, nullptr, &few), 0);
    few.rlim_cur = 16;
    ASSERT_EQ(prlimit(hub.Pid(), RLIMIT_NOFILE, &few, nullptr), 0);

    // Connections are answered until the hub has no descriptor left for the next one.
    std::vector<int> fds;
    bool refused = false;
    // Each connection stays open, so descriptors pile up in the hub. The kernel can still complete
    // a connect the hub cannot accept, so running out shows as an unanswered Ping, not a failed
    // Connect. The cap of 64 stops a hub that never runs out; ASSERT_TRUE(refused) then fails.
    while (!refused && fds.size() < 64) {
        const int fd = Connect("FdMutex");
        ASSERT_GE(fd, 0);
        fds.push_back(fd);
        refused = !Ping(fd);
    }
    ASSERT_TRUE(refused);
    // More than one connection means at least the first was served, so fds.front() is a live
    // client for the checks below.
    ASSERT_GT(fds.size(), 1u);

    const int64_t cpu0 = CpuMs(hub.Pid()), t0 = NowMs();
    struct timespec second {
        1, 0
    };
    nanosleep(&second, nullptr);
    const int64_t cpu = CpuMs(hub.Pid()) - cpu0, wall = NowMs() - t0;
    // The hub may use less than 30% of one core while it waits. With 1000 ms of wall time, cpu *
    // 100 < 30000 allows at most 299 ms of CPU. A loop retrying a failing accept would come close
    // to the whole second.
    EXPECT_LT(cpu * 100, wall * 30) << cpu << " ms of CPU in " << wall << " ms";
    EXPECT_TRUE(Ping(fds.front()));  // an existing client is still served

    // Once descriptors are free again, waiting connections are served.
    for (size_t i = 1; i < fds.size(); ++i) close(fds[i]);
    fds.resize(1);
    // Each try opens and closes its own connection and counts only if a Ping is answered. The hub
    // has 3 s to resume accepting.
    EXPECT_TRUE(WaitUntil(
        [] {
            const int fd = Connect("FdMutex");
            const bool answered = fd >= 0 && Ping(fd);
            close(fd);
            return answered;
        },
        3000));
    close(fds.front());

    std::ifstream log(paths::LogFile());
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    // The shortage must be logged exactly once, however long the hub stayed out of descriptors.
    EXPECT_EQ(Count(text, "out of file descriptors"), 1u) << text;
}

TEST(HubProgram, GarbageOnTheSocketOnlyCostsThatConnection) {
    HubProcess hub("NoiseMutex");
    ASSERT_TRUE(hub.Start());
    const std::string path = paths::HubSocket("NoiseMutex");
    // Every size other than the request's 16 bytes must make the hub close that connection: 15 and
    // 17 sit just around it, and 300 exceeds the 16-byte buffer. recv returning 0 is the orderly
    // close. -1 after the 2 s timeout would mean the hub kept the connection open.
    for (size_t size : {1, 7, 15, 17, 300}) {
        const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
        ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        std::string junk(size, '\x7f');
        ASSERT_EQ(send(fd, junk.data(), junk.size(), MSG_NOSIGNAL), static_cast<ssize_t>(size));
        char buf[16];
        timeval timeout{2, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        EXPECT_EQ(recv(fd, buf, sizeof buf, 0), 0) << size;  // closed by the hub
        close(fd);
    }
    // An unknown operation of the right size is answered with a failure.
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // A well-formed 16-byte request with an operation the hub does not know must get an 8-byte
    // reply with rc -1, not a closed connection.
    const hub::Request unknown{9999, 0, 0, 0};
    hub::Reply rep{0, 0};
    ASSERT_EQ(send(fd, &unknown, sizeof unknown, MSG_NOSIGNAL), 16);
    ASSERT_EQ(recv(fd, &rep, sizeof rep, 0), 8);
    EXPECT_EQ(rep.rc, -1);
    close(fd);
    // After all the bad input, the hub still serves other clients.
    EXPECT_EQ(Ctl("NoiseMutex", {"ping"}).out, "pong\n");
}

}  // namespace
}  // namespace korvex::test
