// The values a curve shows in a view of two or three directions: sections of
// grid data, the arrays placed for the view, and the range a curve gives an
// axis.
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/Arry.h"
#include "base/ArryCodes.h"
#include "data/RemoveMarkedPoints.h"
#include "diagram/ArryValues.h"
#include "diagram/Curve.h"

namespace {

// Supplies the numbers behind a curve for a view of two or three directions. GetValuesAt picks or
// builds the array of one direction, cutting grid data with ExtractSection; GetValues collects the
// directions, applies the polynomial mode and removes NaN points; DataRange reduces one direction
// to the limits an axis needs. The section mode is an index from 0 up, -1 for a position, -2 for a
// fraction of the range and -3 for stepping. Stepping shares remainingSections_: ResetSections
// must set it before NextSection counts it down.
bool CopyInto(Arry& out, const Arry* a)
{
    if (!a || a->IsEmpty() || a->GetElemCount() == 0)
        return false;
    out.InitCopy(*a, ArryElemType::Double, 0);
    return true;
}

}  // namespace

void Curve::SetSection(int32_t mode, double position)
{
    section.mode = mode;
    section.position = position;
}

double Curve::SectionValue() const
{
    // The dimension being cut is 1 normally and 0 for an exchanged curve; the methods below use
    // the same rule.
    const int crossDim = form.exchanged ? 0 : 1;
    const Arry* cross = RawArray(crossDim);
    if (section.mode == -1 || !cross || cross->IsEmpty())
        return section.position;
    const std::vector<double> t = ArryToVector(*cross);
    if (t.empty())
        return section.position;
    if (section.mode == -2) {
        const auto [lo, hi] = std::minmax_element(t.begin(), t.end());
        // The position is a fraction here: with values from 10 to 30 and position 0.25 the result
        // is 15.
        return *lo + section.position * (*hi - *lo);
    }
    int32_t k = section.mode == -3 ? remainingSections_ : section.mode;
    // An index past the end uses the last value: mode 7 with five values reads element 4.
    k = std::clamp<int32_t>(k, 0, static_cast<int32_t>(t.size()) - 1);
    return t[static_cast<size_t>(k)];
}

int32_t Curve::SectionNumber() const
{
    if (section.mode >= 0)
        return section.mode;
    if (section.mode == -3)
        return remainingSections_;
    const Arry* z = RawArray(2);
    const int crossDim = form.exchanged ? 0 : 1;
    const Arry* cross = RawArray(crossDim);
    if (!z || z->Rank() != 2 || !cross)
        return 0;
    const std::vector<double> t = ArryToVector(*cross);
    // Positions that do not match the grid one to one cannot be turned into an index, so section 0
    // is reported.
    if (t.size() != z->GetDimSize(crossDim))
        return 0;
    const double index = FractionalIndexOf(t, SectionValue());
    // Rounds down, so a fractional index of 2.7 reports section 2, although ExtractSection blends
    // 2 and 3 there.
    return index > 0 ? static_cast<int32_t>(std::floor(index)) : 0;
}

void Curve::ExtractSection(Arry& out, const Arry& z) const
{
    if (z.Rank() != 2) {
        out.InitCopy(z, ArryElemType::Double, 0);
        return;
    }
    const int crossDim = form.exchanged ? 0 : 1;
    const uint32_t nCross = z.GetDimSize(crossDim);
    const uint32_t nOther = z.GetDimSize(1 - crossDim);
    // Must come before nCross - 1, which would wrap around for an unsigned zero.
    if (nCross == 0) {
        out.Free();
        return;
    }
    const double last = static_cast<double>(nCross - 1);
    double index;
    if (section.mode >= 0) {
        index = std::min<double>(section.mode, last);
    } else if (section.mode == -3) {
        index = std::clamp<double>(remainingSections_, 0, last);
    } else {
        const Arry* cross = RawArray(crossDim);
        const std::vector<double> t = cross ? ArryToVector(*cross) : std::vector<double>();
        double c = section.position;
        if (section.mode == -2 && !t.empty()) {
            const auto [lo, hi] = std::minmax_element(t.begin(), t.end());
            c = *lo + section.position * (*hi - *lo);
        }
        // Without one position per section there is nothing to search, so the first section is
        // taken.
        index = t.size() == nCross ? FractionalIndexOf(t, c) : 0;
    }
    // This local vector hides the member of the same name, so the mode and position have to be
    // read before this point.
    std::vector<double> section(nOther);
    const auto at = [&](uint32_t k, uint32_t i) {
        return crossDim == 1 ? ArryAt2(z, i, k) : ArryAt2(z, k, i);
    };
    // An index of 2.25 gives k = 2 and frac = 0.25, so each value is 0.75 of section 2 plus 0.25
    // of section 3. Below 0 or at the last section one section is used unblended, which keeps k +
    // 1 inside the grid.
    const uint32_t k = index <= 0 ? 0 : std::min<uint32_t>(static_cast<uint32_t>(std::floor(index)), nCross - 1);
    const double frac = index - k;
    for (uint32_t i = 0; i < nOther; ++i) {
        double v = at(k, i);
        if (frac > 0 && k + 1 < nCross)
            v = v * (1 - frac) + at(k + 1, i) * frac;
        section[i] = v;
    }
    VectorToArry(out, section);
}

void Curve::ResetSections(int d)
{
    remainingSections_ = 0;
    // Only stepping through a grid needs a count. With five sections it starts at 4, and
    // NextSection succeeds four times, giving sections 4, 3, 2, 1 and 0; the first is used before
    // any call to NextSection.
    if (d == 2 && form.dimension == 3 && section.mode == -3) {
        const Arry* z = RawArray(2);
        if (z && z->Rank() == 2) {
            const uint32_t n = z->GetDimSize(form.exchanged ? 0 : 1);
            remainingSections_ = n > 0 ? static_cast<int32_t>(n - 1) : 0;
        }
    }
}

bool Curve::NextSection()
{
    if (remainingSections_ <= 0)
        return false;
    --remainingSections_;
    return true;
}

int Curve::SectionOrientation() const
{
    // Only a plane curve placed by a fraction has an orientation: the direction it is cut across.
    // Everything else gives -1.
    if (form.dimension == 2 && section.mode == -2)
        return form.exchanged ? 0 : 1;
    return -1;
}

bool Curve::GetValuesAt(Arry& out, int d, int viewDims) const
{
    if (d < 0 || d > 2)
        return false;
    if (viewDims != 3) {
        // In a plane view of grid data, directions 1 and 2 both yield the extracted section;
        // direction 0 falls through to the plain copy.
        if (form.dimension == 3 && d >= 1) {
            const Arry* z = RawArray(2);
            if (!z || z->GetElemCount() == 0)
                return false;
            ExtractSection(out, *z);
            return true;
        }
        return CopyInto(out, GetArray(d));
    }
    if (form.dimension == 3) {
        if (!CopyInto(out, GetArray(d)))
            return false;
        // An exchanged grid is handed out transposed. DataRange therefore does not read this array
        // in place but comes through here.
        if (d == 2 && form.exchanged && out.Rank() == 2) {
            Arry t;
            t.Assign(out, 0);
            t.Transpose();
            out.InitCopy(t, ArryElemType::Double, 0);
        }
        return true;
    }
    const int sectionDir = form.exchanged ? 0 : 1;
    if (d == 2) {
        const Arry* y = GetArray(1);
        if (!y || y->GetElemCount() == 0)
            return false;
        // A plane curve in a space view becomes a grid one value thick: 1 by n when exchanged,
        // else n by 1. The thin side matches the single value returned for the section direction
        // below.
        const std::vector<double> v = ArryToVector(*y);
        const uint32_t n = static_cast<uint32_t>(v.size());
        if (form.exchanged)
            VectorToMatrix(out, v, 1, n);
        else
            VectorToMatrix(out, v, n, 1);
        return true;
    }
    if (d == sectionDir) {
        // For mode -2 the position is only a fraction, so the value kept in sectionValue_ is used
        // in its place.
        VectorToArry(out, {section.mode == -2 ? sectionValue_ : section.position});
        return true;
    }
    return CopyInto(out, GetArray(0));
}

bool Curve::GetValues(Arry* out, int dims, Arry** indexMap) const
{
    const int n = dims < 0 ? -dims : dims;
    if (n < 2 || n > 3)
        return false;
    for (int d = 0; d < n; ++d) {
        if (!GetValuesAt(out[d], d, n))
            return false;
    }
    // Limits of the polynomial remove points by their values too.
    const int mode = dims < 0 && poly.mode == 1 ? 7 : poly.mode;
    // Runs before the removal because it works on the arrays and its result widens the mask: two
    // directions pass 1 or 3, three always pass 3.
    const uint32_t valueMask = ApplyPolynomialMode(out, n, mode) && n == 2 ? 2u : 0u;
    const int32_t nan = static_cast<int32_t>(ArryUnaryOp::ClassMask) + static_cast<int32_t>(ArryElemClass::NaN);
    Arry none;
    Arry& z = n == 3 ? out[2] : none;
    const uint32_t removed = RemoveMarkedPoints(nan, out[0], out[1], z, n == 3 ? 3u : 1u | valueMask, indexMap);
    return removed != kRemovedAll;
}

bool Curve::DataRange(int d, int dims, double out[2], bool withExtra, uint32_t logMask) const
{
    // A plane curve placed by a fraction gives its section direction no range. In the other modes
    // its position counts as a single value.
    if (dims == 3 && form.dimension == 2 && section.mode == -2 && d == (form.exchanged ? 0 : 1))
        return false;
    // Arrays the view shows as they are are read in place; a polynomial
    // that bounds, limits or replaces the data gives the values it leaves.
    const bool combined = poly.mode >= 2 && poly.mode <= 7 && HasPolynomial(dims) && d < (dims == 3 ? 3 : 2);
    const Arry* direct = nullptr;
    if (combined)
        direct = nullptr;
    else if (dims != 3 && form.dimension == 2 && d < 2)
        direct = GetArray(d);
    else if (dims == 3 && form.dimension == 3 && !(d == 2 && form.exchanged))
        direct = GetArray(d);
    Arry values;
    if (combined) {
        Arry all[3];
        if (!GetValues(all, dims == 3 ? 3 : 2))
            return false;
        values.InitCopy(all[d], ArryElemType::Double, 0);
    } else if (direct && direct->GetElemCount() > 0) {
        values.Assign(*direct, 4);
    } else if (!GetValuesAt(values, d, dims)) {
        return false;
    }
    // Contiguous doubles without extra data are scanned where they are: a
    // data view refits over large sets on every change.
    const auto extends = [this, d, dims](int side) {
        // A negative slot means that nothing extends this side, so it must be tested before
        // indexing extra_.
        const int slot = ExtendingSlot(d, side, dims);
        return slot >= 0 && extra_[slot].kind != EK_None;
    };
    const bool extended = withExtra && extraData.mode >= 0 && (extends(0) || extends(1));
    std::vector<double> lowValues, highValues;
    const double* lows = nullptr;
    size_t lowCount = 0;
    int64_t step = 0;
    const uint8_t* first = values.Rank() == 1 && values.ElemType() == ArryElemType::Double && !extended
                               ? values.FirstElemAddress(&step)
                               : nullptr;
    // The step is in bytes; any other spacing cannot be scanned as a plain double array and goes
    // through a copy.
    if (first && step == static_cast<int64_t>(sizeof(double))) {
        lows = reinterpret_cast<const double*>(first);
        lowCount = values.GetDimSize(0);
    } else {
        lowValues = ArryToVector(values);
        if (extended) {
            // Each side is extended from the same original values, so the lower copy can serve the
            // minimum and the upper one the maximum.
            highValues = lowValues;
            ExtendValues(d, 0, lowValues, values.Rank(), dims);
            ExtendValues(d, 1, highValues, values.Rank(), dims);
        }
        lows = lowValues.data();
        lowCount = lowValues.size();
    }
    // Without extra data both scans read the same numbers.
    const double* highs = highValues.empty() ? lows : highValues.data();
    const size_t highCount = highValues.empty() ? lowCount : highValues.size();
    const bool log = (logMask >> d) & 1;
    bool haveLo = false, haveHi = false, any = false;
    double lo = 0, hi = 0;
    for (size_t i = 0; i < lowCount; ++i) {
        double v = lows[i];
        any = true;
        // Zero and negative values become NaN and are then skipped, so 0, 10 and 1000 give the
        // range 1 to 3 in decades.
        if (log)
            v = v > 0 ? std::log10(v) : NAN;
        if (std::isfinite(v) && (!haveLo || v < lo))
            lo = v, haveLo = true;
    }
    for (size_t i = 0; i < highCount; ++i) {
        double v = highs[i];
        any = true;
        if (log)
            v = v > 0 ? std::log10(v) : NAN;
        if (std::isfinite(v) && (!haveHi || v > hi))
            hi = v, haveHi = true;
    }
    if (!any)
        return false;
    // Values exist but none is finite. A linear axis gets no range, while a logarithmic one gets
    // -308 for both limits, near the smallest exponent of a normal double.
    if (!haveHi) {
        if (!log)
            return false;
        out[0] = out[1] = -308;
        return true;
    }
    // Extended low values can all fall to zero or below on a logarithmic axis while a high one
    // remains; the range then starts one decade under it, for example 2 to 3.
    out[0] = haveLo ? lo : hi - 1;
    out[1] = hi;
    return true;
}
