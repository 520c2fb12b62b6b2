// Operation codes of the array's in-place element-wise engines and the
// callback types they call. Codes 24, 25 and 29 act only with an array
// operand; every code without an operation leaves the array untouched.
#pragma once

#include <cstdint>

enum class ArryOp : int32_t {
    Ramp = 0,            // start + k x step, in the element type
    Print = 1,           // through the program-wide print callback
    RampFromDouble = 2,  // k x step + start computed in double
    Assign = 3,
    Add = 4,
    Sub = 5,
    Mul = 6,
    Div = 7,
    Sum = 8,
    Product = 9,
    Min = 10,
    Max = 11,
    MinAbove = 12,
    MaxBelow = 13,
    ArgMin = 14,
    ArgMax = 15,
    ReadRaw = 16,
    WriteRaw = 17,
    Call = 18,
    CallWithArg = 19,
    DivInto = 20,
    ClipLow = 21,
    ClipHigh = 22,
    Reverse = 23,
    RealPart = 24,
    ImagPart = 25,
    Log10 = 26,
    Ln = 27,
    Recip = 28,
    RoundToInt = 29,
    Mod = 30,
    SubFrom = 31,
    MulI = 32,
    ClipAbsLow = 33,
    ClipAbsHigh = 34,
    MinAbs = 35,
    MaxAbs = 36,
};

// Called with the address of one element; may read and change it.
using ArryElemFn = void (*)(void* element);
using ArryElemArgFn = void (*)(void* element, void* argument);
// The program-wide printf-like print callback: number of characters or -1.
using ArryPrintFn = int (*)(const char* format, ...);
