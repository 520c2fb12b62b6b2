// Array front ends of the FFT kernels and the convolution of sampled
// signals. The response of a convolution is stored in wrap-around order
// around its centre c = m/2, so the result is not shifted.
#include "base/ArryFft.h"

#include "base/ArryDoubles.h"

#include <cstring>
#include <vector>

#include "base/Arry.h"
#include "base/Errors.h"
#include "base/Fft.h"

namespace {

// A compact zeroed array of the type with the counts, the source's values
// converted into its leading corner.
Arry Padded(ArryElemType type, const Arry& source, const int32_t* counts)
{
    // The corner view shares the storage of out and is narrowed to the source's size in each
    // dimension, so CopyValues writes, with conversion, straight into out. The zeroing before it
    // supplies the padding around that corner. Each count must be at least the source's size in
    // that dimension.
    const int rank = source.Rank();
    Arry out;
    out.InitN(type, rank, counts);
    std::memset(out.Data(), 0, static_cast<size_t>(out.GetElemCount()) * out.ElemSize());
    Arry corner;
    corner.Assign(out, ArryCopyMode::Share);
    for (int d = 0; d < rank; ++d)
        corner.NarrowDimArgs(0, source.GetDimSize(d), 1, d);
    corner.CopyValues(source);
    return out;
}

// Called before any work is done, so a dest of another type keeps its contents when this throws.
void RequireComplex(const Arry& a)
{
    if (a.ElemType() != ArryElemType::Complex)
        throw ArryError(ArryErrorCode::BadType, &a, static_cast<int32_t>(a.ElemType()));
}

// Goes through a Double array so that InitCopy does the conversion to the requested type. dest is
// exchanged last, after the values have been copied.
void Store1D(Arry& dest, ArryElemType type, const double* v, uint32_t n)
{
    Arry d;
    d.Init1D(ArryElemType::Double, n);
    std::memcpy(d.Data(), v, sizeof(double) * n);
    Arry out;
    out.InitCopy(d, type, 0);
    dest.Swap(out);
}

// Buffer of n doubles: response elements c .. m - 1 first, 0 .. c - 1 last.
std::vector<double> WrapResponse(const std::vector<double>& r, uint32_t n)
{
    // Needs n >= m, otherwise the two parts overlap. With m = 5 and n = 8 the centre is c = 2 and
    // the buffer becomes r2, r3, r4, 0, 0, 0, r0, r1.
    const size_t m = r.size(), c = m / 2;
    std::vector<double> w(n, 0.0);
    for (size_t i = c; i < m; ++i)
        w[i - c] = r[i];
    for (size_t i = 0; i < c; ++i)
        w[n - c + i] = r[i];
    return w;
}

}  // namespace

// The element type dest has on entry decides the type of the padded copy, so callers give dest its
// type first. Returns the padded length, for example 8 for 5 elements.
uint32_t Arry::PadToPow2(Arry& dest, const Arry& source)
{
    const int32_t n = static_cast<int32_t>(NextPow2(source.GetSize1D()));
    Arry out = Padded(dest.ElemType(), source, &n);
    dest.Swap(out);
    return static_cast<uint32_t>(n);
}

// Pads each dimension on its own: a 3 x 5 source becomes 4 x 8. As in PadToPow2, dest passes on
// its element type and loses its old contents.
void Arry::PadToPow2Dims(Arry& dest, const Arry& source)
{
    int32_t counts[kMaxRank];
    const int rank = source.GetCounts(counts);
    for (int d = 0; d < rank; ++d)
        counts[d] = static_cast<int32_t>(NextPow2(static_cast<uint32_t>(counts[d])));
    Arry out = Padded(dest.ElemType(), source, counts);
    dest.Swap(out);
}

void FftForward(const Arry& source, Arry& dest)
{
    RequireComplex(dest);
    Arry out;
    // The single element only gives out the Complex type that PadToPow2 reads. The kernel then
    // sees the n elements as 2n doubles, real and imaginary parts alternating.
    out.Init1D(ArryElemType::Complex, 1);
    const uint32_t n = Arry::PadToPow2(out, source);
    FftRadix2(reinterpret_cast<double*>(out.Data()), n, 1);
    dest.Swap(out);
}

void FftInverse(const Arry& source, Arry& dest)
{
    RequireComplex(dest);
    Arry out;
    out.Init1D(ArryElemType::Complex, 1);
    const uint32_t n = Arry::PadToPow2(out, source);
    double* v = reinterpret_cast<double*>(out.Data());
    FftRadix2(v, n, -1);
    // The transform with sign -1 leaves a factor n in the values. It is removed from real and
    // imaginary parts alike, hence 2n doubles.
    const double scale = 1.0 / n;
    for (size_t i = 0; i < 2 * static_cast<size_t>(n); ++i)
        v[i] *= scale;
    dest.Swap(out);
}

void RealFftForward(const Arry& source, Arry& dest)
{
    std::vector<double> v = ArryDoubles1D(source);
    const uint32_t n = NextPow2(v.size());
    v.resize(n, 0.0);
    RealFft(v.data(), n, 1);
    if (dest.ElemType() == ArryElemType::Complex) {
        // n packed doubles fill exactly n / 2 Complex elements, so 8 values give 4 elements and
        // the bytes can be copied unchanged.
        Arry out;
        out.Init1D(ArryElemType::Complex, n / 2);
        std::memcpy(out.Data(), v.data(), sizeof(double) * n);
        dest.Swap(out);
        return;
    }
    Store1D(dest, dest.ElemType(), v.data(), n);
}

void RealFftInverse(const Arry& source, Arry& dest)
{
    // n packed elements hold 2n real values. One element (the spectrum of
    // one or two values) is already whole: padding it to two would make it
    // the spectrum of four values at half their amplitude.
    Arry packed;
    packed.Init1D(ArryElemType::Complex, 1);
    uint32_t n = 1;
    if (source.GetSize1D() == 1)
        packed.InitCopy(source, ArryElemType::Complex, 0);
    else
        n = Arry::PadToPow2(packed, source);
    // The 2n doubles of packed are transformed in place and divided by n, half the number of real
    // values: 4 packed elements give 8 values, each divided by 4.
    double* v = reinterpret_cast<double*>(packed.Data());
    RealFft(v, 2 * n, -1);
    for (size_t i = 0; i < 2 * static_cast<size_t>(n); ++i)
        v[i] /= n;
    Store1D(dest, dest.ElemType(), v, 2 * n);
}

void FftSplitComplex(const Arry& re, const Arry& im, Arry& reOut, Arry& imOut, bool inverse)
{
    if (re.Rank() != 2 || im.Rank() != 2)
        throw ArryError(ArryErrorCode::BadDimension, re.Rank() != 2 ? &re : &im, 2);
    if (re.ElemType() != ArryElemType::Double || im.ElemType() != ArryElemType::Double)
        throw ArryError(ArryErrorCode::BadType, &re, static_cast<int32_t>(re.ElemType()));
    if (!re.SameShape(im))
        throw ArryError(ArryErrorCode::SizeMismatch, &im, 0);
    // Equal shapes lead to equal padded counts, so the dimensions of r describe both grids. The
    // casts below need the padded copies to hold doubles.
    Arry r, i;
    Arry::PadToPow2Dims(r, re);
    Arry::PadToPow2Dims(i, im);
    Fft2D(reinterpret_cast<double*>(r.Data()), reinterpret_cast<double*>(i.Data()), r.GetDimSize(0),
          r.GetDimSize(1), inverse);
    reOut.Swap(r);
    imOut.Swap(i);
}

void Arry::Convolve(const Arry& data, const Arry& response, Arry& result)
{
    const std::vector<double> d = ArryDoubles1D(data), r = ArryDoubles1D(response);
    const size_t a = d.size(), m = r.size(), c = m / 2;
    // a + m leaves room for the whole result of a + m - 1 values without its end wrapping onto its
    // start. With a = 4 and m = 3, n is 8 and 6 values are stored.
    const uint32_t n = NextPow2(a + m);
    std::vector<double> buf(n, 0.0), out(2 * static_cast<size_t>(n));
    // Shifting the data by c makes up for the response being centred at 0 in w: d[i] and r[j] meet
    // at index c + i + j - c = i + j, so the result starts at out[0].
    for (size_t i = 0; i < a; ++i)
        buf[c + i] = d[i];
    const std::vector<double> w = WrapResponse(r, n);
    ConvolveFft(buf.data(), n, w.data(), 1, out.data());
    Store1D(result, ArryElemType::Double, out.data(), static_cast<uint32_t>(a + m - 1));
}

// Undoes Convolve: data of length a is taken as the full convolution of a - m + 1 values with the
// response.
void Arry::Deconvolve(const Arry& data, const Arry& response, Arry& result)
{
    const std::vector<double> d = ArryDoubles1D(data), r = ArryDoubles1D(response);
    const size_t a = d.size(), m = r.size(), c = m / 2;
    if (m >= a)
        throw MathError("Entfaltung: Antwortfunktion zu lang");
    // The data already has the full convolved length, so no room for m more values is needed here.
    const uint32_t n = NextPow2(a);
    std::vector<double> buf(n, 0.0), out(2 * static_cast<size_t>(n));
    std::copy(d.begin(), d.end(), buf.begin());
    const std::vector<double> w = WrapResponse(r, n);
    ConvolveFft(buf.data(), n, w.data(), -1, out.data());
    // The data was not shifted, so the recovered values begin at index c. With a = 6 and m = 3
    // they are out[1] to out[4].
    Store1D(result, ArryElemType::Double, out.data() + c, static_cast<uint32_t>(a - m + 1));
}
