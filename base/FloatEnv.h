// The floating-point environment of the program and small numeric conversions:
// invalid operations, division by zero and overflow give NaN and infinity
// instead of traps; doubles are stored into integer fields with clamping.
#pragma once

#include <cstdint>

// Masks the invalid-operation, zero-divide and overflow exceptions (the other
// masks stay as they are) and ignores the floating-point signal. Called once at
// start, before the application object exists.
void SetupFloatExceptions();

// The handler for a domain or range error of a mathematics function: masks the
// three exceptions again and returns 1 (handled), so the function's NaN or
// infinity is used unchanged. glibc has no such hook: its functions set errno
// and return NaN or infinity on their own, so nothing calls this on Linux.
int MathErrHook();

// Store x into out, clamped to the target's range; in range x is truncated
// toward zero. The result is true when x was in range, false when clamped. A
// NaN is neither above nor below the range: the result is true and 0 is stored
// (a defined value in place of the conversion's undefined behaviour).
[[nodiscard]] bool ClampToInt16(double x, int16_t& out);
[[nodiscard]] bool ClampToUInt16(double x, uint16_t& out);
[[nodiscard]] bool ClampToInt32(double x, int32_t& out);
[[nodiscard]] bool ClampToUInt32(double x, uint32_t& out);

// The member of the family for double targets: stores x, always true.
bool StoreDouble(double x, double& out);

// floor(x * 10^n + 0.5) / 10^n: halves round toward +infinity.
double RoundDecimals(double x, int n);

// True when |a + b| * tol / 2 > |a - b|, i.e. the difference is below tol
// relative to the mean magnitude. Two zeros are never nearly equal.
bool NearlyEqual(double a, double b, double tol);

// Number of set bits of a 32-bit integer.
int CountBits(uint32_t n);
