// Another process holding the store's write lock while this one saves.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "korvex/paths.h"
#include "korvex/store.h"
#include "korvex/testing/WaitUntil.h"
#include "store_faults.h"
#include "temp_home.h"

namespace store = korvex::store;
using korvex::test::FileValue;
using korvex::test::LockHolder;
using korvex::testing::WaitUntil;
using namespace std::chrono_literals;

namespace {

constexpr const char* kKey = "Software\\Vantaro\\Korvex\\KorvexRotator.Rotator";

using LockedStoreTest = TempHome;

std::string ReadWhole(const char* key, const char* name) {
    std::array<char, 256> buffer{};
    int32_t length = static_cast<int32_t>(buffer.size());
    if (store::ReadValue(key, name, buffer.data(), &length) != store::kOk) return "(failed)";
    return std::string(buffer.data(), static_cast<size_t>(length));
}

// The saves return at once, the process reads what it saved, and the values reach the file (the
// latest per name) once the lock is gone, without a further call.
TEST_F(LockedStoreTest, SavesQueueBehindTheLockAndLandWhenItIsFreed) {
    const std::string file = korvex::paths::RegistryFile();
    ASSERT_EQ(store::SaveValue(kKey, "Position", "1"), store::kOk);
    LockHolder lock(file);
    ASSERT_TRUE(lock.Held());

    const std::vector<std::pair<const char*, const char*>> saves = {
        {"Position", "2"}, {"Name", "Ñandú"}, {"Position", "3"}};
    for (const auto& [name, value] : saves) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(store::SaveValue(kKey, name, value), store::kOk) << name;
        EXPECT_LT(std::chrono::steady_clock::now() - start, 200ms) << name;
        EXPECT_EQ(store::LastError(), "");
    }
    EXPECT_EQ(ReadWhole(kKey, "Position"), "3");
    EXPECT_EQ(store::Get(kKey, "Name"), "Ñandú");
    using Values = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(store::ListValues(kKey), (Values{{"Name", "Ñandú"}, {"Position", "3"}}));
    EXPECT_EQ(FileValue(file, kKey, "Position"), "1") << "written through the other's lock";

    lock.Release();
    EXPECT_TRUE(WaitUntil([&] { return FileValue(file, kKey, "Position") == "3"; }, 3000));
    EXPECT_EQ(FileValue(file, kKey, "Name"), "Ñandú");
}

// A write made after the lock is freed lands after the queued ones, whoever writes them first.
TEST_F(LockedStoreTest, LaterWriteLandsAfterTheQueue) {
    const std::string file = korvex::paths::RegistryFile();
    ASSERT_EQ(store::SaveValue(kKey, "Position", "1"), store::kOk);
    LockHolder lock(file);
    ASSERT_TRUE(lock.Held());
    ASSERT_EQ(store::SaveValue(kKey, "Position", "2"), store::kOk);
    ASSERT_EQ(store::SaveValue(kKey, "Marker", "queued"), store::kOk);
    lock.Release();

    ASSERT_TRUE(store::Set(kKey, "Position", "4"));
    EXPECT_TRUE(WaitUntil([&] { return FileValue(file, kKey, "Marker") == "queued"; }, 3000));
    EXPECT_EQ(FileValue(file, kKey, "Position"), "4");
    EXPECT_EQ(store::Get(kKey, "Position"), "4");
}

}  // namespace
