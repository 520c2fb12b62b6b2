// Field-by-field reading and writing of packed little-endian records.
#include "base/RecordIO.h"

#include <cstring>

#include "base/LeBytes.h"
#include "base/TextEncoding.h"

// Returns the start of the next n bytes, or null if they don't fit. The position advances either
// way, so Pos() still adds up the whole field list and fields after an overrun are skipped too.
uint8_t* RecordIO::Take(size_t n)
{
    // The first test keeps size_ - pos_ from wrapping: with size 10, a 4-byte field at 8 moves the
    // position to 12.
    if (pos_ > size_ || n > size_ - pos_) {
        overran_ = true;
        pos_ += n;
        return nullptr;
    }
    uint8_t* at = p_ + pos_;
    pos_ += n;
    return at;
}

// On a null from Take, v keeps its value, as in the other scalar methods.
void RecordIO::I16(int16_t& v)
{
    if (uint8_t* at = Take(2)) {
        if (write_)
            PutI16LE(at, v);
        else
            v = GetI16LE(at);
    }
}

void RecordIO::U16(uint16_t& v)
{
    if (uint8_t* at = Take(2)) {
        if (write_)
            PutU16LE(at, v);
        else
            v = GetU16LE(at);
    }
}

void RecordIO::I32(int32_t& v)
{
    if (uint8_t* at = Take(4)) {
        if (write_)
            PutI32LE(at, v);
        else
            v = GetI32LE(at);
    }
}

void RecordIO::U32(uint32_t& v)
{
    if (uint8_t* at = Take(4)) {
        if (write_)
            PutU32LE(at, v);
        else
            v = GetU32LE(at);
    }
}

void RecordIO::F64(double& v)
{
    if (uint8_t* at = Take(8)) {
        if (write_)
            PutF64LE(at, v);
        else
            v = GetF64LE(at);
    }
}

// Elements that fit before an overrun are still transferred, while Raw moves all n bytes or none.
void RecordIO::I16s(int16_t* v, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        I16(v[i]);
}

void RecordIO::U16s(uint16_t* v, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        U16(v[i]);
}

void RecordIO::F64s(double* v, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        F64(v[i]);
}

void RecordIO::Raw(uint8_t* v, size_t n)
{
    if (uint8_t* at = Take(n)) {
        if (write_)
            std::memcpy(at, v, n);
        else
            std::memcpy(v, at, n);
    }
}

void RecordIO::Text(std::string& text, size_t fieldSize)
{
    // Keeps fieldSize - 1 below from wrapping.
    if (fieldSize == 0)
        return;
    if (uint8_t* at = Take(fieldSize)) {
        if (write_)
            PutStoredField(at, fieldSize, text);
        else
            text = GetStoredField(at, fieldSize - 1);
    }
}
