// Driver errors as Alpaca clients see them, and the rotator's angle arithmetic.
#include <gtest/gtest.h>

#include "alpaca/devices/DriverLink.h"
#include "alpaca/devices/Rotator.h"

namespace korvex::alpaca {
namespace {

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
    for (const auto& c : cases) EXPECT_EQ(AlpacaNumber(c.driver), c.alpaca) << c.meaning;
}

TEST(RotatorAngleTest, NormalizedIntoZeroTo360) {
    EXPECT_DOUBLE_EQ(Normalized(380), 20);
    EXPECT_DOUBLE_EQ(Normalized(-15), 345);
    EXPECT_DOUBLE_EQ(Normalized(360), 0);
    EXPECT_DOUBLE_EQ(Normalized(-720), 0);
    EXPECT_LT(Normalized(-1e-12), 360.0);
}

}  // namespace
}  // namespace korvex::alpaca
