// Faults for the store tests: another process holding the store's lock, permission bits that bind
// even root, and a look at the file through a connection of its own.
#pragma once

#include <fcntl.h>
#include <linux/capability.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "korvex/store.h"

namespace korvex::test {

// Every value of `file` as a new connection finds it (what the next start of a program reads);
// nullopt when the file cannot be read.
inline std::optional<std::vector<store::Entry>> FileEntries(const std::string& file) {
    sqlite3* db = nullptr;
    std::optional<std::vector<store::Entry>> entries;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, name, value FROM settings ORDER BY key, name", -1,
                               &stmt, nullptr) == SQLITE_OK) {
            std::vector<store::Entry> rows;
            auto text = [stmt](int i) {
                return std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                                   static_cast<size_t>(sqlite3_column_bytes(stmt, i)));
            };
            int rc;
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
                rows.push_back({text(0), text(1), text(2)});
            if (rc == SQLITE_DONE) entries = std::move(rows);
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close_v2(db);
    return entries;
}

inline std::optional<std::string> FileValue(const std::string& file, const std::string& key,
                                            const std::string& name) {
    if (auto entries = FileEntries(file)) {
        for (const auto& e : *entries)
            if (e.key == key && e.name == name) return e.value;
    }
    return std::nullopt;
}

// Another process holding the write lock of the store `file` (BEGIN EXCLUSIVE) until Release().
class LockHolder {
  public:
    explicit LockHolder(const std::string& file) {
        int ready[2], release[2];
        if (pipe(ready) != 0 || pipe(release) != 0) return;
        std::fflush(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            close(release[1]);
            sqlite3* db = nullptr;
            char held =
                sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                        sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK
                    ? '1'
                    : '0';
            if (write(ready[1], &held, 1) != 1) _exit(1);
            // A byte, or end of file when the test process died.
            (void)read(release[0], &held, 1);
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close_v2(db);
            _exit(0);
        }
        close(ready[1]);
        close(release[0]);
        release_ = release[1];
        char held = 0;
        held_ = pid_ > 0 && read(ready[0], &held, 1) == 1 && held == '1';
        close(ready[0]);
    }
    ~LockHolder() { Release(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool Held() const { return held_; }

    // Ends the other process's transaction and waits for it to exit. A byte rather than closing
    // the pipe: other children of the test hold copies of it.
    void Release() {
        if (pid_ <= 0) return;
        const char go = 'g';
        (void)write(release_, &go, 1);
        close(release_);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        held_ = false;
    }

  private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool held_ = false;
};

// Makes permission bits bind this process even when it runs as root: drops the capabilities that
// override them from its sets and, where allowed, from the bounding set, so that a program it
// runs does not regain them. For a forked child only.
inline void DropFileAccessOverrides() {
    const int caps[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER};
    for (int cap : caps) prctl(PR_CAPBSET_DROP, cap, 0, 0, 0);
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0) return;
    for (int cap : caps) {
        const unsigned bit = 1u << (cap % 32);
        data[cap / 32].effective &= ~bit;
        data[cap / 32].permitted &= ~bit;
        data[cap / 32].inheritable &= ~bit;
    }
    syscall(SYS_capset, &header, data);
}

// Whether this process can still write `file`, or create a file in `folder`, despite their mode.
inline bool CanWriteFile(const std::string& file) {
    int fd = open(file.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    close(fd);
    return true;
}
inline bool CanCreateIn(const std::string& folder) {
    std::string probe = folder + "/.probe-XXXXXX";
    int fd = mkstemp(probe.data());
    if (fd < 0) return false;
    close(fd);
    unlink(probe.c_str());
    return true;
}

// Exit status of a forked child that found the fault had no effect (permission bits ignored).
inline constexpr int kFaultIneffective = 77;

}  // namespace korvex::test
