// Reads inside a read batch: the same answers as separate reads, one snapshot, nothing held
// against other processes, and no batch leaking into a forked child.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "korvex/paths.h"
#include "korvex/store.h"
#include "korvex/testing/WaitUntil.h"
#include "store_faults.h"
#include "temp_home.h"

namespace store = korvex::store;
namespace fs = std::filesystem;
using korvex::test::FileValue;
using korvex::test::LockHolder;
using korvex::testing::WaitUntil;
using namespace std::chrono_literals;

namespace {

const std::string kKey = "Software\\Vantaro\\Korvex\\KorvexRotator.Rotator";
const std::string kSub = kKey + "\\Default";
// Starts like the batch's key without being one of its subkeys.
const std::string kSibling = kKey + "X";

// One read as a caller sees it.
struct Read {
    std::string key, name;
    int32_t rc = 0;
    std::string value;  // what reached the buffer
    int32_t length = 0;
    std::string error;
    bool operator==(const Read& o) const {
        return key == o.key && name == o.name && rc == o.rc && value == o.value &&
               length == o.length && error == o.error;
    }
};

void PrintTo(const Read& r, std::ostream* os) {
    *os << r.key << "|" << r.name << " rc " << r.rc << " '" << r.value << "' (" << r.length
        << ") error '" << r.error << "'";
}

Read ReadOne(const std::string& key, const std::string& name) {
    std::array<char, 16> buffer{};  // small: long values are cut as usual
    Read r;
    r.key = key;
    r.name = name;
    r.length = static_cast<int32_t>(buffer.size());
    r.rc = store::ReadValue(key.c_str(), name.c_str(), buffer.data(), &r.length);
    if (r.rc == store::kOk) {
        r.value.assign(buffer.data(),
                       std::min<size_t>(buffer.size(), static_cast<size_t>(r.length)));
    }
    r.error = store::LastError();
    return r;
}

std::vector<Read> ReadAll(const std::vector<std::pair<std::string, std::string>>& targets) {
    std::vector<Read> reads;
    for (const auto& [key, name] : targets) reads.push_back(ReadOne(key, name));
    return reads;
}

std::string Value(const std::string& key, const std::string& name) {
    return store::Get(key, name).value_or("(none)");
}

// Writes `value` through a connection of its own that waits for no lock (busy timeout 0), then
// runs a truncating checkpoint, which needs every reader of the log gone. SQLite sees the locks
// of this process's other connections as it sees another process's. 0 when both went through.
int WriteAndCheckpoint(const std::string& file, const std::string& key, const std::string& name,
                       const std::string& value) {
    sqlite3* db = nullptr;
    int result = 1;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 0);
        const std::string sql = "INSERT INTO settings VALUES('" + key + "','" + name + "','" +
                                value + "') ON CONFLICT(key, name) DO UPDATE SET value = '" +
                                value + "'";
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            result = 2;
        } else {
            result = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr,
                                               nullptr) == SQLITE_OK
                         ? 0
                         : 3;
        }
    }
    sqlite3_close_v2(db);
    return result;
}

// Another process that runs WriteAndCheckpoint when asked. Forked at construction: a fork
// closes this process's store connection, so it must come before what a test watches.
class OtherProcess {
  public:
    explicit OtherProcess(std::string file) : file_(std::move(file)) {
        int ask[2], answer[2];
        if (pipe(ask) != 0 || pipe(answer) != 0) return;
        std::fflush(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            close(ask[1]);
            close(answer[0]);
            char request[512];
            ssize_t n;
            while ((n = read(ask[0], request, sizeof request)) > 0) {
                const std::string text(request, static_cast<size_t>(n));
                const size_t a = text.find('\n'), b = text.find('\n', a + 1);
                const char rc = static_cast<char>(WriteAndCheckpoint(
                    file_, text.substr(0, a), text.substr(a + 1, b - a - 1), text.substr(b + 1)));
                if (write(answer[1], &rc, 1) != 1) break;
            }
            _exit(0);
        }
        close(ask[0]);
        close(answer[1]);
        ask_ = ask[1];
        answer_ = answer[0];
    }
    ~OtherProcess() {
        close(ask_);
        close(answer_);
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
    }
    OtherProcess(const OtherProcess&) = delete;
    OtherProcess& operator=(const OtherProcess&) = delete;

    int Write(const std::string& key, const std::string& name, const std::string& value) {
        const std::string request = key + "\n" + name + "\n" + value;
        char rc = -1;
        if (write(ask_, request.data(), request.size()) != static_cast<ssize_t>(request.size()) ||
            read(answer_, &rc, 1) != 1)
            return -1;
        return rc;
    }

  private:
    std::string file_;
    pid_t pid_ = -1;
    int ask_ = -1, answer_ = -1;
};

std::string Garbage(size_t size) {
    std::mt19937 random(99);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
    return bytes;
}

const std::vector<std::pair<std::string, std::string>> kTargets = {
    {kKey, "Position"}, {kKey, "Name"},      {kKey, "Missing"}, {kKey, "Long"},
    {kSub, "Position"}, {kSub, "Missing"},   {kSibling, "C"},   {kKey + "\\", "Odd"},
    {kKey, "Queued"},   {kKey, "FromOther"}, {"Elsewhere", "E"}};

struct StoreState {
    const char* label;
    // Prepares the store; may keep something alive until the reads are done.
    std::function<std::shared_ptr<void>(const std::string& file)> make;
};

void SaveTheValues() {
    ASSERT_TRUE(store::SetMany({{kKey, "Position", "120"},
                                {kKey, "Name", "Ñandú"},
                                {kKey, "Long", std::string(40, 'L')},
                                {kSub, "Position", "7"},
                                {kSibling, "C", "sibling"},
                                {kKey + "\\", "Odd", "empty subkey"},
                                {"Elsewhere", "E", "e"}}));
}

class ReadBatchTest : public TempHome {};
class BatchedReadsTest : public TempHome, public ::testing::WithParamInterface<StoreState> {};

// Every read of the list inside a batch answers exactly what it answers outside one: result,
// value (cut to the buffer), full length and LastError.
TEST_P(BatchedReadsTest, AnswerAsSeparateReads) {
    const std::string file = korvex::paths::RegistryFile();
    auto keep = GetParam().make(file);
    const std::vector<Read> separate = ReadAll(kTargets);
    store::BeginReadBatch(kKey);
    const std::vector<Read> batched = ReadAll(kTargets);
    const std::vector<Read> again = ReadAll(kTargets);  // from the snapshot taken by the first
    store::EndReadBatch();
    EXPECT_EQ(batched, separate);
    EXPECT_EQ(again, separate);
}

INSTANTIATE_TEST_SUITE_P(
    States, BatchedReadsTest,
    ::testing::Values(
        StoreState{"Empty", [](const std::string&) { return nullptr; }},
        StoreState{"PresentAndMissing",
                   [](const std::string&) {
                       SaveTheValues();
                       return nullptr;
                   }},
        // Written by another process before the batch begins, this one's connection open.
        StoreState{"WrittenByAnotherProcess",
                   [](const std::string& file) {
                       SaveTheValues();
                       OtherProcess other(file);
                       EXPECT_EQ(other.Write(kKey, "FromOther", "o"), 0);
                       return nullptr;
                   }},
        // Another process holds the write lock: this one's saves are queued and read back.
        StoreState{"QueuedBehindALock",
                   [](const std::string& file) -> std::shared_ptr<void> {
                       SaveTheValues();
                       auto lock = std::make_shared<LockHolder>(file);
                       EXPECT_TRUE(lock->Held());
                       EXPECT_EQ(store::SaveValue(kKey.c_str(), "Queued", "q"), store::kOk);
                       EXPECT_EQ(store::SaveValue(kKey.c_str(), "Position", "121"), store::kOk);
                       EXPECT_EQ(FileValue(file, kKey, "Position"), "120") << "not queued";
                       return lock;
                   }},
        StoreState{"Garbage",
                   [](const std::string& file) {
                       std::ofstream(file, std::ios::binary) << Garbage(64 * 1024);
                       store::Close();
                       return nullptr;
                   }},
        // Only some pages damaged: reads of values on intact pages still succeed one by one.
        StoreState{"OnePageDamaged",
                   [](const std::string& file) {
                       SaveTheValues();
                       for (int i = 0; i < 200; ++i)
                           EXPECT_TRUE(store::Set(kKey, "V" + std::to_string(i), "v"));
                       store::Close();  // checkpoints the log into the file and removes it
                       const size_t size = fs::file_size(file);
                       EXPECT_GT(size, 4u * 4096);
                       std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
                       out.seekp(static_cast<std::streamoff>(size - 4096));
                       const std::string bytes = Garbage(4096);
                       out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
                       return nullptr;
                   }}),
    [](const ::testing::TestParamInfo<StoreState>& info) { return info.param.label; });

// What this process writes inside a batch is read back at once, whichever way it was written,
// and a write queued behind a lock stays read back after the queue reaches the file.
TEST_F(ReadBatchTest, OwnWritesInsideTheBatchAreSeen) {
    const std::string file = korvex::paths::RegistryFile();
    SaveTheValues();
    ASSERT_TRUE(store::Set(kSub, "Gone", "1"));
    store::ReadBatch batch(kKey);
    ASSERT_EQ(Value(kKey, "Position"), "120");  // the snapshot is taken

    ASSERT_EQ(store::SaveValue(kKey.c_str(), "Position", "130"), store::kOk);
    ASSERT_TRUE(store::Set(kKey, "New", "n"));
    ASSERT_TRUE(store::Delete(kKey, "Name"));
    ASSERT_EQ(store::DeleteKey(kSub), 2);
    EXPECT_EQ(Value(kKey, "Position"), "130");
    EXPECT_EQ(Value(kKey, "New"), "n");
    EXPECT_EQ(Value(kKey, "Name"), "(none)");
    EXPECT_EQ(Value(kSub, "Position"), "(none)");
    EXPECT_EQ(Value(kSub, "Gone"), "(none)");

    {
        LockHolder lock(file);
        ASSERT_TRUE(lock.Held());
        ASSERT_EQ(store::SaveValue(kKey.c_str(), "Position", "140"), store::kOk);
        EXPECT_EQ(Value(kKey, "Position"), "140");
    }
    ASSERT_TRUE(WaitUntil([&] { return FileValue(file, kKey, "Position") == "140"; }, 3000));
    EXPECT_EQ(Value(kKey, "Position"), "140");
}

// Once the snapshot is taken, another process writes and runs a truncating checkpoint without
// waiting a moment (nothing of the batch is held in the store); the batch keeps reading its
// snapshot, and the next read after the batch sees the write.
TEST_F(ReadBatchTest, AnotherProcessWritesAndCheckpointsWhileABatchIsOpen) {
    const std::string file = korvex::paths::RegistryFile();
    SaveTheValues();
    OtherProcess other(file);
    store::BeginReadBatch(kKey);
    ASSERT_EQ(Value(kKey, "Position"), "120");

    EXPECT_EQ(other.Write(kKey, "Position", "999"), 0);
    EXPECT_EQ(WriteAndCheckpoint(file, kKey, "Name", "same process, other connection"), 0);
    EXPECT_EQ(FileValue(file, kKey, "Position"), "999");
    EXPECT_EQ(Value(kKey, "Position"), "120") << "one snapshot for the batch";

    store::EndReadBatch();
    EXPECT_EQ(Value(kKey, "Position"), "999");
}

// A batch's extra end does nothing; an inner batch ends with the outer one only.
TEST_F(ReadBatchTest, NestedBatchesEndWithTheOutermost) {
    const std::string file = korvex::paths::RegistryFile();
    SaveTheValues();
    store::EndReadBatch();  // none open: nothing happens
    store::BeginReadBatch(kKey);
    store::BeginReadBatch(kSub);
    ASSERT_EQ(Value(kKey, "Position"), "120");
    ASSERT_EQ(WriteAndCheckpoint(file, kKey, "Position", "5"), 0);
    store::EndReadBatch();
    EXPECT_EQ(Value(kKey, "Position"), "120") << "the outer batch still reads its snapshot";
    store::EndReadBatch();
    EXPECT_EQ(Value(kKey, "Position"), "5");
    store::EndReadBatch();
    EXPECT_EQ(Value(kKey, "Position"), "5");
}

// A child forked inside a batch reads the store as it is; the parent's batch goes on.
TEST_F(ReadBatchTest, ForkedChildStartsOutsideTheBatch) {
    const std::string file = korvex::paths::RegistryFile();
    SaveTheValues();
    store::ReadBatch batch(kKey);
    ASSERT_EQ(Value(kKey, "Position"), "120");
    ASSERT_EQ(WriteAndCheckpoint(file, kKey, "Position", "300"), 0);

    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const bool fresh = Value(kKey, "Position") == "300";
        const bool again = WriteAndCheckpoint(file, kKey, "Position", "301") == 0 &&
                           Value(kKey, "Position") == "301";
        _exit(fresh && again ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child read a snapshot";
    EXPECT_EQ(Value(kKey, "Position"), "120") << "the fork ended the parent's batch";
}

// A store that cannot be opened again (here its folder became writable by others, so it is
// refused) fails the batch's reads as it fails separate ones, snapshot or not: the fork of a
// child closed the connection that took the snapshot.
TEST_F(ReadBatchTest, StoreThatCannotBeReopenedFailsTheReads) {
    SaveTheValues();
    store::ReadBatch batch(kKey);
    ASSERT_EQ(Value(kKey, "Position"), "120");
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) _exit(0);
    ASSERT_EQ(waitpid(pid, nullptr, 0), pid);

    ASSERT_EQ(chmod(home_.c_str(), 0777), 0);
    const Read r = ReadOne(kKey, "Position");
    ASSERT_EQ(chmod(home_.c_str(), 0700), 0);
    EXPECT_EQ(r.rc, store::kStoreFailed);
    EXPECT_NE(r.error, "");
}

// The file replaced under the process is noticed inside a batch as soon as a separate read
// notices it: the batch then reads the new file, with this process's writes written again.
TEST_F(ReadBatchTest, ReplacedFileIsReadAfterTheUsualCheck) {
    const std::string file = korvex::paths::RegistryFile();
    SaveTheValues();
    store::ReadBatch batch(kKey);
    ASSERT_EQ(Value(kKey, "Foreign"), "(none)");

    const std::string other = file + ".other";
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
        const std::string sql =
            "PRAGMA journal_mode=WAL; CREATE TABLE settings(key TEXT NOT NULL, name TEXT NOT NULL,"
            " value TEXT NOT NULL, PRIMARY KEY(key, name)) WITHOUT ROWID;"
            " INSERT INTO settings VALUES('" +
            kKey + "', 'Foreign', 'f'), ('" + kKey + "', 'Position', '55');";
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    ASSERT_EQ(std::rename(other.c_str(), file.c_str()), 0);
    std::this_thread::sleep_for(300ms);  // the next read checks the file
    EXPECT_EQ(Value(kKey, "Foreign"), "f");
    EXPECT_EQ(Value(kKey, "Position"), "120");
    EXPECT_EQ(Value(kKey, "Name"), "Ñandú");
}

}  // namespace
