// Measurement and correction of the 2 x 2 mosaic pattern (see
// BayerArtefacts.h). Row pairs of the display and rows of the image are
// independent and spread over the cores.
#include "calib/BayerArtefacts.h"

#include "base/ArryDim.h"
#include "calib/PackedBits.h"
#include "calib/PackedGrid.h"
#include "image/Dib.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

void EstimateBayerArtefacts(ArtefaktParams& params, const Dib& display, const SubFieldRange* section)
{
    // Everything is reset, exponents and flags included, so the caller's settings do not survive a
    // new measurement.
    params = ArtefaktParams{};
    // Eight bits of the origin are enough, as MakeFactors uses only its parity.
    params.originX = section ? uint8_t(section[0].start & 0xFF) : 0;
    params.originY = section ? uint8_t(section[1].start & 0xFF) : 0;
    if (display.BitCount() != 24)
        return;
    // Sums per row pair, added up in row order afterwards: the same ratios
    // on any number of threads.
    struct PairSums {
        double sum[3][3] = {};  // [neighbour: right, next, diagonal][channel]
        int64_t weight[3][3] = {};
    };
    // An odd last column or row is left out, so that each cell has all four pixels.
    const int32_t w = display.Width() & ~1, h = display.Height() & ~1;
    std::vector<PairSums> pairs(size_t(h / 2));
#pragma omp parallel for schedule(static)
    for (int32_t pr = 0; pr < h / 2; ++pr) {
        PairSums& ps = pairs[size_t(pr)];
        const uint8_t* r0 = display.Row(2 * pr);
        const uint8_t* r1 = display.Row(2 * pr + 1);
        for (int32_t x = 0; x < w; x += 2) {
            const uint8_t* p00 = r0 + 3 * x;
            // The neighbours to the right, in the next row and on the diagonal, in the order of
            // the first index of sum and weight.
            const uint8_t* cell[3] = {p00 + 3, r1 + 3 * x, r1 + 3 * x + 3};
            for (int k = 0; k < 3; ++k) {
                const int b = 2 - k;  // byte of channel k
                const uint32_t v = p00[b];
                if (v <= 10)
                    continue;
                for (int n = 0; n < 3; ++n) {
                    const uint32_t a = cell[n][b];
                    // Besides leaving out dark values, this keeps the division below away from
                    // zero.
                    if (a <= 10)
                        continue;
                    // Brighter pairs count more, with weights from 1 to 8. For v = 200 and a = 100
                    // the weight is 300 / 64 + 1 = 5 and the sum grows by 10, a ratio of 2.
                    const uint32_t wt = (v + a) / 64 + 1;
                    ps.sum[n][k] += double(wt) * v / a;
                    ps.weight[n][k] += wt;
                }
            }
        }
    }
    PairSums total;
    for (const PairSums& ps : pairs)
        for (int n = 0; n < 3; ++n)
            for (int k = 0; k < 3; ++k) {
                total.sum[n][k] += ps.sum[n][k];
                total.weight[n][k] += ps.weight[n][k];
            }
    const auto& sum = total.sum;
    const auto& weight = total.weight;
    double* ratios[3] = {params.ratioRight, params.ratioNext, params.ratioDiag};
    int64_t* weights[3] = {params.weightRight, params.weightNext, params.weightDiag};
    for (int n = 0; n < 3; ++n)
        for (int k = 0; k < 3; ++k) {
            weights[n][k] = weight[n][k];
            // Without usable pairs the ratio is 1, which leaves that neighbour on a par with the
            // first pixel.
            ratios[n][k] = weight[n][k] > 0 ? sum[n][k] / double(weight[n][k]) : 1.0;
        }
    // The two greens of a cell sit on its diagonal: the diagonal ratio is
    // shared out over the other two.
    const double g = params.ratioDiag[1];
    // This equals ratio / sqrt(g): with g = 1.21 a ratio of 1.32 becomes 1.2. g was copied
    // beforehand and is positive, since only values above 10 enter the sums.
    params.ratioRight[1] = std::sqrt(params.ratioRight[1] * params.ratioRight[1] / g);
    params.ratioNext[1] = std::sqrt(params.ratioNext[1] * params.ratioNext[1] / g);
    params.ratioDiag[1] = 1.0;
}

void ArtefaktParams::MakeFactors(uint32_t table[4][3], bool preview, const SubFieldRange* section) const
{
    for (int k = 0; k < 3; ++k) {
        const double e = exponent[k];
        const double dR = std::pow(ratioRight[k], e);
        const double dN = std::pow(ratioNext[k], e);
        const double dD = std::pow(ratioDiag[k], e);
        // f brings all four pixels to the mean of the cell. With dR = 2 and the others 1, f is 3.5
        // / 4 * 1024 = 896 and the right pixel gets 1792: values of 200 and 100 both become 175.
        // An exponent of 0 gives 1024 throughout, no change.
        double f = (1.0 / dR + 1.0 + 1.0 / dN + 1.0 / dD) * 0.25 * 1024.0;
        // In the preview a channel whose flag is not set turns black; outside it the flags have no
        // effect.
        if (preview && !(flags & (1u << k)))
            f = 0.0;
        table[0][k] = uint32_t(f);
        table[1][k] = uint32_t(dR * f);
        table[2][k] = uint32_t(dN * f);
        table[3][k] = uint32_t(dD * f);
    }
    // Only the lowest bit matters, so a wrapped difference does no harm: origin 3 with a section
    // starting at 4 is odd, and the columns change places.
    const uint32_t x = section ? uint32_t(originX) - section[0].start : originX;
    const uint32_t y = section ? uint32_t(originY) - section[1].start : originY;
    for (int k = 0; k < 3; ++k) {
        if (x & 1) {
            std::swap(table[0][k], table[1][k]);
            std::swap(table[2][k], table[3][k]);
        }
        if (y & 1) {
            std::swap(table[0][k], table[2][k]);
            std::swap(table[1][k], table[3][k]);
        }
    }
}

// Works in place, so a second call scales the values again. Cells are counted from the image's own
// first pixel; any shift of origin must already be in the table.
void ApplyBayerArtefactFactors(Arry& image, const uint32_t table[4][3])
{
    const PackedGrid g(image);
    if (!g.base)
        return;
#pragma omp parallel for schedule(static)
    for (int64_t y = 0; y < int64_t(g.height); ++y)
        for (uint32_t x = 0; x < g.width; ++x) {
            const uint32_t* f = table[(x & 1) + 2 * (uint32_t(y) & 1)];
            uint8_t* p = g.At(x, uint32_t(y));
            uint64_t bits = LoadBits(p);
            for (int k = 0; k < 3; ++k) {
                // The product is formed in 64 bits, as a large factor would overflow 32. The
                // result is cut off at 65535: 40000 with a factor of 2048 would give 80000.
                const uint64_t v = (uint64_t(Field(bits, k)) * f[k]) >> 10;
                bits = WithField(bits, k, uint32_t(std::min<uint64_t>(v, 65535)));
            }
            StoreBits(p, bits);
        }
}

// The square gives finer steps near zero: position 200 yields 0.25, position 400 yields 1.
double ArtefaktSliderExponent(int position)
{
    const double t = position / 400.0;
    return t * t;
}

int ArtefaktSliderPosition(double exponent)
{
    // Inverse of the square, rounded down and held within the slider's range. Negative exponents
    // count as 0, which keeps them out of the square root.
    return std::clamp(int(std::floor(400.0 * std::sqrt(std::max(exponent, 0.0)))), 0, kArtefaktSliderMax);
}

std::string ArtefaktExponentText(double exponent)
{
    char buf[32];
    // Three significant digits without trailing zeros: 0.015625 is shown as 0.0156, 1.0 as 1.
    std::snprintf(buf, sizeof buf, "%0.3g", exponent);
    return buf;
}
