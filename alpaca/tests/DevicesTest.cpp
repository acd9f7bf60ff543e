// Driver errors as Alpaca clients see them, the rotator's angle arithmetic and its stored sync
// offsets.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "alpaca/devices/Catalog.h"
#include "alpaca/devices/DriverLink.h"
#include "alpaca/devices/Rotator.h"
#include "framework/com/SyncOffsets.h"

namespace korvex::alpaca {
namespace {

// Each row pairs a code a driver fails with and the Alpaca ErrorNumber clients must see; several
// codes share one number (0x400, 0x401), and codes with no Alpaca meaning give 0x500.
TEST(AlpacaNumberTest, DriverErrorsMapByMeaning) {
    const struct {
        uint32_t driver;
        int32_t alpaca;
        const char* meaning;
    } cases[] = {
        {0x80040402, 0x407, "the drivers' not-connected error"},
        {0x80040400, 0x400, "not implemented (dome members)"},
        {0x80040404, 0x401, "out of range (filter wheel slot)"},
        {0x80040403, 0x40B, "focuser move while compensating"},
        {0x80020003, 0x400, "a member the driver object lacks"},
        {0x80020005, 0x401, "an argument the driver cannot take"},
        {0x8002000A, 0x401, "an argument beyond the member's type"},
        {0x800A0009, 0x401, "an index beyond the driver's tables (pin number)"},
        {0x80040405, 0x500, "component missing: no Alpaca meaning"},
        {0x80040406, 0x500, "wheel slip: no Alpaca meaning"},
        {0x80040512, 0x512, "a driver-specific number keeps its number"},
        {0x80004005, 0x500, "an unexpected failure inside the driver"},
    };
    // Streaming the meaning into the message makes a failing row name the mapping that broke, not
    // just two numbers.
    for (const auto& c : cases) EXPECT_EQ(AlpacaNumber(c.driver), c.alpaca) << c.meaning;
}

// Normalized folds any angle into [0, 360): 380 gives 20, -15 gives 345, and 360 and -720 both
// give 0, never 360.
TEST(RotatorAngleTest, NormalizedIntoZeroTo360) {
    EXPECT_DOUBLE_EQ(Normalized(380), 20);
    EXPECT_DOUBLE_EQ(Normalized(-15), 345);
    EXPECT_DOUBLE_EQ(Normalized(360), 0);
    EXPECT_DOUBLE_EQ(Normalized(-720), 0);
    // A value just below zero must still come back under 360, so the range stays open at 360.
    EXPECT_LT(Normalized(-1e-12), 360.0);
}

// Each test gets its own temporary folder for the ids and offsets files that Catalog and
// SyncOffsets read.
class SyncOffsetsTest : public ::testing::Test {
  protected:
    // A file inside the temporary folder, as the std::string that Catalog and SyncOffsets take.
    std::string Path(const char* name) const {
        return dir.filePath(QLatin1String(name)).toStdString();
    }
    // A failed ASSERT here returns only from this helper; the calling test goes on.
    void Write(const std::string& path, const QByteArray& bytes) {
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // A file that cannot be opened reads as empty, the same as an empty file.
    static QByteArray Read(const std::string& path) {
        QFile file(QString::fromStdString(path));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Finds the served rotator with this number and returns the sync offset it was built with.
    static double Offset(const Catalog& catalog, uint32_t number) {
        return static_cast<const Rotator*>(catalog.Find("rotator", number))->SyncOffset();
    }

    // Declared before ids and offsets: members are built in declaration order, so the folder
    // exists when Path builds their paths.
    QTemporaryDir dir;
    const std::string ids = Path("alpaca-ids.json");
    const std::string offsets = Path("alpaca-offsets.txt");
};

// The store lives in its own scope, so the Catalog is built only after every Set has returned.
TEST_F(SyncOffsetsTest, EachRotatorGetsItsOwnOffsetBackFromTheFile) {
    {
        SyncOffsets store(offsets);
        std::string why;
        ASSERT_TRUE(store.Set("rotator/0", 12.5, &why)) << why;
        ASSERT_TRUE(store.Set("rotator/2", -300.125, &why)) << why;
        ASSERT_TRUE(store.Set("rotator/0", 33.3, &why)) << why;  // replaced, not added
    }
    const Catalog catalog(ids, offsets);
    EXPECT_DOUBLE_EQ(Offset(catalog, 0), 33.3);
    // Rotator 1 was never set and falls back to 0.
    EXPECT_DOUBLE_EQ(Offset(catalog, 1), 0);
    EXPECT_DOUBLE_EQ(Offset(catalog, 2), -300.125);
    // Rotator 2 shows one setting, and its text must begin with the offset and a degree sign;
    // rfind at position 0 tests for that prefix.
    const auto settings = catalog.Find("rotator", 2)->Settings();
    ASSERT_EQ(settings.size(), 1u);
    EXPECT_EQ(settings[0].second.rfind("-300.125\u00b0", 0), 0u) << settings[0].second;
    // Written in place of the old file: nothing else is left in the folder.
    EXPECT_EQ(
        QDir(dir.path()).entryList(QDir::Files),
        (QStringList{QStringLiteral("alpaca-ids.json"), QStringLiteral("alpaca-offsets.txt")}));
}

// Building a Catalog once creates the ids file; its bytes are kept to show that no damaged offsets
// file changes it.
TEST_F(SyncOffsetsTest, DamagedEntriesFallBackToZeroAndLeaveTheRestAndTheIds) {
    const QByteArray idsBefore = [&] {
        const Catalog first(ids, offsets);
        return Read(ids);
    }();
    ASSERT_FALSE(idsBefore.isEmpty());
    // A bad entry gives 0 while a good line after it still counts: 360, 1e999, NaN, -inf,
    // "12.5.3", hex and extra tokens all give 0, but -359.5 is kept; a "#" line and JSON give
    // nothing.
    const struct {
        const char* content;
        double rotator0;
        double rotator1;
    } cases[] = {
        {"", 0, 0},
        {"rotator/0 12\nrotator/1", 12, 0},  // cut short
        {"\x01\xff garbage\n\x7f", 0, 0},
        {"rotator/0 twelve\nrotator/1 5", 0, 5},
        {"rotator/0 nan\nrotator/1 -359.5", 0, -359.5},
        {"rotator/0 -inf\nrotator/1 5", 0, 5},
        {"rotator/0 1e999\nrotator/1 5", 0, 5},
        {"rotator/0 360\nrotator/1 5", 0, 5},
        {"rotator/0 12.5.3\nrotator/1 5", 0, 5},
        {"rotator/0 1 2\r\n\t rotator/1\t5\r\n", 0, 5},
        {"# rotator/1 5\nrotator/0 0x10", 0, 0},
        {"{\"rotator/0\": 12, \"rotator/1\": 5}", 0, 0},
    };
    // SCOPED_TRACE puts the file content on each failure, so a failing row is known.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        Write(offsets, c.content);
        const Catalog catalog(ids, offsets);
        EXPECT_DOUBLE_EQ(Offset(catalog, 0), c.rotator0);
        EXPECT_DOUBLE_EQ(Offset(catalog, 1), c.rotator1);
        EXPECT_EQ(Read(ids), idsBefore);
    }

    // A sync over a damaged entry keeps the good ones, and entries of devices not served.
    Write(offsets, "rotator/0 x\nrotator/1 5\nrotator/7 1.5\n");
    // Set writes its reason into `why` when it fails.
    std::string why;
    // Rotator 7 is not served, yet its entry must survive this rewrite alongside rotator 1's good
    // value.
    ASSERT_TRUE(SyncOffsets(offsets).Set("rotator/0", 20, &why)) << why;
    // A fresh store reads the file back, so these values come from disk, not from the writer.
    const SyncOffsets after(offsets);
    EXPECT_DOUBLE_EQ(after.Get("rotator/0"), 20);
    EXPECT_DOUBLE_EQ(after.Get("rotator/1"), 5);
    EXPECT_DOUBLE_EQ(after.Get("rotator/7"), 1.5);
}

TEST_F(SyncOffsetsTest, AnOffsetThatCannotBeWrittenIsRefusedAndNotTaken) {
    // A folder that is a file cannot hold the offsets, whoever runs the test.
    Write(Path("folder"), "a file");
    // The parent path is a regular file, so the offsets file cannot be created there.
    SyncOffsets store(Path("folder") + "/alpaca-offsets.txt");
    std::string why;
    EXPECT_FALSE(store.Set("rotator/0", 12.5, &why));
    // The refusal reason names the path it tried to write.
    EXPECT_NE(why.find("folder/alpaca-offsets.txt"), std::string::npos) << why;
    // A refused Set leaves the stored offset at 0.
    EXPECT_DOUBLE_EQ(store.Get("rotator/0"), 0);
}

}  // namespace
}  // namespace korvex::alpaca
