// Element sizes, default print formats and the conversion of single elements
// between the seven array element types.
#include "base/ArryElem.h"

#include <cstring>

namespace {

struct TypeInfo {
    uint32_t size;
    const char* format;
};

const TypeInfo kTypes[kArryElemTypeCount] = {
    {1, "%d "}, {4, "%d "}, {4, "%ld "}, {4, "%f "}, {8, "%lf "}, {8, "%lf "}, {16, "%lf,i%lf "},
};

int32_t LoadInt(const void* p)
{
    int32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

double LoadDouble(const void* p)
{
    double v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

}  // namespace

bool ArryIsValidType(ArryElemType type)
{
    // The unsigned cast turns a negative code into a large number, so one comparison rejects both
    // ends before the table is indexed.
    return static_cast<unsigned>(type) < kArryElemTypeCount;
}

uint32_t ArryElemSize(ArryElemType type)
{
    return ArryIsValidType(type) ? kTypes[static_cast<int>(type)].size : 0;
}

const char* ArryDefaultFormat(ArryElemType type)
{
    return ArryIsValidType(type) ? kTypes[static_cast<int>(type)].format : "%lf ";
}

namespace ArryElem {

double ToDouble(const void* value, ArryElemType type)
{
    switch (type) {
    case ArryElemType::Char: return *static_cast<const int8_t*>(value);
    case ArryElemType::Int:
    case ArryElemType::Long: return LoadInt(value);
    case ArryElemType::Float: {
        float f;
        std::memcpy(&f, value, sizeof f);
        return f;
    }
    case ArryElemType::Double:
    case ArryElemType::LDouble:
    // Reads just the first 8 bytes of a Complex element, its real part; the imaginary part is
    // dropped.
    case ArryElemType::Complex: return LoadDouble(value);
    }
    return 0.0;
}

void Convert(const void* value, ArryElemType from, void* destination, ArryElemType to)
{
    // With an invalid type on either side the destination is left untouched.
    if (!ArryIsValidType(from) || !ArryIsValidType(to))
        return;
    const bool fromInteger = from == ArryElemType::Char || from == ArryElemType::Int ||
                             from == ArryElemType::Long;
    switch (to) {
    case ArryElemType::Char: {
        // The low 8 bits of an integer; a floating value is truncated first.
        const uint32_t bits = fromInteger ? static_cast<uint32_t>(static_cast<int32_t>(ToDouble(value, from)))
                                          : static_cast<uint32_t>(ArryDoubleToInt(ToDouble(value, from)));
        // An integer 300 (0x12C) keeps 0x2C and becomes 44, while 200 becomes -56.
        const int8_t c = static_cast<int8_t>(static_cast<uint8_t>(bits));
        std::memcpy(destination, &c, 1);
        return;
    }
    case ArryElemType::Int:
    case ArryElemType::Long: {
        // A Char is read as one byte and sign-extended, since LoadInt would read four bytes.
        int32_t i = from == ArryElemType::Char ? *static_cast<const int8_t*>(value)
                    : fromInteger              ? LoadInt(value)
                                               : ArryDoubleToInt(ToDouble(value, from));
        std::memcpy(destination, &i, sizeof i);
        return;
    }
    case ArryElemType::Float: {
        // Large integers are rounded to float precision here: 16777217 becomes 16777216.
        float f = static_cast<float>(ToDouble(value, from));
        std::memcpy(destination, &f, sizeof f);
        return;
    }
    case ArryElemType::Double:
    case ArryElemType::LDouble: {
        double d = ToDouble(value, from);
        std::memcpy(destination, &d, sizeof d);
        return;
    }
    case ArryElemType::Complex: {
        if (from == ArryElemType::Complex) {
            std::memmove(destination, value, 16);
            return;
        }
        // The value is read in full before the store, so source and destination may overlap.
        double c[2] = {ToDouble(value, from), 0.0};
        std::memcpy(destination, c, sizeof c);
        return;
    }
    }
}

}  // namespace ArryElem
