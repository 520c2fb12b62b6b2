// Test fixtures of the command language: a data-set list over arrays the
// test owns, argument records for AX1/AY1, helpers that build arrays, and a
// handler swapped for one scope.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "base/Arry.h"
#include "script/CmdContext.h"
#include "script/CmdSymbolTable.h"

// Gives a row of the symbol table another handler (nullptr: none) for the
// scope's life, then its own back.
class ScopedHandler {
public:
    ScopedHandler(int32_t row, CmdHandler handler) : row_(row), own_(CmdSymbolTable::Global().Row(row).handler)
    {
        CmdSymbolTable::Global().SetHandler(row_, handler);
    }
    ~ScopedHandler() { CmdSymbolTable::Global().SetHandler(row_, own_); }
    ScopedHandler(const ScopedHandler&) = delete;
    ScopedHandler& operator=(const ScopedHandler&) = delete;

private:
    int32_t row_;
    CmdHandler own_;
};

// Data sets of three columns each; a column of rank 0 counts as absent.
class TestDataSets : public CmdDataSetList {
public:
    explicit TestDataSets(int n) : columns_(size_t(n) * 3), marks_(size_t(n), false) {}
    int32_t Count() const override { return int32_t(marks_.size()); }
    Arry* Column(int32_t set, int axis) const override
    {
        return const_cast<Arry*>(&columns_[size_t(set) * 3 + size_t(axis)]);
    }
    void SetChangedMark(int32_t set, bool on) override { marks_[size_t(set)] = on; }
    bool Marked(int32_t set) const { return marks_[size_t(set)]; }
    Arry& At(int32_t set, int axis) { return columns_[size_t(set) * 3 + size_t(axis)]; }

private:
    std::vector<Arry> columns_;
    std::vector<bool> marks_;
};

// Fills a Double array of the given extents with 0, 1, 2, ... in index order.
inline void FillRamp(Arry& a, std::vector<int32_t> extents)
{
    a.InitN(ArryElemType::Double, int(extents.size()), extents.data());
    const uint64_t n = a.GetElemCount();
    auto* p = reinterpret_cast<double*>(a.Data());
    for (uint64_t i = 0; i < n; ++i)
        p[i] = double(i);
}

inline std::vector<double> ValuesOf(const Arry& a)
{
    Arry copy;
    copy.InitCopy(a, ArryElemType::Double, 0);
    const auto* p = reinterpret_cast<const double*>(copy.Data());
    return std::vector<double>(p, p + copy.GetElemCount());
}

// A one-dimensional Double array holding the values (bit patterns kept).
inline Arry DoublesOf(const std::vector<double>& values)
{
    Arry a;
    a.Init1D(ArryElemType::Double, uint32_t(values.size()));
    std::memcpy(a.Data(), values.data(), values.size() * sizeof(double));
    return a;
}

// A 16-bit colour: R, G, B in the words w0 to w2 and the tag (or alpha) in w3.
inline double Colour16(uint16_t r, uint16_t g, uint16_t b, uint16_t w3 = 0xBF8D)
{
    const uint64_t bits = uint64_t(r) | uint64_t(g) << 16 | uint64_t(b) << 32 | uint64_t(w3) << 48;
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}
