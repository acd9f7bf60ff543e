#include "writes.h"

#include <atomic>
#include <condition_variable>
#include <string>
#include <system_error>
#include <thread>

#include "batch.h"
#include "korvex/store.h"

namespace korvex::store::detail {
namespace {

// How often the retry thread tries the queue while another process holds the lock.
constexpr Millis kRetryEvery{150};

// The retry thread; guarded by the store mutex. Never destroyed, for the flush at exit.
struct Retry {
    std::thread* thread = nullptr;
    bool running = false;
    std::condition_variable* wake = new std::condition_variable;
};
Retry& R() {
    static auto* retry = new Retry;
    return *retry;
}
std::atomic<bool> gStopping{false};

// Runs one write; false on failure (LastError set).
bool Apply(Session& session, const Op& op, int* changes) {
    const Sql which = op.kind == Op::Kind::Set      ? Sql::Upsert
                      : op.kind == Op::Kind::Delete ? Sql::Delete
                                                    : Sql::DeleteKey;
    sqlite3_stmt* stmt = session.Statement(which);
    if (!stmt) return false;
    bool bound = BindText(stmt, 1, op.key);
    if (op.kind != Op::Kind::DeleteKey) bound = bound && BindText(stmt, 2, op.name);
    if (op.kind == Op::Kind::Set) bound = bound && BindText(stmt, 3, op.value);
    if (!bound) {
        SetLastError("key, name or value too long");
        return false;
    }
    int rc = session.Step(stmt);
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE) {
        session.Fail(rc, op.kind == Op::Kind::Set ? "write" : "delete");
        return false;
    }
    if (changes) *changes = sqlite3_changes(session.Db());
    return true;
}

// Runs a statement without rows (BEGIN, COMMIT); false on failure (LastError set).
bool Run(Session& session, Sql which, const char* what) {
    sqlite3_stmt* stmt = session.Statement(which);
    if (!stmt) return false;
    int rc = session.Step(stmt);
    sqlite3_reset(stmt);
    if (rc == SQLITE_DONE) return true;
    session.Fail(rc, what);
    return false;
}

// Tries the queue every kRetryEvery until it is empty or the process stops.
void RetryLoop() {
    Retry& retry = R();
    std::unique_lock<std::mutex> lock(Mutex());
    while (!gStopping && !PendingLocked().Empty()) {
        retry.wake->wait_for(lock, kRetryEvery);
        if (gStopping || PendingLocked().Empty()) break;
        const std::string file = JournalFileLocked();
        lock.unlock();
        {
            Session session(kRetryWait, Access::Write, &file);
            if (!session.Pending().Empty()) Commit(session, {});
        }
        lock.lock();
    }
    retry.running = false;
}

}  // namespace

Outcome Commit(Session& session, const std::vector<Op>& ops, int* changes) {
    if (!session.Ok()) return session.Busy() ? Outcome::Busy : Outcome::Failed;
    Journal& pending = session.Pending();
    // One write alone is its own transaction.
    const bool single = pending.Empty() && ops.size() == 1;
    bool ok = single || Run(session, Sql::Begin, "begin");
    if (ok) {
        for (const Op& op : pending.Ops())
            if (!(ok = Apply(session, op, nullptr))) break;
    }
    if (ok) {
        for (const Op& op : ops)
            if (!(ok = Apply(session, op, changes))) break;
    }
    if (ok && !single) ok = Run(session, Sql::Commit, "commit");
    if (ok) {
        SnapshotCommitted(pending, ops);
        session.Record().Add(pending);
        for (const Op& op : ops) session.Record().Add(op);
        pending.Clear();
        return Outcome::Committed;
    }
    // The connection is gone after a damaged-file failure; closing it rolled back already.
    if (session.Ok() && !sqlite3_get_autocommit(session.Db())) {
        const std::string error = LastError();
        if (sqlite3_stmt* rollback = session.Statement(Sql::Rollback)) {
            sqlite3_step(rollback);
            sqlite3_reset(rollback);
        }
        SetLastError(error);
    }
    return session.Busy() ? Outcome::Busy : Outcome::Failed;
}

void StartRetry() {
    Retry& retry = R();
    if (retry.running || gStopping || PendingLocked().Empty()) return;
    if (retry.thread) {
        // It has left its loop (running is false) and only returns.
        retry.thread->join();
        delete retry.thread;
        retry.thread = nullptr;
    }
    try {
        retry.thread = new std::thread(RetryLoop);
        retry.running = true;
    } catch (const std::system_error&) {
        // No thread: the queue is still tried before each write and flushed at Close and exit.
    }
}

void ForgetQueueInChild() {
    // The parent's thread does not exist here; its objects may be mid-use: leave them.
    Retry& retry = R();
    retry.thread = nullptr;
    retry.running = false;
    retry.wake = new std::condition_variable;
}

bool Stopping() { return gStopping; }

}  // namespace korvex::store::detail

namespace korvex::store {

using detail::Session;

void Close() {
    std::string file;
    {
        std::lock_guard<std::mutex> lock(detail::Mutex());
        if (detail::PendingLocked().Empty()) {
            detail::CloseConnection();
            return;
        }
        file = detail::JournalFileLocked();
    }
    Session session(detail::kLongWait, detail::Access::Write, &file);
    if (detail::Commit(session, {}) != detail::Outcome::Committed) {
        session.ReportBusy();
        AppendTrace(("settings store " + file + ": " + std::to_string(session.Pending().Size()) +
                     " queued writes could not be written yet: " + LastError())
                        .c_str());
    }
    detail::CloseConnection();
}

namespace {

// At exit, or when libtkl.so is unloaded: stop the retry thread (its code goes with the
// library) and flush the queue with the long wait.
struct FlushAtExit {
    ~FlushAtExit() {
        std::thread* thread = nullptr;
        {
            std::lock_guard<std::mutex> lock(detail::Mutex());
            detail::gStopping = true;
            thread = detail::R().thread;
            detail::R().thread = nullptr;
            detail::R().wake->notify_all();
        }
        if (thread) {
            thread->join();
            delete thread;
        }
        Close();
    }
} gFlushAtExit;

}  // namespace

}  // namespace korvex::store
