// VALUE reads the number a text begins with as the C library does, with the
// program's own NaN and infinity texts besides: infinities and NaN in any
// case, leading blanks, hexadecimal numbers; 0 when the text holds none.
#include "script/CmdBuiltins.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "CmdEvalProgram.h"

namespace ORV_UNITY_ID {

namespace {

struct ValueCase {
    const char* name;
    const char* text;
    uint64_t bits;  // the double's bits; any NaN when nan is set
    bool nan;
};

class CmdValueText : public testing::TestWithParam<ValueCase> {
protected:
    ~CmdValueText() override { CmdClearAll(); }
};

TEST_P(CmdValueText, ReadsLikeTheCLibrary)
{
    const ValueCase& c = GetParam();
    const std::string program = std::string("VALUE(\"") + c.text + "\")";
    const CmdProgramValue v = CmdEvalProgram(program.c_str());
    ASSERT_EQ(v.error, "") << program;
    if (c.nan) {
        EXPECT_TRUE(std::isnan(v.number)) << program << " gave " << v.number;
    } else {
        EXPECT_EQ(std::bit_cast<uint64_t>(v.number), c.bits) << program << " gave " << v.number;
    }
}

constexpr uint64_t Bits(double x) { return std::bit_cast<uint64_t>(x); }

const ValueCase kValues[] = {
    {"Inf", "inf", Bits(INFINITY), false},
    {"BlankMinusInf", " -INF", Bits(-INFINITY), false},
    {"Infinity", "Infinity", Bits(INFINITY), false},
    {"Nan", "nan", 0, true},
    {"ProgramNan", "+NAN", 0, true},
    {"ProgramMinusInf", "-INF,", Bits(-INFINITY), false},
    {"Hex", "0x1A", Bits(26.0), false},
    {"HexFraction", "-0x1.8p1", Bits(-3.0), false},
    {"Decimal", " -2.5e1xyz", Bits(-25.0), false},
    {"None", "abc", Bits(0.0), false},
    {"Empty", "", Bits(0.0), false},
};

INSTANTIATE_TEST_SUITE_P(Texts, CmdValueText, testing::ValuesIn(kValues),
                         [](const testing::TestParamInfo<ValueCase>& info) { return info.param.name; });

}  // namespace

}  // namespace ORV_UNITY_ID
