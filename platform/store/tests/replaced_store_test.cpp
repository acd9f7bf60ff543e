// The store file deleted, or another put in its place, while this process has it open.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "korvex/paths.h"
#include "korvex/store.h"
#include "korvex/testing/WaitUntil.h"
#include "store_faults.h"
#include "temp_home.h"

namespace store = korvex::store;
namespace fs = std::filesystem;
using korvex::test::FileEntries;
using korvex::test::FileValue;
using korvex::testing::WaitUntil;
using namespace std::chrono_literals;

namespace {

constexpr const char* kKey = "Software\\Vantaro\\Korvex\\KorvexRotator.Rotator";
const std::string kSub = std::string(kKey) + "\\Default";

// Another store, as a backup restored by hand would be: written and closed by another program.
void MakeStore(const std::string& file, const std::vector<store::Entry>& entries) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    std::string sql =
        "PRAGMA journal_mode=WAL; CREATE TABLE settings(key TEXT NOT NULL, name TEXT NOT NULL,"
        " value TEXT NOT NULL, PRIMARY KEY(key, name)) WITHOUT ROWID;";
    for (const auto& e : entries)
        sql += "INSERT INTO settings VALUES('" + e.key + "','" + e.name + "','" + e.value + "');";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// What the restored backup holds: a value of its own, and values this process deletes.
const std::vector<store::Entry> kBackup = {
    {kKey, "Foreign", "f"}, {kKey, "Gone", "stale"}, {kSub, "Old", "z"}};

void RenameBackupOver(const std::string& file) {
    const std::string backup = file + ".backup";
    MakeStore(backup, kBackup);
    ASSERT_EQ(std::rename(backup.c_str(), file.c_str()), 0);
}

int TraceLinesWith(const std::string& text) {
    std::ifstream in(korvex::paths::LogFile());
    int count = 0;
    for (std::string line; std::getline(in, line);) count += line.find(text) != std::string::npos;
    return count;
}

struct Replacement {
    const char* label;
    std::function<void(const std::string& file)> apply;
    bool backup;  // the file now there is kBackup
};

class ReplacedStoreTest : public TempHome, public ::testing::WithParamInterface<Replacement> {};

// Writes of this process made before and after the replacement all end up in the file the path
// names (as the next start reads it), over whatever that file held.
TEST_P(ReplacedStoreTest, EveryWriteOfThisProcessLandsInTheFileThePathNames) {
    const std::string file = korvex::paths::RegistryFile();
    ASSERT_EQ(store::SaveValue(kKey, "A", "1"), store::kOk);
    ASSERT_EQ(store::SaveValue(kKey, "B", "0"), store::kOk);
    ASSERT_EQ(store::SaveValue(kKey, "B", "2"), store::kOk);
    ASSERT_TRUE(store::Set(kKey, "Gone", "x"));
    ASSERT_TRUE(store::Delete(kKey, "Gone"));
    ASSERT_TRUE(store::SetMany({{kSub, "Old", "1"}, {kSub, "Other", "2"}}));
    ASSERT_EQ(store::DeleteKey(kSub), 2);
    ASSERT_TRUE(store::Set(kSub, "After", "y"));

    GetParam().apply(file);
    ASSERT_EQ(store::SaveValue(kKey, "C", "3"), store::kOk) << store::LastError();

    std::vector<store::Entry> expected = {
        {kKey, "A", "1"}, {kKey, "B", "2"}, {kKey, "C", "3"}, {kSub, "After", "y"}};
    if (GetParam().backup) expected.insert(expected.begin(), {kKey, "Foreign", "f"});
    std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) {
        return std::tie(a.key, a.name) < std::tie(b.key, b.name);
    });
    EXPECT_EQ(FileEntries(file), expected);
    EXPECT_EQ(store::ListAll(), expected);
    EXPECT_EQ(TraceLinesWith("replaced or deleted while open"), 1);
    EXPECT_EQ(store::IntegrityCheck(), "ok");

    store::Close();
    EXPECT_EQ(FileEntries(file), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ReplacedStoreTest,
    ::testing::Values(Replacement{"AllFilesDeleted",
                                  [](const std::string& file) {
                                      for (const char* suffix : {"", "-wal", "-shm"})
                                          ASSERT_TRUE(fs::remove(file + suffix)) << suffix;
                                  },
                                  false},
                      // The old log and index are left behind: the new file must not take them.
                      Replacement{"DatabaseFileDeleted",
                                  [](const std::string& file) { ASSERT_TRUE(fs::remove(file)); },
                                  false},
                      Replacement{"BackupRenamedOver", RenameBackupOver, true}),
    [](const ::testing::TestParamInfo<Replacement>& info) { return info.param.label; });

using ReplacedStoreReadTest = TempHome;

// A process that only reads notices too, and its earlier writes reach the new file without a
// further write.
TEST_F(ReplacedStoreReadTest, ReadsFollowTheNewFileAndEarlierWritesReachIt) {
    const std::string file = korvex::paths::RegistryFile();
    ASSERT_EQ(store::SaveValue(kKey, "A", "1"), store::kOk);
    RenameBackupOver(file);

    EXPECT_TRUE(WaitUntil([] { return store::Get(kKey, "Foreign") == "f"; }, 2000));
    EXPECT_EQ(store::Get(kKey, "A"), "1");
    EXPECT_TRUE(WaitUntil([&] { return FileValue(file, kKey, "A") == "1"; }, 2000));
    EXPECT_EQ(FileValue(file, kKey, "Foreign"), "f");
}

}  // namespace
