// The Analysis menu on the first three sets D1, D2, D3: D1 from D2 and D3
// by arithmetic at D2's support points (D3 interpolated there), convolution
// and deconvolution, real and complex Fourier transforms in one and two
// dimensions, and the frequency axis the transforms leave behind.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "base/Arry.h"
#include "base/ArryFft.h"
#include "base/Errors.h"
#include "base/Fft.h"
#include "data/DataSetStore.h"
#include "data/SetCommands.h"

namespace {

constexpr int kD1 = 0, kD2 = 1, kD3 = 2;

Arry DoublesOf(const Arry& a)
{
    Arry values;
    values.InitCopy(a, ArryElemType::Double, 0);
    return values;
}

// The array itself when it holds compact doubles, else a Double copy in
// holder.
const Arry& AsDoubles(const Arry& a, Arry& holder)
{
    if (a.ElemType() == ArryElemType::Double && a.CountNarrowedDims() == 0 && a.GetFixedDimCount() == 0)
        return a;
    holder.InitCopy(a, ArryElemType::Double, 0);
    return holder;
}

// Whether any visible element fails the test (NaN only, or not finite).
bool AnyInvalid(const Arry& a, bool infinityToo)
{
    if (a.IsEmpty())
        return false;
    Arry holder;
    const Arry& values = AsDoubles(a, holder);
    const auto* v = reinterpret_cast<const double*>(values.Data());
    const uint64_t n = values.GetElemCount();
    for (uint64_t i = 0; i < n; ++i)
        if (infinityToo ? !std::isfinite(v[i]) : std::isnan(v[i]))
            return true;
    return false;
}

// 0, 1, 2, ... as doubles.
Arry Counting(uint32_t n)
{
    Arry x;
    x.Init1D(ArryElemType::Double, n);
    auto* v = reinterpret_cast<double*>(x.Data());
    for (uint32_t i = 0; i < n; ++i)
        v[i] = i;
    return x;
}

// Real and imaginary parts of a Complex array, and its magnitudes.
struct Parts {
    Arry re, im, abs;
};

Parts SplitParts(Arry& re, Arry& im)
{
    Parts p;
    p.re.Swap(re);
    p.im.Swap(im);
    p.abs.InitCopy(p.re, ArryElemType::Double, 0);
    auto* m = reinterpret_cast<double*>(p.abs.Data());
    const auto* i = reinterpret_cast<const double*>(p.im.Data());
    const uint64_t n = p.abs.GetElemCount();
    for (uint64_t k = 0; k < n; ++k)
        m[k] = std::sqrt(m[k] * m[k] + i[k] * i[k]);
    return p;
}

// re + i im in the transform's zero-padded buffer, as FftForward and
// FftInverse pad it, filled straight from the doubles; false when a value
// is not finite.
bool FillComplexInput(const Arry& re, const Arry& im, Arry& buffer)
{
    Arry h1, h2;
    const Arry& r = AsDoubles(re, h1);
    const Arry& i = AsDoubles(im, h2);
    const uint64_t m = r.GetElemCount();
    const uint32_t n = NextPow2(m);
    buffer.Init1D(ArryElemType::Complex, n);
    auto* v = reinterpret_cast<double*>(buffer.Data());
    const auto* rv = reinterpret_cast<const double*>(r.Data());
    const auto* iv = reinterpret_cast<const double*>(i.Data());
    bool finite = true;
    for (uint64_t k = 0; k < m; ++k) {
        v[2 * k] = rv[k];
        v[2 * k + 1] = iv[k];
        // Gathered without a branch, so the loop stays a plain copy.
        finite &= std::isfinite(rv[k]) & std::isfinite(iv[k]);
    }
    std::fill(v + 2 * m, v + 2 * static_cast<uint64_t>(n), 0.0);
    return finite;
}

// The buffer transformed in place as FftForward or FftInverse transforms it.
void TransformComplex(Arry& buffer, bool inverse)
{
    const uint32_t n = buffer.GetSize1D();
    auto* v = reinterpret_cast<double*>(buffer.Data());
    FftRadix2(v, n, inverse ? -1 : 1);
    if (inverse) {
        const double scale = 1.0 / n;
        for (uint64_t k = 0; k < 2 * static_cast<uint64_t>(n); ++k)
            v[k] *= scale;
    }
}

const char kIntegerDivisionText[] = "Division durch 0: D3 ist bei einer Stützstelle von D2 ganzzahlig 0!";

// Whether an integer y divided by the divisors v, which the division takes
// in y's element type (truncated), meets a divisor 0.
bool DividesByIntegerZero(const Arry& y, const Arry& v)
{
    const ArryElemType t = y.ElemType();
    if (t != ArryElemType::Char && t != ArryElemType::Int && t != ArryElemType::Long)
        return false;
    Arry taken;
    taken.InitCopy(v, t, 0);
    for (uint32_t i = 0; i < taken.GetSize1D(); ++i)
        if (taken.GetDouble1D(i) == 0)
            return true;
    return false;
}

Arry CopyOf(const Arry& a)
{
    Arry c;
    c.InitCopy(a, ArryElemType::Double, 0);
    return c;
}

}  // namespace

namespace {

// e = (m - 1) / range over the finite values of the axis; 1 without a range.
double FrequencyScale(const Arry& axis)
{
    const uint64_t m = axis.IsEmpty() ? 0 : axis.GetElemCount();
    double lo = INFINITY, hi = -INFINITY;
    if (m > 0) {
        Arry holder;
        const Arry& old = AsDoubles(axis, holder);
        const auto* v = reinterpret_cast<const double*>(old.Data());
        for (uint64_t i = 0; i < m; ++i) {
            if (!std::isfinite(v[i]))
                continue;
            lo = std::min(lo, v[i]);
            hi = std::max(hi, v[i]);
        }
    }
    return lo < hi ? static_cast<double>(m - 1) / (hi - lo) : 1.0;
}

// Value i of n evenly from 0 to top; one value is 0.
double Frequency(uint32_t i, uint32_t n, double top)
{
    return n == 1 ? 0.0 : i * top / (n - 1);
}

void FillFrequencies(double* v, uint32_t n, double top)
{
    for (uint32_t i = 0; i < n; ++i)
        v[i] = Frequency(i, n, top);
}

// An output of n doubles: the set's own array when it takes them in place
// (compact doubles of that count, its buffer not shared), else a new array
// that replaces it on Commit.
struct Output {
    Arry fresh;
    Arry* dest = nullptr;
    double* values = nullptr;

    void Prepare(Arry& d, uint32_t n)
    {
        dest = &d;
        if (d.ElemType() == ArryElemType::Double && d.Rank() == 1 && d.RecordCount() == 1 && d.GetElemCount() == n &&
            d.CountNarrowedDims() == 0 && !d.IsShared()) {
            values = reinterpret_cast<double*>(d.Data());
            return;
        }
        fresh.Init1D(ArryElemType::Double, n);
        values = reinterpret_cast<double*>(fresh.Data());
    }
    void Commit()
    {
        if (!fresh.IsEmpty())
            dest->Swap(fresh);
    }
};

}  // namespace

void SetFrequencyAxis(Arry& axis, uint32_t n, double factor)
{
    const double e = FrequencyScale(axis);
    if (n == 0) {
        axis.Free();
        return;
    }
    Arry out;
    out.Init1D(ArryElemType::Double, n);
    FillFrequencies(reinterpret_cast<double*>(out.Data()), n, e * factor);
    axis.Swap(out);
}

bool SetCommands::AskDropZ(int32_t dest, const QuelmoData& src, bool& dropZ)
{
    dropZ = false;
    const QuelmoData* d = Set(dest);
    const uint32_t shape = src.GetShape();
    if (!d || !(shape & DSS_XYPairs) || (shape & DSS_Z) || d->Z.IsEmpty())
        return true;
    char text[80];
    std::snprintf(text, sizeof text, "Bestehendes Z-Array von Datensatz %d löschen?", dest + 1);
    const SetAnswer answer = host_.AskYesNoCancel(text, "Datensatz zuweisen:");
    dropZ = answer == SetAnswer::Yes;
    return answer != SetAnswer::Cancel;
}

bool SetCommands::AssignSet(int32_t dest, int32_t src)
{
    QuelmoData* d = Set(dest);
    QuelmoData* s = Set(src);
    if (!d || !s)
        return false;
    if (s->GetShape() == 0) {
        char text[64];
        std::snprintf(text, sizeof text, "Der Datensatz %d enthält keine Daten!", src + 1);
        ShowError(text);
        return false;
    }
    bool dropZ = false;
    if (!AskDropZ(dest, *s, dropZ))
        return false;
    // The copies are whole before dest changes.
    Arry copies[3];
    const Arry* from[3] = {&s->X, &s->Y, &s->Z};
    Arry* to[3] = {&d->X, &d->Y, &d->Z};
    try {
        for (int i = 0; i < 3; ++i)
            if (!from[i]->IsEmpty())
                copies[i].InitCopy(*from[i], from[i]->ElemType(), 0);
    } catch (...) {
        host_.ReportSetCreationError(nullptr);
        return false;
    }
    host_.AnnounceSetChange(dest);
    for (int i = 0; i < 3; ++i)
        if (!from[i]->IsEmpty())
            to[i]->Swap(copies[i]);
    if (dropZ)
        d->Z.Free();
    d->twoD = d->Z.IsEmpty() ? 1 : 0;
    store_.ShowSet(dest, false);
    return true;
}

bool SetCommands::TwoSetCommand(int mode)
{
    QuelmoData* d1 = Set(kD1);
    QuelmoData* d2 = Set(kD2);
    if (mode < 0 || mode > 9 || !d1)
        return false;
    // Every check runs before D1 changes, so a refused command keeps it.
    if (mode < 8 && d2 && d2->GetShape() == 0) {
        ShowError("Der Datensatz 2 enthält keine Daten!");
        return false;
    }
    if (!CheckSetDims(kD2, 2) || !CheckSetDims(kD3, 2))
        return false;
    const QuelmoData* d3 = Set(kD3);
    bool invalid = false;
    if (!Guard([&] { invalid = mode >= 8 && (AnyInvalid(d2->Y, false) || AnyInvalid(d3->Y, false)); }))
        return false;
    if (invalid) {
        ShowError("Die Felder dürfen keine ungültigen Werten (+/-NAN) enthalten!");
        return false;
    }
    bool dropZ = false;
    if (mode < 8 && !AskDropZ(kD1, *d2, dropZ))
        return false;

    host_.SetBusy(true);
    Arry x, y, z;
    try {
        if (mode < 8) {
            // D3's Y at D2's support points: fractional positions in D3's X,
            // held at D3's ends (modes 0-3) or continued linearly (4-7).
            x.InitCopy(d2->X, d2->X.ElemType(), 0);
            y.InitCopy(d2->Y, d2->Y.ElemType(), 0);
            if (!d2->Z.IsEmpty())
                z.InitCopy(d2->Z, d2->Z.ElemType(), 0);
            Arry positions, v;
            positions.InitSelect(4, d3->X, d2->X);
            v.Gather(DoublesOf(d3->Y), positions, mode < 4 ? 2 : 3);
            if (mode % 4 == 3 && DividesByIntegerZero(y, v)) {
                host_.SetBusy(false);
                ShowError(kIntegerDivisionText);
                return false;
            }
            const ArryOp ops[4] = {ArryOp::Add, ArryOp::Sub, ArryOp::Mul, ArryOp::Div};
            y.BinaryOp(ops[mode % 4], v);
        } else {
            if (mode == 8)
                Arry::Convolve(d2->Y, d3->Y, y);
            else
                Arry::Deconvolve(d2->Y, d3->Y, y);
            x = Counting(y.GetSize1D());
        }
    } catch (...) {
        host_.SetBusy(false);
        host_.ReportSetCreationError(nullptr);
        return false;
    }
    host_.AnnounceSetChange(kD1);
    d1->X.Swap(x);
    d1->Y.Swap(y);
    if (mode < 8) {
        if (!z.IsEmpty())
            d1->Z.Swap(z);
        else if (dropZ)
            d1->Z.Free();
        d1->twoD = d1->Z.IsEmpty() ? 1 : 0;
    }
    store_.ShowSet(kD1, true);
    host_.SetBusy(false);
    return true;
}

bool SetCommands::FourierCommand(int command)
{
    QuelmoData* d1 = Set(kD1);
    QuelmoData* d2 = Set(kD2);
    QuelmoData* d3 = Set(kD3);
    if (command < 10 || command > 13 || !d1 || !d2 || !d3)
        return false;
    const uint32_t shape = d2->GetShape();
    const bool twoD = (shape & DSS_Grid) != 0;
    if (!twoD && !(shape & DSS_XYPairs)) {
        ShowError("Datensatz 2 ist für FFT nicht geeignet initialisiert!");
        return false;
    }
    const Arry& re = twoD ? d2->Z : d2->Y;
    const Arry& im = twoD ? d3->Z : d3->Y;
    if (command != 10 && (im.IsEmpty() || !re.SameShape(im))) {
        ShowError("Real- und Imaginärteil (aus Datensatz 2 und 3) passen nicht zusammen!");
        return false;
    }
    // The general transform of a curve checks its values while it fills
    // the transform's input.
    const bool complexCurve = !twoD && command >= 12;
    Arry input;
    bool invalid = false;
    if (!Guard([&] {
            invalid = complexCurve ? !FillComplexInput(re, im, input)
                                   : AnyInvalid(re, true) || (command != 10 && AnyInvalid(im, true));
        }))
        return false;
    if (invalid) {
        ShowError("Die Felder dürfen keine ungültigen Werten (+/-NAN, +/-INF) enthalten!");
        return false;
    }
    if (twoD && command < 12) {
        ShowError("Für zweidimensionale Felder muss die allgemeine FFT verwendet werden!");
        return false;
    }

    host_.SetBusy(true);
    store_.SetFlagsOfAllSets(0, CSF_InSavedFile);
    // The new arrays are built whole before any set changes.
    Parts p;
    Arry fx, fy, axes[4];
    Arry packed;  // the spectrum of a one-dimensional transform but 11
    Output out[6];
    uint32_t n = 0;
    double top = 0.0;
    try {
        if (twoD) {
            Arry r, i, h1, h2;
            FftSplitComplex(AsDoubles(re, h1), AsDoubles(im, h2), r, i, command == 13);
            p = SplitParts(r, i);
            fx = CopyOf(d2->X);
            fy = CopyOf(d2->Y);
            SetFrequencyAxis(fx, p.re.GetDimSize(0), 1.0);
            SetFrequencyAxis(fy, p.re.GetDimSize(1), 1.0);
        } else if (command == 11) {
            Arry c, h1, h2;
            c.InitComplex(AsDoubles(re, h1), AsDoubles(im, h2), 0);
            p.re.Init1D(ArryElemType::Double, 1);
            RealFftInverse(c, p.re);
            fx = CopyOf(d2->X);
            SetFrequencyAxis(fx, p.re.GetSize1D(), 2.0);
        } else {
            Arry spectrum;
            spectrum.Init1D(ArryElemType::Complex, 1);
            if (command == 10) {
                RealFftForward(re, spectrum);
            } else {
                TransformComplex(input, command == 13);
                spectrum.Swap(input);
            }
            // Real and imaginary parts, magnitudes and the axes go into the
            // sets' own arrays where they can take them.
            n = spectrum.GetSize1D();
            top = FrequencyScale(d2->X) * (command == 10 ? 0.5 : 1.0);
            Arry* dests[6] = {&d2->Y, &d3->Y, &d1->Y, &d2->X, &d3->X, &d1->X};
            for (int k = 0; k < 6; ++k)
                out[k].Prepare(*dests[k], n);
            spectrum.Swap(packed);
        }
        // D3 and D1 take copies of D2's new axes.
        if (command != 11 && packed.IsEmpty()) {
            axes[0] = CopyOf(fx);
            axes[1] = CopyOf(fx);
            if (twoD) {
                axes[2] = CopyOf(fy);
                axes[3] = CopyOf(fy);
            }
        }
    } catch (...) {
        host_.SetBusy(false);
        host_.ReportSetCreationError(nullptr);
        return false;
    }

    const bool all = command != 11;
    host_.AnnounceSetChange(kD2);
    if (all) {
        host_.AnnounceSetChange(kD3);
        host_.AnnounceSetChange(kD1);
    }
    if (!packed.IsEmpty()) {
        const auto* c = reinterpret_cast<const double*>(packed.Data());
        // One pass: the parts, the magnitude and the three sets' axes.
        for (uint32_t k = 0; k < n; ++k) {
            const double re = c[2 * k], im = c[2 * k + 1];
            out[0].values[k] = re;
            out[1].values[k] = im;
            out[2].values[k] = std::sqrt(re * re + im * im);
            const double f = Frequency(k, n, top);
            out[3].values[k] = f;
            out[4].values[k] = f;
            out[5].values[k] = f;
        }
        for (Output& o : out)
            o.Commit();
    } else {
        (twoD ? d2->Z : d2->Y).Swap(p.re);
        if (all) {
            (twoD ? d3->Z : d3->Y).Swap(p.im);
            (twoD ? d1->Z : d1->Y).Swap(p.abs);
            d3->X.Swap(axes[0]);
            d1->X.Swap(axes[1]);
            if (twoD) {
                d3->Y.Swap(axes[2]);
                d1->Y.Swap(axes[3]);
            }
        }
        d2->X.Swap(fx);
        if (twoD)
            d2->Y.Swap(fy);
    }
    bool markNew = store_.MarkSetQuiet(kD2, true);
    if (all) {
        markNew = store_.MarkSetQuiet(kD3, true) || markNew;
        markNew = store_.MarkSetQuiet(kD1, true) || markNew;
    }
    store_.SetFlagsOfAllSets(0, CSF_Changed);
    d2->flags |= CSF_Changed;
    if (all) {
        d3->flags |= CSF_Changed;
        d1->flags |= CSF_Changed;
    }
    store_.NotifyDataChanged(markNew);
    host_.SetBusy(false);
    return true;
}
