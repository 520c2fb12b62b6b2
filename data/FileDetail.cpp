// The detail view's rows and values and the binary format's range check
// (see FileDetail.h).
#include "data/FileDetail.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/LeBytes.h"
#include "data/FileListing.h"
#include "data/RandomFile.h"

namespace {

// Turns raw little-endian bytes into the text of a detail view and maps format indexes to element
// types. One table of unit sizes drives row length, value count and step width, so its order has
// to match the DetailFormat values. DetailRows and DetailValuesAt share the byte readers and
// FormatValue; no state is kept between calls, and the caller supplies bytes it has already read.
constexpr uint32_t kUnits[6] = {1, 2, 4, 4, 8, 10};

double DoubleAt(const uint8_t* p)
{
    uint64_t bits = GetU64LE(p);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

float DetailFloatAt(const uint8_t* p)
{
    uint32_t bits = GetU32LE(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

std::string FormatValue(const char* format, auto value)
{
    char text[96];
    // snprintf cuts longer text to 95 characters and still returns a positive count; only a
    // negative result gives the question marks.
    const int n = std::snprintf(text, sizeof text, format, value);
    return n < 0 ? std::string("???") : std::string(text);
}

}  // namespace

uint32_t DetailUnit(int format)
{
    return format >= 0 && format < 6 ? kUnits[format] : 1;
}

uint32_t DetailRowBytes(int format)
{
    return DetailUnit(format) < 8 ? 8 : DetailUnit(format);
}

long double DecodeExtended(const uint8_t bytes[10])
{
    const uint64_t mantissa = GetU64LE(bytes);
    const uint16_t top = GetU16LE(bytes + 8);
    const bool negative = (top & 0x8000) != 0;
    // The mantissa is scaled as a 64-bit integer, hence the extra -63 below: 1.0 has mantissa 2^63
    // and exponent 16383, and 2^63 * 2^-63 = 1. A stored exponent of 0 counts as 1, which covers
    // zero and denormals.
    const int exponent = top & 0x7FFF;
    long double value;
    // The shift drops the integer bit, so infinity is recognised with or without it; other
    // mantissas give NaN.
    if (exponent == 0x7FFF)
        value = (mantissa << 1) == 0 ? HUGE_VALL : std::nanl("");
    else
        value = std::ldexp(static_cast<long double>(mantissa), (exponent ? exponent : 1) - 16383 - 63);
    return negative ? -value : value;
}

std::string DetailRows(const uint8_t* bytes, size_t n, uint32_t offset, int format)
{
    const uint32_t rowBytes = DetailRowBytes(format);
    const uint32_t unit = DetailUnit(format);
    std::string out;
    for (size_t at = 0; at < n; at += rowBytes) {
        if (at)
            out += "\r\n";
        const size_t m = n - at < rowBytes ? n - at : rowBytes;
        const uint8_t* row = bytes + at;
        out += FormatValue(" %.4x:\t", unsigned(offset + at));
        // Byte format shows its whole row as leftover hex. In word format a last row of 3 bytes
        // gives one word and one leftover byte.
        const size_t values = format == DetailByte ? 0 : m / unit;
        for (size_t k = 0; k < values; ++k) {
            const uint8_t* p = row + k * unit;
            switch (format) {
            case DetailWord: out += FormatValue("%.4hx\t", static_cast<unsigned short>(GetU16LE(p))); break;
            case DetailLong: out += FormatValue("%.8lx\t", static_cast<unsigned long>(GetU32LE(p))); break;
            case DetailFloat: {
                const float f = DetailFloatAt(p);
                out += FormatValue("%g\t", double(f)) + (f == 0 ? "\t" : "");
                break;
            }
            case DetailDouble: {
                const double d = DoubleAt(p);
                out += FormatValue("%.13lg\t", d) + (d == 0 ? "\t" : "");
                break;
            }
            default: {
                const long double v = DecodeExtended(p);
                out += FormatValue("%Lg\t", v) + (v == 0 ? "\t" : "");
                break;
            }
            }
        }
        const size_t rest = m - values * unit;
        if (rest) {
            AppendHexBytes(out, row + values * unit, rest);
            out += '\t';
        }
        for (size_t i = 0; i < m; ++i)
            out += DumpChar(row[i]);
    }
    return out;
}

DetailValues DetailValuesAt(const uint8_t* p, size_t n)
{
    DetailValues v;
    // Fields that need more than n bytes stay empty: with n = 5 the byte, word, long and float
    // fields are filled.
    if (n >= 1) {
        v.byteSigned = FormatValue("%d", int(static_cast<int8_t>(p[0])));
        v.byteUnsigned = FormatValue("%u", unsigned(p[0]));
        v.byteHex = p[0] < 32 ? FormatValue("0x%.2x", unsigned(p[0])) : DumpChar(p[0]).insert(0, "'") + FormatValue("'  |  0x%.2x", unsigned(p[0]));
    }
    if (n >= 2) {
        const uint16_t w = GetU16LE(p);
        v.wordSigned = FormatValue("%hd", static_cast<short>(w));
        v.wordUnsigned = FormatValue("%hu", static_cast<unsigned short>(w));
        v.wordHex = FormatValue("0x%.4hx", static_cast<unsigned short>(w));
    }
    if (n >= 4) {
        const uint32_t l = GetU32LE(p);
        // The cast through int32_t keeps the sign where long has 64 bits: ffffffff prints as -1,
        // not 4294967295.
        v.longSigned = FormatValue("%ld", static_cast<long>(static_cast<int32_t>(l)));
        v.longUnsigned = FormatValue("%lu", static_cast<unsigned long>(l));
        v.longHex = FormatValue("0x%.8lx", static_cast<unsigned long>(l));
        v.floatValue = FormatValue("%g", double(DetailFloatAt(p)));
    }
    if (n >= 8)
        v.doubleValue = FormatValue("%.13lg", DoubleAt(p));
    if (n >= 10)
        v.longDoubleValue = FormatValue("%.16Lg", DecodeExtended(p));
    return v;
}

uint32_t DetailStep(int button, int format)
{
    if (button >= 0 && button < 6)
        return kUnits[button];
    switch (button) {
    // Eight rows of the format: 8 * 8 = 64 bytes, or 8 * 10 = 80 for long double.
    case 6: return 8 * (DetailUnit(format) > 8 ? DetailUnit(format) : 8);
    case 7: return 256;
    case 8: return 1024;
    default: return 65536;
    }
}

int BinaryElementType(int formatIndex, bool isSigned)
{
    static constexpr int kSigned[6] = {0, 1, 2, 6, 7, 8};
    static constexpr int kUnsigned[6] = {3, 4, 5, 6, 7, 8};
    if (formatIndex < 0 || formatIndex > 5)
        formatIndex = 0;
    return isSigned ? kSigned[formatIndex] : kUnsigned[formatIndex];
}

int BinaryFormatIndex(int elementType, bool isSigned)
{
    // Signedness has to match for the integer types: type 4 gives index 1 when unsigned but 0 when
    // signed, as the signed table lacks it.
    for (int i = 0; i < 6; ++i)
        if (BinaryElementType(i, isSigned) == elementType)
            return i;
    return 0;
}

const char* CheckBinaryRange(int32_t start, int32_t count, int elementType, int64_t length)
{
    if (int64_t(start) >= length)
        return "Die angegebene Startposition liegt hinter dem Dateiende!";
    // Widened to 64 bits so the product does not overflow. With length 100, start 92 and 4-byte
    // elements a count of 2 just fits and 3 fails; a count of 0 or less skips the test.
    if (count > 0 && int64_t(count) * BinaryElemTypeSize(elementType) > length - start)
        return "Der angegebene Datenbereich reicht über das Dateiende hinaus!";
    return nullptr;
}
