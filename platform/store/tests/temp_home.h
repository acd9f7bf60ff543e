// Fixture: every test gets a fresh KORVEX_HOME (the test kit's TempHome) and a closed store
// connection; `home_` is its path.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "korvex/testing/TempHome.h"

class TempHome : public ::testing::Test {
  protected:
    korvex::testing::TempHome tempHome_;
    const std::string home_ = tempHome_.Path();
};
