// korvex-alpaca's discovery asked the way Alpaca clients ask: "alpacadiscovery1" to the
// discovery port over IPv4 and IPv6, and to the IPv6 group ff12::a1:9aca, for each kind of
// listen address. The cases that join the group run in a private network namespace of their own
// whose one network interface is a tap device that this test holds (the loopback cannot carry
// multicast), so no datagram and no group report leaves this machine.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/if_tun.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A socket address from text: "127.0.0.1", "::1" or "ff12::a1:9aca%lo".
struct Address {
    sockaddr_storage storage{};
    socklen_t length = 0;
    int family = 0;

    static std::optional<Address> Of(const std::string& text, uint16_t port) {
        Address a;
        const size_t percent = text.find('%');
        const std::string host = text.substr(0, percent);
        auto* v4 = reinterpret_cast<sockaddr_in*>(&a.storage);
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&a.storage);
        if (inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
            v4->sin_family = a.family = AF_INET;
            v4->sin_port = htons(port);
            a.length = sizeof(sockaddr_in);
        } else if (inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
            v6->sin6_family = a.family = AF_INET6;
            v6->sin6_port = htons(port);
            if (percent != std::string::npos)
                v6->sin6_scope_id = if_nametoindex(text.substr(percent + 1).c_str());
            a.length = sizeof(sockaddr_in6);
        } else {
            return std::nullopt;
        }
        return a;
    }
    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&storage); }
};

// As Address::Of reads it: a link-local address with its interface ("fe80::1%alpaca0").
std::string Text(const sockaddr_storage& s) {
    char text[INET6_ADDRSTRLEN] = {};
    if (s.ss_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&s)->sin_addr, text, sizeof text);
        return text;
    }
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&s);
    inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
    char name[IF_NAMESIZE] = {};
    if (v6->sin6_scope_id != 0 && if_indextoname(v6->sin6_scope_id, name))
        return std::string(text) + "%" + name;
    return text;
}

bool CanBind(const char* address) {
    const std::optional<Address> a = Address::Of(address, 0);
    const int fd = socket(a->family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const bool bound = fd >= 0 && bind(fd, a->get(), a->length) == 0;
    if (fd >= 0) close(fd);
    return bound;
}

struct Answer {
    std::string payload;
    std::string from;  // the responder's address
};

// Sends "alpacadiscovery1" to `to` (a group: out of the interface its scope names) and waits
// `waitMs` for the answer.
std::optional<Answer> Ask(const std::string& to, uint16_t port, int waitMs) {
    const std::optional<Address> a = Address::Of(to, port);
    if (!a) return std::nullopt;
    const int fd = socket(a->family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::nullopt;
    const int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
    if (a->family == AF_INET6) {
        const unsigned scope = reinterpret_cast<const sockaddr_in6*>(a->get())->sin6_scope_id;
        if (scope != 0) setsockopt(fd, IPPROTO_IPV6, IPV6_MULTICAST_IF, &scope, sizeof scope);
    }
    std::optional<Answer> answer;
    if (sendto(fd, "alpacadiscovery1", 16, 0, a->get(), a->length) == 16) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, waitMs) == 1) {
            char buffer[256];
            sockaddr_storage from{};
            socklen_t fromLength = sizeof from;
            const ssize_t n = recvfrom(fd, buffer, sizeof buffer, 0,
                                       reinterpret_cast<sockaddr*>(&from), &fromLength);
            if (n >= 0) answer = Answer{std::string(buffer, static_cast<size_t>(n)), Text(from)};
        }
    }
    close(fd);
    return answer;
}

// The HTTP status of GET /management/apiversions at `host`:`port`, 0 for no answer: what a
// client does next with an answer.
int ApiVersionsStatus(const std::string& host, uint16_t port) {
    const std::optional<Address> a = Address::Of(host, port);
    if (!a) return 0;
    const int fd = socket(a->family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int status = 0;
    if (fd >= 0 && connect(fd, a->get(), a->length) == 0) {
        const std::string request =
            "GET /management/apiversions HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
        if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(request.size())) {
            pollfd p{fd, POLLIN, 0};
            char buffer[64] = {};
            if (poll(&p, 1, 5000) == 1 && recv(fd, buffer, sizeof buffer - 1, 0) > 12)
                status = std::atoi(buffer + 9);  // "HTTP/1.1 200"
        }
    }
    if (fd >= 0) close(fd);
    return status;
}

// korvex-alpaca started with `args` in a home of its own; ready() once it announced its port.
class Gateway {
  public:
    Gateway(const std::vector<std::string>& args, const std::string& home) {
        int err[2];
        if (pipe2(err, O_CLOEXEC) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(err[1], STDERR_FILENO);
            setenv("KORVEX_HOME", home.c_str(), 1);
            const std::string program = std::string(KORVEX_BIN_DIR) + "/korvex-alpaca";
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        close(err[1]);
        err_ = err[0];
        // "korvex-alpaca: serving on http://[::1]:PORT/ (discovery ...)\n"
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < deadline &&
               output_.find('\n', output_.find("serving on")) == std::string::npos) {
            pollfd p{err_, POLLIN, 0};
            if (poll(&p, 1, 100) != 1) continue;
            char buffer[512];
            const ssize_t n = read(err_, buffer, sizeof buffer);
            if (n <= 0) break;
            output_.append(buffer, static_cast<size_t>(n));
        }
        const size_t url = output_.find("serving on http://");
        const size_t slash = output_.find("/ (", url);
        if (url == std::string::npos || slash == std::string::npos) return;
        port_ = static_cast<uint16_t>(std::atoi(output_.c_str() + output_.rfind(':', slash) + 1));
    }
    ~Gateway() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (err_ >= 0) close(err_);
    }
    Gateway(const Gateway&) = delete;
    Gateway& operator=(const Gateway&) = delete;

    bool ready() const { return port_ != 0; }
    uint16_t port() const { return port_; }
    const std::string& output() const { return output_; }

  private:
    pid_t pid_ = -1;
    int err_ = -1;
    uint16_t port_ = 0;
    std::string output_;
};

struct Probe {
    const char* to;  // where the client sends
    bool answered;
};

struct Case {
    const char* listen;
    std::vector<Probe> probes;
};

// Starts the gateway for each case and sends its probes; the faults found, one per line.
std::string RunCases(const std::vector<Case>& cases, uint16_t discoveryPort) {
    std::ostringstream faults;
    char pattern[] = "/tmp/alpaca-discovery-XXXXXX";
    const char* home = mkdtemp(pattern);
    if (!home) return "cannot make a home folder\n";
    for (const Case& c : cases) {
        Gateway gateway({"--listen", c.listen, "--port", "0", "--discovery-port",
                         std::to_string(discoveryPort)},
                        home);
        if (!gateway.ready()) {
            faults << "--listen " << c.listen << ": did not start: " << gateway.output() << "\n";
            continue;
        }
        for (const Probe& probe : c.probes) {
            const std::string what = std::string("--listen ") + c.listen + ", asked at " + probe.to;
            // An answer that should not come is waited for a little less long.
            const std::optional<Answer> answer =
                Ask(probe.to, discoveryPort, probe.answered ? 3000 : 700);
            if (!probe.answered) {
                if (answer) faults << what << ": answered from " << answer->from << "\n";
                continue;
            }
            if (!answer) {
                faults << what << ": no answer\n";
                continue;
            }
            const nlohmann::json expected = {{"AlpacaPort", gateway.port()}};
            if (nlohmann::json::parse(answer->payload, nullptr, false) != expected)
                faults << what << ": answered " << answer->payload << "\n";
            // The client's next step: the management API on the responder's address.
            const int status = ApiVersionsStatus(answer->from, gateway.port());
            if (status != 200) {
                faults << what << ": answer from " << answer->from
                       << " where HTTP answers with status " << status << "\n";
            }
        }
    }
    std::filesystem::remove_all(home);
    return faults.str();
}

bool BringUp(const char* name) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq request{};
    std::strncpy(request.ifr_name, name, IFNAMSIZ - 1);
    bool up = ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags |= IFF_UP;
    up = up && ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    close(fd);
    return up;
}

bool SetIpv4(const char* name, unsigned long request, const char* address) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq entry{};
    std::strncpy(entry.ifr_name, name, IFNAMSIZ - 1);
    auto* in = reinterpret_cast<sockaddr_in*>(&entry.ifr_addr);
    in->sin_family = AF_INET;
    inet_pton(AF_INET, address, &in->sin_addr);
    const bool done = ioctl(fd, request, &entry) == 0;
    close(fd);
    return done;
}

// A tap network interface, up, with its IPv6 link-local address (and `address`/64 and
// `ipv4`/24 if given), that lasts as long as the returned descriptor is open; -1 when it cannot
// be made.
int Tap(const char* name, const char* address = nullptr, const char* ipv4 = nullptr) {
    const int fd = open("/dev/net/tun", O_RDWR | O_CLOEXEC);
    if (fd < 0) return -1;
    ifreq request{};
    std::strncpy(request.ifr_name, name, IFNAMSIZ - 1);
    request.ifr_flags = IFF_TAP | IFF_NO_PI;
    if (ioctl(fd, TUNSETIFF, &request) != 0 || !BringUp(name)) {
        close(fd);
        return -1;
    }
    if (address) {
        struct {  // struct in6_ifreq of <linux/ipv6.h>, which clashes with <netinet/in.h>
            in6_addr addr;
            uint32_t prefixLength;
            int index;
        } entry{};
        inet_pton(AF_INET6, address, &entry.addr);
        entry.prefixLength = 64;
        entry.index = static_cast<int>(if_nametoindex(name));
        const int s6 = socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const bool added = ioctl(s6, SIOCSIFADDR, &entry) == 0;
        close(s6);
        if (!added) {
            close(fd);
            return -1;
        }
    }
    if (ipv4) {
        std::string broadcast = ipv4;
        broadcast = broadcast.substr(0, broadcast.rfind('.')) + ".255";
        if (!SetIpv4(name, SIOCSIFADDR, ipv4) || !SetIpv4(name, SIOCSIFNETMASK, "255.255.255.0") ||
            !SetIpv4(name, SIOCSIFBRDADDR, broadcast.c_str())) {
            close(fd);
            return -1;
        }
    }
    return fd;
}

// Runs `body` in a child process in a network namespace of its own with its loopback up (IPv6
// off when `withoutIpv6`); its faults, or "skip: why".
std::string InPrivateNetwork(bool withoutIpv6, const std::function<std::string()>& body) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return "cannot make a pipe";
    const pid_t pid = fork();
    if (pid == 0) {
        close(out[0]);
        std::string result;
        const auto setUp = [&]() -> std::string {
            if (unshare(CLONE_NEWNET) != 0) {
                // Not root: as root of a user namespace of its own, where the kernel allows it.
                const uid_t uid = geteuid();
                const gid_t gid = getegid();
                if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
                    return std::string("no private network namespace: ") + strerror(errno);
                const auto write = [](const char* path, const std::string& text) {
                    const int fd = open(path, O_WRONLY | O_CLOEXEC);
                    const bool done = fd >= 0 && ::write(fd, text.data(), text.size()) ==
                                                     static_cast<ssize_t>(text.size());
                    if (fd >= 0) close(fd);
                    return done;
                };
                write("/proc/self/setgroups", "deny");
                if (!write("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
                    !write("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
                    return "cannot map the user in a user namespace";
            }
            if (withoutIpv6) {
                const int fd = open("/proc/sys/net/ipv6/conf/default/disable_ipv6", O_WRONLY);
                const int all = open("/proc/sys/net/ipv6/conf/all/disable_ipv6", O_WRONLY);
                const bool off =
                    fd >= 0 && all >= 0 && write(fd, "1", 1) == 1 && write(all, "1", 1) == 1;
                if (fd >= 0) close(fd);
                if (all >= 0) close(all);
                if (!off) return std::string("cannot turn IPv6 off: ") + strerror(errno);
            } else {
                // Addresses usable at once, without duplicate detection first.
                const int fd = open("/proc/sys/net/ipv6/conf/default/accept_dad", O_WRONLY);
                if (fd >= 0) {
                    [[maybe_unused]] const ssize_t n = write(fd, "0", 1);
                    close(fd);
                }
            }
            return BringUp("lo") ? std::string()
                                 : std::string("cannot bring the loopback up: ") + strerror(errno);
        };
        const std::string problem = setUp();
        result = problem.empty() ? body() : "skip: " + problem;
        if (write(out[1], result.data(), result.size()) < 0) _exit(1);
        _exit(0);
    }
    close(out[1]);
    std::string result;
    char buffer[1024];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        result.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    int status = -1;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) result += "the child process failed\n";
    return result;
}

#define EXPECT_NO_FAULTS(result)                                      \
    do {                                                              \
        const std::string r_ = (result);                              \
        if (r_.rfind("skip: ", 0) == 0) GTEST_SKIP() << r_.substr(6); \
        EXPECT_EQ(r_, "");                                            \
    } while (0)

const char kNoIpv6[] = "::1 cannot be bound: this machine has no IPv6";

// Every case whose gateway joins the group only on the loopback (which here cannot take
// multicast), so it runs beside everything else on this machine.
TEST(DiscoveryTest, AnswersUnicastWhereHttpListens) {
    if (!CanBind("::1")) GTEST_SKIP() << kNoIpv6;
    // A port free on both protocols.
    const int fd = socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in6 any{};
    any.sin6_family = AF_INET6;
    socklen_t length = sizeof any;
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
    getsockname(fd, reinterpret_cast<sockaddr*>(&any), &length);
    close(fd);
    EXPECT_NO_FAULTS(RunCases({{"::1", {{"::1", true}, {"127.0.0.1", false}}},
                               {"127.0.0.1", {{"127.0.0.1", true}, {"::1", false}}},
                               {"0.0.0.0", {{"127.0.0.1", true}, {"::1", false}}}},
                              ntohs(any.sin6_port)));
}

TEST(DiscoveryTest, AnswersTheIpv6GroupAndBroadcastsWhereHttpListens) {
    EXPECT_NO_FAULTS(InPrivateNetwork(false, [] {
        if (!CanBind("::1")) return std::string("skip: ") + kNoIpv6;
        // Addresses of this namespace's own network.
        const int tap = Tap("alpaca0", "fd00:a1::1", "192.0.2.1");
        if (tap < 0) return std::string("skip: no tap interface: ") + strerror(errno);
        const char* group = "ff12::a1:9aca%alpaca0";
        const char* broadcast = "192.0.2.255";
        // Alone in this namespace: the default port.
        const std::string faults = RunCases(
            {{"::",
              {{group, true},
               {"::1", true},
               {"fd00:a1::1", true},
               {broadcast, true},
               {"127.0.0.1", true}}},
             // The answer to the group or a broadcast leaves from the address HTTP listens on;
             // the host's other addresses are not answered.
             {"fd00:a1::1",
              {{group, true}, {"fd00:a1::1", true}, {"::1", false}, {broadcast, false}}},
             {"192.0.2.1",
              {{broadcast, true}, {"192.0.2.1", true}, {"127.0.0.1", false}, {group, false}}},
             // HTTP is not reachable over IPv6 there: no answer sends a client to it.
             {"0.0.0.0", {{group, false}, {broadcast, true}, {"127.0.0.1", true}}},
             {"127.0.0.1", {{group, false}, {broadcast, false}, {"127.0.0.1", true}}}},
            32227);
        close(tap);
        return faults;
    }));
}

TEST(DiscoveryTest, JoinsTheGroupOnAnInterfaceThatComesUpLater) {
    EXPECT_NO_FAULTS(InPrivateNetwork(false, [] {
        if (!CanBind("::1")) return std::string("skip: ") + kNoIpv6;
        char pattern[] = "/tmp/alpaca-discovery-XXXXXX";
        const char* home = mkdtemp(pattern);
        Gateway gateway({"--listen", "::", "--port", "0"}, home ? home : "/nonexistent");
        if (!gateway.ready()) return "did not start: " + gateway.output();
        const int tap = Tap("alpaca1");
        if (tap < 0) return std::string("skip: no tap interface: ") + strerror(errno);
        std::optional<Answer> answer;
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (!answer && Clock::now() < deadline)
            answer = Ask("ff12::a1:9aca%alpaca1", 32227, 500);
        close(tap);
        if (home) std::filesystem::remove_all(home);
        return answer ? std::string() : std::string("the new interface is not answered\n");
    }));
}

TEST(DiscoveryTest, WithoutIpv6TheGatewayStartsAndAnswersOverIpv4) {
    EXPECT_NO_FAULTS(InPrivateNetwork(true, [] {
        if (CanBind("::1")) return std::string("skip: IPv6 could not be turned off");
        return RunCases({{"::", {{"127.0.0.1", true}}}, {"0.0.0.0", {{"127.0.0.1", true}}}}, 32227);
    }));
}

}  // namespace
