// Element types of the numeric array and the conversion of one element from
// one type to another. The rule for a double that has no 32-bit integer value
// (NaN, infinity, out of range) is shared by every array engine.
#pragma once

#include <cstdint>

enum class ArryElemType : uint8_t {
    Char = 0,     // signed 8-bit integer
    Int = 1,      // signed 32-bit integer
    Long = 2,     // signed 32-bit integer
    Float = 3,    // single-precision float
    Double = 4,   // double
    LDouble = 5,  // stored and handled as a double of 8 bytes
    Complex = 6,  // real part, then imaginary part, both doubles
};

constexpr int kArryElemTypeCount = 7;

// Size in bytes of one element; 0 for a code outside the seven types.
uint32_t ArryElemSize(ArryElemType type);

// True for the seven element types.
bool ArryIsValidType(ArryElemType type);

// The printf format that prints one element, e.g. "%lf,i%lf " for Complex.
const char* ArryDefaultFormat(ArryElemType type);

// Truncation toward zero of a double to a signed 32-bit integer. A NaN, an
// infinity or a value outside the 32-bit range gives INT32_MIN (the value an
// x86 processor gives for an invalid conversion), never undefined behaviour.
inline int32_t ArryDoubleToInt(double v)
{
    // The open interval (-2^31 - 1, 2^31) holds exactly the doubles whose
    // truncation fits; NaN fails both comparisons.
    if (v > -2147483649.0 && v < 2147483648.0)
        return static_cast<int32_t>(v);
    return INT32_MIN;
}

// Truncation of a double to Char: the low 8 bits of ArryDoubleToInt, as for an
// integer source. NaN, infinity and doubles outside the 32-bit range give 0
// (the low byte of INT32_MIN).
inline int8_t ArryDoubleToChar(double v)
{
    return static_cast<int8_t>(static_cast<uint8_t>(static_cast<uint32_t>(ArryDoubleToInt(v))));
}

namespace ArryElem {

// Converts one element at value of type from into destination of type to.
// To Char: the low 8 bits of an integer, the truncation of a floating value
// (Complex: of its real part). To Int or Long: sign extension, copy, or
// truncation toward zero. To Float, Double, LDouble: the value (Complex: its
// real part). To Complex: (value, 0) or a copy. Unknown types change nothing.
void Convert(const void* value, ArryElemType from, void* destination, ArryElemType to);

// The element at value converted to double (Complex: the real part); 0 for an
// unknown type.
double ToDouble(const void* value, ArryElemType type);

}  // namespace ArryElem
