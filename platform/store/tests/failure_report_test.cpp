// A store that cannot be written: the cause (the file and SQLite's own text) reaches LastError,
// standard error and tkl.log, once.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "korvex/paths.h"
#include "korvex/store.h"
#include "store_faults.h"
#include "temp_home.h"

namespace store = korvex::store;
namespace fs = std::filesystem;

namespace {

// Every value in the test is written under this key.
constexpr const char* kKey = "Software\\Vantaro\\Korvex\\KorvexFocuser.Focuser";

// What permission bits make read-only, where a fault is made by them.
enum class ReadOnly { Nothing, File, Folder };

struct Fault {
    const char* label;
    std::function<void(const std::string& home, const std::string& file)> apply;
    const char* sqliteText;  // SQLite's message for it
    ReadOnly readOnly;
    bool logged;       // tkl.log (in the same folder) can still be written
    const char* kept;  // the value a read still gives; null when none
};

// A store holding Kept = "1", closed (no log or index files left).
void KeptStore() {
    // Asserts inside this helper only end the helper, not the fault's apply lambda.
    ASSERT_TRUE(store::Set(kKey, "Kept", "1"));
    store::Close();
}

std::string ReadAll(int fd) {
    std::string text;
    char chunk[4096];
    ssize_t n;
    while ((n = read(fd, chunk, sizeof chunk)) > 0) text.append(chunk, static_cast<size_t>(n));
    return text;
}

std::vector<std::string> LinesWith(const std::string& text, const std::string& part) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.find(part) != std::string::npos) lines.push_back(line);
    return lines;
}

class FailureReportTest : public TempHome, public ::testing::WithParamInterface<Fault> {
  protected:
    void TearDown() override {
        chmod(home_.c_str(), 0700);  // so that the folder can be removed
        TempHome::TearDown();
    }
};

// Applies the fault, then forks a child that tries three saves. The parent checks that every save
// failed and that LastError names the file and SQLite's text. It also checks that standard error,
// and tkl.log where writable, mention the file exactly once.
TEST_P(FailureReportTest, CauseIsNamedOnceWithFileAndSqliteText) {
    const Fault& fault = GetParam();
    const std::string file = korvex::paths::RegistryFile();
    const std::string log = korvex::paths::LogFile();
    fault.apply(home_, file);
    // Closing drops any open connection, so the child's first call opens the faulty file afresh.
    store::Close();

    // In a child: without the root's override of permission bits, and with its standard error
    // and result to pipes.
    int err[2], result[2];
    ASSERT_EQ(pipe(err), 0);
    ASSERT_EQ(pipe(result), 0);
    // Buffered output is flushed before the fork so the child cannot print it a second time.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(err[0]);
        close(result[0]);
        if (fault.readOnly != ReadOnly::Nothing) {
            // When the file or folder is still writable after dropping the overrides, the child
            // exits with kFaultIneffective, and the parent skips the test.
            korvex::test::DropFileAccessOverrides();
            if (fault.readOnly == ReadOnly::File ? korvex::test::CanWriteFile(file)
                                                 : korvex::test::CanCreateIn(home_))
                _exit(korvex::test::kFaultIneffective);
        }
        dup2(err[1], 2);
        int saved = 0;
        // Three saves of the same value check that the failure is reported once, not once per
        // save; the exit status counts the saves that returned 0.
        for (const char* value : {"5", "6", "7"})
            saved += store::SaveValue(kKey, "Position", value) == 0;
        const std::string error = store::LastError();
        const auto kept = store::Get(kKey, "Kept");
        const std::string report = error + "\n" + (kept ? *kept : "(none)");
        if (write(result[1], report.data(), report.size()) < 0) _exit(2);
        // _exit skips static destructors, including the flush at exit, so no further store attempt
        // adds output.
        _exit(saved);
    }
    // The parent closes its write ends so that ReadAll reaches end of file once the child exits.
    close(err[1]);
    close(result[1]);
    const std::string report = ReadAll(result[0]);
    const std::string errors = ReadAll(err[0]);
    close(err[0]);
    close(result[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == korvex::test::kFaultIneffective)
        GTEST_SKIP() << "permission bits do not bind this process even without its capabilities";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "saves into a store that cannot be written succeeded";

    const std::string error = report.substr(0, report.find('\n'));
    EXPECT_NE(error.find(file), std::string::npos) << error;
    EXPECT_NE(error.find(fault.sqliteText), std::string::npos) << error;
    EXPECT_EQ(report.substr(report.find('\n') + 1), fault.kept ? fault.kept : "(none)");

    // Exactly one line of standard error may name the file, however many saves failed.
    const auto reported = LinesWith(errors, file);
    ASSERT_EQ(reported.size(), 1u) << errors;
    EXPECT_NE(reported[0].find(fault.sqliteText), std::string::npos) << reported[0];
    // Only faults that leave tkl.log writable check the log.
    if (fault.logged) {
        std::ifstream in(log);
        const std::string logged(std::istreambuf_iterator<char>(in), {});
        EXPECT_EQ(LinesWith(logged, file).size(), 1u) << logged;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, FailureReportTest,
    ::testing::Values(Fault{"Garbage",
                            [](const std::string&, const std::string& file) {
                                // Overwrites the store file with content that is not a database.
                                std::ofstream(file, std::ios::binary)
                                    << std::string(8192, '\x5A') << "junk";
                            },
                            "file is not a database", ReadOnly::Nothing, true, nullptr},
                      Fault{"ReadOnlyFile",
                            [](const std::string&, const std::string& file) {
                                KeptStore();
                                ASSERT_EQ(chmod(file.c_str(), 0444), 0);
                            },
                            "attempt to write a readonly database", ReadOnly::File, true, "1"},
                      Fault{"ReadOnlyFolder",
                            [](const std::string& home, const std::string&) {
                                KeptStore();
                                // Makes the home folder itself read-only, leaving the store file's
                                // own bits unchanged.
                                ASSERT_EQ(chmod(home.c_str(), 0555), 0);
                            },
                            "attempt to write a readonly database", ReadOnly::Folder, false,
                            nullptr}),
    [](const ::testing::TestParamInfo<Fault>& info) { return info.param.label; });

}  // namespace
