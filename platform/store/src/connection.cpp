#include "connection.h"

#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <set>
#include <thread>
#include <utility>

#include "batch.h"
#include "korvex/paths.h"
#include "korvex/store.h"

namespace korvex::store::detail {
namespace {

// A read session checks this often that the path still names the open file; a write session
// checks every time (one stat of the path).
constexpr Millis kReadCheckEvery{250};

// WAL with synchronous=NORMAL: a commit is in the log file before the write returns, so it
// survives the writer being killed at any instant; the log is fsynced at checkpoints, so a power
// cut may drop the last commits but never corrupts the file. FULL would fsync every commit, and
// drivers write (the position after every move) on their one UI thread: on a slow SD card that
// stalls the hand box for tens of milliseconds per value.
constexpr const char* kSetup =
    "PRAGMA journal_mode=WAL;"
    "PRAGMA synchronous=NORMAL;"
    "CREATE TABLE IF NOT EXISTS settings("
    " key TEXT NOT NULL, name TEXT NOT NULL, value TEXT NOT NULL,"
    " PRIMARY KEY(key, name)) WITHOUT ROWID;";

constexpr std::array<const char*, static_cast<size_t>(Sql::Count_)> kSql = {
    "SELECT value FROM settings WHERE key = ?1 AND name = ?2",
    "INSERT INTO settings(key, name, value) VALUES(?1, ?2, ?3)"
    " ON CONFLICT(key, name) DO UPDATE SET value = excluded.value",
    "DELETE FROM settings WHERE key = ?1 AND name = ?2",
    "DELETE FROM settings WHERE key = ?1",
    "SELECT DISTINCT key FROM settings ORDER BY key",
    "SELECT name, value FROM settings WHERE key = ?1 ORDER BY name",
    "SELECT key, name, value FROM settings ORDER BY key, name",
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
    "SELECT key, name, value FROM settings WHERE key = ?1 OR (key >= ?2 AND key < ?3)",
};

// A file by device and inode; {0, 0} when the path names nothing.
struct FileId {
    dev_t dev = 0;
    ino_t ino = 0;
    bool operator==(const FileId&) const = default;
    bool Known() const { return ino != 0; }
};

FileId Identify(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return {};
    return {st.st_dev, st.st_ino};
}

struct Connection {
    sqlite3* db = nullptr;
    std::string file;
    std::array<sqlite3_stmt*, static_cast<size_t>(Sql::Count_)> statements{};
    // The files this connection opened: the database, its log and its shared index.
    FileId id, wal, shm;
    Clock::time_point checked;

    // `keepSnapshot`: a close before fork(), which changes nothing in the file; the read batch
    // keeps its snapshot unless the reopened connection finds another file.
    void Close(bool keepSnapshot = false) {
        for (auto& s : statements) {
            sqlite3_finalize(s);
            s = nullptr;
        }
        if (db && !keepSnapshot) ForgetSnapshot();
        // close_v2 never fails for busy statements; all are finalized anyway.
        if (db) sqlite3_close_v2(db);
        db = nullptr;
        file.clear();
    }
};

// What the process keeps of the store. `pending` and `record` belong to `journalFile`; the record
// was committed to the file `recordId`, which a reopen compares with what the path names then.
struct Journals {
    std::string journalFile;
    FileId recordId;
    bool replaced = false;  // the open file was replaced; the record is queued again
    Journal pending;
    Journal record;
};

std::mutex gMutex;
// Never destroyed: the flush at exit (a static destructor of another file) still finds them.
Connection& Conn() {
    static auto* connection = new Connection;
    return *connection;
}
Journals& Jn() {
    static auto* journals = new Journals;
    return *journals;
}
// Trivially destructible: the flush at exit runs after the exiting thread's thread_local objects
// are destroyed, and still records its failures here. Longer texts are cut.
struct ErrorText {
    char text[2048];
    size_t size;
};
thread_local ErrorText tLastError{};
std::atomic<bool> gEcho{true};

// The connection must not cross fork(): SQLite's per-process lock bookkeeping would be wrong in
// the child. Close it just before the fork (holding the mutex so no call is in flight); both
// sides open a fresh one on their next call. The child's queue and record start empty.
void BeforeFork() {
    gMutex.lock();
    Conn().Close(/*keepSnapshot=*/true);
}
void AfterForkInParent() { gMutex.unlock(); }
void AfterForkInChild() {
    Jn() = Journals{};
    ForgetQueueInChild();
    ForgetBatchInChild();
    gMutex.unlock();
}

bool IsBusy(int rc) { return (rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED; }

// SQLite's text for the last failure on `db`, with the system's reason when a file could not be
// opened or read.
std::string SqliteText(sqlite3* db, int rc) {
    if (!db) return sqlite3_errstr(rc);
    std::string text = sqlite3_errmsg(db);
    int code = rc & 0xFF;
    int error = sqlite3_system_errno(db);
    if ((code == SQLITE_CANTOPEN || code == SQLITE_IOERR) && error != 0)
        text += std::string(" (") + std::strerror(error) + ")";
    return text;
}

// Runs the setup script, retrying while another process holds the lock it needs (switching a new
// file to WAL takes an exclusive lock for a moment).
int RunSetup(sqlite3* db, Clock::time_point deadline, std::string* error) {
    for (;;) {
        char* message = nullptr;
        int rc = sqlite3_exec(db, kSetup, nullptr, nullptr, &message);
        if (message) {
            *error = message;
            sqlite3_free(message);
        }
        if (rc == SQLITE_OK || !IsBusy(rc) || Clock::now() > deadline) return rc;
        std::this_thread::sleep_for(Millis(5));
    }
}

// The open file is no longer the one the path names (deleted, or another file put there): leave
// it. SQLite does not checkpoint or remove the log of a moved file on close; the log and index
// files still named after it belong to the old file, and a new database there would take the old
// file's pages from them, so they go too (unless another process already replaced them).
void Abandon() {
    const std::string file = Conn().file;
    const FileId wal = Conn().wal, shm = Conn().shm;
    Conn().Close();
    if (wal.Known() && Identify(file + "-wal") == wal) unlink((file + "-wal").c_str());
    if (shm.Known() && Identify(file + "-shm") == shm) unlink((file + "-shm").c_str());

    // Queue again what this process committed to the old file, before what it queued since.
    Journals& j = Jn();
    Journal again = std::move(j.record);
    const size_t count = again.Size();
    again.Add(j.pending);
    j.pending = std::move(again);
    j.record.Clear();
    j.replaced = true;
    AppendTrace(("settings store " + file +
                 " was replaced or deleted while open: reopening it and writing again the " +
                 std::to_string(count) + " values this process saved")
                    .c_str());
}

bool HasMoved(sqlite3* db) {
    int moved = 0;
    return sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved;
}

}  // namespace

std::mutex& Mutex() { return gMutex; }

bool FileCheckDue(Clock::time_point now) {
    return !Conn().db || now - Conn().checked >= kReadCheckEvery;
}

Journal& PendingLocked() { return Jn().pending; }

std::string JournalFileLocked() { return Jn().journalFile; }

bool BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    if (text.size() > static_cast<size_t>(INT_MAX)) return false;
    return sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()),
                             SQLITE_STATIC) == SQLITE_OK;
}

void SetLastError(std::string_view text) {
    tLastError.size = std::min(text.size(), sizeof tLastError.text);
    std::memcpy(tLastError.text, text.data(), tLastError.size);
}

void Report(const std::string& file, int kind, const std::string& text) {
    static auto& reported = *new std::set<std::pair<std::string, int>>;
    if (!reported.emplace(file, kind).second) return;
    if (gEcho) std::fprintf(stderr, "korvex settings store: %s\n", text.c_str());
    AppendTrace(("settings store failure: " + text).c_str());
}

Session::Session(Millis wait, Access access, const std::string* file)
    : lock_(gMutex), wait_(wait), deadline_(Clock::now() + wait) {
    tLastError.size = 0;
    db_ = Open(access, file);
}

// Opens (or keeps) the connection; mutex held.
sqlite3* Session::Open(Access access, const std::string* wanted) {
    static std::once_flag atfork;
    std::call_once(atfork, [] { pthread_atfork(BeforeFork, AfterForkInParent, AfterForkInChild); });

    const std::string file = wanted ? *wanted : paths::RegistryFile();
    Journals& j = Jn();
    if (Conn().db && Conn().file == file) {
        const auto now = Clock::now();
        if (access == Access::Read && now - Conn().checked < kReadCheckEvery) {
            sqlite3_busy_timeout(Conn().db, static_cast<int>(wait_.count()));
            return Conn().db;
        }
        Conn().checked = now;
        if (!HasMoved(Conn().db)) {
            sqlite3_busy_timeout(Conn().db, static_cast<int>(wait_.count()));
            return Conn().db;
        }
        Abandon();
        StartRetry();
    }
    Conn().Close();

    if (j.journalFile != file) {
        // Only tests move KORVEX_HOME; Close() flushes the queue before they do.
        if (!j.pending.Empty()) {
            AppendTrace(("settings store " + j.journalFile + ": dropped " +
                         std::to_string(j.pending.Size()) +
                         " queued writes, the store's path changed to " + file)
                            .c_str());
        }
        j = Journals{};
        j.journalFile = file;
    }

    sqlite3* db = nullptr;
    int rc =
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        SetLastError(file + ": cannot open: " + SqliteText(db, rc));
        Report(file, rc & 0xFF, LastError());
        sqlite3_close_v2(db);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, static_cast<int>(wait_.count()));
    std::string error;
    rc = RunSetup(db, deadline_, &error);
    if (rc != SQLITE_OK) {
        SetLastError(file + ": cannot use: " + (error.empty() ? SqliteText(db, rc) : error));
        if (IsBusy(rc)) {
            busy_ = true;
        } else {
            Report(file, rc & 0xFF, LastError());
        }
        sqlite3_close_v2(db);
        return nullptr;
    }
    Conn().db = db;
    Conn().file = file;
    Conn().id = Identify(file);
    Conn().wal = Identify(file + "-wal");
    Conn().shm = Identify(file + "-shm");
    Conn().checked = Clock::now();

    // A file other than the one the record went to, found on reopening (the file was replaced
    // while the connection was closed).
    if (!j.replaced && !j.record.Empty() && !(j.recordId == Conn().id)) {
        const size_t count = j.record.Size();
        Journal again = std::move(j.record);
        again.Add(j.pending);
        j.pending = std::move(again);
        j.record.Clear();
        AppendTrace(("settings store " + file +
                     " is another file than the one this process wrote to: writing again the " +
                     std::to_string(count) + " values this process saved")
                        .c_str());
        StartRetry();
    }
    j.replaced = false;
    if (!(j.recordId == Conn().id)) ForgetSnapshot();
    j.recordId = Conn().id;
    return db;
}

sqlite3_stmt* Session::Statement(Sql which) {
    if (!db_) return nullptr;
    auto& slot = Conn().statements[static_cast<size_t>(which)];
    if (!slot) {
        int rc = sqlite3_prepare_v3(db_, kSql[static_cast<size_t>(which)], -1,
                                    SQLITE_PREPARE_PERSISTENT, &slot, nullptr);
        if (rc != SQLITE_OK) {
            Fail(rc, "prepare");
            return nullptr;
        }
    }
    sqlite3_reset(slot);
    sqlite3_clear_bindings(slot);
    return slot;
}

int Session::Step(sqlite3_stmt* stmt) {
    for (;;) {
        int rc = sqlite3_step(stmt);
        if (!IsBusy(rc) || Clock::now() > deadline_) return rc;
        sqlite3_reset(stmt);
        std::this_thread::sleep_for(Millis(2));
    }
}

void Session::Fail(int rc, const char* what) {
    const std::string file = Conn().file;
    SetLastError(file + ": " + what + ": " + SqliteText(db_, rc));
    if (IsBusy(rc)) {
        busy_ = true;
        return;
    }
    busy_ = false;
    Report(file, rc & 0xFF, LastError());
    switch (rc & 0xFF) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_IOERR:
        case SQLITE_CANTOPEN:
        case SQLITE_READONLY:
            Conn().Close();
            db_ = nullptr;
            break;
        default:
            break;
    }
}

void Session::ReportBusy() {
    if (busy_) Report(Jn().journalFile, SQLITE_BUSY, LastError());
}

void CloseConnection() { Conn().Close(); }

Journal& Session::Pending() { return Jn().pending; }
Journal& Session::Record() { return Jn().record; }

}  // namespace korvex::store::detail

namespace korvex::store {

std::string LastError() { return std::string(detail::tLastError.text, detail::tLastError.size); }

void EchoFailuresToStandardError(bool on) { detail::gEcho = on; }

}  // namespace korvex::store
