// korvex-hub as a program: instances, locking, clean exit, ctl without a hub.
#include "hub_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "korvex/hub/protocol.h"
#include "korvex/paths.h"
#include "temp_home.h"

namespace korvex::test {
namespace {

bool Exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// A connection to the hub of `instance` that gives up waiting for a reply after 300 ms; -1 when
// connecting failed.
int Connect(const std::string& instance) {
    const std::string path = paths::HubSocket(instance);
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    timeval timeout{0, 300 * 1000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool Ping(int fd) {
    const hub::Request ping{hub::kOpPing, 0, 0, 0};
    hub::Reply rep{-1, 0};
    return send(fd, &ping, sizeof ping, MSG_NOSIGNAL) == sizeof ping &&
           recv(fd, &rep, sizeof rep, 0) == sizeof rep && rep.rc == 0;
}

// User and system CPU time of process `pid` so far, in milliseconds.
int64_t CpuMs(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Fields after "pid (name) ": state is field 3, utime 14, stime 15.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    int64_t ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i >= 14) ticks += std::stoll(field);
    }
    return ticks * 1000 / sysconf(_SC_CLK_TCK);
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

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

TEST(HubProgram, DefaultInstanceFollowsTheProgramFolder) {
    HubProcess hub("");
    ASSERT_TRUE(hub.Start());
    const std::string instance = paths::InstanceForFolder(BinDir());
    const ProgramResult state = Ctl(instance, {"state"});
    ASSERT_EQ(state.status, 0) << state.err;
    EXPECT_NE(state.out.find("\"instance\":\"" + instance + "\""), std::string::npos);
}

TEST(HubProgram, TerminationRemovesTheSocketAndAStaleOneIsReplaced) {
    const std::string socket = paths::HubSocket("StaleMutex");
    {
        // A socket file nobody listens on, as a killed hub leaves it.
        const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        strncpy(addr.sun_path, socket.c_str(), sizeof addr.sun_path - 1);
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        close(fd);
    }
    ASSERT_TRUE(Exists(socket));
    for (int sig : {SIGTERM, SIGINT}) {
        HubProcess hub("StaleMutex");
        ASSERT_TRUE(hub.Start());
        hub.Signal(sig);
        EXPECT_EQ(hub.Wait(), 0);
        EXPECT_FALSE(Exists(socket));
    }
}

TEST(HubProgram, CtlWithoutAHubFailsWithAMessage) {
    const ProgramResult r = Ctl("NobodyMutex", {"state"});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("no hub"), std::string::npos) << r.err;
    const ProgramResult none =
        RunProgram({BinDir() + "/korvex-hub", "ctl", "--instance", "A/B", "ping"});
    EXPECT_NE(none.status, 0);
}

TEST(HubProgram, CtlReportsRefusedCommands) {
    HubProcess hub("CtlMutex");
    ASSERT_TRUE(hub.Start());
    const ProgramResult bad = Ctl("CtlMutex", {"language", "7"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_FALSE(bad.err.empty());
    ASSERT_EQ(Ctl("CtlMutex", {"analog", "0", "3", "600"}).status, 0);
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
    for (const auto& tc : cases) {
        const ProgramResult r = Ctl("ShortMutex", tc.words);
        EXPECT_EQ(r.status, 0) << tc.words[0] << ": " << r.err;
        EXPECT_NE(Ctl("ShortMutex", {"state"}).out.find(tc.shown), std::string::npos) << tc.shown;
    }
}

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
    ASSERT_EQ(prlimit(hub.Pid(), RLIMIT_NOFILE, nullptr, &few), 0);
    few.rlim_cur = 16;
    ASSERT_EQ(prlimit(hub.Pid(), RLIMIT_NOFILE, &few, nullptr), 0);

    // Connections are answered until the hub has no descriptor left for the next one.
    std::vector<int> fds;
    bool refused = false;
    while (!refused && fds.size() < 64) {
        const int fd = Connect("FdMutex");
        ASSERT_GE(fd, 0);
        fds.push_back(fd);
        refused = !Ping(fd);
    }
    ASSERT_TRUE(refused);
    ASSERT_GT(fds.size(), 1u);

    const int64_t cpu0 = CpuMs(hub.Pid()), t0 = NowMs();
    struct timespec second {
        1, 0
    };
    nanosleep(&second, nullptr);
    const int64_t cpu = CpuMs(hub.Pid()) - cpu0, wall = NowMs() - t0;
    EXPECT_LT(cpu * 100, wall * 30) << cpu << " ms of CPU in " << wall << " ms";
    EXPECT_TRUE(Ping(fds.front()));  // an existing client is still served

    // Once descriptors are free again, waiting connections are served.
    for (size_t i = 1; i < fds.size(); ++i) close(fds[i]);
    fds.resize(1);
    EXPECT_TRUE(WaitFor(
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
    EXPECT_EQ(Count(text, "out of file descriptors"), 1u) << text;
}

TEST(HubProgram, GarbageOnTheSocketOnlyCostsThatConnection) {
    HubProcess hub("NoiseMutex");
    ASSERT_TRUE(hub.Start());
    const std::string path = paths::HubSocket("NoiseMutex");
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
    const hub::Request unknown{9999, 0, 0, 0};
    hub::Reply rep{0, 0};
    ASSERT_EQ(send(fd, &unknown, sizeof unknown, MSG_NOSIGNAL), 16);
    ASSERT_EQ(recv(fd, &rep, sizeof rep, 0), 8);
    EXPECT_EQ(rep.rc, -1);
    close(fd);
    EXPECT_EQ(Ctl("NoiseMutex", {"ping"}).out, "pong\n");
}

}  // namespace
}  // namespace korvex::test

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new korvex::test::TempHome);
    return RUN_ALL_TESTS();
}
