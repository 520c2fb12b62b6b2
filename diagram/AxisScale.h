// Free helpers of axis scaling: the rounded tick step, the logarithms of
// curve data on log-scaled axes, and the sub-division rows of log axes with
// the choices the axis dialog offers for them.
#pragma once

#include <cstdint>

class Arry;

// The rounded step (1, 2.5 or 5 times a power of ten, one tenth of the
// decade below x) for a range of x > 0.
double StepFor(double x);

// Bit d of a log mask is set when the axis of direction d is log-scaled.
// log10 x, or -308 for x <= 0, when bit d of mask is set; else x.
double LogIfScaled(double x, int d, uint32_t mask);
// log10 x in place when any bit of the mask is set; false (and -308) when
// x <= 0 then.
bool LogInPlace(double& x, uint32_t mask);
// 10^x when bit d of mask is set; else x.
double ExpIfScaled(double x, int d, uint32_t mask);
// The array forms: log10 of every element, or 10 to the power of each.
void LogArrayIfScaled(Arry& values, int d, uint32_t mask);
void ExpArrayIfScaled(Arry& values, int d, uint32_t mask);

// One row of tick positions within a decade, as steps in decades.
struct LogSubdivisionRow {
    const double* steps;
    int count;
};
// The row of sub-division code h (0..8; larger codes count as 8, negative
// ones as 0).
LogSubdivisionRow LogRowForCode(int code);

// The choices of the axis dialog: code and text.
struct SubdivisionChoice {
    int code;
    const char* text;
};
constexpr int kSubdivisionChoiceCount = 6;
const SubdivisionChoice& SubdivisionChoiceAt(int i);
// The choice a stored code shows as (-2 "keine" ... 4 to 8 "1-2-3...9-10");
// -1 for codes below -2.
int SubdivisionChoiceOf(int code);
