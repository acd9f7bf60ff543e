#include "batch.h"

#include <map>
#include <mutex>
#include <utility>

#include "connection.h"
#include "korvex/store.h"

namespace korvex::store::detail {
namespace {

// A snapshot serves the batch's reads this long at most; the next read takes a new one. Bounds
// how old a value read inside a batch can be when something between its reads waits (a message
// box shown while a driver loads its settings).
constexpr Millis kSnapshotLife{2000};

using Values = std::map<std::pair<std::string, std::string>, std::string>;

struct Batch {
    int depth = 0;    // open batches (nested ones count)
    std::string key;  // the outermost batch's key
    bool loaded = false;
    Clock::time_point loadedAt;
    bool failed = false;  // the last snapshot could not be taken: reads go one by one a while
    Clock::time_point failedAt;
    Values values;  // the key's values and its subkeys' at loadedAt, with this process's writes

    void Drop() {
        loaded = false;
        values.clear();
    }
    void Reset() {
        Drop();
        failed = false;
    }
};

// Never destroyed, like the rest of the store's state.
Batch& B() {
    static auto* batch = new Batch;
    return *batch;
}

// `key` itself or one of its subkeys ("key\sub"); keys compare byte for byte.
bool Covers(const std::string& batchKey, std::string_view key) {
    return key.size() >= batchKey.size() && key.compare(0, batchKey.size(), batchKey) == 0 &&
           (key.size() == batchKey.size() || key[batchKey.size()] == '\\');
}

bool Fresh(const Batch& b, Clock::time_point now) {
    return b.loaded && now - b.loadedAt < kSnapshotLife;
}

// A queued write of the value answers first, as in a separate read.
int32_t Answer(const Batch& b, const Journal& queued, std::string_view key, std::string_view name,
               std::string* out) {
    std::pair<std::string, std::string> target{std::string(key), std::string(name)};
    if (!queued.Empty()) {
        if (auto write = queued.Find(target.first, target.second)) {
            if (!*write) return kMissing;
            *out = **write;
            return kOk;
        }
    }
    auto it = b.values.find(target);
    if (it == b.values.end()) return kMissing;
    *out = it->second;
    return kOk;
}

std::string Column(sqlite3_stmt* stmt, int index) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, index));
    const int bytes = sqlite3_column_bytes(stmt, index);
    return text ? std::string(text, static_cast<size_t>(bytes)) : std::string();
}

// Every value of the batch's key and subkeys in one statement, so one read transaction.
bool Load(Session& session, Batch& b) {
    b.Drop();
    sqlite3_stmt* stmt = session.Statement(Sql::Range);
    if (!stmt) return false;
    // Subkeys sort from key + '\' up to key + ']' (the next byte).
    const std::string first = b.key + '\\';
    const std::string last = b.key + ']';
    if (!BindText(stmt, 1, b.key) || !BindText(stmt, 2, first) || !BindText(stmt, 3, last)) {
        SetLastError("key too long");
        return false;
    }
    int rc;
    while ((rc = session.Step(stmt)) == SQLITE_ROW)
        b.values[{Column(stmt, 0), Column(stmt, 1)}] = Column(stmt, 2);
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE) {
        session.Fail(rc, "read");
        b.values.clear();
        return false;
    }
    b.loaded = true;
    b.loadedAt = Clock::now();
    return true;
}

void Apply(Batch& b, const Op& op) {
    if (!Covers(b.key, op.key)) return;
    switch (op.kind) {
        case Op::Kind::Set:
            b.values[{op.key, op.name}] = op.value;
            break;
        case Op::Kind::Delete:
            b.values.erase({op.key, op.name});
            break;
        case Op::Kind::DeleteKey: {
            auto it = b.values.lower_bound({op.key, std::string()});
            while (it != b.values.end() && it->first.first == op.key) it = b.values.erase(it);
            break;
        }
    }
}

}  // namespace

bool ReadBatched(std::string_view key, std::string_view name, std::string* out, int32_t* rc) {
    {
        std::lock_guard<std::mutex> lock(Mutex());
        const Batch& b = B();
        if (b.depth == 0 || !Covers(b.key, key)) return false;
        const auto now = Clock::now();
        if (b.failed && now - b.failedAt < kSnapshotLife) return false;
        // No file check due: nothing to ask the store.
        if (Fresh(b, now) && !FileCheckDue(now)) {
            SetLastError("");
            *rc = Answer(b, PendingLocked(), key, name, out);
            return true;
        }
    }
    // The session resolves the path and checks the file as a separate read would; a file found
    // replaced or another path closes the connection and drops the snapshot.
    Session session(kLongWait, Access::Read);
    Batch& b = B();
    if (b.depth == 0 || !Covers(b.key, key)) return false;
    // A store that cannot be opened now fails the read, whatever the snapshot holds.
    if (!session.Ok() || (!Fresh(b, Clock::now()) && !Load(session, b))) {
        b.failed = true;
        b.failedAt = Clock::now();
        return false;
    }
    *rc = Answer(b, session.Pending(), key, name, out);
    return true;
}

void SnapshotCommitted(const Journal& queued, const std::vector<Op>& ops) {
    Batch& b = B();
    if (!b.loaded) return;
    for (const Op& op : queued.Ops()) Apply(b, op);
    for (const Op& op : ops) Apply(b, op);
}

void ForgetSnapshot() { B().Drop(); }

void ForgetBatchInChild() { B() = Batch{}; }

}  // namespace korvex::store::detail

namespace korvex::store {

void BeginReadBatch(const std::string& key) {
    std::lock_guard<std::mutex> lock(detail::Mutex());
    detail::Batch& b = detail::B();
    if (b.depth++ == 0) {
        b.key = key;
        b.Reset();
    }
}

void EndReadBatch() {
    std::lock_guard<std::mutex> lock(detail::Mutex());
    detail::Batch& b = detail::B();
    if (b.depth == 0) return;
    if (--b.depth == 0) {
        b.key.clear();
        b.Reset();
    }
}

}  // namespace korvex::store
