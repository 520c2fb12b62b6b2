// Bayer-cell coverage of a Bayer-drizzle stack: how the frame positions
// fell on the four cells of the 2 x 2 pattern, and the per-cell colour
// multipliers that normalise the stacked sums.
#include "calib/DebayerIter.h"

#include "base/ArryDim.h"

#include <algorithm>
#include <cmath>

void DebayerIter::SetGridSize(uint32_t n)
{
    gridSize = n < 1 ? 1 : n;
    if (gridSize >= 3)
        grid_.reset(new double[size_t(gridSize) * gridSize + 2 * size_t(gridSize)]());
    else
        grid_.reset();
}

void DebayerIter::AddCoverage(double px, double py)
{
    if (gridSize <= 2 || !grid_) {
        // Gives 0 at even positions, 1 at odd ones and a linear ramp between: 0.25 and 1.75 both
        // give 0.25. The large odd addend keeps fmod's argument positive for ordinary negative
        // positions.
        const double fx = std::fabs(std::fmod(px + 9999999.0, 2.0) - 1.0);
        const double fy = std::fabs(std::fmod(py + 9999999.0, 2.0) - 1.0);
        // The four bilinear weights of a position add up to 1, so three are stored and the share
        // (1 - fx) * (1 - fy) is recovered later from coverageCount.
        cellWeight[0] += fx * (1.0 - fy);
        cellWeight[1] += (1.0 - fx) * fy;
        cellWeight[2] += fx * fy;
    } else {
        const uint32_t n = gridSize;
        const double h = n - 1.0;
        double* grid = grid_.get();
        double* vx = grid + size_t(n) * n;
        double* vy = vx + n;
        for (uint32_t k = 0; k < n; ++k) {
            auto v = [&](double p) {
                // A wave of period 2, steepened by h and clamped, so that it rises from 0 to 1
                // over a distance of 1 / h. Sample k shifts the phase by k / h: 0, 0.5 and 1 for n
                // = 3.
                const double t = (std::fabs(std::fmod(p + 8888888.5 - 0.5 / h - k / h, 2.0) - 1.0) - 0.5) * h + 0.5;
                return std::clamp(t, 0.0, 1.0);
            };
            vx[k] = v(px);
            vy[k] = v(py);
        }
        for (uint32_t r = 0; r < n; ++r)
            for (uint32_t c = 0; c < n; ++c)
                grid[size_t(r) * n + c] += vx[c] * vy[r];
    }
    ++coverageCount;
}

void DebayerIter::SetCellOrigin(const SubFieldRange* section)
{
    // Column parity counts 1 and row parity 2: a section starting at column 3, row 4 gives 1.
    cellOrigin = section ? static_cast<uint8_t>((section[0].start & 1) + 2 * (section[1].start & 1)) : 0;
}

bool DebayerIter::CellFactors(double vectors[4][3], bool force, double s) const
{
    if ((flags & kPassThrough) || sizeMode != 0)
        return false;
    const double T = coverageCount;
    const double w[4] = {T - (cellWeight[0] + cellWeight[1] + cellWeight[2]), cellWeight[0], cellWeight[1],
                         cellWeight[2]};
    if (force) {
        if (coverageCount == 0)
            return false;
    } else {
        // Without force, at least two frames and two cells with weight are required.
        const int zeros = int(w[0] == 0.0) + int(w[1] == 0.0) + int(w[2] == 0.0) + int(w[3] == 0.0);
        if (coverageCount <= 1 || zeros > 2)
            return false;
    }
    double q[4];
    // An even spread of T = 8 gives each cell 2, hence factors of 4, and 2 for the green pairs
    // below: the same 4 and 2 that NormFactors falls back on. An empty cell gets 1 to avoid
    // dividing by zero.
    for (int k = 0; k < 4; ++k)
        q[k] = w[k] > 0.0 ? T / w[k] : 1.0;
    const double gE = w[0] + w[3] > 0.0 ? T / (w[0] + w[3]) : 1.0;
    const double gO = w[1] + w[2] > 0.0 ? T / (w[1] + w[2]) : 1.0;
    const int u = ((colPhase & 1) + 2 * (rowPhase & 1)) ^ cellOrigin;
    const bool balance = redFactor != 0;
    // The balance factors are fixed-point with 65536 as 1.0, and a redFactor of 0 means no
    // balance. Channel 2 is the reference and takes s alone.
    const double sR = balance ? s * redFactor / 65536.0 : s;
    const double sG = balance ? s * greenFactor / 65536.0 : s;
    for (int k = 0; k < 4; ++k) {
        // For k = u channel 0 uses cell 2, channel 2 uses cell 1 and green the pair 0 and 3, so
        // together they draw on all four cells.
        vectors[k][0] = q[k ^ u ^ 2] * sR;
        vectors[k][2] = q[k ^ u ^ 1] * s;
        vectors[k][1] = (k == u || k == (u ^ 3) ? gE : gO) * sG;
    }
    return true;
}

int DebayerIter::NormFactors(double vectors[4][3], double s) const
{
    // The result tells how many vectors are filled: 0 means vectors[0] is all ones, -1 that
    // vectors[0] applies to every cell, 1 that each cell has its own.
    if ((flags & kPassThrough) || sizeMode != 0) {
        vectors[0][0] = vectors[0][1] = vectors[0][2] = s;
        return s == 1.0 ? 0 : -1;
    }
    if (CellFactors(vectors, false, s))
        return 1;
    const bool balance = redFactor != 0;
    vectors[0][0] = balance ? 4.0 * s * redFactor / 65536.0 : 4.0 * s;
    vectors[0][1] = balance ? 2.0 * s * greenFactor / 65536.0 : 2.0 * s;
    vectors[0][2] = 4.0 * s;
    return -1;
}

bool DebayerIter::BalanceVector(double vector[3], double s) const
{
    vector[2] = s;
    if (redFactor != 0) {
        vector[0] = redFactor / 65536.0 * s;
        vector[1] = greenFactor / 65536.0 * s;
        return true;
    }
    vector[0] = vector[1] = s;
    return s != 1.0;
}

int DebayerIter::CoverageEvenness(int* out) const
{
    if ((flags & kPassThrough) || sizeMode != 0 || coverageCount <= 1)
        return 0;
    const double T = coverageCount;
    const double w[4] = {T - (cellWeight[0] + cellWeight[1] + cellWeight[2]), cellWeight[0], cellWeight[1],
                         cellWeight[2]};
    const int zeros = int(w[0] == 0.0) + int(w[1] == 0.0) + int(w[2] == 0.0) + int(w[3] == 0.0);
    if (zeros > 2)
        return -1;
    // Reports the lightest cell as a percentage of the heaviest: weights 1, 2, 3 and 4 give 25.
    // One or two empty cells give 0, more return -1 above without touching out.
    if (out) {
        const double lo = *std::min_element(w, w + 4);
        const double hi = *std::max_element(w, w + 4);
        *out = zeros > 0 || !(hi > 0.0) ? 0 : static_cast<int>(lo * 100.0 / hi);
    }
    return 1;
}

int BayerCell(const Arr2DIter& cursor, int scale)
{
    return BayerCellAt(cursor.Lane(0).pos, cursor.Lane(1).pos, scale);
}

int BayerCellAt(int64_t x, int64_t y, int scale)
{
    if (scale == 2 || scale == 4 || scale == 8) {
        const int shift = scale == 2 ? 1 : (scale == 4 ? 2 : 3);
        x >>= shift;
        y >>= shift;
    } else if (scale > 1) {
        x /= scale;
        y /= scale;
    } else if (scale < 0) {
        // A negative scale is a divisor in 256ths: -384 divides by 1.5, so x = 3 becomes 768 / 384
        // = 2. Multiplying first keeps the fraction that dividing first would lose.
        x = x * 256 / -int64_t(scale);
        y = y * 256 / -int64_t(scale);
    }
    return int((x & 1) + 2 * (y & 1));
}
