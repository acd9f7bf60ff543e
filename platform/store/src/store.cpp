/*
 * Implements the public read, write and listing calls of the settings store on top of Session,
 * Commit and the pending Journal. Each call holds a Session, which holds the store mutex for its
 * lifetime, so the queue and the file are read consistently. Reads ask the batched layer first,
 * then the queue of writes held back by another process's lock, then the file. Listings merge the
 * queue over the file's rows. Writes go through Commit, which writes the queue before the new ops.
 * Only SaveValue, on a busy store, queues its write and starts the retry thread instead of
 * failing.
 */
#include "korvex/store.h"

#include <climits>
#include <cstring>
#include <map>
#include <string_view>

#include "batch.h"
#include "connection.h"
#include "writes.h"

namespace korvex::store {
namespace {

using detail::Access;
using detail::Op;
using detail::Outcome;
using detail::Session;
using detail::Sql;

bool Bind(sqlite3_stmt* stmt, int index, std::string_view text) {
    return detail::BindText(stmt, index, text);
}

// The copy uses the byte count, so embedded NUL bytes are kept; a NULL column gives an empty
// string.
std::string Column(sqlite3_stmt* stmt, int index) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, index));
    int bytes = sqlite3_column_bytes(stmt, index);
    return text ? std::string(text, static_cast<size_t>(bytes)) : std::string();
}

// kOk with the value in *out, kMissing, or kStoreFailed. A queued write of the value answers
// before the file (read your own writes).
int32_t Lookup(std::string_view key, std::string_view name, std::string* out) {
    // When ReadBatched reports an answer, that answer is returned as is; rc starts as kStoreFailed
    // in case it sets none.
    if (int32_t rc = kStoreFailed; detail::ReadBatched(key, name, out, &rc)) return rc;
    Session session(detail::kLongWait, Access::Read);
    // A queued Delete or DeleteKey answers kMissing even when the file still holds the value.
    if (!session.Pending().Empty()) {
        if (auto queued = session.Pending().Find(std::string(key), std::string(name))) {
            detail::SetLastError("");  // whatever opening the file said
            if (!*queued) return kMissing;
            *out = **queued;
            return kOk;
        }
    }
    sqlite3_stmt* stmt = session.Statement(Sql::Get);
    if (!stmt) return kStoreFailed;
    if (!Bind(stmt, 1, key) || !Bind(stmt, 2, name)) {
        detail::SetLastError("key or name too long");
        return kStoreFailed;
    }
    // Step keeps retrying while the store is busy, for up to kLongWait.
    int rc = session.Step(stmt);
    if (rc == SQLITE_ROW) {
        *out = Column(stmt, 0);
        // Resetting ends the cached statement's read before the session releases the mutex.
        sqlite3_reset(stmt);
        return kOk;
    }
    sqlite3_reset(stmt);
    if (rc == SQLITE_DONE) return kMissing;
    session.Fail(rc, "read");
    return kStoreFailed;
}

// Commits `ops` (after the queue) waiting as long as SQLite's busy timeout.
Outcome Write(const std::vector<Op>& ops, int* changes = nullptr) {
    Session session(detail::kLongWait, Access::Write);
    // Commit writes any queued writes first; changes receives the count from the last op.
    Outcome outcome = detail::Commit(session, ops, changes);
    // Unlike SaveValue, these callers do not queue, so a busy store is reported and the call
    // fails.
    if (outcome == Outcome::Busy) session.ReportBusy();
    return outcome;
}

// Steps a query to its end, handing each row to `row`; false on failure.
template <typename Row>
bool Query(Session& session, sqlite3_stmt* stmt, Row&& row) {
    if (!stmt) return false;
    int rc;
    while ((rc = session.Step(stmt)) == SQLITE_ROW) row(stmt);
    sqlite3_reset(stmt);
    if (rc == SQLITE_DONE) return true;
    session.Fail(rc, "list");
    return false;
}

// Every value with the queued writes applied; nullopt when the store cannot be read.
std::optional<std::vector<Entry>> All(Session& session) {
    std::vector<Entry> entries;
    if (!Query(session, session.Statement(Sql::All), [&](sqlite3_stmt* s) {
            entries.push_back(Entry{Column(s, 0), Column(s, 1), Column(s, 2)});
        }))
        return std::nullopt;
    if (session.Pending().Empty()) return entries;
    std::map<std::pair<std::string, std::string>, std::string> values;
    // The map orders entries by (key, name) and lets queued writes overwrite or erase file rows.
    // As a result, All returns sorted entries whenever the queue is not empty.
    for (auto& e : entries) values[{std::move(e.key), std::move(e.name)}] = std::move(e.value);
    session.Pending().ApplyTo(&values);
    entries.clear();
    for (auto& [target, value] : values)
        entries.push_back(Entry{target.first, target.second, std::move(value)});
    return entries;
}

// Where to cut `value` so that at most `room` bytes are kept and no UTF-8 sequence is split.
size_t CutPoint(std::string_view value, size_t room) {
    if (room >= value.size()) return value.size();
    size_t cut = room;
    // Back over continuation bytes (10xxxxxx) to the start of the character; at most three.
    for (int i = 0; i < 3 && cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80;
         ++i)
        --cut;
    return cut;
}

}  // namespace

int32_t ReadValue(const char* path, const char* name, char* buffer, int32_t* length) {
    if (!path || !name || !buffer || !length) return kBadArgument;
    std::string value;
    int32_t rc = Lookup(path, name, &value);
    if (rc != kOk) return rc;
    // A zero or negative *length means no room, so nothing is copied.
    size_t room = *length > 0 ? static_cast<size_t>(*length) : 0;
    size_t cut = CutPoint(value, room);
    std::memcpy(buffer, value.data(), cut);
    // A terminator is written only when there is room for it; a value that fills the buffer
    // exactly is left unterminated. *length then gets the full size, clamped to INT32_MAX, so the
    // caller can tell the value was cut.
    if (cut < room) buffer[cut] = '\0';
    *length = value.size() > static_cast<size_t>(INT32_MAX) ? INT32_MAX
                                                            : static_cast<int32_t>(value.size());
    return kOk;
}

int32_t SaveValue(const char* path, const char* name, const char* value) {
    if (!path || !name || !value) return kBadArgument;
    const Op op{Op::Kind::Set, path, name, value};
    // Once the process is exiting nothing flushes a queue any more: wait as long as Set.
    const bool stopping = detail::Stopping();
    // A brief wait keeps an event loop from blocking behind another process's lock.
    Session session(stopping ? detail::kLongWait : detail::kBriefWait, Access::Write);
    switch (detail::Commit(session, {op})) {
        case Outcome::Committed:
            return kOk;
        case Outcome::Busy:
            // While stopping, nothing would retry a queued write, so the call falls through and
            // fails.
            if (stopping) break;
            // The write is queued and the retry thread started. The call reports success and
            // clears the busy error, because the write will be retried later.
            session.Pending().Add(op);
            detail::StartRetry();
            detail::SetLastError("");
            return kOk;
        case Outcome::Failed:
            return kStoreFailed;
    }
    // Reached only for a busy store while the process is stopping.
    session.ReportBusy();
    return kStoreFailed;
}

std::optional<std::string> Get(const std::string& key, const std::string& name) {
    std::string value;
    if (Lookup(key, name, &value) != kOk) return std::nullopt;
    return value;
}

bool Set(const std::string& key, const std::string& name, const std::string& value) {
    return Write({Op{Op::Kind::Set, key, name, value}}) == Outcome::Committed;
}

bool Delete(const std::string& key, const std::string& name) {
    int changes = 0;
    // True only when a row was actually removed; deleting a value that does not exist gives false.
    return Write({Op{Op::Kind::Delete, key, name, {}}}, &changes) == Outcome::Committed &&
           changes > 0;
}

int DeleteKey(const std::string& key) {
    int changes = 0;
    // Gives -1 when the write fails; otherwise the number of rows removed, which can be 0.
    if (Write({Op{Op::Kind::DeleteKey, key, {}, {}}}, &changes) != Outcome::Committed) return -1;
    return changes;
}

std::vector<std::string> ListKeys() {
    std::vector<std::string> keys;
    Session session(detail::kLongWait, Access::Read);
    if (!session.Pending().Empty()) {
        // The queue may add or empty keys: derive them from every value.
        if (auto entries = All(session)) {
            for (const auto& e : *entries)
                if (keys.empty() || keys.back() != e.key) keys.push_back(e.key);
        }
        return keys;
    }
    if (!Query(session, session.Statement(Sql::Keys),
               [&](sqlite3_stmt* s) { keys.push_back(Column(s, 0)); }))
        keys.clear();
    return keys;
}

std::vector<std::pair<std::string, std::string>> ListValues(const std::string& key) {
    std::vector<std::pair<std::string, std::string>> values;
    Session session(detail::kLongWait, Access::Read);
    if (!session.Pending().Empty()) {
        if (auto entries = All(session)) {
            for (auto& e : *entries)
                if (e.key == key) values.emplace_back(std::move(e.name), std::move(e.value));
        }
        return values;
    }
    sqlite3_stmt* stmt = session.Statement(Sql::Values);
    // A key too long to bind gives an empty list; a null stmt makes Query return false.
    if (stmt && !Bind(stmt, 1, key)) return values;
    if (!Query(session, stmt,
               [&](sqlite3_stmt* s) { values.emplace_back(Column(s, 0), Column(s, 1)); }))
        values.clear();
    return values;
}

std::optional<std::vector<Entry>> ListAll() {
    Session session(detail::kLongWait, Access::Read);
    return All(session);
}

bool SetMany(const std::vector<Entry>& entries) {
    std::vector<Op> ops;
    ops.reserve(entries.size());
    for (const Entry& e : entries) ops.push_back(Op{Op::Kind::Set, e.key, e.name, e.value});
    return Write(ops) == Outcome::Committed;
}

bool CheckWritable() {
    // Tests whether the store can be written by taking the write lock and rewriting the header's
    // user version. The change is never committed.
    Session session(detail::kLongWait, Access::Write);
    if (!session.Ok()) return false;
    sqlite3* db = session.Db();
    int version = 0;
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &stmt, nullptr);
    if (rc == SQLITE_OK && (rc = session.Step(stmt)) == SQLITE_ROW) {
        version = sqlite3_column_int(stmt, 0);
        // A row means the read succeeded, so rc is normalised to SQLITE_OK for the probe below.
        rc = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    // Setting the header's user version to what it is: a write SQLite refuses as it would any
    // other, rolled back at once.
    if (rc == SQLITE_OK) {
        const std::string probe =
            "BEGIN IMMEDIATE; PRAGMA user_version = " + std::to_string(version) + ";";
        rc = sqlite3_exec(db, probe.c_str(), nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) session.Fail(rc, "write check");
    // Fail may have closed the connection, hence the Ok check before rolling back the still-open
    // transaction.
    if (session.Ok() && !sqlite3_get_autocommit(db))
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return rc == SQLITE_OK;
}

// Returns the check's rows joined by newlines, or LastError when the store cannot be opened or the
// check fails.
std::string IntegrityCheck() {
    Session session(detail::kLongWait, Access::Read);
    if (!session.Ok()) return LastError();
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(session.Db(), "PRAGMA integrity_check", -1, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        session.Fail(rc, "integrity check");
        return LastError();
    }
    std::string findings;
    while ((rc = session.Step(stmt)) == SQLITE_ROW) {
        if (!findings.empty()) findings += '\n';
        findings += Column(stmt, 0);
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) {
        session.Fail(rc, "integrity check");
        return LastError();
    }
    return findings;
}

}  // namespace korvex::store
