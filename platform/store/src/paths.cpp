/*
 * Works out where the settings store, the log and the runtime files live from environment
 * variables, creating missing folders with mode 0700. The store file and the runtime folder are
 * handed out only when PrivateDirProblem finds their folder to be a folder owned by the effective
 * user and not writable by group or others. Otherwise the path is placed under /dev/null/, so
 * every later use of it fails; for the store, the reason is also printed once to standard error.
 * ModuleFolder and InstanceForFolder locate a loaded object's folder and pick an instance name
 * from marker files in it.
 */
#include "korvex/paths.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

namespace korvex::paths {
namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    // An unset variable and an empty one are treated alike.
    return v && *v ? std::string(v) : std::string();
}

std::string UserHome() {
    std::string h = Env("HOME");
    return h.empty() ? std::string("/tmp") : h;
}

// Base folder for one kind of file: KORVEX_HOME[/sub], else $XDG_x/vantaro, else fallback/vantaro.
std::string Base(const char* xdgVar, const std::string& fallback, const char* homeSub) {
    std::string home = Env("KORVEX_HOME");
    // With KORVEX_HOME unset, XDG_CONFIG_HOME unset and HOME=/u, the store's base is /u/.config
    // followed by the fixed subfolder.
    if (!home.empty()) return homeSub ? home + "/" + homeSub : home;
    std::string xdg = Env(xdgVar);
    return (xdg.empty() ? fallback : xdg) + "/vantaro";
}

// Prefix of the paths handed out for a refused folder: nothing can exist below /dev/null, so
// every use of such a path fails.
const char kRefusedRoot[] = "/dev/null/";

// Each message once per process.
void ReportOnce(const std::string& message) {
    // Function statics, so every caller shares one set of messages already printed.
    static std::mutex mutex;
    static std::set<std::string> reported;
    std::lock_guard<std::mutex> lock(mutex);
    if (reported.insert(message).second) fprintf(stderr, "%s\n", message.c_str());
}

std::string RunDirPath() {
    // KORVEX_HOME wins over XDG_RUNTIME_DIR; with neither set, the folder is a per-uid folder in
    // /tmp.
    if (!Env("KORVEX_HOME").empty()) return Env("KORVEX_HOME") + "/run";
    if (!Env("XDG_RUNTIME_DIR").empty()) return Env("XDG_RUNTIME_DIR") + "/vantaro";
    return "/tmp/vantaro-" + std::to_string(getuid());
}

}  // namespace

std::string PrivateDirProblem(const std::string& dir) {
    const uid_t me = geteuid();
    struct stat st {};
    // lstat is used first so that a symbolic link is judged by its own owner before it is
    // followed. A link of this user is then followed with stat, and its target is checked below.
    if (lstat(dir.c_str(), &st) != 0) return dir + " cannot be used: " + strerror(errno);
    if (S_ISLNK(st.st_mode)) {
        if (st.st_uid != me) {
            return dir + " is a symbolic link of uid " + std::to_string(st.st_uid) +
                   ", not of this user (uid " + std::to_string(me) + ")";
        }
        if (stat(dir.c_str(), &st) != 0) return dir + " cannot be used: " + strerror(errno);
    }
    if (!S_ISDIR(st.st_mode)) return dir + " is not a folder";
    if (st.st_uid != me) {
        return dir + " belongs to uid " + std::to_string(st.st_uid) + ", not to this user (uid " +
               std::to_string(me) + ")";
    }
    // A folder with mode 0775 is refused, and its mode is reported as "0775".
    if (st.st_mode & (S_IWGRP | S_IWOTH)) {
        char mode[8];
        snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        return dir + " can be written by group or others (mode " + mode + ")";
    }
    return {};
}

// Missing parents are created first by recursion, and their result is ignored; only the final
// mkdir decides. EEXIST counts as success, which covers another process creating the folder in
// between.
bool EnsureDir(const std::string& dir) {
    if (dir.empty()) return false;
    struct stat st {};
    // A path that exists but is not a folder gives false, and no mkdir is attempted.
    if (stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    auto slash = dir.find_last_of('/');
    if (slash != std::string::npos && slash > 0) EnsureDir(dir.substr(0, slash));
    if (mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST) return true;
    return false;
}

std::string RegistryFile() {
    std::string dir = Base("XDG_CONFIG_HOME", UserHome() + "/.config", nullptr);
    EnsureDir(dir);
    const std::string problem = PrivateDirProblem(dir);
    if (!problem.empty()) {
        ReportOnce("korvex: refusing the settings store's folder: " + problem);
        // A refused base /h/c yields /dev/null//h/c/registry.sqlite3.
        return kRefusedRoot + dir + "/registry.sqlite3";
    }
    return dir + "/registry.sqlite3";
}

std::string LogFile() {
    std::string dir = Base("XDG_STATE_HOME", UserHome() + "/.local/state", nullptr);
    EnsureDir(dir);
    return dir + "/tkl.log";
}

std::string RunDir() {
    const std::string dir = RunDirPath();
    EnsureDir(dir);
    return PrivateDirProblem(dir).empty() ? dir : kRefusedRoot + dir;
}

std::string RunDirProblem() {
    const std::string dir = RunDirPath();
    EnsureDir(dir);
    return PrivateDirProblem(dir);
}

std::string HubSocket(const std::string& instance) { return RunDir() + "/" + instance + ".sock"; }

std::string HubLock(const std::string& instance) { return RunDir() + "/" + instance + ".lock"; }

std::string ModuleFolder(const void* address) {
    Dl_info info{};
    // dladdr names the object that contains address; realpath resolves links, so the folder is the
    // object's real location, returned without a trailing slash.
    if (dladdr(address, &info) == 0 || !info.dli_fname) return {};
    char resolved[4096];
    if (!realpath(info.dli_fname, resolved)) return {};
    std::string path(resolved);
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string InstanceForFolder(const std::string& folder) {
    // Either marker file in the folder selects the second instance name.
    for (const char* marker : {"second", "Second.txt"}) {
        if (access((folder + "/" + marker).c_str(), F_OK) == 0) return "Korvex2ndMutex";
    }
    return "KorvexMutex";
}

}  // namespace korvex::paths
