// Raw binary files: numbers of one little-endian element type read into an
// array from a start offset, with an optional gap of skipped bytes after each
// value; and the byte comparison by which measurement files are recognised.
#pragma once

#include <cstdint>

#include "data/DataFile.h"

class Arry;

enum BinaryElemType : int32_t {
    BinByte = 0,
    BinShort = 1,
    BinInt = 2,
    BinUByte = 3,
    BinUShort = 4,
    BinUInt = 5,
    BinFloat = 6,
    BinDouble = 7,
    BinLDouble = 8,  // read as a double of 8 bytes
};

constexpr int kBinaryElemTypeCount = 9;

// "Byte", "Short", ... ; null outside 0 to 8.
const char* BinaryElemTypeName(int32_t type);
// Bytes of one element; 0 outside 0 to 8.
uint32_t BinaryElemTypeSize(int32_t type);
bool BinaryElemTypeIsSigned(int32_t type);

struct BinaryImportSpec {
    int32_t offset = 0;
    int32_t gap = 0;
    int32_t count = -1;  // -1: as many as the file holds
    int32_t type = BinDouble;
};

BinaryImportSpec GetDefaultBinaryImportSpec();

// The raw binary format of an import (the menu's and the command language's
// OPENBIN): where its elements lie and their type, and the array they fill
// (0 X, 1 Y, 2 Z). A negative type is the complement of the element type:
// read without dialog.
struct BinImportFormat {
    BinaryImportSpec elements = GetDefaultBinaryImportSpec();
    int16_t target = 1;
};

class RandomFile : public DataFile {
public:
    // Reads n bytes at offset (or at the position when offset < 0) and
    // compares them with the expected bytes; a failure is kept as LastError.
    bool MatchBytes(const void* expected, uint32_t n, int64_t offset);
    const char* LastError() const { return lastError_; }

private:
    const char* lastError_ = nullptr;
};

class RandomImport : public RandomFile {
public:
    // Seeks to the request's start offset and imports.
    const char* ImportSpec(Arry& array, const BinaryImportSpec& request);
    // Reads count values (all the file holds when negative) of the type from
    // the position into the one-dimensional array, skipping gap bytes after
    // each; the array grows to the count when smaller.
    const char* Import(Arry& array, int32_t type, int32_t count, int32_t gap);
    const char* Read16(void* buffer, uint32_t n);
    const char* Read32(void* buffer, uint32_t n);
};
