// Envelope and background of every pixel over a disc of radius r. A brighter
// neighbour N at distance d lifts the envelope to D + (N - D) x K(d), with
// K falling linearly from 1 at d = 1 to 1/r at d = r, so the envelope is the
// brightness a star's core projects onto its flank.
#include "calib/StarFringeMap.h"

#include <algorithm>
#include <cmath>

void StarFringeMap::Free()
{
    map_.clear();
    map_.shrink_to_fit();
    width_ = height_ = 0;
}

bool StarFringeMap::Matches(int16_t r, int16_t key, uint32_t w, uint32_t h) const
{
    return !map_.empty() && fringeWidth == r && fringeKey == key && width_ == w && height_ == h;
}

void StarFringeMap::Build(const uint8_t* brightness, uint32_t w, uint32_t h, int16_t r, int16_t key)
{
    const int rr = std::max<int>(1, r);
    std::vector<int> half(size_t(rr) + 1);
    for (int i = 0; i <= rr; ++i)
        half[i] = int(std::floor(std::sqrt(double(rr * rr - i * i))));
    std::vector<double> weight(size_t(rr + 1) * (rr + 1));
    for (int j = 0; j <= rr; ++j)
        for (int i = 0; i <= rr; ++i)
            weight[size_t(j) * (rr + 1) + i] = 1.0 + (1.0 - std::sqrt(double(i * i + j * j))) / rr;

    Free();
    map_.assign(size_t(w) * h * kElementSize, 0);
    width_ = w;
    height_ = h;
    fringeWidth = r;
    fringeKey = key;
    uint8_t* const out = map_.data();
    const int64_t W = w, H = h;
#pragma omp parallel for schedule(dynamic, 16) if (W * H >= 100000)
    for (int64_t y = 0; y < H; ++y) {
        for (int64_t x = 0; x < W; ++x) {
            const int D = brightness[y * W + x];
            int sum = D, count = 1, L = D;
            const int64_t dy0 = -std::min<int64_t>(rr, y), dy1 = std::min<int64_t>(rr, H - 1 - y);
            for (int64_t dy = dy0; dy <= dy1; ++dy) {
                const int64_t ady = dy < 0 ? -dy : dy;
                const int64_t M = half[ady];
                const int64_t dx0 = -std::min(x, M), dx1 = std::min(M, W - 1 - x);
                const uint8_t* row = brightness + (y + dy) * W + x;
                const double* k = weight.data() + ady * (rr + 1);
                for (int64_t dx = dx0; dx <= dx1; ++dx) {
                    const int N = row[dx];
                    if (N < D) {
                        sum += N;
                        ++count;
                    } else if (N > L) {
                        const int Y = D + int(std::floor((N - D) * k[dx < 0 ? -dx : dx]));
                        if (Y > L)
                            L = Y;
                    }
                }
            }
            uint8_t* e = out + (y * W + x) * kElementSize;
            e[kEnvelope] = uint8_t(L);
            e[kBackground] = uint8_t(sum / count);
            e[kBrightness] = uint8_t(D);
        }
    }
}
