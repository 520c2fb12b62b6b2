// Test helper: one table row of a built-in family, a program run through a
// session and the value or failure it must give, compared to 1e-12.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "CmdEvalProgram.h"

struct CmdCase {
    const char* name;
    const char* program;  // statements run after the fixture's set-up
    double number;        // the value when values is empty
    std::vector<double> values;
    std::vector<int32_t> counts;  // empty: not compared
    const char* error;            // the failure text, or null
};

inline void PrintTo(const CmdCase& c, std::ostream* os)
{
    *os << c.name;
}

inline std::string CmdCaseName(const testing::TestParamInfo<CmdCase>& info)
{
    return info.param.name;
}

inline bool CmdNear(double expected, double actual)
{
    if (std::isnan(expected))
        return std::isnan(actual);
    if (std::isinf(expected))
        return expected == actual;
    return std::fabs(expected - actual) <= 1e-12 * (1 + std::fabs(expected));
}

inline void CmdCheckCase(const CmdCase& c, const CmdProgramValue& v)
{
    if (c.error) {
        EXPECT_EQ(v.error, c.error) << c.program;
        return;
    }
    ASSERT_EQ(v.error, "") << c.program;
    if (c.values.empty()) {
        EXPECT_TRUE(v.values.empty()) << c.program;
        EXPECT_PRED2(CmdNear, c.number, v.number) << c.program;
        return;
    }
    ASSERT_EQ(v.values.size(), c.values.size()) << c.program;
    for (size_t i = 0; i < c.values.size(); ++i) {
        EXPECT_PRED2(CmdNear, c.values[i], v.values[i]) << c.program << " element " << i;
    }
    if (!c.counts.empty()) {
        EXPECT_EQ(v.counts, c.counts) << c.program;
    }
}

// Declares (or reuses) a user array variable holding a Double array of the
// given extents (one-dimensional when none are given).
inline void CmdSetArrayVariable(const char* name, const std::vector<double>& values,
                                std::vector<int32_t> extents = {})
{
    if (extents.empty())
        extents.push_back(static_cast<int32_t>(values.size()));
    const int32_t row = CmdDeclareVariable(name, CmdValueKind::NumberRef);
    CmdValue cell;
    CmdLoadVariable(cell, row, nullptr, 0);
    CmdMakeArrayVar(cell);
    Arry* a = cell.ArrayPtr();
    a->InitN(ArryElemType::Double, static_cast<int>(extents.size()), extents.data());
    std::copy(values.begin(), values.end(), reinterpret_cast<double*>(a->Data()));
}

// The values of a user array variable (empty when it holds none).
inline std::vector<double> CmdArrayVariable(const char* name)
{
    const CmdSections& s = CmdSymbolTable::Global().Sections();
    const int32_t row = CmdSymbolLookup(name, s.uis, s.uie);
    if (row <= 0)
        return {};
    const CmdValue& value = CmdSymbolTable::Global().Row(row).value;
    const Arry* a = value.ArrayPtr();
    return a && a->RecordCount() > 0 ? ValuesOf(*a) : std::vector<double>();
}
