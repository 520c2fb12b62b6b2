// The slider scale (see SliderScaler.h).
#include "ui/SliderScaler.h"

#include <cmath>

namespace {

double SignedSquare(double v) { return v < 0 ? -v * v : v * v; }
double SignedRoot(double v) { return v < 0 ? -std::sqrt(-v) : std::sqrt(v); }

} // namespace

// Example with scale 10, offset 0 and SLF_SQUARE: position 20 gives 2, then 4, and with SLF_FOURTH
// 16. SLF_FOURTH alone has no effect.
double SliderScaler::PosToValue(int position) const
{
    double v = static_cast<double>(position) + offset_;
    v = scale_ > 0 ? v / scale_ : v * -static_cast<double>(scale_);
    if (flags_ & SLF_SQUARE) {
        v = SignedSquare(v);
        if (flags_ & SLF_FOURTH)
            v = SignedSquare(v);
    }
    return v;
}

// Undoes PosToValue in reverse order: roots, scale, offset. The limits are applied while the
// number is still a double, because converting one outside the int range is undefined.
int SliderScaler::ValueToPos(double x) const
{
    if (std::isnan(x))
        return 0;
    if (flags_ & SLF_SQUARE) {
        x = SignedRoot(x);
        if (flags_ & SLF_FOURTH)
            x = SignedRoot(x);
    }
    double p = scale_ > 0 ? x * scale_ - offset_ : x / -static_cast<double>(scale_) - offset_;
    if (p > 32767)
        p = 32767;
    if (p < -32768)
        p = -32768;
    return static_cast<int>(p);
}
