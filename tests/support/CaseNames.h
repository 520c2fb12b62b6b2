// Printable names for the rows of parameterised test tables: a name
// generator that turns a row's printed form (its PrintTo) into a test name,
// and the printed form of the array element types that many rows carry.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

#include "base/ArryElem.h"

// A test name from any text: letters and digits stay, a minus sign before
// one becomes "Minus", every other run of characters becomes one '_' (the
// only other character a test name may hold).
inline std::string TestNameFrom(const std::string& text)
{
    std::string name;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (std::isalnum(c)) {
            name += static_cast<char>(c);
        } else if (c == '-' && i + 1 < text.size() && std::isalnum(static_cast<unsigned char>(text[i + 1]))) {
            name += "Minus";
        } else if (!name.empty() && name.back() != '_') {
            name += '_';
        }
    }
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    return name.empty() ? "empty" : name;
}

// Name generator for INSTANTIATE_TEST_SUITE_P: the row as gtest prints it,
// then its index, which keeps rows distinct that differ only in characters
// a test name cannot hold.
struct PrintedCaseName {
    template <class Row>
    std::string operator()(const testing::TestParamInfo<Row>& info) const
    {
        return TestNameFrom(testing::PrintToString(info.param)) + "_" + std::to_string(info.index);
    }
};

// Name generator for tables whose rows print as a name unique in the table
// (a row's own name field): the printed form alone, without the index.
struct NamedCaseName {
    template <class Row>
    std::string operator()(const testing::TestParamInfo<Row>& info) const
    {
        return TestNameFrom(testing::PrintToString(info.param));
    }
};

inline const char* ElemTypeName(ArryElemType type)
{
    switch (type) {
    case ArryElemType::Char: return "Char";
    case ArryElemType::Int: return "Int";
    case ArryElemType::Long: return "Long";
    case ArryElemType::Float: return "Float";
    case ArryElemType::Double: return "Double";
    case ArryElemType::LDouble: return "LDouble";
    case ArryElemType::Complex: return "Complex";
    }
    return "Type?";
}

inline void PrintTo(ArryElemType type, std::ostream* os)
{
    *os << ElemTypeName(type);
}
