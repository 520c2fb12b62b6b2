// Operation codes of the array engines beyond the in-place ArryOp: value
// classes, mathematical functions, array-producing expressions, element
// functions and the operations along the innermost dimension, each with its
// own numbering, and the scalar operand of the expressions.
#pragma once

#include <cstdint>

// Value classes; the in-place engine replaces (1000 + class), finds
// (1020 + class) and fills gaps of (1040 + class) them, the element function
// builds masks of them (1000 + class).
enum class ArryElemClass : int32_t {
    NaN = 0,
    NotNaN = 1,
    Inf = 2,
    NotInf = 3,
    NonFinite = 4,
    Finite = 5,
    Zero = 6,
    NonZero = 7,
    NonNegative = 8,
    Negative = 9,
    Minimum = 10,
    NotMinimum = 11,
    Maximum = 12,
    NotMaximum = 13,
};

// Bases of the value-class codes of Arry::ValueClassOp.
constexpr int32_t kArryReplaceBase = 1000;
constexpr int32_t kArryFindBase = 1020;
constexpr int32_t kArryFillGapsBase = 1040;

enum class ArryMathFn : int32_t {
    Abs = 0,
    Neg = 1,
    Round = 2,
    Floor = 3,
    Ceil = 4,
    Recip = 5,
    Sqr = 6,
    Sqrt = 7,
    Ln = 8,
    Log10 = 9,
    Exp = 10,
    Sin = 11,
    Cos = 12,
    Tan = 13,
    Asin = 14,
    Acos = 15,
    Atan = 16,
    Conj = 17,
    ToPolar = 18,
    FromPolar = 19,
    Abs2 = 20,
    MulI = 21,
    Erf = 22,
    Erfc = 23,
};

enum class ArryExprOp : int32_t {
    Add = 0,
    Sub = 1,
    SubRev = 2,
    Mul = 3,
    Div = 4,
    DivRev = 5,
    Mod = 6,
    ModRev = 7,
    Pow = 8,
    PowRev = 9,
    Max = 10,
    Min = 11,
    Equal = 12,
    NotEqual = 13,
    Greater = 14,
    Less = 15,
    GreaterEqual = 16,
    LessEqual = 17,
    ClampIndex = 18,
    Rotate = 19,
    Atan2 = 20,
    Atan2Rev = 21,
};

enum class ArryRunOp : int32_t {
    MinOfRun = 0,
    MaxOfRun = 1,
    CumSum = 2,
    CumProd = 3,
    CumMin = 4,
    CumMax = 5,
    Square = 6,
    Abs = 7,
    Negate = 8,
    Sign = 9,
};

// Codes of Arry::InitUnaryOp; ClassMask + class gives the 0/1 mask of an
// ArryElemClass.
enum class ArryUnaryOp : int32_t {
    RoundToInt = 0,
    RoundToInt2 = 1,
    RealPart = 2,
    ImagPart = 3,
    AbsSquare = 4,
    Phase = 5,
    Magnitude = 6,
    ClassMask = 1000,
};

// The scalar operand of Arry::InitScalarOp, filled in the type the code
// reads: Char, Int (Int and Long, also the limit and shift of ClampIndex and
// Rotate), Float, Double (Double and LDouble) or Complex (real part first).
union ArryScalar {
    int8_t c;
    int32_t i;
    float f;
    double d;
    double z[2];
};
