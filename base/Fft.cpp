// FFT kernels. The complex FFT is radix-2 decimation in time with the
// twiddle recurrence w <- w + w·(cos θ - 1, sin θ), θ = ±2π/m and π taken to
// fifteen digits. Butterflies of one stage are independent, so they run
// block by block (all small stages inside a cache-sized block first, then
// the larger spans depth first, each span's twiddles from a table made by
// the same recurrence): every butterfly sees the same operands as in stage
// order.
#include "base/Fft.h"

#include <cmath>
#include <utility>
#include <vector>

#include "base/Errors.h"

namespace {

constexpr double kPi15 = 3.14159265358979;
constexpr uint32_t kBlock = 2048;  // points finished through the small stages at once

void BitReverse(double* data, uint32_t n)
{
    uint32_t j = 0;
    for (uint32_t i = 0; i < n; ++i) {
        if (j > i) {
            std::swap(data[2 * j], data[2 * i]);
            std::swap(data[2 * j + 1], data[2 * i + 1]);
        }
        uint32_t m = n >> 1;
        while (m >= 1 && j >= m) {
            j -= m;
            m >>= 1;
        }
        j += m;
    }
}

// Twiddles w_0 .. w_{m/2-1} of span m (points), interleaved.
void Twiddles(uint32_t m, int sign, double* w)
{
    const double theta = sign * (2.0 * kPi15 / m);
    const double t = std::sin(0.5 * theta);
    const double pr = -2.0 * t * t;
    const double pi = std::sin(theta);
    double wr = 1.0, wi = 0.0;
    for (uint32_t k = 0; k < m / 2; ++k) {
        w[2 * k] = wr;
        w[2 * k + 1] = wi;
        const double old = wr;
        wr = wr + (wr * pr - wi * pi);
        wi = wi + (wi * pr + old * pi);
    }
}

// All butterflies of span m over points [first, first + count).
inline void Stage(double* data, uint32_t first, uint32_t count, uint32_t m, const double* w)
{
    const uint32_t half = m / 2;
    for (uint32_t i = first; i < first + count; i += m) {
        double* a = data + 2 * static_cast<size_t>(i);
        double* b = a + 2 * static_cast<size_t>(half);
        for (uint32_t k = 0; k < half; ++k) {
            const double wr = w[2 * k], wi = w[2 * k + 1];
            const double tr = wr * b[2 * k] - wi * b[2 * k + 1];
            const double ti = wr * b[2 * k + 1] + wi * b[2 * k];
            b[2 * k] = a[2 * k] - tr;
            b[2 * k + 1] = a[2 * k + 1] - ti;
            a[2 * k] += tr;
            a[2 * k + 1] += ti;
        }
    }
}

// Depth first: both halves of a span completely, then the span's own
// stage, so that every level below the cache size works in cache. table[s]
// holds the twiddles of span 2^s.
void Transform(double* data, uint32_t first, uint32_t len, const std::vector<const double*>& table)
{
    if (len <= kBlock) {
        int s = 1;
        for (uint32_t m = 2; m <= len; m <<= 1)
            Stage(data, first, len, m, table[s++]);
        return;
    }
    Transform(data, first, len / 2, table);
    Transform(data, first + len / 2, len / 2, table);
    int s = 0;
    while ((uint64_t{1} << s) < len)
        ++s;
    Stage(data, first, len, len, table[s]);
}

}  // namespace

uint32_t NextPow2(uint64_t n)
{
    uint64_t v = 2;
    while (v < n)
        v <<= 1;
    if (v > (uint64_t{1} << 31))
        throw MathError("FFT: Zu viele Daten");
    return static_cast<uint32_t>(v);
}

void FftRadix2(double* data, uint32_t n, int sign)
{
    if (n < 2)
        return;
    BitReverse(data, n);
    // Twiddles of every span 2, 4, ..., n, one table after the other.
    std::vector<double> all(2 * static_cast<size_t>(n));
    std::vector<const double*> table(1);
    size_t at = 0;
    for (uint64_t m = 2; m <= n; m <<= 1) {
        Twiddles(static_cast<uint32_t>(m), sign, all.data() + at);
        table.push_back(all.data() + at);
        at += m;
    }
    Transform(data, 0, n, table);
}

void RealFft(double* data, uint32_t n, int sign)
{
    const double theta = (sign == 1 ? 1.0 : -1.0) * (2.0 * M_PI / n);
    const double c = sign == 1 ? -0.5 : 0.5;
    if (sign == 1)
        FftRadix2(data, n / 2, 1);
    const double t = std::sin(0.5 * theta);
    const double pr = -2.0 * t * t;
    const double pi = std::sin(theta);
    double wr = 1.0 + pr, wi = pi;
    // Pairs k and n/2 - k of complex values; k = n/4 is its own mirror.
    for (uint32_t k = 1; k <= n / 4; ++k) {
        double* a = data + 2 * static_cast<size_t>(k);
        double* b = data + 2 * static_cast<size_t>(n / 2 - k);
        const double h1r = 0.5 * (a[0] + b[0]);
        const double h1i = 0.5 * (a[1] - b[1]);
        const double h2r = -c * (a[1] + b[1]);
        const double h2i = c * (a[0] - b[0]);
        a[0] = h1r + wr * h2r - wi * h2i;
        a[1] = h1i + wr * h2i + wi * h2r;
        b[0] = h1r - wr * h2r + wi * h2i;
        b[1] = -h1i + wr * h2i + wi * h2r;
        const double old = wr;
        wr = wr + (wr * pr - wi * pi);
        wi = wi + (wi * pr + old * pi);
    }
    const double s0 = data[0], s1 = data[1];
    if (sign == 1) {
        data[0] = s0 + s1;
        data[1] = s0 - s1;
    } else {
        data[0] = 0.5 * (s0 + s1);
        data[1] = 0.5 * (s0 - s1);
        FftRadix2(data, n / 2, -1);
    }
}

void TwoRealFft(const double* data1, const double* data2, double* fft1, double* fft2, uint32_t n)
{
    for (uint32_t j = 0; j < n; ++j) {
        fft1[2 * j] = data1[j];
        fft1[2 * j + 1] = data2[j];
    }
    FftRadix2(fft1, n, 1);
    fft2[0] = fft1[1];
    fft1[1] = fft2[1] = 0.0;
    // Bin k of the mixed spectrum X = D1 + i·D2 and the conjugate of bin
    // n - k give D1_k = (X_k + conj X_{n-k})/2, D2_k = (X_k - conj X_{n-k})/(2i).
    for (uint32_t k = 1; k <= n / 2; ++k) {
        const size_t p = 2 * static_cast<size_t>(k), q = 2 * static_cast<size_t>(n - k);
        const double rep = 0.5 * (fft1[p] + fft1[q]);
        const double rem = 0.5 * (fft1[p] - fft1[q]);
        const double aip = 0.5 * (fft1[p + 1] + fft1[q + 1]);
        const double aim = 0.5 * (fft1[p + 1] - fft1[q + 1]);
        fft1[p] = rep;
        fft1[p + 1] = aim;
        fft1[q] = rep;
        fft1[q + 1] = -aim;
        fft2[p] = aip;
        fft2[p + 1] = -rem;
        fft2[q] = aip;
        fft2[q + 1] = rem;
    }
}

void Fft2D(double* re, double* im, uint32_t rows, uint32_t columns, bool inverse)
{
    const int sign = inverse ? -1 : 1;
    std::vector<double> line(2 * static_cast<size_t>(rows > columns ? rows : columns));
    const auto pass = [&](size_t first, size_t stride, uint32_t count) {
        for (uint32_t k = 0; k < count; ++k) {
            line[2 * k] = re[first + k * stride];
            line[2 * k + 1] = im[first + k * stride];
        }
        FftRadix2(line.data(), count, sign);
        for (uint32_t k = 0; k < count; ++k) {
            double r = line[2 * k], i = line[2 * k + 1];
            if (inverse) {
                r /= count;
                i /= count;
            }
            re[first + k * stride] = r;
            im[first + k * stride] = i;
        }
    };
    for (uint32_t r = 0; r < rows; ++r)
        pass(static_cast<size_t>(r) * columns, 1, columns);
    for (uint32_t c = 0; c < columns; ++c)
        pass(c, columns, rows);
}

void ConvolveFft(const double* data, uint32_t n, const double* response, int sign, double* result)
{
    std::vector<double> spectrum(2 * static_cast<size_t>(n));
    TwoRealFft(data, response, spectrum.data(), result, n);
    const double half = n / 2;
    for (uint32_t k = 0; k <= n / 2; ++k) {
        const double dr = spectrum[2 * k], di = spectrum[2 * k + 1];
        const double rr = result[2 * k], ri = result[2 * k + 1];
        if (sign == 1) {
            result[2 * k] = (dr * rr - di * ri) / half;
            result[2 * k + 1] = (di * rr + dr * ri) / half;
        } else {
            const double mag2 = rr * rr + ri * ri;
            if (mag2 == 0.0)
                throw MathError("Deconvolving at response zero in convlv");
            result[2 * k] = (dr * rr + di * ri) / mag2 / half;
            result[2 * k + 1] = (di * rr - dr * ri) / mag2 / half;
        }
    }
    result[1] = result[n];
    RealFft(result, n, -1);
}
