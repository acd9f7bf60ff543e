// File locations: only folders private to this user are used.
#include "korvex/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <vector>

#include "korvex/store.h"
#include "temp_home.h"

namespace {

// The uid that folders and links are given in the root-only test; its expected messages spell it
// out, so both must change together.
constexpr uid_t kOtherUser = 65534;

// Gives each case a fresh folder under the temporary home and checks what PrivateDirProblem
// reports for it.
class PathsTest : public TempHome {
  protected:
    struct Case {
        const char* name;
        std::function<bool(const std::string&)> make;  // creates the folder under test
        const char* problem;                           // "" when the folder is private
    };
    // Each case's folder is checked with PrivateDirProblem; a problem names the folder.
    void Check(const std::vector<Case>& cases) {
        int n = 0;
        for (const Case& tc : cases) {
            // Numbering the cases gives each one its own path (case1, case2, ...), so no case sees
            // an earlier one's folder.
            const std::string dir = home_ + "/case" + std::to_string(++n);
            ASSERT_TRUE(tc.make(dir)) << tc.name;
            const std::string problem = korvex::paths::PrivateDirProblem(dir);
            // An empty expected text means no problem may be reported. Otherwise the text may
            // appear anywhere in the message, and the message must start with the folder's path,
            // which rfind at position 0 tests.
            if (*tc.problem == '\0') {
                EXPECT_EQ(problem, "") << tc.name;
            } else {
                EXPECT_NE(problem.find(tc.problem), std::string::npos)
                    << tc.name << ": " << problem;
                EXPECT_EQ(problem.rfind(dir, 0), 0u) << tc.name << ": " << problem;
            }
        }
    }
    static std::function<bool(const std::string&)> Folder(mode_t mode) {
        return [mode](const std::string& p) {
            // Creating with 0700 and then calling chmod keeps the umask out of the result: mkdir
            // with 0777 under a umask of 022 would leave 0755.
            return mkdir(p.c_str(), 0700) == 0 && chmod(p.c_str(), mode) == 0;
        };
    }
    std::string Target() {
        const std::string target = home_ + "/target";
        // A failing mkdir is ignored, so a later call reuses the folder that already exists.
        mkdir(target.c_str(), 0700);
        return target;
    }
};

TEST_F(PathsTest, FoldersOthersCanWriteAreNotPrivate) {
    Check({
        {"mode 0700", Folder(0700), ""},
        {"mode 0755", Folder(0755), ""},
        {"mode 0777", Folder(0777), "can be written by group or others (mode 0777)"},
        {"mode 0770", Folder(0770), "(mode 0770)"},
        {"mode 1703", Folder(01703), "(mode 1703)"},
        {"a file", [](const std::string& p) { return bool(std::ofstream(p)); }, "is not a folder"},
        {"missing", [](const std::string&) { return true; }, "cannot be used"},
        {"our link to our folder",
         [this](const std::string& p) { return symlink(Target().c_str(), p.c_str()) == 0; }, ""},
    });
}

TEST_F(PathsTest, FoldersAndLinksOfAnotherUserAreNotPrivate) {
    // Run as root, the expected message names uid 0 as this user.
    if (geteuid() != 0) GTEST_SKIP() << "giving a folder to another user (chown) needs root";
    Check({
        {"another user's folder",
         [](const std::string& p) {
             return mkdir(p.c_str(), 0700) == 0 && chown(p.c_str(), kOtherUser, 0) == 0;
         },
         "belongs to uid 65534, not to this user (uid 0)"},
        {"another user's link to our folder",
         [this](const std::string& p) {
             // lchown changes the owner of the link itself and leaves the target's owner as it
             // was.
             return symlink(Target().c_str(), p.c_str()) == 0 &&
                    lchown(p.c_str(), kOtherUser, 0) == 0;
         },
         "is a symbolic link of uid 65534"},
    });
}

TEST_F(PathsTest, StoreInAFolderOthersCanWriteIsRefused) {
    // With the home at mode 0777, Set must fail, name the folder on stderr and leave no database
    // file behind.
    ASSERT_EQ(chmod(home_.c_str(), 0777), 0);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(korvex::store::Set("Software\\Vantaro\\Korvex\\Paths", "Name", "value"));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("refusing the settings store's folder: " + home_), std::string::npos)
        << said;
    EXPECT_NE(korvex::store::LastError(), "");
    EXPECT_EQ(korvex::store::Get("Software\\Vantaro\\Korvex\\Paths", "Name"), std::nullopt);
    EXPECT_NE(access((home_ + "/registry.sqlite3").c_str(), F_OK), 0);

    // Once the mode is 0700 again, Set succeeds, so the earlier refusal does not stay in force.
    ASSERT_EQ(chmod(home_.c_str(), 0700), 0);
    EXPECT_TRUE(korvex::store::Set("Software\\Vantaro\\Korvex\\Paths", "Name", "value"));
}

}  // namespace
