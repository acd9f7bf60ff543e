// Measuring probe for scripts/bench, a plain libdbus client (its own start-up costs nothing
// that would blur the figures):
//   korvex-probe calls PROGID N      N guarded "get IsMoving" and N Peer.Ping to the same
//                                    program, interleaved; prints "invoke_p50_us ping_p50_us"
//   korvex-probe spawn PROGID CMD... starts CMD and waits for its first answer to
//                                    "get IsMoving"; prints the milliseconds; CMD keeps running
//   korvex-probe ready CMD...        starts CMD and waits for the first line on its standard
//                                    output; prints the milliseconds and CMD's pid
// Exit status 0 when measured, 2 otherwise (message on standard error).
#include <dbus/dbus.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

// Passed to posix_spawn so the started program inherits this process's environment.
extern char** environ;

namespace {

double NowUs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e6 + ts.tv_nsec / 1e3;
}

// Returns 2, the exit status used for every failure.
int Fail(const char* what, const DBusError* err = nullptr) {
    fprintf(stderr, "korvex-probe: %s%s%s\n", what, err ? ": " : "", err ? err->message : "");
    return 2;
}

DBusMessage* Call(DBusConnection* bus, DBusMessage* msg, DBusError* err, int timeoutMs = 60000) {
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, msg, timeoutMs, err);
    return reply;
}

// CreateObject on `progId`; the object path and the serving process's unique name.
bool Create(DBusConnection* bus, const char* progId, std::string& path, std::string& server,
            DBusError* err) {
    DBusMessage* msg =
        dbus_message_new_method_call(progId, "/", "org.korvex.ClassFactory", "CreateObject");
    DBusMessage* reply = Call(bus, msg, err);
    dbus_message_unref(msg);
    if (!reply) return false;
    const char* p = nullptr;
    const bool ok = dbus_message_get_args(reply, err, DBUS_TYPE_OBJECT_PATH, &p, DBUS_TYPE_INVALID);
    if (ok) {
        path = p;
        // The sender is the serving process's unique name; later calls go to it directly, and it
        // is copied before the reply that owns the string is released.
        server = dbus_message_get_sender(reply);
    }
    dbus_message_unref(reply);
    return ok;
}

// Builds Invoke(kind, member, av) with an empty variant array: opening and closing the container
// with nothing in between.
DBusMessage* InvokeMessage(const std::string& server, const std::string& path, const char* kind,
                           const char* member) {
    DBusMessage* msg =
        dbus_message_new_method_call(server.c_str(), path.c_str(), "org.korvex.Dispatch", "Invoke");
    DBusMessageIter it, arr;
    dbus_message_iter_init_append(msg, &it);
    dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &kind);
    dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &member);
    dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "v", &arr);
    dbus_message_iter_close_container(&it, &arr);
    return msg;
}

void Release(DBusConnection* bus, const std::string& server, const std::string& path) {
    DBusMessage* msg = dbus_message_new_method_call(server.c_str(), path.c_str(),
                                                    "org.korvex.Dispatch", "Release");
    DBusError err;
    dbus_error_init(&err);
    // Any error from Release is ignored; the figures are already taken.
    if (DBusMessage* reply = Call(bus, msg, &err)) dbus_message_unref(reply);
    dbus_error_free(&err);
    dbus_message_unref(msg);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    // The upper middle for even counts: four sorted samples give index 2; no samples give 0.
    return v.empty() ? 0 : v[v.size() / 2];
}

int Calls(DBusConnection* bus, const char* progId, int n) {
    DBusError err;
    dbus_error_init(&err);
    std::string path, server;
    if (!Create(bus, progId, path, server, &err)) return Fail("CreateObject", &err);
    DBusMessage* invoke = InvokeMessage(server, path, "get", "IsMoving");
    DBusMessage* ping =
        dbus_message_new_method_call(server.c_str(), "/", "org.freedesktop.DBus.Peer", "Ping");
    std::vector<double> invokeUs, pingUs;
    // With n = 100 there are 120 rounds, and each of the two lists records 100 timings.
    for (int i = 0; i < n + 20; ++i) {  // the first 20 of each warm up
        // Alternating the two calls lets both see the same load on the bus and the program.
        for (DBusMessage* msg : {invoke, ping}) {
            DBusMessage* copy = dbus_message_copy(msg);
            // Timing brackets only the blocking call, so copying and releasing messages are not
            // counted.
            const double t0 = NowUs();
            DBusMessage* reply = Call(bus, copy, &err);
            const double took = NowUs() - t0;
            dbus_message_unref(copy);
            if (!reply) return Fail(msg == invoke ? "Invoke" : "Ping", &err);
            if (dbus_message_get_type(reply) != DBUS_MESSAGE_TYPE_METHOD_RETURN) {
                return Fail("error reply");
            }
            dbus_message_unref(reply);
            if (i >= 20) (msg == invoke ? invokeUs : pingUs).push_back(took);
        }
    }
    dbus_message_unref(invoke);
    dbus_message_unref(ping);
    Release(bus, server, path);
    printf("%.1f %.1f\n", Median(invokeUs), Median(pingUs));
    return 0;
}

int Spawn(DBusConnection* bus, const char* progId, char** argv) {
    DBusError err;
    dbus_error_init(&err);
    const std::string rule = std::string(
                                 "type='signal',sender='org.freedesktop.DBus',member='"
                                 "NameOwnerChanged',arg0='") +
                             progId + "'";
    // Added before the spawn so that a name taken quickly is not missed.
    dbus_bus_add_match(bus, rule.c_str(), &err);
    if (dbus_error_is_set(&err)) return Fail("AddMatch", &err);
    // Taken before posix_spawn, so the figure includes starting the process.
    const double t0 = NowUs();
    pid_t pid = 0;
    // The program keeps running after the probe: it must not hold the caller's output open.
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    // posix_spawn does not search PATH, so CMD must be a path to the program.
    const int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) return Fail("spawn");
    // The name appears when the program serves it.
    bool owned = false;
    while (!owned) {
        // Each pass waits at most 100 ms for bus traffic, so the 20 s limit is checked at least
        // that often.
        if (NowUs() - t0 > 20e6) return Fail("no answer within 20 s");
        dbus_connection_read_write(bus, 100);
        while (DBusMessage* msg = dbus_connection_pop_message(bus)) {
            if (dbus_message_is_signal(msg, "org.freedesktop.DBus", "NameOwnerChanged")) {
                const char *name = nullptr, *from = nullptr, *to = nullptr;
                if (dbus_message_get_args(msg, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING,
                                          &from, DBUS_TYPE_STRING, &to, DBUS_TYPE_INVALID) &&
                    strcmp(name, progId) == 0 && *to) {
                    owned = true;
                }
            }
            dbus_message_unref(msg);
        }
    }
    std::string path, server;
    if (!Create(bus, progId, path, server, &err)) return Fail("CreateObject", &err);
    DBusMessage* invoke = InvokeMessage(server, path, "get", "IsMoving");
    DBusMessage* reply = Call(bus, invoke, &err);
    // Measured after the first answer, so it covers start-up, the name, CreateObject and one
    // Invoke.
    const double took = NowUs() - t0;
    dbus_message_unref(invoke);
    if (!reply) return Fail("Invoke", &err);
    dbus_message_unref(reply);
    Release(bus, server, path);
    printf("%.2f %d\n", took / 1000, pid);
    return 0;
}

// No bus: the time from spawning CMD to the first line it writes.
int Ready(char** argv) {
    int out[2];
    // O_CLOEXEC keeps both ends out of the child; the dup2 onto descriptor 1 gives the child a
    // copy without that flag.
    if (pipe2(out, O_CLOEXEC) != 0) return Fail("pipe");
    const double t0 = NowUs();
    pid_t pid = 0;
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, out[1], 1);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&files);
    // The parent closes its write end so that the read below sees end of file if the program exits
    // without a line.
    close(out[1]);
    if (spawned != 0) return Fail("spawn");
    char byte = 0;
    // Reads a byte at a time so that it stops right at the first newline.
    while (read(out[0], &byte, 1) == 1 && byte != '\n') {
    }
    const double took = NowUs() - t0;
    close(out[0]);
    // Without a newline the loop ended on end of file or a read error.
    if (byte != '\n') return Fail("no line from the program");
    printf("%.2f %d\n", took / 1000, pid);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Needs no bus, so it is handled before connecting.
    if (argc >= 3 && std::string(argv[1]) == "ready") return Ready(argv + 2);
    if (argc < 3) {
        fprintf(stderr,
                "usage: korvex-probe calls PROGID N | spawn PROGID CMD... | ready CMD...\n");
        return 2;
    }
    DBusError err;
    dbus_error_init(&err);
    DBusConnection* bus = dbus_bus_get_private(DBUS_BUS_SESSION, &err);
    if (!bus) return Fail("session bus", &err);
    // A lost bus then shows up as failed calls instead of ending the process.
    dbus_connection_set_exit_on_disconnect(bus, false);
    const std::string verb = argv[1];
    // atoi gives 0 for non-numeric text, so only the 20 warm-up rounds run and both medians print
    // as 0.
    if (verb == "calls" && argc == 4) return Calls(bus, argv[2], atoi(argv[3]));
    if (verb == "spawn" && argc >= 4) return Spawn(bus, argv[2], argv + 3);
    return Fail("bad arguments");
}
