// The a-trous wavelet noise filter: five scales of separable [1 2 1] / 4
// smoothing with holes 1, 2, 4, 8, 16 on sqrt(v) x 256, soft-thresholded
// details summed onto the coarsest smooth image, squared back per pixel.
#include "calib/WaveletNoiseFilter.h"

#include "base/Arr2DIter.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Columns smoothed together, so that each row of the plane is read in runs.
constexpr uint32_t kColumnGroup = 64;

// The rows and columns are spread over the cores from this many pixels on.
constexpr uint64_t kWaveletParallelPixels = 65536;

// f(i) for i = 0 .. n-1, spread over the cores when parallel; small
// images skip the cost of starting a team.
template <class F>
void ForEachLine(int64_t n, bool parallel, F f)
{
    if (!parallel) {
        for (int64_t i = 0; i < n; ++i)
            f(i);
        return;
    }
#pragma omp parallel for schedule(static)
    for (int64_t i = 0; i < n; ++i)
        f(i);
}

struct Planes {
    float* p[3];
    float* columns; // kColumnGroup x H per thread
};

float SoftThreshold(float d, float m)
{
    if (d < -m)
        return d + m;
    if (d > m)
        return d - m;
    return 0.0f;
}

uint16_t ReadChannel(const uint8_t* pixel, int c, bool dib)
{
    if (dib)
        return static_cast<uint16_t>(pixel[2 - c] * 256);
    uint16_t v;
    std::memcpy(&v, pixel + 2 * c, 2);
    return v;
}

void WriteChannel(uint8_t* pixel, int c, bool dib, float s)
{
    const double square = double(s) * double(s);
    if (dib) {
        pixel[2 - c] = static_cast<uint8_t>(std::min(std::floor(square * 0x1p-24 + 0.5), 255.0));
        return;
    }
    const uint16_t v = static_cast<uint16_t>(std::min(std::floor(square * 0x1p-16 + 0.5), 65535.0));
    std::memcpy(pixel + 2 * c, &v, 2);
}

// Smooths the columns of plane (W x H, rows contiguous) in place, with
// hole h, times 0.25, and while each value is at hand takes its detail
// against src, soft-thresholded by m, into sum (replacing it for the first
// scale, else added).
void SmoothColumns(float* plane, const float* src, float* sum, float m, bool first, float* columns, uint32_t w,
                   uint32_t hgt, uint32_t h, bool parallel)
{
    const int64_t groups = (w + kColumnGroup - 1) / kColumnGroup;
    ForEachLine(groups, parallel, [&](int64_t g) {
        float* buf = columns + size_t(omp_get_thread_num()) * kColumnGroup * hgt;
        const uint32_t x0 = static_cast<uint32_t>(g) * kColumnGroup;
        const uint32_t n = std::min(kColumnGroup, w - x0);
        for (uint32_t y = 0; y < hgt; ++y)
            std::memcpy(buf + size_t(y) * n, plane + size_t(y) * w + x0, n * sizeof(float));
        for (uint32_t y = 0; y < hgt; ++y) {
            const float* mid = buf + size_t(y) * n;
            const float* lo = buf + size_t(AtrousReflect(int64_t(y) - h, hgt)) * n;
            const float* hi = buf + size_t(AtrousReflect(int64_t(y) + h, hgt)) * n;
            const size_t row = size_t(y) * w + x0;
            float* out = plane + row;
            for (uint32_t k = 0; k < n; ++k) {
                out[k] = (2.0f * mid[k] + lo[k] + hi[k]) * 0.25f;
                const float d = SoftThreshold(src[row + k] - out[k], m);
                sum[row + k] = first ? d : sum[row + k] + d;
            }
        }
    });
}

void FilterChannel(Arr2DIter& cursor, int c, bool dib, uint32_t threshold, const Planes& pl)
{
    const uint32_t w = cursor.Lane(0).count, hgt = cursor.Lane(1).count;
    uint8_t* base = cursor.SetPos(0, 0);
    const int64_t s0 = cursor.Lane(0).byteStep, s1 = cursor.Lane(1).byteStep;
    const bool parallel = uint64_t(w) * hgt >= kWaveletParallelPixels;

    ForEachLine(hgt, parallel, [&](int64_t y) {
        float* row = pl.p[0] + size_t(y) * w;
        for (uint32_t x = 0; x < w; ++x)
            row[x] = static_cast<float>(std::sqrt(double(ReadChannel(base + x * s0 + y * s1, c, dib))) * 256.0);
    });

    for (int j = 0; j < 5; ++j) {
        float* src = j == 0 ? pl.p[0] : pl.p[(j - 1) % 2 == 0 ? 1 : 2];
        float* tgt = pl.p[j % 2 == 0 ? 1 : 2];
        const uint32_t h = 1u << j;
        const float m = static_cast<float>(threshold * kWaveletNoise[j]);
        ForEachLine(hgt, parallel, [&](int64_t y) {
            float* out = tgt + size_t(y) * w;
            AtrousSmooth(out, src + size_t(y) * w, 1, w, h);
            for (uint32_t x = 0; x < w; ++x)
                out[x] *= 0.25f;
        });
        SmoothColumns(tgt, src, pl.p[0], m, j == 0, pl.columns, w, hgt, h, parallel);
    }

    const float* coarse = pl.p[1]; // scale 4 is even
    ForEachLine(hgt, parallel, [&](int64_t y) {
        const size_t row = size_t(y) * w;
        for (uint32_t x = 0; x < w; ++x)
            WriteChannel(base + x * s0 + y * s1, c, dib, pl.p[0][row + x] + coarse[row + x]);
    });
}

} // namespace

uint32_t AtrousReflect(int64_t j, uint32_t n)
{
    if (n <= 1)
        return 0;
    const int64_t last = int64_t(n) - 1;
    while (j < 0 || j > last)
        j = j < 0 ? -j : 2 * last - j;
    return static_cast<uint32_t>(j);
}

void AtrousSmooth(float* out, const float* in, int64_t stride, uint32_t n, uint32_t h)
{
    for (uint32_t i = 0; i < n; ++i) {
        const bool inside = i >= h && uint64_t(i) + h < n;
        const int64_t lo = inside ? int64_t(i) - h : AtrousReflect(int64_t(i) - h, n);
        const int64_t hi = inside ? int64_t(i) + h : AtrousReflect(int64_t(i) + h, n);
        out[i] = 2.0f * in[i * stride] + in[lo * stride] + in[hi * stride];
    }
}

const char* WaveletNoiseFilter(Arr2DIter& cursor, uint32_t threshold, bool dib)
{
    if (cursor.Done())
        return nullptr;
    const uint32_t w = cursor.Lane(0).count, hgt = cursor.Lane(1).count;
    const uint64_t pixels = uint64_t(w) * hgt;
    if (pixels == 0)
        return nullptr;
    if (pixels >= kWaveletMaxPixels)
        return kWaveletOutOfMemory;
    const size_t threads = static_cast<size_t>(std::max(omp_get_max_threads(), 1));
    const size_t total = size_t(pixels) * 3 + size_t(kColumnGroup) * hgt * threads;
    std::unique_ptr<float[]> buffer(new (std::nothrow) float[total]);
    if (!buffer)
        return kWaveletOutOfMemory;
    Planes pl;
    for (int k = 0; k < 3; ++k)
        pl.p[k] = buffer.get() + size_t(k) * pixels;
    pl.columns = buffer.get() + 3 * size_t(pixels);
    for (int c = 0; c < 3; ++c)
        FilterChannel(cursor, c, dib, threshold, pl);
    cursor.Rewind();
    return nullptr;
}

void WaveletComputeFilter::Filter(Arr2DIter& target, uint32_t threshold)
{
    WaveletNoiseFilter(target, threshold, target.Lane(0).byteStep == 3);
}

WaveletComputeFilter& DisplayNoiseFilter()
{
    static WaveletComputeFilter filter;
    return filter;
}
