// A fresh KORVEX_HOME for as long as the object lives: the store, the trace and the sockets of
// the code under test go to a temporary folder, removed afterwards. The process's store
// connection is closed on both ends, so no test reads another's database. Header only and free
// of Qt, for every test of the tree: a member of a fixture (a fresh home per test) or of a
// global test environment (one home for the program, TempHomeEnvironment).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "korvex/store.h"

namespace korvex::testing {

class TempHome {
  public:
    TempHome() {
        store::Close();
        std::string pattern = std::filesystem::temp_directory_path() / "korvex-test-XXXXXX";
        if (mkdtemp(pattern.data())) path_ = pattern;
        setenv("KORVEX_HOME", path_.c_str(), 1);
    }
    ~TempHome() {
        // A forked child that exits runs this too (a global environment is destroyed at exit):
        // the folder and the store belong to the process that made them.
        if (getpid() != owner_) return;
        store::Close();
        unsetenv("KORVEX_HOME");
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::string& Path() const { return path_; }

  private:
    std::string path_;
    pid_t owner_ = getpid();
};

// One TempHome for the whole test program:
// ::testing::AddGlobalTestEnvironment(new korvex::testing::TempHomeEnvironment).
class TempHomeEnvironment : public ::testing::Environment {
  public:
    void SetUp() override { home_ = std::make_unique<TempHome>(); }
    void TearDown() override { home_.reset(); }

  private:
    std::unique_ptr<TempHome> home_;
};

}  // namespace korvex::testing
