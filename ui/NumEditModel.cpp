// The error texts and the steps of the double edits (see NumEditModel.h).
#include "ui/NumEditModel.h"

#include <algorithm>

// Holds the error texts and the stateless arithmetic of the non-linear steps, called by the Step
// overrides of the double edits.
const char* const kInputTooLong = "Die Eingabe ist zu lang!";
const char* const kIntegerOnly = "Hier sind nur ganzzahlige Werte erlaubt!";
const char* const kNoNegatives = "Negative Werte sind hier nicht erlaubt!";
const char* const kNoNaN = "Die Werte +/-NAN sind hier nicht erlaubt!";

double StepMultiplied(double value, double step, double lo, double hi, int n, double F)
{
    double m = 1 + step;
    // With step 1 the factor is 2, becoming 16 for F > 1 and about 1.19 for F < 1.
    if (F > 1)
        m = m * m * m * m;
    else if (F < 1)
        m = std::sqrt(std::sqrt(m));
    if (n >= 0) {
        double p = value * m;
        // std::min would return a NaN p unchanged, so stepping up from NaN goes to hi.
        return std::isnan(p) ? hi : std::min(p, hi);
    }
    return std::max(value / m, lo);
}

double StepPowered(double value, double lo, double hi, int n, double F)
{
    double e = F == 1 ? 2 : (F > 1 ? 4 : 1.414);
    if (n > 0)
        return std::min(std::pow(value, e), hi);
    return std::max(std::pow(value, 1 / e), lo);
}

double StepByFactor(double value, double base, int n, double F)
{
    // The size of n plays no part: with base 2 and F = 10 the factor is 1024 for one step or ten.
    double m = std::pow(base, F);
    if (n < 0)
        m = 1 / m;
    return value * m;
}
