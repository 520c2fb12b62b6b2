// VNG (variable number of gradients) interpolation: starting from the
// bilinear result, each pixel averages the neighbours of the directions whose
// gradient sums stay below a threshold. Every gradient reads bilinear values:
// results are held back in a ring of three columns and written once no later
// column reads them. Columns are split into bands, one per thread; the two
// outer columns on each side of a band are read by the neighbouring bands
// and are written only after all bands are done, so the result never depends
// on the number of threads.
#include "image/Demosaic.h"
#include "image/DemosaicFrame.h"

#include "base/Arr2DIter.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <vector>

namespace {

// (y1, x1, y2, x2, weight, direction bits) of the gradient terms.
constexpr signed char kTerms[64][6] = {
    {-2, -2, +0, -1, 0, 0x01}, {-2, -2, +0, +0, 1, 0x01}, {-2, -1, -1, +0, 0, 0x01},
    {-2, -1, +0, -1, 0, 0x02}, {-2, -1, +0, +0, 0, 0x03}, {-2, -1, +0, +1, 1, 0x01},
    {-2, +0, +0, -1, 0, 0x06}, {-2, +0, +0, +0, 1, 0x02}, {-2, +0, +0, +1, 0, 0x03},
    {-2, +1, -1, +0, 0, 0x04}, {-2, +1, +0, -1, 1, 0x04}, {-2, +1, +0, +0, 0, 0x06},
    {-2, +1, +0, +1, 0, 0x02}, {-2, +2, +0, +0, 1, 0x04}, {-2, +2, +0, +1, 0, 0x04},
    {-1, -2, -1, +0, 0, -128}, {-1, -2, +0, -1, 0, 0x01}, {-1, -2, +1, -1, 0, 0x01},
    {-1, -2, +1, +0, 1, 0x01}, {-1, -1, -1, +1, 0, -120}, {-1, -1, +1, -2, 0, 0x40},
    {-1, -1, +1, -1, 0, 0x22}, {-1, -1, +1, +0, 0, 0x33}, {-1, -1, +1, +1, 1, 0x11},
    {-1, +0, -1, +2, 0, 0x08}, {-1, +0, +0, -1, 0, 0x44}, {-1, +0, +0, +1, 0, 0x11},
    {-1, +0, +1, -2, 1, 0x40}, {-1, +0, +1, -1, 0, 0x66}, {-1, +0, +1, +0, 1, 0x22},
    {-1, +0, +1, +1, 0, 0x33}, {-1, +0, +1, +2, 1, 0x10}, {-1, +1, +1, -1, 1, 0x44},
    {-1, +1, +1, +0, 0, 0x66}, {-1, +1, +1, +1, 0, 0x22}, {-1, +1, +1, +2, 0, 0x10},
    {-1, +2, +0, +1, 0, 0x04}, {-1, +2, +1, +0, 1, 0x04}, {-1, +2, +1, +1, 0, 0x04},
    {+0, -2, +0, +0, 1, -128}, {+0, -1, +0, +1, 1, -120}, {+0, -1, +1, -2, 0, 0x40},
    {+0, -1, +1, +0, 0, 0x11}, {+0, -1, +2, -2, 0, 0x40}, {+0, -1, +2, -1, 0, 0x20},
    {+0, -1, +2, +0, 0, 0x30}, {+0, -1, +2, +1, 1, 0x10}, {+0, +0, +0, +2, 1, 0x08},
    {+0, +0, +2, -2, 1, 0x40}, {+0, +0, +2, -1, 0, 0x60}, {+0, +0, +2, +0, 1, 0x20},
    {+0, +0, +2, +1, 0, 0x30}, {+0, +0, +2, +2, 1, 0x10}, {+0, +1, +1, +0, 0, 0x44},
    {+0, +1, +1, +2, 0, 0x10}, {+0, +1, +2, -1, 1, 0x40}, {+0, +1, +2, +0, 0, 0x60},
    {+0, +1, +2, +1, 0, 0x20}, {+0, +1, +2, +2, 0, 0x10}, {+1, -2, +1, +0, 0, -128},
    {+1, -1, +1, +1, 0, -120}, {+1, +0, +1, +2, 0, 0x08}, {+1, +0, +2, -1, 0, 0x40},
    {+1, +0, +2, +1, 0, 0x10}};

// The 8 directions (dy, dx) in order.
constexpr signed char kDirs[8][2] = {{-1, -1}, {-1, 0}, {-1, +1}, {0, +1},
                                     {+1, +1}, {+1, 0}, {+1, -1}, {0, -1}};

struct Term {
    int64_t off1;
    int64_t off2;
    int channel;
    int weight;
    uint8_t dirs;
};

struct Direction {
    int64_t off;
    int64_t offTwice; // 0 when the neighbour has the centre's colour
};

// The terms and directions of one of the four parity positions.
struct PhaseCode {
    std::vector<Term> terms;
    Direction dirs[8];
};

void BuildCode(const DemosaicFrame& f, int32_t px, int32_t py, PhaseCode& code)
{
    const int32_t x = px + 4;
    const int32_t y = py + 4;
    for (const auto& t : kTerms) {
        const int colour = f.Colour(x + t[1], y + t[0]);
        if (f.Colour(x + t[3], y + t[2]) != colour)
            continue;
        const int diag = (f.Colour(x + 1, y) == colour && f.Colour(x, y + 1) == colour) ? 2 : 1;
        if (std::abs(t[0] - t[2]) == diag && std::abs(t[1] - t[3]) == diag)
            continue;
        code.terms.push_back(Term{t[1] * f.stepX + t[0] * f.stepY, t[3] * f.stepX + t[2] * f.stepY,
                                  colour, t[4], static_cast<uint8_t>(t[5])});
    }
    const int own = f.Colour(x, y);
    for (int g = 0; g < 8; ++g) {
        const int dy = kDirs[g][0];
        const int dx = kDirs[g][1];
        code.dirs[g].off = dx * f.stepX + dy * f.stepY;
        code.dirs[g].offTwice = f.Colour(x + dx, y + dy) != own ? 2 * code.dirs[g].off : 0;
    }
}

// The VNG result of pixel p (bilinear values around it) into out[0..2].
inline void VngPixel(const uint8_t* p, const PhaseCode& code, int own, uint16_t* out)
{
    int32_t gval[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    for (const Term& t : code.terms) {
        const int32_t diff = std::abs(GetWord(p + t.off1, t.channel) - GetWord(p + t.off2, t.channel))
                             << t.weight;
        for (unsigned bits = t.dirs; bits; bits &= bits - 1)
            gval[std::countr_zero(bits)] += diff;
    }
    int32_t gmin = gval[0];
    int32_t gmax = gval[0];
    for (int g = 1; g < 8; ++g) {
        gmin = std::min(gmin, gval[g]);
        gmax = std::max(gmax, gval[g]);
    }
    if (gmax == 0) {
        for (int c = 0; c < 3; ++c)
            out[c] = static_cast<uint16_t>(GetWord(p, c));
        return;
    }
    const int32_t thold = gmin + (gmax >> 1);
    int32_t sum[3] = {0, 0, 0};
    int32_t num = 0;
    for (int g = 0; g < 8; ++g) {
        if (gval[g] > thold)
            continue;
        const Direction& d = code.dirs[g];
        for (int c = 0; c < 3; ++c) {
            if (c == own && d.offTwice)
                sum[c] += (GetWord(p, c) + GetWord(p + d.offTwice, c)) >> 1;
            else
                sum[c] += GetWord(p + d.off, c);
        }
        ++num;
    }
    const int32_t centre = GetWord(p, own);
    for (int c = 0; c < 3; ++c)
        out[c] = static_cast<uint16_t>(c == own ? centre : Clip16(centre + (sum[c] - sum[own]) / num));
}

struct Band {
    int32_t a = 0;
    int32_t b = 0;
    std::vector<uint16_t> ring;  // 3 columns of H pixels, 3 words each
    std::vector<uint16_t> edges; // 4 columns of H pixels, 3 words each

    int EdgeSlot(int32_t x) const { return x < a + 2 ? x - a : (x >= b - 2 ? 2 + x - (b - 2) : -1); }
};

void WriteColumn(const DemosaicFrame& f, int32_t x, const uint16_t* col)
{
    uint8_t* p = f.At(x, 2);
    for (int32_t y = 2; y < f.height - 2; ++y, p += f.stepY) {
        const uint16_t* v = col + 3 * y;
        SetWord(p, 0, v[0]);
        SetWord(p, 1, v[1]);
        SetWord(p, 2, v[2]);
    }
}

void RunBand(const DemosaicFrame& f, const PhaseCode (&codes)[2][2], Band& band)
{
    const size_t column = static_cast<size_t>(f.height) * 3;
    std::vector<uint16_t>& ring = band.ring;
    auto flush = [&](int32_t x) {
        const uint16_t* col = ring.data() + (x % 3) * column;
        const int slot = band.EdgeSlot(x);
        if (slot < 0)
            WriteColumn(f, x, col);
        else
            std::copy(col, col + column, band.edges.begin() + slot * column);
    };
    for (int32_t x = band.a; x < band.b; ++x) {
        uint16_t* col = ring.data() + (x % 3) * column;
        const uint8_t* p = f.At(x, 2);
        for (int32_t y = 2; y < f.height - 2; ++y, p += f.stepY)
            VngPixel(p, codes[y & 1][x & 1], f.Colour(x, y), col + 3 * y);
        if (x - 2 >= band.a)
            flush(x - 2);
    }
    for (int32_t x = std::max(band.a, band.b - 2); x < band.b; ++x)
        flush(x);
}

} // namespace

void DemosaicVNG(BayerPhase phase, Arr2DIter& frame)
{
    DemosaicBilinear(phase, frame);
    const DemosaicFrame f(phase, frame);
    if (f.width < 5 || f.height < 5)
        return;
    PhaseCode codes[2][2];
    for (int py = 0; py < 2; ++py)
        for (int px = 0; px < 2; ++px)
            BuildCode(f, px, py, codes[py][px]);

    const int32_t first = 2;
    const int32_t last = f.width - 2;
    const int32_t n = f.Parallel() ? std::max(1, std::min(DemosaicThreads(), (last - first) / 8)) : 1;
    const size_t column = static_cast<size_t>(f.height) * 3;
    std::vector<Band> bands(static_cast<size_t>(n));
    for (int32_t k = 0; k < n; ++k) {
        bands[k].a = first + static_cast<int32_t>(static_cast<int64_t>(last - first) * k / n);
        bands[k].b = first + static_cast<int32_t>(static_cast<int64_t>(last - first) * (k + 1) / n);
        // Allocated here: nothing may throw inside the parallel loop.
        bands[k].ring.assign(3 * column, 0);
        bands[k].edges.assign(4 * column, 0);
    }
#pragma omp parallel for schedule(static, 1) if (n > 1)
    for (int32_t k = 0; k < n; ++k)
        RunBand(f, codes, bands[k]);
    for (const Band& band : bands) {
        for (int32_t x = band.a; x < band.b; ++x) {
            const int slot = band.EdgeSlot(x);
            if (slot >= 0)
                WriteColumn(f, x, band.edges.data() + slot * column);
        }
    }
}
