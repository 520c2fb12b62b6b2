// Straightforward whole-frame references of the four demosaicing methods,
// written from their definitions: no tables per phase position, no ring
// buffers or tiles, every intermediate kept as a full frame.
#pragma once

#include "DemosaicTestUtil.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ref {

// The mosaic's phase. C returns the channel (0, 1 or 2) sampled at a position. Channel 1 is green;
// the methods below use 2 - c to get from red to blue and back.
struct Ctx {
    int cp, rp;
    int C(int x, int y) const { return RefColour(cp, rp, x, y); }
};

inline int32_t Clip(int32_t v)
{
    return std::clamp(v, 0, 65535);
}

// Limits v to the range spanned by a and b, which may come in either order; std::clamp needs the
// lower bound first. Between(115, 110, 100) gives 110.
inline int32_t Between(int32_t v, int32_t a, int32_t b)
{
    return std::clamp(v, std::min(a, b), std::max(a, b));
}

// Fills the two missing channels of pixels closer than border to an edge with the truncated mean
// of the samples of that colour in the surrounding 3 x 3 block, cut off at the frame. Inner pixels
// stay as they came, for the caller to interpolate. A frame no wider or higher than 2 * border is
// filled completely.
inline Grid Border(const Ctx& k, Grid g, int border)
{
    const Grid in = g;
    for (int y = 0; y < g.h; ++y)
        for (int x = 0; x < g.w; ++x) {
            if (x >= border && x < g.w - border && y >= border && y < g.h - border)
                continue;
            int sum[3] = {0, 0, 0}, n[3] = {0, 0, 0};
            for (int yy = y - 1; yy <= y + 1; ++yy)
                for (int xx = x - 1; xx <= x + 1; ++xx)
                    if (xx >= 0 && yy >= 0 && xx < g.w && yy < g.h) {
                        const int c = k.C(xx, yy);
                        sum[c] += in.At(xx, yy)[c];
                        ++n[c];
                    }
            // The pixel's own sample is kept. A colour with no sample in the block, possible in a
            // frame one pixel wide, keeps its input value instead of dividing by zero.
            for (int c = 0; c < 3; ++c)
                if (c != k.C(x, y) && n[c] > 0)
                    g.At(x, y)[c] = sum[c] / n[c];
        }
    return g;
}

inline Grid Bilinear(const Ctx& k, const Grid& in)
{
    Grid g = Border(k, in, 1);
    for (int y = 1; y < g.h - 1; ++y)
        for (int x = 1; x < g.w - 1; ++x)
            for (int c = 0; c < 3; ++c) {
                if (c == k.C(x, y))
                    continue;
                int s = 0, t = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        if ((dx || dy) && k.C(x + dx, y + dy) == c) {
                            // Direct neighbours count twice as much as diagonal ones. The weights
                            // add up to 8 for green at a red or blue pixel and to 4 otherwise, so
                            // 256 / t is exact and the shift gives s / t rounded down.
                            const int wgt = (dx == 0 || dy == 0) ? 2 : 1;
                            s += in.At(x + dx, y + dy)[c] * wgt;
                            t += wgt;
                        }
                    }
                g.At(x, y)[c] = (s * (256 / t)) >> 8;
            }
    return g;
}

// One gradient term per row: row and column offset of the first point, the same for the second, a
// left shift that weights the difference, and a mask of the directions it counts for. Bit d of the
// mask stands for dirs[d] in VNG, so the two orders must agree.
constexpr int kVngTerms[64][6] = {
    {-2, -2, 0, -1, 0, 1}, {-2, -2, 0, 0, 1, 1}, {-2, -1, -1, 0, 0, 1}, {-2, -1, 0, -1, 0, 2}, {-2, -1, 0, 0, 0, 3}, {-2, -1, 0, 1, 1, 1},
    {-2, 0, 0, -1, 0, 6}, {-2, 0, 0, 0, 1, 2}, {-2, 0, 0, 1, 0, 3}, {-2, 1, -1, 0, 0, 4}, {-2, 1, 0, -1, 1, 4}, {-2, 1, 0, 0, 0, 6},
    {-2, 1, 0, 1, 0, 2}, {-2, 2, 0, 0, 1, 4}, {-2, 2, 0, 1, 0, 4}, {-1, -2, -1, 0, 0, -128}, {-1, -2, 0, -1, 0, 1}, {-1, -2, 1, -1, 0, 1},
    {-1, -2, 1, 0, 1, 1}, {-1, -1, -1, 1, 0, -120}, {-1, -1, 1, -2, 0, 64}, {-1, -1, 1, -1, 0, 34}, {-1, -1, 1, 0, 0, 51}, {-1, -1, 1, 1, 1, 17},
    {-1, 0, -1, 2, 0, 8}, {-1, 0, 0, -1, 0, 68}, {-1, 0, 0, 1, 0, 17}, {-1, 0, 1, -2, 1, 64}, {-1, 0, 1, -1, 0, 102}, {-1, 0, 1, 0, 1, 34},
    {-1, 0, 1, 1, 0, 51}, {-1, 0, 1, 2, 1, 16}, {-1, 1, 1, -1, 1, 68}, {-1, 1, 1, 0, 0, 102}, {-1, 1, 1, 1, 0, 34}, {-1, 1, 1, 2, 0, 16},
    {-1, 2, 0, 1, 0, 4}, {-1, 2, 1, 0, 1, 4}, {-1, 2, 1, 1, 0, 4}, {0, -2, 0, 0, 1, -128}, {0, -1, 0, 1, 1, -120}, {0, -1, 1, -2, 0, 64},
    {0, -1, 1, 0, 0, 17}, {0, -1, 2, -2, 0, 64}, {0, -1, 2, -1, 0, 32}, {0, -1, 2, 0, 0, 48}, {0, -1, 2, 1, 1, 16}, {0, 0, 0, 2, 1, 8},
    {0, 0, 2, -2, 1, 64}, {0, 0, 2, -1, 0, 96}, {0, 0, 2, 0, 1, 32}, {0, 0, 2, 1, 0, 48}, {0, 0, 2, 2, 1, 16}, {0, 1, 1, 0, 0, 68},
    {0, 1, 1, 2, 0, 16}, {0, 1, 2, -1, 1, 64}, {0, 1, 2, 0, 0, 96}, {0, 1, 2, 1, 0, 32}, {0, 1, 2, 2, 0, 16}, {1, -2, 1, 0, 0, -128},
    {1, -1, 1, 1, 0, -120}, {1, 0, 1, 2, 0, 8}, {1, 0, 2, -1, 0, 64}, {1, 0, 2, 1, 0, 16},
};

// Starts from the bilinear frame and corrects each pixel using only the directions in which the
// image changes little. It reads b and writes g, so corrected pixels never feed into later ones.
// The outer two rows and columns stay bilinear, since the terms reach two pixels away.
inline Grid VNG(const Ctx& k, const Grid& in)
{
    const Grid b = Bilinear(k, in);
    Grid g = b;
    static const int dirs[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}};
    for (int y = 2; y < g.h - 2; ++y)
        for (int x = 2; x < g.w - 2; ++x) {
            int gval[8] = {};
            for (const auto& t : kVngTerms) {
                const int colour = k.C(x + t[1], y + t[0]);
                // A difference between two colours says nothing about an edge, so a term counts
                // only where this phase puts the same colour at both ends.
                if (k.C(x + t[3], y + t[2]) != colour)
                    continue;
                // diag is 2 for green terms around a red or blue centre and 1 otherwise. Pairs
                // exactly that many steps apart along a diagonal are left out of the sums.
                const int diag = (k.C(x + 1, y) == colour && k.C(x, y + 1) == colour) ? 2 : 1;
                if (std::abs(t[0] - t[2]) == diag && std::abs(t[1] - t[3]) == diag)
                    continue;
                const int diff = std::abs(b.At(x + t[1], y + t[0])[colour] - b.At(x + t[3], y + t[2])[colour])
                                 << t[4];
                // The mask is stored signed, so a set bit 7 makes it negative: -120 becomes 0x88,
                // bits 3 and 7, which adds the difference to right and left.
                const unsigned bits = static_cast<uint8_t>(static_cast<signed char>(t[5]));
                for (int d = 0; d < 8; ++d)
                    if (bits & (1u << d))
                        gval[d] += diff;
            }
            const int gmin = *std::min_element(gval, gval + 8);
            const int gmax = *std::max_element(gval, gval + 8);
            // No gradient in any direction means a flat area, where the bilinear value stands.
            if (gmax == 0)
                continue;
            // With sums from 10 to 100 the limit is 10 + 50 = 60. The direction with the smallest
            // sum always passes, so num is at least 1 in the division below.
            const int thold = gmin + (gmax >> 1);
            const int own = k.C(x, y);
            int sum[3] = {}, num = 0;
            for (int d = 0; d < 8; ++d) {
                if (gval[d] > thold)
                    continue;
                const int dy = dirs[d][0], dx = dirs[d][1];
                const bool other = k.C(x + dx, y + dy) != own;
                for (int c = 0; c < 3; ++c) {
                    // If the neighbour has another colour, the pixel two steps away has the
                    // centre's own. The mean of that sample and the centre estimates the own
                    // colour at the neighbour's place.
                    if (c == own && other)
                        sum[c] += (b.At(x, y)[c] + b.At(x + 2 * dx, y + 2 * dy)[c]) >> 1;
                    else
                        sum[c] += b.At(x + dx, y + dy)[c];
                }
                ++num;
            }
            // Adds the mean colour difference to the pixel's own sample, which stays unchanged.
            // With an own value of 1000, two directions and sums of 2100 and 2000, the result is
            // 1000 + 100 / 2 = 1050.
            for (int c = 0; c < 3; ++c)
                if (c != own)
                    g.At(x, y)[c] = Clip(b.At(x, y)[own] + (sum[c] - sum[own]) / num);
        }
    return g;
}

// Works in three passes: green at red and blue pixels, then red and blue at green pixels, then the
// opposite colour at red and blue pixels. Green has to come first, because the later passes
// interpolate differences from green. They start one pixel from the edge and so replace part of
// what Border filled in.
inline Grid PPG(const Ctx& k, const Grid& in)
{
    Grid g = Border(k, in, 3);
    for (int y = 3; y < g.h - 3; ++y)
        for (int x = 3; x < g.w - 3; ++x) {
            const int c = k.C(x, y);
            if (c == 1)
                continue;
            // Reading g while writing it does no harm: G is used at green positions and S at
            // positions of the pixel's own colour, and this pass changes neither.
            auto G = [&](int dx, int dy) { return g.At(x + dx, y + dy)[1]; };
            auto S = [&](int dx, int dy) { return g.At(x + dx, y + dy)[c]; };
            const int c0 = S(0, 0);
            // Four times the estimate: the mean of the two greens plus a correction from the
            // curvature of the own colour. Greens 100 and 110, centre 200 and outer samples 180
            // give 820 - 360 = 460, so 115, which Between then limits to 110.
            const int gh = (G(-1, 0) + c0 + G(1, 0)) * 2 - S(-2, 0) - S(2, 0);
            const int gv = (G(0, -1) + c0 + G(0, 1)) * 2 - S(0, -2) - S(0, 2);
            const int dh = (std::abs(S(-2, 0) - c0) + std::abs(S(2, 0) - c0) + std::abs(G(-1, 0) - G(1, 0))) * 3 +
                           (std::abs(G(3, 0) - G(1, 0)) + std::abs(G(-3, 0) - G(-1, 0))) * 2;
            const int dv = (std::abs(S(0, -2) - c0) + std::abs(S(0, 2) - c0) + std::abs(G(0, -1) - G(0, 1))) * 3 +
                           (std::abs(G(0, 3) - G(0, 1)) + std::abs(G(0, -3) - G(0, -1))) * 2;
            // Interpolates along the direction with the smaller change, so as not to average
            // across an edge; a tie goes to the horizontal estimate.
            if (dh > dv)
                g.At(x, y)[1] = Between(gv >> 2, G(0, 1), G(0, -1));
            else
                g.At(x, y)[1] = Between(gh >> 2, G(1, 0), G(-1, 0));
        }
    const Grid s2 = g;
    for (int y = 1; y < g.h - 1; ++y)
        for (int x = 1; x < g.w - 1; ++x) {
            if (k.C(x, y) != 1)
                continue;
            const int ch = k.C(x + 1, y), cv = k.C(x, y + 1);
            const int g0 = s2.At(x, y)[1];
            // The mean difference from green of the two neighbours, added to this pixel's green.
            // Colours 300 and 320 with greens 190 and 210 around a green of 200 give (620 + 400 -
            // 400) >> 1 = 310.
            g.At(x, y)[ch] = Clip((s2.At(x - 1, y)[ch] + s2.At(x + 1, y)[ch] + 2 * g0 - s2.At(x - 1, y)[1] -
                                   s2.At(x + 1, y)[1]) >> 1);
            g.At(x, y)[cv] = Clip((s2.At(x, y - 1)[cv] + s2.At(x, y + 1)[cv] + 2 * g0 - s2.At(x, y - 1)[1] -
                                   s2.At(x, y + 1)[1]) >> 1);
        }
    const Grid s3 = g;
    for (int y = 1; y < g.h - 1; ++y)
        for (int x = 1; x < g.w - 1; ++x) {
            const int own = k.C(x, y);
            if (own == 1)
                continue;
            const int c = 2 - own;
            const int g0 = s3.At(x, y)[1];
            int diff[2], guess[2];
            // The opposite colour lies on the four diagonal neighbours, so the two diagonals are
            // compared as x, y steps.
            const int d[2][2] = {{1, 1}, {-1, 1}};
            for (int i = 0; i < 2; ++i) {
                const auto& m = s3.At(x - d[i][0], y - d[i][1]);
                const auto& p = s3.At(x + d[i][0], y + d[i][1]);
                diff[i] = std::abs(m[c] - p[c]) + std::abs(m[1] - g0) + std::abs(p[1] - g0);
                // Each guess is twice the estimate. That is why one alone is shifted by 1, and the
                // sum of both, taken on a tie, by 2.
                guess[i] = m[c] + p[c] + 2 * g0 - m[1] - p[1];
            }
            if (diff[0] < diff[1])
                g.At(x, y)[c] = Clip(guess[0] >> 1);
            else if (diff[1] < diff[0])
                g.At(x, y)[c] = Clip(guess[1] >> 1);
            else
                g.At(x, y)[c] = Clip((guess[0] + guess[1]) >> 2);
        }
    return g;
}

// Converts a pixel to CIE Lab in fixed point, 64 units per step, so that AHD can compare lightness
// and colour separately. White has f = 1 three times and gives 64 * (116 - 16) = 6400 with both
// colour parts 0.
inline std::array<int, 3> Lab(const std::array<int32_t, 3>& rgb)
{
    static const double X[3][3] = {{0.412453, 0.357580, 0.180423},
                                   {0.212671, 0.715160, 0.072169},
                                   {0.019334, 0.119193, 0.950227}};
    static const double Wt[3] = {0.950456, 1.0, 1.088754};
    float f[3];
    for (int i = 0; i < 3; ++i) {
        // Starting at one half turns the later truncation into rounding.
        float v = 0.5f;
        for (int j = 0; j < 3; ++j)
            v += static_cast<float>(X[i][j] / Wt[i]) * static_cast<float>(rgb[j]);
        const double r = Clip(static_cast<int32_t>(v)) / 65535.0;
        f[i] = static_cast<float>(r > 0.008856 ? std::cbrt(r) : 7.787 * r + 16.0 / 116.0);
    }
    return {static_cast<int16_t>(64.0f * (116.0f * f[1] - 16.0f)),
            static_cast<int16_t>(64.0f * 500.0f * (f[0] - f[1])),
            static_cast<int16_t>(64.0f * 200.0f * (f[1] - f[2]))};
}

// Builds two full candidates, rgb[0] with green interpolated along rows and rgb[1] along columns,
// and takes for each pixel the one whose surroundings are more uniform in Lab. Each stage reads
// one pixel further out than it writes, so the margins grow from 2 to 5, and Border supplies the
// outer five.
inline Grid AHD(const Ctx& k, const Grid& in)
{
    Grid g = Border(k, in, 5);
    const int W = g.w, H = g.h;
    // Up to ten pixels across, no pixel is five away from both edges, so Border has already filled
    // the whole frame.
    if (W <= 10 || H <= 10)
        return g;
    std::vector<Grid> rgb(2, g);
    for (int y = 2; y < H - 2; ++y)
        for (int x = 2; x < W - 2; ++x) {
            const int c = k.C(x, y);
            if (c == 1)
                continue;
            auto S = [&](int dx, int dy, int ch) { return in.At(x + dx, y + dy)[ch]; };
            rgb[0].At(x, y)[1] = Between(((S(-1, 0, 1) + S(0, 0, c) + S(1, 0, 1)) * 2 - S(-2, 0, c) - S(2, 0, c)) >> 2,
                                         S(-1, 0, 1), S(1, 0, 1));
            rgb[1].At(x, y)[1] = Between(((S(0, -1, 1) + S(0, 0, c) + S(0, 1, 1)) * 2 - S(0, -2, c) - S(0, 2, c)) >> 2,
                                         S(0, -1, 1), S(0, 1, 1));
        }
    std::vector<std::vector<std::array<int, 3>>> lab(2, std::vector<std::array<int, 3>>(size_t(W) * H));
    for (int d = 0; d < 2; ++d) {
        const Grid greens = rgb[d];
        for (int y = 3; y < H - 3; ++y)
            for (int x = 3; x < W - 3; ++x) {
                auto& r = rgb[d].At(x, y);
                const int own = k.C(x, y);
                auto S = [&](int dx, int dy, int ch) { return in.At(x + dx, y + dy)[ch]; };
                auto TG = [&](int dx, int dy) { return greens.At(x + dx, y + dy)[1]; };
                if (own == 1) {
                    const int ch = k.C(x + 1, y), cv = k.C(x, y + 1);
                    r[ch] = Clip(S(0, 0, 1) + ((S(-1, 0, ch) + S(1, 0, ch) - TG(-1, 0) - TG(1, 0)) >> 1));
                    r[cv] = Clip(S(0, 0, 1) + ((S(0, -1, cv) + S(0, 1, cv) - TG(0, -1) - TG(0, 1)) >> 1));
                } else {
                    const int c = 2 - own;
                    const int s = S(-1, -1, c) + S(1, -1, c) + S(-1, 1, c) + S(1, 1, c);
                    const int t = TG(-1, -1) + TG(1, -1) + TG(-1, 1) + TG(1, 1);
                    // The mean difference from green over the four diagonals, with 1 added before
                    // the shift: a total of 7 gives 2 instead of 1.
                    r[c] = Clip(TG(0, 0) + ((s - t + 1) >> 2));
                }
                r[own] = S(0, 0, own);
                lab[d][size_t(y) * W + x] = Lab(r);
            }
    }
    std::vector<std::vector<int>> homo(2, std::vector<int>(size_t(W) * H, 0));
    // Left and right come first, then above and below. The limits le and ae pick their neighbours
    // by this order.
    const int nb[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (int y = 4; y < H - 4; ++y)
        for (int x = 4; x < W - 4; ++x) {
            unsigned ld[2][4];
            uint64_t ab[2][4];
            for (int d = 0; d < 2; ++d)
                for (int n = 0; n < 4; ++n) {
                    const auto& a = lab[d][size_t(y) * W + x];
                    const auto& b = lab[d][size_t(y + nb[n][1]) * W + x + nb[n][0]];
                    ld[d][n] = unsigned(std::abs(a[0] - b[0]));
                    // Differences of two 16-bit values can reach 65535, whose square overflows a
                    // 32-bit int.
                    const int64_t da = a[1] - b[1], db = a[2] - b[2];
                    ab[d][n] = uint64_t(da * da + db * db);
                }
            // Each candidate is measured along its own direction, and the smaller of the two
            // maxima is the limit for both. Horizontal differences of 10 and 30 and vertical ones
            // of 20 and 5 give min(30, 20) = 20.
            const unsigned le = std::min(std::max(ld[0][0], ld[0][1]), std::max(ld[1][2], ld[1][3]));
            const uint64_t ae = std::min(std::max(ab[0][0], ab[0][1]), std::max(ab[1][2], ab[1][3]));
            for (int d = 0; d < 2; ++d)
                for (int n = 0; n < 4; ++n)
                    if (ld[d][n] <= le && ab[d][n] <= ae)
                        ++homo[d][size_t(y) * W + x];
        }
    for (int y = 5; y < H - 5; ++y)
        for (int x = 5; x < W - 5; ++x) {
            // Summing the counts over a 3 x 3 block, at most 36, keeps the choice from flipping on
            // single pixels.
            int hm[2] = {0, 0};
            for (int d = 0; d < 2; ++d)
                for (int yy = y - 1; yy <= y + 1; ++yy)
                    for (int xx = x - 1; xx <= x + 1; ++xx)
                        hm[d] += homo[d][size_t(yy) * W + xx];
            // The higher count wins and a tie takes the mean of both. Both candidates hold the
            // pixel's own sample, so it comes through unchanged.
            for (int c = 0; c < 3; ++c)
                g.At(x, y)[c] = hm[0] == hm[1] ? (rgb[0].At(x, y)[c] + rgb[1].At(x, y)[c]) >> 1
                                               : rgb[hm[1] > hm[0] ? 1 : 0].At(x, y)[c];
        }
    return g;
}

} // namespace ref
