// FFT kernels and their array front ends: impulses with the positive
// exponent, round trips, naive DFTs, the stage-ordered reference bit for bit,
// packed real spectra, padding, convolution and deconvolution.
#include "base/Fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "ArryTestUtil.h"
#include "base/ArryFft.h"
#include "base/Errors.h"

namespace ORV_UNITY_ID {

using namespace arry_test;
using Cplx = std::complex<double>;

namespace {

// A complex destination with a single element. The transforms have to resize it, as the tests that
// check the result length show.
Arry ComplexDest()
{
    Arry a;
    a.Init1D(ArryElemType::Complex, 1);
    return a;
}

// Sum_j h_j exp(+2πi jk/n).
std::vector<Cplx> NaiveDft(const std::vector<Cplx>& h)
{
    const size_t n = h.size();
    std::vector<Cplx> out(n);
    // Taking j * k modulo n keeps the angle below one full turn, where sine and cosine lose least:
    // for n = 8 and j = k = 7, 49 becomes 1. The cost grows with n squared, so only short lengths
    // are compared this way.
    for (size_t k = 0; k < n; ++k)
        for (size_t j = 0; j < n; ++j)
            out[k] += h[j] * std::polar(1.0, 2 * M_PI * double((j * k) % n) / double(n));
    return out;
}

// The transform in plain stage order: one twiddle at a time over all blocks.
void StageOrderFft(double* data, uint32_t n, int sign)
{
    // j runs through the bit-reversed values of i. For n = 8 it takes 0, 4, 2, 6, 1, 5, 3, 7, and
    // swapping only when j > i exchanges each pair once.
    uint32_t j = 0;
    for (uint32_t i = 0; i < n; ++i) {
        if (j > i) {
            std::swap(data[2 * j], data[2 * i]);
            std::swap(data[2 * j + 1], data[2 * i + 1]);
        }
        uint32_t m = n >> 1;
        // Adds one to j from the top bit down: leading ones are cleared and the next zero is set.
        // The test m >= 1 ends the loop after the last i, when j is all ones; without it m would
        // stay 0 and the loop would never end.
        while (m >= 1 && j >= m) {
            j -= m;
            m >>= 1;
        }
        j += m;
    }
    // Each stage joins pairs of finished transforms of length m / 2 into one of length m, which
    // relies on the bit-reversed order made above.
    for (uint32_t m = 2; m <= n; m <<= 1) {
        // The last bits of the result depend on this constant and on the order of the operations
        // below. Changing either, even to M_PI, would break the bitwise comparison.
        const double theta = sign * (2 * 3.14159265358979 / m);
        // pr is cos(theta) - 1, written as -2 sin²(theta / 2) to avoid cancellation at small
        // angles. For m = 4 and sign 1, pr is about -1 and pi about 1, which turns the factor from
        // 1 to i.
        const double t = std::sin(0.5 * theta), pr = -2 * t * t, pi = std::sin(theta);
        double wr = 1, wi = 0;
        for (uint32_t k = 0; k < m / 2; ++k) {
            for (uint32_t i = k; i < n; i += m) {
                const uint32_t q = i + m / 2;
                const double tr = wr * data[2 * q] - wi * data[2 * q + 1];
                const double ti = wr * data[2 * q + 1] + wi * data[2 * q];
                // The upper element is written first, because it needs the lower one before tr and
                // ti are added to it.
                data[2 * q] = data[2 * i] - tr;
                data[2 * q + 1] = data[2 * i + 1] - ti;
                data[2 * i] += tr;
                data[2 * i + 1] += ti;
            }
            // The update of wi needs wr from before this step.
            const double old = wr;
            wr = wr + (wr * pr - wi * pi);
            wi = wi + (wi * pr + old * pi);
        }
    }
}

TEST(Fft, ImpulsesUseThePositiveExponent)
{
    Arry out = ComplexDest();
    FftForward(Dbl({1, 0, 0, 0}), out);
    EXPECT_EQ(Values(out), (std::vector<double>{1, 0, 1, 0, 1, 0, 1, 0}));
    // An impulse at index 1 gives exp(+2πik/4), that is 1, i, -1, -i. A negative exponent would
    // swap i and -i.
    FftForward(Dbl({0, 1, 0, 0}), out);
    const std::vector<double> want{1, 0, 0, 1, -1, 0, 0, -1};
    const std::vector<double> got = Values(out);
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-14) << i;
}

TEST(Fft, ForwardMatchesNaiveDftAndStageOrderBitForBit)
{
    // The fixed seed gives the same data on each run, so a failure can be repeated.
    std::mt19937 rng(11);
    std::normal_distribution<double> g;
    for (uint32_t n : {2u, 8u, 64u, 512u}) {
        std::vector<Cplx> h(n);
        std::vector<double> raw(2 * n);
        for (uint32_t i = 0; i < n; ++i) {
            h[i] = {g(rng), g(rng)};
            raw[2 * i] = h[i].real();
            raw[2 * i + 1] = h[i].imag();
        }
        const std::vector<Cplx> want = NaiveDft(h);
        FftRadix2(raw.data(), n, 1);
        for (uint32_t k = 0; k < n; ++k) {
            EXPECT_NEAR(raw[2 * k], want[k].real(), 1e-11) << n << " " << k;
            EXPECT_NEAR(raw[2 * k + 1], want[k].imag(), 1e-11) << n << " " << k;
        }
    }
    // Past the cache block the stages run block by block: same bits.
    for (uint32_t n : {4096u, 65536u}) {
        for (int sign : {1, -1}) {
            std::vector<double> a(2 * n);
            for (double& v : a)
                v = g(rng);
            std::vector<double> b = a;
            FftRadix2(a.data(), n, sign);
            StageOrderFft(b.data(), n, sign);
            // A complex value takes 16 bytes. Comparing bytes also tells 0 from -0, which == would
            // not.
            EXPECT_EQ(std::memcmp(a.data(), b.data(), 16 * size_t(n)), 0) << n << " " << sign;
        }
    }
}

TEST(Fft, InverseOfForwardGivesThePaddedInput)
{
    std::mt19937 rng(12);
    std::uniform_int_distribution<uint32_t> len(1, 1 << 16);
    std::uniform_real_distribution<double> u(-10, 10);
    std::vector<uint32_t> lengths{1, 2, 3, 5, 1 << 16};
    for (int i = 0; i < 6; ++i)
        lengths.push_back(len(rng));
    for (uint32_t n : lengths) {
        std::vector<double> v(2 * n);
        for (double& x : v)
            x = u(rng);
        Arry src = Make1(ArryElemType::Complex, v), fwd = ComplexDest(), back = ComplexDest();
        FftForward(src, fwd);
        // The result is compared with the input without any factor, so the inverse must itself
        // divide by the length.
        FftInverse(fwd, back);
        const std::vector<double> got = Values(back);
        ASSERT_EQ(got.size(), 2 * size_t(NextPow2(n))) << n;
        // The input is extended with zeros to the padded length: 3 complex values become 4, or 8
        // doubles.
        v.resize(got.size(), 0.0);
        // Only the largest error is checked, as up to 131072 values per length could otherwise
        // each report a failure.
        double worst = 0;
        for (size_t k = 0; k < got.size(); ++k)
            worst = std::max(worst, std::fabs(got[k] - v[k]));
        EXPECT_LT(worst, 1e-12) << n;
    }
}

TEST(Fft, PackedRealSpectrum)
{
    Arry spectrum = ComplexDest(), back;
    RealFftForward(Dbl({1, 2, 3, 4}), spectrum);
    std::vector<double> got = Values(spectrum);
    // Slot 0 holds the sum 10 and slot 1 the alternating sum 1 - 2 + 3 - 4 = -2. Then follows the
    // value at k = 1: 1 + 2i - 3 - 4i = -2 - 2i.
    const std::vector<double> want{10, -2, -2, -2};
    ASSERT_EQ(got.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(got[i], want[i], 1e-14);
    RealFftInverse(spectrum, back);
    got = Values(back);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(got[i], i + 1.0, 1e-14);

    // Against the complex transform of the same real data.
    std::mt19937 rng(13);
    std::normal_distribution<double> g;
    const uint32_t n = 256;
    std::vector<double> real(n), cplx(2 * n, 0.0);
    for (uint32_t i = 0; i < n; ++i)
        cplx[2 * i] = real[i] = g(rng);
    RealFft(real.data(), n, 1);
    FftRadix2(cplx.data(), n, 1);
    EXPECT_NEAR(real[0], cplx[0], 1e-12);
    // cplx[n] is the real part at k = n / 2. For real input that value and the one at k = 0 have
    // no imaginary part, which lets both share the first pair.
    EXPECT_NEAR(real[1], cplx[n], 1e-12);
    // The values above n / 2 are conjugates of those below, so the packed form leaves them out.
    for (uint32_t k = 1; k < n / 2; ++k) {
        EXPECT_NEAR(real[2 * k], cplx[2 * k], 1e-12) << k;
        EXPECT_NEAR(real[2 * k + 1], cplx[2 * k + 1], 1e-12) << k;
    }
}

TEST(Fft, TwoRealSequencesAtOnce)
{
    std::mt19937 rng(14);
    std::normal_distribution<double> g;
    const uint32_t n = 128;
    std::vector<double> d1(n), d2(n), f1(2 * n), f2(2 * n), c1(2 * n, 0.0), c2(2 * n, 0.0);
    for (uint32_t i = 0; i < n; ++i) {
        c1[2 * i] = d1[i] = g(rng);
        c2[2 * i] = d2[i] = g(rng);
    }
    // Unlike the packed form, each output here is a full spectrum of n complex values, hence the 2
    // * n doubles.
    TwoRealFft(d1.data(), d2.data(), f1.data(), f2.data(), n);
    FftRadix2(c1.data(), n, 1);
    FftRadix2(c2.data(), n, 1);
    for (uint32_t i = 0; i < 2 * n; ++i) {
        EXPECT_NEAR(f1[i], c1[i], 1e-12) << i;
        EXPECT_NEAR(f2[i], c2[i], 1e-12) << i;
    }
}

TEST(Fft, TwoDimensionalEqualsNaiveDft)
{
    std::mt19937 rng(15);
    std::normal_distribution<double> g;
    // The two sizes differ, so swapped rows and columns cannot go unnoticed.
    const int rows = 16, cols = 8;
    std::vector<double> re(rows * cols), im(rows * cols);
    for (int i = 0; i < rows * cols; ++i) {
        re[i] = g(rng);
        im[i] = g(rng);
    }
    Arry ro, io;
    FftSplitComplex(Make(ArryElemType::Double, {rows, cols}, re), Make(ArryElemType::Double, {rows, cols}, im), ro,
                    io, false);
    const std::vector<double> gr = Values(ro), gi = Values(io);
    for (int k = 0; k < rows; ++k) {
        for (int l = 0; l < cols; ++l) {
            Cplx s;
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < cols; ++c)
                    s += Cplx(re[r * cols + c], im[r * cols + c]) *
                         std::polar(1.0, 2 * M_PI * (double(r * k % rows) / rows + double(c * l % cols) / cols));
            EXPECT_NEAR(gr[k * cols + l], s.real(), 1e-11);
            EXPECT_NEAR(gi[k * cols + l], s.imag(), 1e-11);
        }
    }
    Arry rb, ib;
    FftSplitComplex(ro, io, rb, ib, true);
    const std::vector<double> br = Values(rb), bi = Values(ib);
    for (int i = 0; i < rows * cols; ++i) {
        EXPECT_NEAR(br[i], re[i], 1e-13);
        EXPECT_NEAR(bi[i], im[i], 1e-13);
    }
    // Each dimension padded on its own: 3 x 5 becomes 4 x 8.
    Arry p;
    Arry::PadToPow2Dims(p, Ramp(ArryElemType::Double, {3, 5}));
    int32_t counts[2];
    ASSERT_EQ(p.GetCounts(counts), 2);
    EXPECT_EQ(counts[0], 4);
    EXPECT_EQ(counts[1], 8);
    // Row 1, column 4 of the source is element 1 * 5 + 4 = 9. It moves to 8 + 4 because padded
    // rows are 8 long, and the next column is fill.
    EXPECT_EQ(Values(p)[8 + 4], 9.0);
    EXPECT_EQ(Values(p)[8 + 5], 0.0);
    // One-dimensional input is refused.
    EXPECT_THROW(FftSplitComplex(Dbl({1, 2}), Dbl({1, 2}), ro, io, false), ArryError);
}

TEST(Fft, PaddingToPowersOfTwo)
{
    // Lengths 0 and 1 also give 2, the smallest size. 2^31 is the largest one accepted, as the
    // next power of two does not fit into uint32_t.
    for (auto [n, want] : {std::pair<uint64_t, uint32_t>{0, 2}, {1, 2}, {2, 2}, {3, 4}, {5, 8}, {1024, 1024},
                           {uint64_t{1} << 31, 1u << 31}}) {
        EXPECT_EQ(NextPow2(n), want) << n;
    }
    try {
        NextPow2((uint64_t{1} << 31) + 1);
        ADD_FAILURE();
    } catch (const MathError& e) {
        EXPECT_STREQ(e.Message(), "FFT: Zu viele Daten");
    }
    Arry d;
    // Integer input is converted to Double while it is padded.
    EXPECT_EQ(Arry::PadToPow2(d, Int({7, 8, 9})), 4u);
    EXPECT_EQ(d.ElemType(), ArryElemType::Double);
    EXPECT_EQ(Values(d), (std::vector<double>{7, 8, 9, 0}));
    EXPECT_EQ(Arry::PadToPow2(d, Dbl({7})), 2u);
    EXPECT_EQ(Values(d), (std::vector<double>{7, 0}));
}

TEST(Convolve, ExampleAndItsDeconvolution)
{
    Arry c, back;
    // A response with its single 1 at index 1 delays the data by one place. The full result has 3
    // + 3 - 1 = 5 elements.
    Arry::Convolve(Dbl({1, 2, 3}), Dbl({0, 1, 0}), c);
    std::vector<double> got = Values(c);
    const std::vector<double> want{0, 1, 2, 3, 0};
    ASSERT_EQ(got.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(got[i], want[i], 1e-13);
    // The length is undone as well: 5 - 3 + 1 = 3 elements come back.
    Arry::Deconvolve(c, Dbl({0, 1, 0}), back);
    got = Values(back);
    ASSERT_EQ(got.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(got[i], i + 1.0, 1e-13);
}

TEST(Convolve, EqualsTheDirectSumAndDeconvolvesBack)
{
    std::mt19937 rng(16);
    std::uniform_real_distribution<double> u(-1, 1);
    std::vector<double> d(37), r{0.1, 0.2, 1, 0.3, -0.1, 0.05};
    // |spectrum| >= 1 - 0.75 at every frequency: a well-posed deconvolution.
    for (double& v : d)
        v = u(rng);
    Arry c, back;
    Arry::Convolve(Dbl(d), Dbl(r), c);
    const std::vector<double> got = Values(c);
    ASSERT_EQ(got.size(), d.size() + r.size() - 1);
    for (size_t j = 0; j < got.size(); ++j) {
        double s = 0;
        // The bounds test drops terms outside the data, which counts as zero there. j >= i has to
        // come first, since the unsigned j - i would wrap.
        for (size_t i = 0; i < r.size(); ++i)
            if (j >= i && j - i < d.size())
                s += d[j - i] * r[i];
        EXPECT_NEAR(got[j], s, 1e-13) << j;
    }
    Arry::Deconvolve(c, Dbl(r), back);
    const std::vector<double> b = Values(back);
    // 37 values and 6 coefficients gave 42 elements, and 42 - 6 + 1 leads back to 37. The
    // tolerance below is wider than before because dividing by a spectrum as small as 0.25
    // enlarges rounding errors.
    ASSERT_EQ(b.size(), d.size());
    for (size_t i = 0; i < d.size(); ++i)
        EXPECT_NEAR(b[i], d[i], 1e-10) << i;
}

TEST(Convolve, DeconvolutionErrorsLeaveTheResult)
{
    // The 42 is a marker: a failed call must throw before it touches the result.
    Arry result = Dbl({42});
    const auto expectError = [&](const Arry& data, const Arry& response, const char* text) {
        try {
            Arry::Deconvolve(data, response, result);
            ADD_FAILURE() << text;
        } catch (const MathError& e) {
            EXPECT_STREQ(e.Message(), text);
        }
        EXPECT_EQ(Values(result), std::vector<double>{42});
    };
    // The response {1, 1} sums to 1 - 1 = 0 at the highest frequency, so dividing by its spectrum
    // is impossible there.
    expectError(Dbl({1, 2, 3, 4}), Dbl({1, 1}), "Deconvolving at response zero in convlv");
    // The same response would also hit that zero here, so the expected text shows that the length
    // is checked first.
    expectError(Dbl({1, 2}), Dbl({1, 1}), "Entfaltung: Antwortfunktion zu lang");
}

}  // namespace

}  // namespace ORV_UNITY_ID
