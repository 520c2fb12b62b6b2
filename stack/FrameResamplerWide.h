// The sampling of a turned frame's pixels that lie inside it, written once
// over the lanes of the registers that take it: one pixel at a time
// (OneLane, below), eight in the AVX2 registers and eight in the AVX-512
// ones (FrameResamplerWide.cpp, FrameResamplerWide512.cpp). A set of lanes
// gives the operations the template needs: positions (D) formed as
// TurnedPosition forms them, their split into index and 1/65536 fraction as
// PointAt splits them, the four neighbours and their bilinear value as
// SampleGrey's formula takes them. Every lane count gives the same values to
// the bit: no fused multiply-add (the build has -ffp-contract=off and no
// lane set enables FMA), and the floor, the split and the bilinear value
// are exact in every form.
#pragma once

#include <cstdint>
#include <cstring>

#include "stack/FrameResampler.h"

struct WideRunTerms {
    const uint8_t* base;
    int64_t sx, sy;
    // 16-bit samples with the right neighbour (1) or the one below (2)
    // beside them; 0 for packed pixels, 3 for 16-bit samples held neither
    // way (only one pixel at a time takes those).
    int pairs;
    const double* colG; // m0 (x - cx) of every column
    const double* colF; // m1 (x - cx)
    double scx, scy;
    const double* rowG; // the row terms of TurnRow (eight rows for a block)
    const double* rowF;
};

namespace turned_sampling {

// The samples of positions (g, f) of lanes V, every one inside the frame.
template <class V>
[[gnu::always_inline]] inline typename V::I SampleAt(const WideRunTerms& t, typename V::D g, typename V::D f)
{
    typename V::I i, fx, j, fy;
    V::Split(g, i, fx);
    V::Split(f, j, fy);
    return V::Sample(t, i, fx, j, fy);
}

// Pixels x .. x + n - 1 of one row, V::N at a time; returns n rounded down to
// V::N.
template <class V>
[[gnu::always_inline]] inline uint32_t Run(const WideRunTerms& t, int32_t x, uint32_t n, int32_t* out)
{
    const typename V::D rowG = V::Set(t.rowG[0]), rowF = V::Set(t.rowF[0]);
    const typename V::D scx = V::Set(t.scx), scy = V::Set(t.scy);
    const uint32_t groups = n / V::N;
    for (uint32_t k = 0; k < groups; ++k) {
        const uint32_t c = uint32_t(x) + V::N * k;
        // TurnedPosition: g = m0 dx + rowG + scx; f = scy - (m1 dx + rowF).
        const typename V::D g = V::Add(V::Add(V::Load(t.colG + c), rowG), scx);
        const typename V::D f = V::Sub(scy, V::Add(V::Load(t.colF + c), rowF));
        V::Store(out + V::N * k, SampleAt<V>(t, g, f));
    }
    return groups * V::N;
}

// Column c of eight rows (in the lanes): TurnedPosition's sums (a + b is
// b + a to the bit).
template <class V>
[[gnu::always_inline]] inline typename V::I Column(const WideRunTerms& t, typename V::D rowG, typename V::D rowF,
                                                   typename V::D scx, typename V::D scy, uint32_t c)
{
    const typename V::D g = V::Add(V::Add(V::Set(t.colG[c]), rowG), scx);
    const typename V::D f = V::Sub(scy, V::Add(V::Set(t.colF[c]), rowF));
    return SampleAt<V>(t, g, f);
}

// Columns x .. x + n - 1 of eight rows, a column at a time (the eight rows
// in the lanes), row r's samples to out + r stride.
template <class V>
[[gnu::always_inline]] inline void Block(const WideRunTerms& t, int32_t x, uint32_t n, int32_t* out, uint32_t stride)
{
    static_assert(V::N == 8, "a block holds eight rows");
    const typename V::D rowG = V::Load(t.rowG), rowF = V::Load(t.rowF);
    const typename V::D scx = V::Set(t.scx), scy = V::Set(t.scy);
    uint32_t k = 0;
    for (; k + 8 <= n; k += 8) {
        typename V::I c[8];
        for (uint32_t m = 0; m < 8; ++m)
            c[m] = Column<V>(t, rowG, rowF, scx, scy, uint32_t(x) + k + m);
        V::StoreTurned(c, out + k, stride);
    }
    for (; k < n; ++k) {
        int32_t lanes[8];
        V::Store(lanes, Column<V>(t, rowG, rowF, scx, scy, uint32_t(x) + k));
        for (uint32_t r = 0; r < 8; ++r)
            out[r * stride + k] = lanes[r];
    }
}

// One pixel at a time, in the baseline instruction set: the road of a
// processor without the wide registers, of frames the wide lanes cannot
// address, and of the last pixels of a run.
struct OneLane {
    using D = double;
    using I = int32_t;
    static constexpr uint32_t N = 1;
    static D Set(double v) { return v; }
    static D Load(const double* p) { return *p; }
    static D Add(D a, D b) { return a + b; }
    static D Sub(D a, D b) { return a - b; }
    static void Store(int32_t* out, I v) { *out = v; }
    static void Split(D p, I& i, I& frac)
    {
        const int32_t w = static_cast<int32_t>(p);
        i = w > p ? w - 1 : w;
        resample_detail::SplitPosition(i, frac, p - double(i));
    }
    // The first colour of a packed pixel, or a 16-bit sample.
    static uint64_t At(const uint8_t* p, bool grey)
    {
        if (grey) {
            uint16_t v;
            std::memcpy(&v, p, sizeof v);
            return v;
        }
        return LoadBits(p) & 0xFFFF;
    }
    // A fraction of 0 takes no share of the neighbour it would have
    // skipped, so reading it (it lies on the frame) changes nothing.
    static I Sample(const WideRunTerms& t, I i, I fx, I j, I fy)
    {
        const uint8_t* p = t.base + i * t.sx + int64_t(j) * t.sy;
        const bool grey = t.pairs != 0;
        return int32_t(resample_detail::Bilinear(At(p, grey), At(p + t.sx, grey), At(p + t.sy, grey),
                                                 At(p + t.sx + t.sy, grey), uint32_t(fx), uint32_t(fy)));
    }
};

} // namespace turned_sampling

// Whether the processor has the AVX-512 sets the 512-bit forms use (F, BW,
// DQ and VL).
bool ProcessorHasWideRuns512();

// Run and Block in the AVX-512 lanes (FrameResamplerWide512.cpp).
uint32_t WideRun512(const WideRunTerms& t, int32_t x, uint32_t n, int32_t* out);
void WideBlock512(const WideRunTerms& t, int32_t x, uint32_t n, int32_t* out, uint32_t stride);
