// The current-user settings store (registry stand-in) and the link library's log.
//
// Key = the full path text ("Software\Vantaro\Korvex\KorvexRotator.Rotator\Default"), value name,
// text value, all UTF-8. Keys and names are compared exactly, byte for byte (case-sensitive).
//
// SQLite at paths::RegistryFile() in WAL mode: many processes read and write at once, every write
// is one transaction, and a process killed mid-write never leaves a half-written value; a value
// whose write committed survives a SIGKILL of the writer (a power cut may drop the last few
// commits, never corrupt the file).
//
// Another process holding the write lock: SaveValue waits about 40 ms, then queues the write in
// this process (the latest value per key and name, in order) and returns success. A background
// thread retries the queue every 150 ms until it is empty; every later write and Close() write it
// first; it is flushed, waiting up to 5 s, when the process exits normally or libtkl.so is
// unloaded. Reads and lists in this process see queued writes at once. A queued write is lost
// only when the process is killed (or calls _exit) before the lock is freed, or the lock is still
// held 5 s after exit began. Every other call waits up to 5 s for the lock, then fails.
//
// The file deleted or replaced under a running process: every write, and a read at most every
// 250 ms, checks that the path still names the open file. When it does not, the store is reopened
// on what the path names now (a new empty store when nothing), what this process has written
// since it first opened the store is written to it again, and tkl.log says so (the same when a
// reopen after Close() or a fork finds another file there). Values that only other processes
// wrote to the old file are lost unless those processes are running and do the same. Replacing
// the file while processes have it open stays hazardous: a process that opens it before the
// running ones notice may take pages from the old file's leftover -wal log.
//
// A damaged, unreadable or read-only store never crashes a caller: writes fail (they do not
// queue), reads fail too (a read-only file still answers them), and the file is left as it is.
// LastError names the file and gives SQLite's own text; each kind of failure is written once per
// process to standard error and to tkl.log.
//
// One connection per process, opened lazily by the first call and guarded by a mutex (calls are
// thread-safe). It is reopened when paths::RegistryFile() names another file than the open one
// (tests switch KORVEX_HOME; writes still queued for the old file are dropped then), and it never
// crosses fork(): it is closed just before a fork and opened again by the next call on either
// side; the child starts with an empty queue and record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace korvex::store {

// Results of ReadValue and SaveValue.
inline constexpr int32_t kOk = 0;
inline constexpr int32_t kMissing = 1;       // no such value (ReadValue only)
inline constexpr int32_t kBadArgument = -1;  // a null pointer
inline constexpr int32_t kStoreFailed = -2;  // store unreadable, damaged or not writable

// ReadFromRegHKCU semantics: 0 when the value exists, non-zero otherwise (missing, store
// unreadable, null arguments). Copies at most *length bytes of the value into buffer without
// splitting a UTF-8 character, NUL-terminating when room is left, and sets *length to the value's
// full length in bytes. A negative *length counts as 0. On failure buffer and *length are left
// as they were.
int32_t ReadValue(const char* path, const char* name, char* buffer, int32_t* length);

// SaveToRegHKCU semantics: 0 when committed or queued behind another process's lock (see above),
// non-zero on failure (null arguments, store not writable).
int32_t SaveValue(const char* path, const char* name, const char* value);

// Plain C++ access for the tools and tests. Values may hold any bytes, NUL included.
// Get: nullopt when the value is missing or the store cannot be read (LastError tells which).
std::optional<std::string> Get(const std::string& key, const std::string& name);
// Set: true when committed (after the queued writes).
bool Set(const std::string& key, const std::string& name, const std::string& value);
// Delete: true when a value was removed; false when there was none or the store failed.
bool Delete(const std::string& key, const std::string& name);
// Removes every value under exactly `key` (not under longer keys that start with it). Number
// removed, -1 on failure.
int DeleteKey(const std::string& key);
// Sorted by byte order; empty when the store cannot be read.
std::vector<std::string> ListKeys();
std::vector<std::pair<std::string, std::string>> ListValues(const std::string& key);

struct Entry {
    std::string key;
    std::string name;
    std::string value;
    bool operator==(const Entry&) const = default;
};
// Every value, sorted by key then name; nullopt when the store cannot be read.
std::optional<std::vector<Entry>> ListAll();
// Writes every entry in one transaction: all of them or none. True when committed.
bool SetMany(const std::vector<Entry>& entries);

// "ok" when SQLite's integrity check passes, else its findings or the reason it could not run.
std::string IntegrityCheck();
// True when the store can be written: a write is started and rolled back. False with LastError.
bool CheckWritable();

// Why the last call of this thread failed, "" after a success (a missing value is not a failure,
// nor a write queued behind another process's lock): "FILE: what: SQLite's text".
std::string LastError();
// Whether failures are also written to standard error (on by default); a program that shows
// LastError itself turns it off. tkl.log gets them either way.
void EchoFailuresToStandardError(bool on);

// Read batch: between BeginReadBatch(key) and EndReadBatch(), ReadValue and Get of a value under
// `key` or one of its subkeys ("key\sub") answer from one snapshot of those values, taken by
// one statement (one read transaction) at the first such read, instead of a transaction per
// read. A program reads its settings at start-up this way. Each read returns what a separate
// read returns, except that values other processes commit after the snapshot are not seen:
// this process's own writes (committed, or queued behind another process's lock) are; a file
// replaced or deleted is noticed as often as by separate reads (the snapshot is dropped with
// the connection); a snapshot older than 2 s is taken again at the next read; a store that
// cannot be read makes the batch's reads go one by one, failing as they would. Nothing is held
// in the store between reads (no lock, no open transaction): other processes write and
// checkpoint as usual. Process-wide (every thread's reads of the key); batches nest, and the
// outermost one's key counts. A batch ends with its EndReadBatch (an extra End does nothing)
// and never crosses fork(): the child starts outside any batch, the parent's goes on. A program
// that links this store beside libtkl.so (which has its own copy) has two connections to the
// file: writes through the other one count as another process's.
void BeginReadBatch(const std::string& key);
void EndReadBatch();

// A batch for the life of the object.
class ReadBatch {
  public:
    explicit ReadBatch(const std::string& key) { BeginReadBatch(key); }
    ~ReadBatch() { EndReadBatch(); }
    ReadBatch(const ReadBatch&) = delete;
    ReadBatch& operator=(const ReadBatch&) = delete;
};

// Writes the queue (waiting up to 5 s) and closes the connection; the next call opens it again.
// Used by tests between temporary homes.
void Close();
inline void ResetForTests() { Close(); }

// Appends one line "YYYY-MM-DD HH:MM:SS.mmm [pid program] text" (local time) to paths::LogFile()
// with a single append write, so that lines of concurrent processes never mix. Line breaks in
// `text` become spaces. A null text writes nothing; failures are ignored.
void AppendTrace(const char* text);

}  // namespace korvex::store
