/*
 * Stores cells row by row in two parallel arrays, a kind and a 64-bit word for each. Append
 * decides whether the word holds the value itself or an index into whole_, and At reverses that
 * choice by the kind.
 */
#include "spreadsheet/SheetCells.h"

#include <algorithm>
#include <cstring>

namespace {

bool HoldsReal(CellKind kind)
{
    return kind == CellKind::R4 || kind == CellKind::R8 || kind == CellKind::Date;
}

uint64_t Bits(double v)
{
    uint64_t w = 0;
    std::memcpy(&w, &v, sizeof w);
    return w;
}

}  // namespace

PackedCells::PackedCells(int64_t columns, int64_t rows) : columns_(std::max<int64_t>(1, columns))
{
    const size_t n = size_t(columns_ * std::max<int64_t>(0, rows));
    kinds_.reserve(n);
    words_.reserve(n);
}

void PackedCells::Append(CellValue&& cell)
{
    // A cell is packed when its kind and one word give it back exactly.
    const bool real = HoldsReal(cell.kind);
    // A nonzero field that the kind does not use also keeps a cell whole, as the single word would
    // lose it.
    const bool plain = cell.kind != kWhole && cell.kind != CellKind::Text && cell.kind != CellKind::Array &&
                       cell.text.empty() && !cell.array && (real ? cell.integer == 0 : Bits(cell.real) == 0);
    if (plain) {
        kinds_.push_back(cell.kind);
        words_.push_back(real ? Bits(cell.real) : uint64_t(cell.integer));
        return;
    }
    kinds_.push_back(kWhole);
    words_.push_back(whole_.size());
    whole_.push_back(std::move(cell));
}

const CellValue* PackedCells::At(int64_t column, int64_t row, CellValue& scratch) const
{
    // An unfinished last row is out of reach: with 3 columns and 7 cells, Rows() is 2.
    if (column < 0 || column >= columns_ || row < 0 || row >= Rows())
        return nullptr;
    const size_t i = size_t(row * columns_ + column);
    const CellKind kind = kinds_[i];
    // This pointer goes into the vector, so a later Append may invalidate it.
    if (kind == kWhole)
        return &whole_[size_t(words_[i])];
    scratch = CellValue();
    scratch.kind = kind;
    if (HoldsReal(kind))
        std::memcpy(&scratch.real, &words_[i], sizeof scratch.real);
    else
        scratch.integer = int64_t(words_[i]);
    return &scratch;
}
