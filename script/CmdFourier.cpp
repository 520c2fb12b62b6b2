// Fourier transforms: FFT and IFFT of complex data given as real and
// imaginary parts (vectors or matrices), RFFT of a real vector into its half
// spectrum and IRFFT back. Every transformed dimension is padded to a power
// of two of at least 2; the forward transform uses exp(+2 pi i j k / N)
// unscaled, the inverse divides by N. The results go into result arguments,
// which keep their own element type.
#include <cmath>
#include <cstdint>
#include <vector>

#include "base/Arry.h"
#include "base/ArryFft.h"
#include "base/Fft.h"
#include "script/CmdArgs.h"
#include "script/CmdBuiltins.h"
#include "script/CmdNumeric.h"

namespace {

const char kTooMuchText[] = "FFT: Zu viele Daten";

const char kInvalidText[] =
    "Felder mit ungültigen Werten (+/-NAN, +/-INF) können in dieser Funktion nicht verwendet werden!";

// A compact Double copy of the array's values, all finite.
void FiniteDoubles(const Arry& a, Arry& out)
{
    out.InitCopy(a, ArryElemType::Double, 0);
    const auto* p = reinterpret_cast<const double*>(out.Data());
    for (uint64_t i = 0; i < out.GetElemCount(); ++i)
        CmdFailIf(!std::isfinite(p[i]), kInvalidText);
}

void CheckFinite(const Arry& a)
{
    Arry copy;
    FiniteDoubles(a, copy);
}

// The result argument takes the values' shape (keeping its storage when the
// shape is already right) and its own element type.
void Store(CmdValue& cell, const Arry& values)
{
    Arry* target = CmdArgStaticArray(cell, true);
    if (target->RecordCount() == 0 || !target->SameShape(values)) {
        const ArryElemType type = target->RecordCount() == 0 ? ArryElemType::Double : target->ElemType();
        Arry fresh;
        fresh.InitCopy(values, type, 0);
        target->Swap(fresh);
    } else {
        target->CopyValues(values);
    }
    CmdNotifyChanged(cell, true);
}

void StoreParts(CmdValue& reCell, CmdValue* imCell, const Arry& complex)
{
    Arry re;
    re.InitCopy(complex, ArryElemType::Double, ArryCopyMode::RealPart);
    Store(reCell, re);
    if (imCell) {
        Arry im;
        im.InitCopy(complex, ArryElemType::Double, ArryCopyMode::RealPart | ArryCopyMode::ImagPart);
        Store(*imCell, im);
    }
}

// A number as a Double array of the shape, every element that value.
void Broadcast(Arry& out, double x, const Arry& shape)
{
    int32_t counts[Arry::kMaxRank];
    const int rank = shape.GetCounts(counts);
    out.InitN(ArryElemType::Double, rank, counts);
    auto* p = reinterpret_cast<double*>(out.Data());
    for (uint64_t i = 0; i < out.GetElemCount(); ++i)
        p[i] = x;
}

// FFT (forward) and IFFT (inverse): (re, im, outRe [, outIm]).
template <bool Inverse>
void Transform(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdFailIf(count != 3 && count != 4, "Ungeeignete Zahl von Parametern!");
    const Arry* re = args[0].IsArrayKind() ? CmdArgArray(args[0]) : nullptr;
    const Arry* im = re && !args[1].IsArrayKind() ? nullptr : CmdArgArray(args[1]);
    const double reNumber = re ? 0.0 : CmdArgNumber(args[0]);
    const double imNumber = im ? 0.0 : CmdArgNumber(args[1]);
    CmdFailIf(re && im && !re->SameShape(*im), "Real- und Imaginärteilfeld haben verschiedene Formen!");
    const Arry& shape = re ? *re : *im;
    CmdFailIf(shape.Rank() < 1 || shape.Rank() > 2, "1D- oder 2D-Feld erwartet!");
    // The padded size is checked before anything is allocated.
    uint64_t padded = 1;
    for (int d = 0; d < shape.Rank(); ++d)
        padded *= NextPow2(shape.GetDimSize(d));
    CmdFailIf(padded > UINT32_MAX, kTooMuchText);
    Arry reD, imD;
    if (re)
        FiniteDoubles(*re, reD);
    else
        Broadcast(reD, reNumber, shape);
    if (im)
        FiniteDoubles(*im, imD);
    else
        Broadcast(imD, imNumber, shape);
    CmdValue* imOut = count == 4 ? &args[3] : nullptr;
    if (shape.Rank() == 1) {
        // The parts interleaved into the zero-padded complex row, transformed
        // in place as the array transforms do.
        const uint32_t n = shape.GetDimSize(0);
        const auto size = static_cast<uint32_t>(padded);
        std::vector<double> data(2 * static_cast<size_t>(size), 0.0);
        const auto* r = reinterpret_cast<const double*>(reD.Data());
        const auto* i = reinterpret_cast<const double*>(imD.Data());
        for (uint32_t k = 0; k < n; ++k) {
            data[2 * static_cast<size_t>(k)] = r[k];
            data[2 * static_cast<size_t>(k) + 1] = i[k];
        }
        FftRadix2(data.data(), size, Inverse ? -1 : 1);
        const double scale = Inverse ? 1.0 / size : 1.0;
        Arry part;
        part.Init1D(ArryElemType::Double, size);
        auto* out = reinterpret_cast<double*>(part.Data());
        for (int p = 0; p < (imOut ? 2 : 1); ++p) {
            for (uint32_t k = 0; k < size; ++k)
                out[k] = Inverse ? data[2 * static_cast<size_t>(k) + static_cast<size_t>(p)] * scale
                                 : data[2 * static_cast<size_t>(k) + static_cast<size_t>(p)];
            Store(p == 0 ? args[2] : *imOut, part);
        }
    } else {
        Arry reOut, imOutValues;
        FftSplitComplex(reD, imD, reOut, imOutValues, Inverse);
        Store(args[2], reOut);
        if (imOut)
            Store(*imOut, imOutValues);
    }
    CmdReleaseTemps(args, 2);
    result.Assign(args[2]);
}

// RFFT(x, outRe, outIm): the half spectrum of a real vector.
void RealForward(CmdValue& result, int32_t, CmdValue* args, int32_t)
{
    const Arry* x = CmdArgArray(args[0]);
    CmdCheck1D(x);
    NextPow2(x->GetDimSize(0));
    CheckFinite(*x);
    Arry spectrum;
    spectrum.Init1D(ArryElemType::Complex, 1);
    RealFftForward(*x, spectrum);
    StoreParts(args[1], &args[2], spectrum);
    args[0].ReleaseTemp();
    result.Assign(args[2]);
}

// IRFFT(re, im, out): a half spectrum back to real values.
void RealInverse(CmdValue& result, int32_t, CmdValue* args, int32_t)
{
    const Arry* re = CmdArgArray(args[0]);
    const Arry* im = CmdArgArray(args[1]);
    CmdCheck1D(re);
    CmdCheck1D(im);
    CmdFailIf(re->GetDimSize(0) != im->GetDimSize(0), "Real- und Imaginärteil-Felder sind verschieden groß!");
    CmdFailIf(static_cast<uint64_t>(NextPow2(re->GetDimSize(0))) * 2 > UINT32_MAX, kTooMuchText);
    CheckFinite(*re);
    CheckFinite(*im);
    Arry reHold, imHold, complex, values;
    complex.InitComplex(CmdAsDouble(*re, reHold), CmdAsDouble(*im, imHold), 0);
    RealFftInverse(complex, values);
    Store(args[2], values);
    CmdReleaseTemps(args, 2);
    result.Assign(args[2]);
}

constexpr CmdRowSpec kFourierRows[] = {
    {"RFFT", 3, 1, RealForward,
     {"x, re, im",
      "the half spectrum of the real vector x (its length made a power of two) into the arrays re and im; answers im",
      "VAR A, B; RFFT(VECTOR(1, -1, 1, -1), A, B); PRINT(FORMAT(\"%g %g / %g %g\", A[0], A[1], B[0], B[1]))",
      "0 0 / 4 0"}},
    {"IRFFT", 3, 1, RealInverse,
     {"re, im, out",
      "the real vector whose half spectrum re, im is, into out; answers out",
      "VAR A, B, W; RFFT(VECTOR(1, 2, 3, 4), A, B); PRINT(IRFFT(A, B, W))",
      "1  2  3  4  "}},
    {"IFFT", -2, 1, Transform<true>,
     {"re, im, outre, [outim]",
      "the inverse Fourier transform of re + i im (vectors or matrices) into outre and outim; answers outre",
      "VAR A; PRINT(IFFT(VECTOR(1, 1, 1, 1), 0, A))",
      "1  0  0  0  "}},
    {"FFT", -2, 1, Transform<false>,
     {"re, im, outre, [outim]",
      "the Fourier transform of re + i im, as IFFT",
      "VAR A, B; FFT(VECTOR(0, 1, 0, 0), 0, A, B); PRINT(B)",
      "0  1  0  -1  "}},
};

}  // namespace

CmdRowList CmdFourierRows()
{
    return kFourierRows;
}
