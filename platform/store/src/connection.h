// The process's one SQLite connection to the settings store, and what the process keeps beside
// it: the writes queued behind another process's lock and the record of its committed writes
// (internal to korvex_store).
#pragma once

#include <sqlite3.h>
#include <sys/types.h>

#include <chrono>
#include <mutex>
#include <string>
#include <string_view>

#include "journal.h"

namespace korvex::store::detail {

// Prepared statements kept for the life of a connection.
enum class Sql {
    Get,
    Upsert,
    Delete,
    DeleteKey,
    Keys,
    Values,
    All,
    Begin,
    Commit,
    Rollback,
    Range,
    Count_
};

using Clock = std::chrono::steady_clock;
using Millis = std::chrono::milliseconds;

// How long a call waits for a lock another process holds: SaveValue briefly (a driver's event
// loop calls it), the retry thread shortly (it holds the store mutex meanwhile), every other call
// and the final flush at exit as long as SQLite's usual busy timeout.
inline constexpr Millis kBriefWait{40};
inline constexpr Millis kRetryWait{20};
inline constexpr Millis kLongWait{5000};

enum class Access { Read, Write };

// Holds the process-wide mutex for as long as it lives; opens the connection on demand. A write
// session first checks that the path still names the open file (a read session every 250 ms);
// when it does not, the connection is reopened on whatever the path names now and this process's
// committed writes are queued again.
class Session {
  public:
    // `file`: the store to use; paths::RegistryFile() when null.
    Session(Millis wait, Access access, const std::string* file = nullptr);
    ~Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // False when the store cannot be opened; LastError says why.
    bool Ok() const { return db_ != nullptr; }
    // The last failure was another process holding a lock past this session's wait.
    bool Busy() const { return busy_; }
    sqlite3* Db() const { return db_; }

    // The cached statement, reset and unbound; null on failure (LastError set).
    sqlite3_stmt* Statement(Sql which);
    // sqlite3_step, retried while the store is busy until the session's wait has passed.
    int Step(sqlite3_stmt* stmt);

    // Records a failed SQLite result: sets LastError (the file, `what`, SQLite's text) and
    // reports it once per kind; when the file looks damaged or gone, closes the connection so
    // that the next call opens it afresh. A busy result is only recorded (see ReportBusy).
    void Fail(int rc, const char* what);
    // Reports a busy failure that the caller gives up on.
    void ReportBusy();

    // Writes queued behind another process's lock, oldest first.
    Journal& Pending();
    // Writes this process committed to the open file since it first opened it.
    Journal& Record();

  private:
    sqlite3* Open(Access access, const std::string* file);

    std::unique_lock<std::mutex> lock_;
    Millis wait_;
    Clock::time_point deadline_;
    sqlite3* db_ = nullptr;
    bool busy_ = false;
};

void SetLastError(std::string_view text);

// Reports `text` on standard error and in tkl.log, once per (file, kind) in the life of the
// process; kind is SQLite's primary result code.
void Report(const std::string& file, int kind, const std::string& text);

// The store mutex, and the queue for those that hold it without a session (the retry thread).
std::mutex& Mutex();
Journal& PendingLocked();

// Closes the connection (mutex held); the next session opens it again.
void CloseConnection();

// The queue's retry thread (writes.cpp). Called with the store mutex held.
void StartRetry();
// In a forked child: the parent's queue and retry thread are not the child's.
void ForgetQueueInChild();
// The queue is being flushed for the last time (exit or library unload): nothing new queues.
bool Stopping();

// The file the queue and the record belong to (mutex held); "" before the first call.
std::string JournalFileLocked();

// Whether the next read session checks that the path still names the open file (mutex held):
// no connection, or the last check is kReadCheckEvery old.
bool FileCheckDue(Clock::time_point now);

// Binds text without copying it; false when it is too long for SQLite.
bool BindText(sqlite3_stmt* stmt, int index, std::string_view text);

}  // namespace korvex::store::detail
