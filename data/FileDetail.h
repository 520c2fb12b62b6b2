// What the file detail view and the binary-format question compute: the
// rows of typed values from a position, the value of the bytes there as
// every number type, the step buttons, and the range check of a binary
// format against the file's length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Formats of the detail view: Byte, Wort, Long, Float, Double, Long Double.
enum DetailFormat : int { DetailByte, DetailWord, DetailLong, DetailFloat, DetailDouble, DetailLongDouble };

// Bytes of one value of the format: 1, 2, 4, 4, 8, 10.
uint32_t DetailUnit(int format);
// Bytes of one row: the unit, at least 8.
uint32_t DetailRowBytes(int format);

// The 10 bytes of an x87 extended value (64-bit mantissa with its integer
// bit, 15-bit exponent, sign), little-endian.
long double DecodeExtended(const uint8_t bytes[10]);

// The rows of the n bytes read at the offset, each " %.4x:\t", the typed
// values, the bytes left over in hex and a tab, and the bytes as
// characters; rows separated by CR LF. A long-double row shows its 10
// bytes as one value.
std::string DetailRows(const uint8_t* bytes, size_t n, uint32_t offset, int format);

// The value fields of the bytes at the position (n of them available).
struct DetailValues {
    std::string byteSigned, byteUnsigned, byteHex;
    std::string wordSigned, wordUnsigned, wordHex;
    std::string longSigned, longUnsigned, longHex;
    std::string floatValue, doubleValue, longDoubleValue;
};
DetailValues DetailValuesAt(const uint8_t* bytes, size_t n);

// The step of step button 0 to 9 with the format in force (0 to 5 also
// choose the format); the label of button 6 is "80" for Long Double, else
// "64".
uint32_t DetailStep(int button, int format);

// The element types of the binary format by format index 0-5, signed or
// not, and the index of an element type (0 when it is not in the table).
int BinaryElementType(int formatIndex, bool isSigned);
int BinaryFormatIndex(int elementType, bool isSigned);
// Null when start and count fit the file: the start must lie before its
// end, and a positive count of elements must fit behind the start (gaps
// left out).
const char* CheckBinaryRange(int32_t start, int32_t count, int elementType, int64_t length);
