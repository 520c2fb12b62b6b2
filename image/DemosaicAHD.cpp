// AHD (adaptive homogeneity-directed) interpolation: green is estimated along
// the rows and along the columns, red and blue follow each estimate, both
// results are compared in CIELab, and each pixel takes the direction whose
// 3 x 3 neighbourhood is the more homogeneous. The work runs in tiles of
// 256 x 256 pixels that overlap by 6, each with a fixed working buffer; a
// tile reads only the frame's own-colour samples, which nothing writes, so
// tiles may run on any thread in any order.
#include "image/Demosaic.h"
#include "image/DemosaicFrame.h"

#include "base/Arr2DIter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#ifdef _OPENMP
#include <omp.h>
#endif

namespace {

constexpr int kTile = 256;
// Every stage after the green estimate needs one more pixel of margin, so Combine writes only 250
// of a tile's 256 pixels each way, from offset 3 to 252. With tile origins at 2 and 252, the first
// tile writes columns 5 to 254 and the next starts at 255. Changing a stage's inset without this
// step would leave gaps or overlaps.
constexpr int kStep = kTile - 6;
constexpr size_t kTilePixels = static_cast<size_t>(kTile) * kTile;

// Lab conversion with the sRGB matrix divided by the D65 white point; the
// frame's channels are taken as linear sRGB.
class LabConverter {
public:
    LabConverter()
    {
        // One entry per 16-bit value, so ToLab replaces three cube roots per pixel by table reads.
        cbrt_.resize(65536);
        for (int i = 0; i < 65536; ++i) {
            const double r = i / 65535.0;
            // The straight line replaces the cube root close to black. Entry 0 is 16/116, about
            // 0.138, which ToLab turns into lightness 0, and entry 65535 is 1, which becomes
            // lightness 100.
            cbrt_[i] = static_cast<float>(r > 0.008856 ? std::cbrt(r) : 7.787 * r + 16.0 / 116.0);
        }
        static const double xyz[3][3] = {{0.412453, 0.357580, 0.180423},
                                         {0.212671, 0.715160, 0.072169},
                                         {0.019334, 0.119193, 0.950227}};
        // Each white value is the sum of its matrix row, for example 0.412453 + 0.357580 +
        // 0.180423 = 0.950456. The divided rows therefore sum to 1, and a grey pixel gets three
        // equal f values and so a and b of about 0.
        static const double white[3] = {0.950456, 1.0, 1.088754};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                m_[i][j] = static_cast<float>(xyz[i][j] / white[i]);
    }

    // Stores L, a and b times 64, keeping fractions in integers. Since f runs from about 0.138 to
    // 1, a stays within about 32000 x 0.862 = 27586 either way and fits an int16_t; a larger
    // factor could overflow it.
    void ToLab(const uint16_t* rgb, int16_t* lab) const
    {
        float f[3];
        for (int i = 0; i < 3; ++i) {
            // Starting at one half makes the later truncation round to the nearest table index.
            float v = 0.5f;
            v += m_[i][0] * rgb[0];
            v += m_[i][1] * rgb[1];
            v += m_[i][2] * rgb[2];
            // The clip keeps the index inside the table when float rounding carries a full-scale
            // sum past 65535.
            f[i] = cbrt_[Clip16(static_cast<int32_t>(v))];
        }
        lab[0] = static_cast<int16_t>(64.0f * (116.0f * f[1] - 16.0f));
        lab[1] = static_cast<int16_t>(64.0f * 500.0f * (f[0] - f[1]));
        lab[2] = static_cast<int16_t>(64.0f * 200.0f * (f[1] - f[2]));
    }

private:
    std::vector<float> cbrt_;
    float m_[3][3];
};

// One thread's working buffer: per direction (0 along rows, 1 along
// columns) an RGB tile, a Lab tile and a homogeneity map; tile index
// tx * 256 + ty, so a step in y is 1 and a step in x is 256.
struct TileBuffer {
    std::vector<uint16_t> rgb[2];
    std::vector<int16_t> lab[2];
    std::vector<uint8_t> homo[2];

    // Allocates everything up front, about 1.6 MiB per thread. The buffer is reused from tile to
    // tile without clearing the RGB and Lab parts, so a stage may read only what an earlier stage
    // wrote for the current tile.
    TileBuffer()
    {
        for (int d = 0; d < 2; ++d) {
            rgb[d].assign(kTilePixels * 3, 0);
            lab[d].assign(kTilePixels * 3, 0);
            homo[d].assign(kTilePixels, 0);
        }
    }
};

// Writes two green candidates for each red or blue pixel, one per direction. Tiles start at 2 and
// the ends stop 2 short of the frame, so the samples two pixels away exist.
void GreenEstimates(const DemosaicFrame& f, int32_t top, int32_t left, TileBuffer& t)
{
    const int64_t sx = f.stepX;
    const int64_t sy = f.stepY;
    const int32_t xEnd = std::min(left + kTile, f.width - 2);
    const int32_t yEnd = std::min(top + kTile, f.height - 2);
    for (int32_t x = left; x < xEnd; ++x) {
        for (int32_t y = top; y < yEnd; ++y) {
            const int c = f.Colour(x, y);
            // The green slot of a green pixel keeps old data here; RedBlueAndLab sets it and until
            // then reads greens only at red and blue pixels.
            if (c == 1)
                continue;
            const uint8_t* p = f.At(x, y);
            const size_t i = static_cast<size_t>(x - left) * kTile + (y - top);
            const int32_t c0 = GetWord(p, c);
            int32_t a = GetWord(p - sx, 1);
            int32_t b = GetWord(p + sx, 1);
            // Mean of the two greens plus a quarter of the own colour's second difference. With
            // greens 100 and 120, centre 200 and outer samples 180 and 190, this is (840 - 370) >>
            // 2 = 117. The limit to 100..120 then stops overshoot at edges.
            int32_t v = ((a + c0 + b) * 2 - GetWord(p - 2 * sx, c) - GetWord(p + 2 * sx, c)) >> 2;
            t.rgb[0][3 * i + 1] = static_cast<uint16_t>(LimitBetween(v, a, b));
            a = GetWord(p - sy, 1);
            b = GetWord(p + sy, 1);
            v = ((a + c0 + b) * 2 - GetWord(p - 2 * sy, c) - GetWord(p + 2 * sy, c)) >> 2;
            t.rgb[1][3 * i + 1] = static_cast<uint16_t>(LimitBetween(v, a, b));
        }
    }
}

// Completes both candidates by interpolating colour minus green, which varies less than the colour
// itself. Samples come from the frame but greens from the tile of direction d, so the two results
// differ even where the same neighbours are used.
void RedBlueAndLab(const DemosaicFrame& f, int32_t top, int32_t left, const LabConverter& lab,
                   TileBuffer& t)
{
    const int64_t sx = f.stepX;
    const int64_t sy = f.stepY;
    const int32_t xEnd = std::min(left + kTile - 1, f.width - 3);
    const int32_t yEnd = std::min(top + kTile - 1, f.height - 3);
    for (int d = 0; d < 2; ++d) {
        uint16_t* rgb = t.rgb[d].data();
        for (int32_t x = left + 1; x < xEnd; ++x) {
            for (int32_t y = top + 1; y < yEnd; ++y) {
                const uint8_t* p = f.At(x, y);
                const size_t i = static_cast<size_t>(x - left) * kTile + (y - top);
                uint16_t* r = rgb + 3 * i;
                const int own = f.Colour(x, y);
                // Tile greens of the neighbours: x steps by 3 * 256 words.
                const int64_t tx = 3 * kTile;
                const int64_t ty = 3;
                if (own == 1) {
                    // In a Bayer row the green pixel's horizontal neighbours share one colour, and
                    // the vertical ones have the other; with red 0 and blue 2, that is 2 - hc.
                    const int hc = f.Colour(x + 1, y);
                    const int32_t g = GetWord(p, 1);
                    // With green 100, neighbour samples 150 and 170 and their tile greens 90 and
                    // 110, the result is 100 + ((320 - 200) >> 1) = 160.
                    r[hc] = static_cast<uint16_t>(
                        Clip16(g + ((GetWord(p - sx, hc) + GetWord(p + sx, hc) - r[-tx + 1] - r[tx + 1]) >> 1)));
                    const int vc = 2 - hc;
                    r[vc] = static_cast<uint16_t>(
                        Clip16(g + ((GetWord(p - sy, vc) + GetWord(p + sy, vc) - r[-ty + 1] - r[ty + 1]) >> 1)));
                } else {
                    // The opposite colour sits on the four diagonals of a red or blue pixel, so
                    // all four differences are averaged.
                    const int c = 2 - own;
                    const int32_t samples = GetWord(p - sx - sy, c) + GetWord(p + sx - sy, c) +
                                            GetWord(p - sx + sy, c) + GetWord(p + sx + sy, c);
                    const int32_t greens = r[-tx - ty + 1] + r[tx - ty + 1] + r[-tx + ty + 1] + r[tx + ty + 1];
                    r[c] = static_cast<uint16_t>(Clip16(r[1] + ((samples - greens + 1) >> 2)));
                }
                // Must precede ToLab, which needs all three channels of the pixel.
                r[own] = static_cast<uint16_t>(GetWord(p, own));
                lab.ToLab(r, t.lab[d].data() + 3 * i);
            }
        }
    }
}

// Counts, for each direction, how many of the four neighbours look like the pixel in both
// lightness and colour, giving 0 to 4.
void Homogeneity(const DemosaicFrame& f, int32_t top, int32_t left, TileBuffer& t)
{
    std::fill(t.homo[0].begin(), t.homo[0].end(), uint8_t(0));
    std::fill(t.homo[1].begin(), t.homo[1].end(), uint8_t(0));
    const int32_t xEnd = std::min(left + kTile - 2, f.width - 4);
    const int32_t yEnd = std::min(top + kTile - 2, f.height - 4);
    // Neighbours left, right, up, down in tile words.
    const int64_t dirs[4] = {-3 * kTile, 3 * kTile, -3, 3};
    for (int32_t x = left + 2; x < xEnd; ++x) {
        for (int32_t y = top + 2; y < yEnd; ++y) {
            const size_t i = static_cast<size_t>(x - left) * kTile + (y - top);
            uint32_t ldiff[2][4];
            // Differences of 16-bit values squared and summed need 64 bits.
            uint64_t abdiff[2][4];
            for (int d = 0; d < 2; ++d) {
                const int16_t* l = t.lab[d].data() + 3 * i;
                for (int n = 0; n < 4; ++n) {
                    const int16_t* m = l + dirs[n];
                    ldiff[d][n] = static_cast<uint32_t>(std::abs(l[0] - m[0]));
                    const int64_t da = l[1] - m[1];
                    const int64_t db = l[2] - m[2];
                    abdiff[d][n] = static_cast<uint64_t>(da * da + db * db);
                }
            }
            // The tolerance adapts to the pixel: each candidate's larger difference along its own
            // direction, then the smaller of the two. Row differences 10 and 30 and column
            // differences 20 and 5 give min(30, 20) = 20.
            const uint32_t leps = std::min(std::max(ldiff[0][0], ldiff[0][1]), std::max(ldiff[1][2], ldiff[1][3]));
            const uint64_t abeps =
                std::min(std::max(abdiff[0][0], abdiff[0][1]), std::max(abdiff[1][2], abdiff[1][3]));
            for (int d = 0; d < 2; ++d) {
                uint8_t count = 0;
                for (int n = 0; n < 4; ++n) {
                    if (ldiff[d][n] <= leps && abdiff[d][n] <= abeps)
                        ++count;
                }
                t.homo[d][i] = count;
            }
        }
    }
}

// Sums the counts over 3 x 3 pixels, at most 36 per direction, and writes the winner to the frame.
void Combine(const DemosaicFrame& f, int32_t top, int32_t left, const TileBuffer& t)
{
    const int32_t xEnd = std::min(left + kTile - 3, f.width - 5);
    const int32_t yEnd = std::min(top + kTile - 3, f.height - 5);
    for (int32_t x = left + 3; x < xEnd; ++x) {
        uint8_t* p = f.At(x, top + 3);
        for (int32_t y = top + 3; y < yEnd; ++y, p += f.stepY) {
            const size_t i = static_cast<size_t>(x - left) * kTile + (y - top);
            int hm[2] = {0, 0};
            for (int d = 0; d < 2; ++d) {
                for (int64_t dx = -1; dx <= 1; ++dx) {
                    const uint8_t* h = t.homo[d].data() + i + dx * kTile;
                    hm[d] += h[-1] + h[0] + h[1];
                }
            }
            const uint16_t* a = t.rgb[0].data() + 3 * i;
            const uint16_t* b = t.rgb[1].data() + 3 * i;
            for (int c = 0; c < 3; ++c) {
                // Both candidates hold the same own-colour sample, so that channel gets its old
                // value back from either branch. Equal sums average the candidates.
                if (hm[0] != hm[1])
                    SetWord(p, c, hm[1] > hm[0] ? b[c] : a[c]);
                else
                    SetWord(p, c, (a[c] + b[c]) >> 1);
            }
        }
    }
}

} // namespace

void DemosaicAHD(BayerPhase phase, Arr2DIter& frame)
{
    // Built once on first use and then only read, so the threads share it.
    static const LabConverter lab;
    // The ring is 5 wide because Combine starts 3 pixels into a tile whose origin is 2, and stops
    // 5 short of the far edge.
    DemosaicBorder(phase, frame, 5);
    const DemosaicFrame f(phase, frame);
    std::vector<std::pair<int32_t, int32_t>> tiles;
    // A 1000 x 1000 frame gives origins 2, 252, 502 and 752 each way, so 16 tiles. A frame of 7 or
    // fewer pixels in either dimension gives none, and the border fill has already covered it.
    for (int32_t top = 2; top < f.height - 5; top += kStep)
        for (int32_t left = 2; left < f.width - 5; left += kStep)
            tiles.emplace_back(top, left);
    if (tiles.empty())
        return;
    const int n = f.Parallel() ? std::max(1, std::min(DemosaicThreads(), static_cast<int>(tiles.size()))) : 1;
    // Allocated here: nothing may throw inside the parallel loop.
    std::vector<std::unique_ptr<TileBuffer>> buffers;
    for (int k = 0; k < n; ++k)
        buffers.push_back(std::make_unique<TileBuffer>());
    const int64_t count = static_cast<int64_t>(tiles.size());
#pragma omp parallel num_threads(n) if (n > 1)
    {
        int k = 0;
#ifdef _OPENMP
        k = omp_get_thread_num();
#endif
        // The team has at most n threads, so the thread number always indexes an existing buffer.
        TileBuffer& t = *buffers[static_cast<size_t>(k)];
#pragma omp for schedule(dynamic, 1)
        for (int64_t j = 0; j < count; ++j) {
            const int32_t top = tiles[static_cast<size_t>(j)].first;
            const int32_t left = tiles[static_cast<size_t>(j)].second;
            // The order is fixed: each stage reads the previous results one pixel beyond the area
            // it fills, except that Combine also takes its colours from RedBlueAndLab.
            GreenEstimates(f, top, left, t);
            RedBlueAndLab(f, top, left, lab, t);
            Homogeneity(f, top, left, t);
            Combine(f, top, left, t);
        }
    }
}
