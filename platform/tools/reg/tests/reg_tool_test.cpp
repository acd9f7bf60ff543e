// korvex-reg as a program: commands, exit statuses, export/import through real files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "korvex/paths.h"
#include "korvex/store.h"
#include "store_faults.h"

// Passed to posix_spawn so the tool inherits this process's environment, including KORVEX_HOME as
// UseHome last set it.
extern char** environ;

namespace store = korvex::store;
namespace fs = std::filesystem;

namespace {

// Backslashes separate the key's parts; the literal holds single backslashes.
constexpr const char* kKey = "Software\\Vantaro\\Korvex\\KorvexRotator.Rotator";

// What one tool run left behind, with out and err read back from the files its standard output and
// error went to.
struct Result {
    int status;  // exit status; 128 + signal when killed
    std::string out;
    std::string err;
};

// Reads the whole file as bytes; a file that cannot be opened yields an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each test gets a fresh temporary folder whose "home" subfolder is KORVEX_HOME for both this
// process and the tool, so a test can prepare and inspect the same store the tool uses.
class RegToolTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = fs::temp_directory_path() / "korvex-reg-XXXXXX";
        // mkdtemp fills in the XXXXXX in place, so pattern then names the folder it created.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        UseHome(dir_ + "/home");
    }
    void TearDown() override {
        // Closes the connection before the files under it are removed.
        store::Close();
        // Restores write permission after the read-only folder case so that remove_all can delete
        // what the folder holds.
        chmod((dir_ + "/home").c_str(), 0700);  // a test made it read-only
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    // KORVEX_HOME for this process and the tool runs that follow.
    void UseHome(const std::string& home) {
        // Overwrites any earlier value for this process and its children.
        setenv("KORVEX_HOME", home.c_str(), 1);
        // Closes the connection so the next store call in this process opens the store under the
        // new home.
        store::Close();
    }

    // Runs korvex-reg with `args`, feeding `input` on standard input.
    Result Run(std::vector<std::string> args, const std::string& input = "") {
        store::Close();  // the tool writes; no connection of ours stays open meanwhile
        const std::string in = dir_ + "/stdin", out = dir_ + "/stdout", err = dir_ + "/stderr";
        // Rewritten on every run; an empty input gives the tool an empty standard input.
        std::ofstream(in, std::ios::binary) << input;
        // argv[0] is the tool's full path in the build's bin folder; the argv pointers point into
        // args, which lives until Run returns.
        args.insert(args.begin(), std::string(KORVEX_BIN_DIR) + "/korvex-reg");
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);

        // Takes the fork path so the child can drop its file access overrides before exec, which
        // posix_spawn offers no step for.
        if (boundByPermissions_) {
            // Flushes every stdio stream so the child does not start with buffered output copied
            // from the parent.
            std::fflush(nullptr);
            pid_t pid = fork();
            if (pid == 0) {
                korvex::test::DropFileAccessOverrides();
                // If writing still works once the overrides are gone, the child exits with
                // kFaultIneffective, and the test turns that status into a skip.
                if (canStillWrite_()) _exit(korvex::test::kFaultIneffective);
                int fds[] = {open(in.c_str(), O_RDONLY),
                             open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600),
                             open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600)};
                // The three files become the child's standard input, output and error, in that
                // order.
                for (int i = 0; i < 3; ++i) dup2(fds[i], i);
                execv(argv[0], argv.data());
                // Reached only when execv fails.
                _exit(127);
            }
            int status = 0;
            waitpid(pid, &status, 0);
            // E.g. a tool killed by signal 11 reports 139, so a crash never looks like exit status
            // 0, 1 or 2.
            int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return {code, ReadFile(out), ReadFile(err)};
        }

        // The spawn path opens the three files directly as descriptors 0, 1 and 2 in the child.
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 0, in.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        pid_t pid = -1;
        int rc = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&files);
        // -1 is not a possible exit status, so a spawn failure fails every status check.
        if (rc != 0) return {-1, "", "spawn failed"};
        int status = 0;
        waitpid(pid, &status, 0);
        int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return {code, ReadFile(out), ReadFile(err)};
    }

    // Runs the tool the way a user would meet a read-only store: permission bits bind it even
    // as root. CanStillWrite says whether they failed to (the test is then skipped).
    void BindByPermissions(std::function<bool()> canStillWrite) {
        // Holds for every later Run in this test, because each test gets a new fixture.
        boundByPermissions_ = true;
        canStillWrite_ = std::move(canStillWrite);
    }

    // Root of the temporary folder; stdin, stdout, stderr and the home folders live under it.
    std::string dir_;
    bool boundByPermissions_ = false;
    std::function<bool()> canStillWrite_;
};

TEST_F(RegToolTest, CommandsReadAndChangeTheStore) {
    EXPECT_EQ(Run({"set", kKey, "Position", "12,5"}).status, 0);
    EXPECT_EQ(Run({"set", kKey, "Note", "line 1\nline 2 \"¡sí!\""}).status, 0);
    // A subkey of kKey, named by appending a backslash and a part.
    EXPECT_EQ(Run({"set", std::string(kKey) + "\\Default", "Position", "0"}).status, 0);

    Result get = Run({"get", kKey, "Position"});
    EXPECT_EQ(get.status, 0);
    EXPECT_EQ(get.out, "12,5\n");
    // Reads the value back in this process to check that escapes on the command line were not
    // applied; the literal newline and quotes arrive as they are.
    EXPECT_EQ(store::Get(kKey, "Note"), "line 1\nline 2 \"¡sí!\"");

    // Lists keys one per line; the subkey follows its parent.
    EXPECT_EQ(Run({"list"}).out, std::string(kKey) + "\n" + kKey + "\\Default\n");
    // Lists a key's values in the export line form, sorted by name, with the newline and quotes
    // escaped.
    EXPECT_EQ(Run({"list", kKey}).out,
              "\"Note\"=\"line 1\\nline 2 \\\"¡sí!\\\"\"\n\"Position\"=\"12,5\"\n");

    EXPECT_EQ(Run({"delete", kKey, "Position"}).status, 0);
    Result missing = Run({"get", kKey, "Position"});
    // A missing value gives status 1 and nothing on standard output, only a message on standard
    // error.
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_NE(missing.err.find("no value \"Position\""), std::string::npos) << missing.err;
    EXPECT_EQ(Run({"delete", kKey, "Position"}).status, 1);

    EXPECT_EQ(Run({"delete", kKey}).status, 0);  // the whole key; its subkey stays
    EXPECT_EQ(store::ListKeys(), std::vector<std::string>{std::string(kKey) + "\\Default"});
    EXPECT_EQ(Run({"delete", kKey}).status, 1);
    // A deleted key can no longer be listed.
    EXPECT_EQ(Run({"list", kKey}).status, 1);
    EXPECT_EQ(Run({"check"}).out, "ok\n");
}

// Each wrong call must exit with 2 and point at korvex-reg --help.
TEST_F(RegToolTest, UsageErrorsExplainThemselves) {
    const std::vector<std::vector<std::string>> wrong = {
        {},         {"frobnicate"},     {"get", kKey},  {"set", kKey, "n"},
        {"delete"}, {"list", "a", "b"}, {"check", "x"},
    };
    for (const auto& args : wrong) {
        Result r = Run(args);
        EXPECT_EQ(r.status, 2) << (args.empty() ? "(none)" : args[0]);
        EXPECT_NE(r.err.find("korvex-reg --help"), std::string::npos) << r.err;
    }
    Result help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    // The help text must mention every command and the KORVEX_HOME variable.
    for (const char* verb : {"list", "get", "set", "delete", "export", "import", "KORVEX_HOME"})
        EXPECT_NE(help.out.find(verb), std::string::npos) << verb;
}

TEST_F(RegToolTest, ExportImportRoundTripsExactly) {
    // Covers an empty name, an empty value, backslashes that look like escapes, CR, LF and tab,
    // non-ASCII text, a key holding a newline and quotes (written quoted), and a value made of NUL
    // and 0x7F, both written as \xHH.
    const std::vector<store::Entry> entries = {
        {kKey, "", "Korvex Rotator"},
        {kKey, "Empty", ""},
        {kKey, "Path", "C:\\Program Files\\new\\x41 \"quoted\" 'single'"},
        {kKey, "Lines", "one\ntwo\r\n\tthree\n"},
        {kKey, "Texto", "¡Atención! Configuración 回転 🔭"},
        {"Software\\ASCOM\\Rotator Drivers\\KorvexRotator.Rotator", "", "Korvex Rotator"},
        {"odd\nkey \"x\"", "n", std::string("\0\x7F", 2)},
    };
    // Writes all entries in one call; LastError explains a failure.
    ASSERT_TRUE(store::SetMany(entries)) << store::LastError();

    Result exported = Run({"export"});
    ASSERT_EQ(exported.status, 0) << exported.err;
    const std::string file = dir_ + "/export.txt";
    ASSERT_EQ(Run({"export", file}).status, 0);
    // Exporting to a file gives the same bytes as exporting to standard output.
    EXPECT_EQ(ReadFile(file), exported.out);

    // A new, empty home, so the import is the store's only content.
    UseHome(dir_ + "/fromStdin");
    Result imported = Run({"import"}, exported.out);
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(Run({"export"}).out, exported.out);
    auto all = store::ListAll();
    ASSERT_TRUE(all);
    // Equal counts show the import added nothing beyond the exported entries.
    EXPECT_EQ(all->size(), entries.size());
    for (const auto& e : entries) EXPECT_EQ(store::Get(e.key, e.name), e.value) << e.name;

    UseHome(dir_ + "/fromFile");
    ASSERT_EQ(Run({"import", file}).status, 0);
    // "-" sends the export to standard output.
    EXPECT_EQ(Run({"export", "-"}).out, exported.out);
}

TEST_F(RegToolTest, BadImportChangesNothing) {
    ASSERT_TRUE(store::Set(kKey, "Position", "1"));
    // The first three lines are valid and the fourth lacks a value, so the store staying unchanged
    // shows that import writes nothing when any line is bad.
    const std::string text =
        "[" + std::string(kKey) + "]\n\"Position\"=\"2\"\n\"New\"=\"3\"\n\"Broken\"=\n";
    Result r = Run({"import"}, text);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("line 4"), std::string::npos) << r.err;
    EXPECT_EQ(store::Get(kKey, "Position"), "1");
    EXPECT_EQ(store::Get(kKey, "New"), std::nullopt);

    // A missing import file gives status 1.
    EXPECT_EQ(Run({"import", dir_ + "/no-such-file"}).status, 1);
}

TEST_F(RegToolTest, DamagedStoreGivesMessagesNotCrashes) {
    // The store file is overwritten with 8192 filler bytes and some text, which SQLite cannot open
    // as a database.
    std::ofstream(korvex::paths::RegistryFile(), std::ios::binary)
        << std::string(8192, '\x5A') << "not a database";
    const std::vector<std::vector<std::string>> commands = {
        {"list"},
        {"list", kKey},
        {"get", kKey, "n"},
        {"set", kKey, "n", "v"},
        {"delete", kKey, "n"},
        {"delete", kKey},
        {"export"},
        {"check"},
    };
    for (const auto& args : commands) {
        Result r = Run(args);
        EXPECT_EQ(r.status, 1) << args[0];
        // Each command must name the store file in its message.
        EXPECT_NE(r.err.find("registry.sqlite3"), std::string::npos) << args[0] << ": " << r.err;
    }
    // Import into the damaged store fails too.
    EXPECT_EQ(Run({"import"}, "[K]\n\"n\"=\"v\"\n").status, 1);
}

// Editors on other systems start a UTF-8 file with a byte-order mark.
TEST_F(RegToolTest, ImportSkipsAByteOrderMark) {
    ASSERT_TRUE(store::SetMany({{kKey, "", "Korvex Rotator"}, {kKey, "Texto", "¡Atención!"}}));
    const std::string text = Run({"export"}).out;
    const std::string file = dir_ + "/with-mark.txt";
    // The same exported text with a UTF-8 byte-order mark in front.
    std::ofstream(file, std::ios::binary) << "\xEF\xBB\xBF" << text;

    UseHome(dir_ + "/imported");
    Result imported = Run({"import", file});
    EXPECT_EQ(imported.status, 0) << imported.err;
    // The re-export is identical, so the mark did not end up in the first key.
    EXPECT_EQ(Run({"export"}).out, text);
}

// label names the test case, apply damages the home folder or the store file, and sqliteText is
// the fragment of SQLite's message that check must print. stillWritable is null for damage that
// does not rely on permission bits.
struct CheckFault {
    const char* label;
    std::function<void(const std::string& home, const std::string& file)> apply;
    const char* sqliteText;
    // For a fault made by permission bits: whether this process could still write.
    std::function<bool(const std::string& home, const std::string& file)> stillWritable;
};

class RegCheckTest : public RegToolTest, public ::testing::WithParamInterface<CheckFault> {};

// check names the store file and SQLite's reason, once, and fails.
TEST_P(RegCheckTest, NamesTheFileAndSqlitesReason) {
    const std::string home = dir_ + "/home";
    const std::string file = korvex::paths::RegistryFile();
    // Creates the store file with one value, then closes it so the damage hits a file no
    // connection holds.
    ASSERT_TRUE(store::Set(kKey, "Position", "1"));
    store::Close();
    GetParam().apply(home, file);
    // The lambda captures home and file by reference; both outlive the Run call below.
    if (GetParam().stillWritable)
        BindByPermissions([&] { return GetParam().stillWritable(home, file); });

    Result r = Run({"check"});
    // The child saw that permission bits did not stop it writing.
    if (r.status == korvex::test::kFaultIneffective)
        GTEST_SKIP() << "permission bits do not bind this process even without its capabilities";
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(file), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(GetParam().sqliteText), std::string::npos) << r.err;
    // Exactly one newline on standard error: the message is printed once.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, RegCheckTest,
    ::testing::Values(CheckFault{"Garbage",
                                 [](const std::string&, const std::string& file) {
                                     std::ofstream(file, std::ios::binary)
                                         << std::string(8192, '\x5A');
                                 },
                                 "file is not a database", nullptr},
                      CheckFault{"ReadOnlyFile",
                                 [](const std::string&, const std::string& file) {
                                     ASSERT_EQ(chmod(file.c_str(), 0444), 0);
                                 },
                                 "attempt to write a readonly database",
                                 [](const std::string&, const std::string& file) {
                                     return korvex::test::CanWriteFile(file);
                                 }},
                      CheckFault{"ReadOnlyFolder",
                                 [](const std::string& home, const std::string&) {
                                     // Only the folder is made read-only; the store file keeps its
                                     // own permissions.
                                     ASSERT_EQ(chmod(home.c_str(), 0555), 0);
                                 },
                                 "attempt to write a readonly database",
                                 [](const std::string& home, const std::string&) {
                                     return korvex::test::CanCreateIn(home);
                                 }}),
    [](const ::testing::TestParamInfo<CheckFault>& info) { return info.param.label; });

}  // namespace
