// One fuzz input for the spreadsheet value layer, shared by the corpus test
// and the libFuzzer entry point: the bytes describe a range of cells (the
// layout, lower bounds, counts that need not match the cells, ragged rows,
// cell kinds with their values and texts), which is read through the cursor
// in every direction and appended to an import record cell by cell.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "base/NewStr.h"
#include "spreadsheet/SheetAutomationError.h"
#include "spreadsheet/SheetImport.h"
#include "spreadsheet/pSA.h"

// Aborts on a broken invariant so that both gtest and libFuzzer report it.
inline void SheetFuzzCheck(bool condition)
{
    if (!condition)
        std::abort();
}

// Hands out the input front to back and keeps only a pointer, so the buffer must outlive it. Past
// the end each read gives zero, which makes an input of any length usable, even an empty one.
class SheetFuzzBytes {
public:
    SheetFuzzBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    int64_t Int(int bytes)
    {
        // The first byte is the lowest, so 0x34 0x12 gives 0x1234. Fewer than 8 bytes are not
        // sign-extended: Int(1) yields 0 to 255, and callers shift or cast where they want
        // negatives.
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= uint64_t(Byte()) << (8 * i);
        return static_cast<int64_t>(v);
    }
    bool Done() const { return at_ >= size_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// Answers the two questions from the input.
class SheetFuzzQuestions : public SheetQuestions {
public:
    // Holds the caller's reader by reference, so each question asked uses up bytes and shifts what
    // later reads see.
    explicit SheetFuzzQuestions(SheetFuzzBytes& in) : in_(in) {}
    int AskDateBase(bool& applyToAll) override
    {
        applyToAll = (in_.Byte() & 1) != 0;
        return in_.Byte() % 5;
    }
    bool AskReplacement(double& value) override
    {
        // Set to 0 to 65535 even when the answer that follows is no.
        value = static_cast<double>(in_.Int(2));
        return (in_.Byte() & 1) != 0;
    }

private:
    SheetFuzzBytes& in_;
};

inline CellValue SheetFuzzCell(SheetFuzzBytes& in)
{
    static const CellKind kinds[] = {CellKind::Empty, CellKind::Null, CellKind::I2,   CellKind::I4,
                                     CellKind::R4,    CellKind::R8,   CellKind::Currency, CellKind::Date,
                                     CellKind::Text,  CellKind::Object, CellKind::Error, CellKind::Bool,
                                     CellKind::UI1,   CellKind::Array};
    const CellKind kind = kinds[in.Byte() % (sizeof kinds / sizeof kinds[0])];
    CellValue v;
    v.kind = kind;
    switch (kind) {
    case CellKind::R4:
    case CellKind::R8:
    case CellKind::Date: {
        const int64_t bits = in.Int(8);
        // Raw bits instead of a converted number, so NaN, infinities and denormals turn up too.
        std::memcpy(&v.real, &bits, 8);
        break;
    }
    case CellKind::Text: {
        const size_t n = in.Byte() % 24;
        // The literal holds 28 characters, one of them an embedded NUL; index 28 picks its
        // terminator, so % 29 stays in bounds. The last two bytes form one UTF-8 character and can
        // be drawn singly, giving broken text.
        for (size_t i = 0; i < n; ++i)
            v.text.push_back(static_cast<char>(" 0123456789,.eE+-NaIiNnf\0x\xc3\xa4"[in.Byte() % 29]));
        break;
    }
    case CellKind::Array:
        break;  // an array where a cell belongs: no array behind it
    default:
        // All 64 bits are filled whatever the kind, so an I2 or Bool cell may carry a value far
        // outside its type.
        v.integer = in.Int(8);
        break;
    }
    return v;
}

inline void SheetFuzzCells(const uint8_t* data, size_t size)
{
    SheetFuzzBytes in(data, size);
    SheetFuzzQuestions questions(in);
    SheetValuePolicies policies;
    policies.invalidValuePolicy = in.Byte() & 1;
    policies.datePolicy = static_cast<int>(in.Byte() % 7) - 3;
    policies.questions = &questions;

    // Bit 1 picks one flat block over an array of row arrays, 2 ragged rows, 4 a false count, 8
    // and 16 the flags of the join and chain calls at the end.
    const uint8_t layout = in.Byte();
    const uint32_t rows = in.Byte() % 12;
    const uint32_t columns = in.Byte() % 12;
    const int32_t lowerRow = static_cast<int32_t>(in.Int(4));
    // Ranges from -128 to 127.
    const int32_t lowerColumn = static_cast<int32_t>(in.Int(1)) - 128;
    std::vector<CellValue> outer;
    std::vector<CellValue> block;
    // Stops once the input is used up, so block may hold fewer than rows * columns cells although
    // Block is still given both counts.
    for (uint32_t r = 0; r < rows && !in.Done(); ++r) {
        const uint32_t n = (layout & 2) ? in.Byte() % 12 : columns;  // ragged rows
        std::vector<CellValue> row;
        for (uint32_t c = 0; c < n && !in.Done(); ++c)
            row.push_back(SheetFuzzCell(in));
        block.insert(block.end(), row.begin(), row.end());
        outer.push_back(CellValue::Array(CellArray::Row(row, lowerColumn)));
    }
    std::shared_ptr<CellArray> array = (layout & 1) ? CellArray::Block(rows, columns, block, lowerRow, lowerColumn)
                                                    : CellArray::Row(outer, lowerRow);
    if (layout & 4)
        array->count[0] = static_cast<uint32_t>(in.Int(4));  // counts that lie
    const CellValue value = CellValue::Array(array);

    try {
        pSA cursor(value, policies);
        Arry target;
        cursor.Read2D(target);
        // At most 11 rows of 11 cells are made, 121 in all; a larger result would mean a false
        // count was believed.
        SheetFuzzCheck(target.IsEmpty() || target.GetElemCount() <= 144);
        for (int d = 0; d < 2; ++d) {
            // From -2 to 13, so negative skips and skips past the last of 11 cells both occur.
            const int32_t skip = static_cast<int32_t>(in.Byte() % 16) - 2;
            cursor.Read1D(target, d, skip);
            SheetFuzzCheck(target.IsEmpty() || target.GetElemCount() <= 144);
        }
        cursor.SetPosition(cursor.Column() + in.Byte() % 4, cursor.Row() + in.Byte() % 4);
        cursor.Read2D(target);
    } catch (const SheetAutomationError& e) {
        // Code 1 is the one refusal accepted here; another code aborts.
        SheetFuzzCheck(e.Code() == 1);
    }

    SheetImport record(nullptr, static_cast<int32_t>(in.Byte() % 5) - 2);
    // Runs over the flat cells even if the cursor threw above.
    for (const CellValue& cell : block) {
        double v = 0.0;
        VariantToDouble(cell, v, policies);
        record.AppendText(cell.text);
        record.AppendHeaderText(cell, (in.Byte() & 1) != 0);
        record.AppendCellAsText(cell, (in.Byte() & 1) != 0, policies);
        record.AppendLabelCell(cell, policies);
    }
    std::string joined;
    SheetFuzzCheck(record.JoinTexts(joined, " vs. ", (layout & 8) != 0) == record.Count());
    std::string entry;
    for (size_t i = 0; i < record.Count(); ++i)
        SheetFuzzCheck(record.GetText(i, entry) && entry.size() <= record.texts.size());
    NewStr chain;
    // The expected result is one more than the number of texts, so 1 for an empty record.
    SheetFuzzCheck(record.CopyTextsToChain(chain, (layout & 16) != 0) == static_cast<int>(record.Count()) + 1);
}
