// Rounding and the text forms of numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "framework/core/NumberText.h"
#include "framework/core/VantaroUtils.h"

namespace korvex {
namespace {

// Halves go to the even neighbour for either sign, while values off the half, like 2.4999 or
// -7199.996, go to the nearest integer.
TEST(NumberText, RoundHalfEven) {
    struct Case {
        double in;
        double out;
    };
    for (const Case c : {Case{2.5, 2}, Case{3.5, 4}, Case{-2.5, -2}, Case{-3.5, -4}, Case{0.5, 0},
                         Case{1.5, 2}, Case{2.4999, 2}, Case{-7199.996, -7200}, Case{7.0, 7}}) {
        EXPECT_EQ(RoundHalfEven(c.in), c.out) << c.in;
    }
}

// Out-of-range values clamp to the int32 limits, infinity to the maximum and NaN to 0, so the call
// has no failure case. 3600.5 shows the half-to-even rule again.
TEST(NumberText, RoundToInt32SaturatesAndNeverFails) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(RoundToInt32(1e12), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(RoundToInt32(-1e12), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(RoundToInt32(inf), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(RoundToInt32(std::nan("")), 0);
    EXPECT_EQ(RoundToInt32(3600.5), 3600);
}

// DefaultText drops a zero fraction and writes negative zero as "0". It switches to the "1E-05"
// exponent form for small values and keeps 15 significant digits for doubles, so 1/3 prints
// fifteen 3s and 0.1 + 0.2 prints as "0.3".
TEST(NumberText, DefaultTextForm) {
    struct Case {
        double value;
        const char* text;
    };
    for (const Case c :
         {Case{90, "90"}, Case{0.025, "0.025"}, Case{-30, "-30"}, Case{-0.0, "0"}, Case{380, "380"},
          Case{1.0 / 3, "0.333333333333333"}, Case{0.00001, "1E-05"}, Case{0.1 + 0.2, "0.3"}}) {
        EXPECT_EQ(DefaultText(c.value), c.text) << c.value;
    }
    EXPECT_EQ(DefaultText(0.025f), "0.025");
    // A float keeps only 7 significant digits, not 15.
    EXPECT_EQ(DefaultText(static_cast<float>(1.0 / 3)), "0.3333333");
}

// SettingText never uses an exponent, and its text must read back through StrToDouble to within
// about 1e-14 of the value. The last two checks pin the exact forms "180.0001" and "40".
TEST(NumberText, SettingTextReadsBack) {
    for (double v : {180.0, 180.0001, 180 + 0.0001, 12.5, 0.00001, 41.37, 359.0, 123456.789}) {
        const QString text = SettingText(v);
        EXPECT_FALSE(text.contains(QLatin1Char('E')) || text.contains(QLatin1Char('e'))) << v;
        EXPECT_NEAR(StrToDouble(text, -1), v, std::fabs(v) * 1e-14) << text.toStdString();
    }
    EXPECT_EQ(SettingText(180 + 0.0001), "180.0001");
    EXPECT_EQ(SettingText(40), "40");
}

// ParseCNumber accepts an optional sign, a fraction with no leading digit and an exponent. It
// rejects a comma, empty text, an exponent missing digits on either side, "NaN", and a value too
// large for a double.
TEST(NumberText, ParseCNumber) {
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {{"12.5", 12.5},
                 {"-3", -3},
                 {"+4", 4},
                 {"1E-05", 0.00001},
                 {"2.5e3", 2500},
                 {".5", 0.5},
                 {"1,5", std::nullopt},
                 {"", std::nullopt},
                 {"e5", std::nullopt},
                 {"1e", std::nullopt},
                 {"NaN", std::nullopt},
                 {"1e999", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(ParseCNumber(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace korvex
