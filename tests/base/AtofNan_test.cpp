// AtofNan reads a number as the C library's atof does, and the program's own
// NaN and infinity texts besides; StrtodNan beside it keeps to decimal
// numbers and those texts.
#include "base/NanInf.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

namespace ORV_UNITY_ID {

namespace {

uint64_t Bits(double x) { return std::bit_cast<uint64_t>(x); }

struct AtofCase {
    const char* text;
    uint64_t bits;     // AtofNan's result
    double strtodNan;  // StrtodNan's result (NaN when it reads a NaN)
};

TEST(AtofNan, ReadsWhatTheCLibraryReads)
{
    const AtofCase cases[] = {
        {"1.5e3x", Bits(1500.0), 1500.0},
        {"  -2.5", Bits(-2.5), -2.5},
        {"+INF rest", 0x7FF0000000000000ull, INFINITY},
        {"-NAN", 0xFFF8000000000000ull, NAN},
        {"inf", 0x7FF0000000000000ull, 0.0},
        {" -INF", 0xFFF0000000000000ull, 0.0},
        {"-infinity", 0xFFF0000000000000ull, 0.0},
        {"0x1A", Bits(26.0), 0.0},
        {"0x10", Bits(16.0), 0.0},
        {"abc", Bits(0.0), 0.0},
        {"", Bits(0.0), 0.0},
        {nullptr, Bits(0.0), 0.0},
    };
    for (const AtofCase& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        EXPECT_EQ(Bits(AtofNan(c.text)), c.bits);
        if (!c.text)
            continue;
        const double v = StrtodNan(c.text, nullptr);
        if (std::isnan(c.strtodNan)) {
            EXPECT_TRUE(std::isnan(v));
        } else {
            EXPECT_EQ(v, c.strtodNan);
        }
    }
    // The C library's NaN, whatever bits it gives it.
    EXPECT_TRUE(std::isnan(AtofNan("nan")));
    EXPECT_TRUE(std::isnan(AtofNan(" NaN(1)")));
}

}  // namespace

}  // namespace ORV_UNITY_ID
