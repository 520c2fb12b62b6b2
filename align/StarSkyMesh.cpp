// The sky's mesh of star detection: the sky of every kSkyStride-th band of
// the search, measured in cells, and the thresholds it gives each column
// of the rows between (see StarSkyMesh).
#include "align/StarSkyMesh.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "align/CellCounts.h"
#include "align/PlaneMedian.h"
#include "align/StarScanRow.h"

namespace {

constexpr double kFilteredFloor = 7.0;
// A cell's values spreading more than kEdgeSpread times their noise hold
// more than the sky (see MeasureBand).
constexpr double kEdgeSpread = 3.0;
// Rows apart of the differences down a cell (every second row is read).
constexpr int32_t kRowGap = 4;
// A sky rising along a cell's rows by more than kBentAlong times its noise
// bends the differences along them (see MeasureBand).
constexpr double kBentAlong = 8.0;
// Below this noise (ADU) a cell holds no sky.
constexpr double kQuietNoise = 1.0;

// The share of the values below q of a sky rising evenly by rise across a
// cell, about its middle, with noise of the given deviation.
double RampBelow(double q, double rise, double noise)
{
    if (rise < 1e-9 * noise)
        return 0.5 * std::erfc(-q / (noise * M_SQRT2));
    // The normal distribution's integral: z Phi(z) + phi(z).
    auto integral = [](double z) {
        return z * 0.5 * std::erfc(-z / M_SQRT2) + std::exp(-0.5 * z * z) / std::sqrt(2.0 * M_PI);
    };
    return noise / rise * (integral((q + 0.5 * rise) / noise) - integral((q - 0.5 * rise) / noise));
}

// Where the lower quartile of a sky rising by across along a cell's rows
// and by down along its columns, with noise of the given deviation, lies
// below its middle.
double LowerQuartileOffset(double across, double down, double noise)
{
    constexpr int kSteps = 8;
    auto below = [&](double q) {
        double sum = 0.0;
        for (int m = 0; m < kSteps; ++m)
            sum += RampBelow(q - down * ((m + 0.5) / kSteps - 0.5), across, noise);
        return sum / kSteps;
    };
    double lo = -0.5 * (across + down) - 6.0 * noise, hi = 0.0;
    for (int i = 0; i < 30; ++i) {
        const double mid = 0.5 * (lo + hi);
        (below(mid) < 0.25 ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

// Where a sky rises across a cell by more than kSteepShare of its noise,
// its level is not the lower quartile's (see SteepLevels).
constexpr double kSteepShare = 1.0;
// A sky rising across a cell by more than kSteepSpread of its noise curves
// beyond what a line of cells foretells (see SmoothedThreshold).
constexpr double kSteepSpread = 2.0;
// A sky rising across a cell by more than kCurvedShare of its level rises
// as a glow's exponential fall does (see SteepLevels).
constexpr double kCurvedShare = 0.1;
// A cell beyond the sky (a trail across it) takes the threshold its
// neighbours of sky foretell when the lowest tenth of its values lies no
// more than kUnderNoises of their noise above where theirs would.
constexpr double kUnderNoises = 2.0;

} // namespace

StarSkyMesh::StarSkyMesh(const StarPlane& plane, int32_t margin, int32_t skyBands, int32_t medianRadius,
                         MeshRowBuffers& rows)
    : plane_(plane), margin_(margin), first_(margin), last_(plane.height - margin), skyBands_(skyBands),
      medianRadius_(medianRadius), cells_(std::max(1, (plane.width - 2 * margin) / kSkyCell)),
      rowThresholds_(rows.thresholds), runLowest_(rows.lowest), rowBends_(rows.bends)
{
    rowThresholds_.clear();
    runLowest_.clear();
    rowBends_.clear();
    if (skyBands_ > 0)
        mesh_.resize(static_cast<size_t>(skyBands_) * static_cast<size_t>(cells_));
}

// The noise of the sky the stars stand on: the median of the mesh's
// cells, or the plane's without a mesh (a sky that rises across the
// frame widens the plane's).
double StarSkyMesh::SkyNoise() const
{
    if (mesh_.empty())
        return plane_.skyNoise;
    std::vector<double> noise;
    for (const SkyCell& c : mesh_)
        noise.push_back(c.rawNoise);
    std::nth_element(noise.begin(), noise.begin() + static_cast<std::ptrdiff_t>(noise.size() / 2), noise.end());
    return std::min(noise[noise.size() / 2], plane_.skyNoise);
}

// The sky of the median-filtered plane is measured on every
// kSkyStride-th band, cell by cell: the filter takes most of the noise
// away (a 3 x 3 median leaves about 0.45 of it), so a threshold in the
// noise of the plane searched reaches stars a threshold in the raw
// plane's noise would miss, while a hot pixel, which the median removes,
// stays out. Each cell also measures the raw plane's noise. The cells
// are small, so that the mesh follows a sky that falls or rises by a
// factor of several across the frame (vignetting, a glow).
void StarSkyMesh::MeasureBand(int32_t k, const uint16_t* band)
{
    const int32_t width = plane_.width;
    const int32_t y0 = first_ + k * kSkyStride * kSearchRows, rows = std::min(last_, y0 + kSearchRows) - y0;
    // 32-bit counts: a cell holds half of kSearchRows rows of fewer
    // than 2 kSkyCell columns.
    thread_local CellTables tables;
    tables.Ready();
    // Values this far apart share no pixel of their medians.
    const int32_t gap = 2 * medianRadius_ + 1;
    const uint16_t* raw = plane_.pixels + static_cast<int64_t>(y0) * width;
    for (int32_t j = 0; j < cells_; ++j) {
        int32_t x0, x1;
        CellColumns(j, x0, x1);
        SkyCell& cell = mesh_[static_cast<size_t>(k) * static_cast<size_t>(cells_) + static_cast<size_t>(j)];
        const CellSlope across = CellDifferences(band + width, width, rows, x0, x1, gap, 0, tables);
        const CellValues values = CellSky(band + width, width, rows, x0, x1, tables);
        // What a sky rising across the cell adds to its values' spread
        // (about 0.37 of the range for an even rise). The rise down the
        // cell only adds to it, so it is measured only when the values
        // spread more than the noise and the rise along the rows allow.
        const double along = std::fabs(across.rise) * (x1 - x0);
        cell.sky = values.sky.noise <= kEdgeSpread * across.noise + 0.4 * along;
        if (!cell.sky) {
            const CellSlope down = CellDifferences(band + width, width, rows, x0, x1, 0, kRowGap, tables);
            const double rise = 0.4 * (along + std::fabs(down.rise) * rows);
            cell.sky = values.sky.noise <= kEdgeSpread * across.noise + rise;
        }
        cell.columns = x1 - x0;
        cell.rows = rows;
        if (cell.sky) {
            // The sky: its noise from the differences; its level from the
            // lower quartile, which stars and the wings of bright ones
            // hardly lift (a crowded field lifts the median).
            cell.noise = across.noise;
            cell.rawNoise = CellDifferences(raw, width, rows, x0, x1, gap, 0, tables).noise;
            if (along > kBentAlong * across.noise) {
                // A glow falling steeply along the rows bends within the
                // cell: the rise over the differences' offset changes from
                // its one side to the other, which widens their spread.
                // Down the columns a glow from a side does not rise, and
                // one from a corner less.
                cell.noise = std::min(cell.noise,
                                      CellDifferences(band + width, width, rows, x0, x1, 0, kRowGap, tables).noise);
                cell.rawNoise =
                    std::min(cell.rawNoise, CellDifferences(raw, width, rows, x0, x1, 0, kRowGap, tables).noise);
            }
            cell.level = values.lowerQuartile + 0.6745 * cell.noise;
            cell.lowerQuartile = values.lowerQuartile;
        } else {
            // The values spread far beyond their noise and the sky's rise:
            // the cell holds an edge (a mapped frame's border, a seam), a
            // nebula, whose values a threshold must stand above, or a
            // line of light across sky (a satellite trail), which must
            // not raise the threshold of the stars beside it: the lowest
            // tenth of its values tells (see UnderThreshold).
            cell.noise = values.sky.noise;
            cell.level = values.sky.level;
            cell.rawNoise = CellSky(raw, width, rows, x0, x1, tables).sky.noise;
            cell.lowerTenth = values.lowerTenth;
        }
    }
}

// The middle of the rows sky band k measures: a full band's rows', or
// those of a last band cut short by the rows searched.
double StarSkyMesh::Centre(int32_t k) const
{
    const int32_t y0 = first_ + k * kSkyStride * kSearchRows;
    const int32_t rows = std::clamp(last_ - y0, 1, kSearchRows);
    return y0 + 0.5 * rows - 0.5;
}

double StarSkyMesh::Steps(int32_t k0, int32_t k1) const
{
    return (Centre(k1) - Centre(k0)) / (static_cast<double>(kSkyStride) * kSearchRows);
}

// Columns [x0, x1) of cell j of the mesh.
void StarSkyMesh::CellColumns(int32_t j, int32_t& x0, int32_t& x1) const
{
    const int64_t span = plane_.width - 2 * margin_;
    x0 = margin_ + static_cast<int32_t>(span * j / cells_);
    x1 = margin_ + static_cast<int32_t>(span * (j + 1) / cells_);
}

// The threshold in the raw plane's noise, and with the mesh each cell's:
// after the median it counts in the noise of the filtered plane, but
// never below kFilteredFloor of it (nearer the sky the filtered noise
// has maxima of its own) nor above the threshold in the raw plane's
// noise (a low threshold keeps its level). Then each mesh row is
// interpolated along its columns (MeshRows).
void StarSkyMesh::SetThresholds(double threshold, uint16_t planeThreshold)
{
    {
        const double t = threshold, filtered = std::max(t, kFilteredFloor);
        SteepLevels();
        std::vector<double> own(mesh_.size()), noise(mesh_.size()), levels(mesh_.size()), noises(mesh_.size());
        for (size_t i = 0; i < mesh_.size(); ++i) {
            const SkyCell& c = mesh_[i];
            // A cell without noise holds no sky (a mapped frame's empty
            // border, a generated image), and one too narrow to tell its
            // noise none either: they take the plane's threshold.
            if (!(c.noise >= kQuietNoise)) {
                own[i] = planeThreshold;
                noise[i] = -1.0;
                continue;
            }
            const double raw = std::max(c.rawNoise, c.noise);
            own[i] = c.level + std::min(t * raw, filtered * c.noise);
            noise[i] = c.sky ? c.noise : -1.0;
            levels[i] = c.level;
            noises[i] = c.noise;
        }
        for (int32_t k = 0; k < skyBands_; ++k)
            for (int32_t j = 0; j < cells_; ++j) {
                const size_t i = static_cast<size_t>(k) * static_cast<size_t>(cells_) + static_cast<size_t>(j);
                mesh_[i].threshold = noise[i] > 0.0 ? SmoothedThreshold(own, noise, k, j)
                                                    : UnderThreshold(own, noise, levels, noises, k, j);
            }
        MeshRows();
    }
}

// A cell of sky that a bright star, a galaxy or a star's halo lifts
// stands out of what its neighbours of sky foretell: the thresholds of the cells on either
// side along a row, a column or a diagonal foretell their mean (and two
// cells on one side, where the other is missing, their line's
// continuation), which a sky's slope does not move. The median of these
// replaces the cell's own threshold when that lies more than a noise of
// the plane searched above it; a smooth sky, even one peaking in a corner
// (a glow), keeps its own.
double StarSkyMesh::SmoothedThreshold(const std::vector<double>& own, const std::vector<double>& noise, int32_t k,
                         int32_t j) const
{
    const size_t self = static_cast<size_t>(k) * static_cast<size_t>(cells_) + static_cast<size_t>(j);
    const double cell = own[self];
    // A cell on a steep sky (a glow towards the frame's edge) is
    // foretold only by cells on both its sides: the sky curves, which
    // the line of two cells on one side misses.
    const SkyCell& c = mesh_[self];
    const bool steep = c.ramp > kSteepSpread * c.noise;
    double median;
    if (!Foretold(own, noise, k, j, median, !steep, steep))
        return cell;
    return cell > median + noise[self] ? median : cell;
}

// A cell that holds more than sky keeps its own threshold, unless the
// lowest tenth of its values lies in the sky its neighbours foretell:
// then it holds sky with a line of light (a satellite trail) or a
// star's wing across a part of it, and takes the threshold the
// neighbours foretell, which the stars beside them pass (the fit takes
// the line's maxima for no star). An edge's bright side or a nebula
// fills the cell and lifts its lowest tenth beyond that sky.
double StarSkyMesh::UnderThreshold(const std::vector<double>& own, const std::vector<double>& noise,
                      const std::vector<double>& levels, const std::vector<double>& noises, int32_t k,
                      int32_t j) const
{
    const size_t self = static_cast<size_t>(k) * static_cast<size_t>(cells_) + static_cast<size_t>(j);
    const SkyCell& c = mesh_[self];
    double threshold, level, skyNoise;
    if (c.sky || !(c.noise >= kQuietNoise) || !Foretold(own, noise, k, j, threshold) ||
        !Foretold(levels, noise, k, j, level) || !Foretold(noises, noise, k, j, skyNoise))
        return own[self];
    // The sky's lowest tenth lies 1.28 of its noise below its level.
    return c.lowerTenth <= level + (kUnderNoises - 1.2816) * skyNoise ? std::min(threshold, own[self])
                                                                      : own[self];
}

// The median of what the cell's neighbours of sky foretell of its
// threshold (see SmoothedThreshold); false when none does.
bool StarSkyMesh::Foretold(const std::vector<double>& own, const std::vector<double>& noise, int32_t k, int32_t j,
              double& median, bool oneSided, bool curved) const
{
    // Only cells of sky (a noise above 0) foretell.
    auto at = [&](int32_t kk, int32_t jj, double& v) {
        if (kk < 0 || kk >= skyBands_ || jj < 0 || jj >= cells_)
            return false;
        const size_t i = static_cast<size_t>(kk) * static_cast<size_t>(cells_) + static_cast<size_t>(jj);
        v = own[i];
        return noise[i] > 0.0;
    };
    double foretold[4];
    size_t n = 0;
    constexpr int32_t kDirections[4][2] = {{0, 1}, {1, 0}, {1, 1}, {1, -1}};
    for (const auto& d : kDirections) {
        double a, b, a2, b2;
        if (curved) {
            // The cubic through the logarithms of the two cells on either
            // side: a glow's exponential or Gaussian fall is followed.
            if (at(k - d[0], j - d[1], a) && at(k + d[0], j + d[1], b) && at(k - 2 * d[0], j - 2 * d[1], a2) &&
                at(k + 2 * d[0], j + 2 * d[1], b2) && a > 0.0 && b > 0.0 && a2 > 0.0 && b2 > 0.0)
                foretold[n++] =
                    std::exp((4.0 * (std::log(a) + std::log(b)) - (std::log(a2) + std::log(b2))) / 6.0);
            continue;
        }
        if (at(k - d[0], j - d[1], a) && at(k + d[0], j + d[1], b))
            foretold[n++] = 0.5 * (a + b);
        else if (oneSided && at(k + d[0], j + d[1], a) && at(k + 2 * d[0], j + 2 * d[1], b))
            foretold[n++] = 2.0 * a - b;
        else if (oneSided && at(k - d[0], j - d[1], a) && at(k - 2 * d[0], j - 2 * d[1], b))
            foretold[n++] = 2.0 * a - b;
    }
    if (n == 0)
        return false;
    median = MedianOfValues(foretold, n);
    return true;
}

// A sky that rises steeply across a cell (a glow from a corner) spreads
// its values: their lower quartile lies below the sky at the cell's
// middle by a share of the rise, not by 0.6745 of the noise alone. The
// rise along the rows and down the columns is that of the levels of the
// cells on either side (or of the cell and the one beside it), which
// hold far less noise than a cell's own differences; where the two
// reach kSteepShare of the noise, the level is the lower quartile less
// that of the rise and the noise together.
void StarSkyMesh::SteepLevels()
{
    const double pitch = static_cast<double>(kSkyStride) * kSearchRows;
    const double cellWidth = static_cast<double>(plane_.width - 2 * margin_) / cells_;
    auto index = [&](int32_t k, int32_t j) {
        return static_cast<size_t>(k) * static_cast<size_t>(cells_) + static_cast<size_t>(j);
    };
    auto skyAt = [&](int32_t k, int32_t j) {
        return k >= 0 && k < skyBands_ && j >= 0 && j < cells_ && mesh_[index(k, j)].sky &&
               mesh_[index(k, j)].noise >= kQuietNoise;
    };
    // The mesh steps from mesh row k0 to k1 (down the columns, where the
    // last may lie nearer), or along a row.
    auto steps = [&](int32_t k0, int32_t k1, int32_t cells) {
        return k0 == k1 ? static_cast<double>(cells) : Steps(k0, k1);
    };
    // The slope of the levels through cell (k, j) along (dk, dj), per
    // step of the mesh.
    auto slope = [&](int32_t k, int32_t j, int32_t dk, int32_t dj) {
        if (skyAt(k - dk, j - dj) && skyAt(k + dk, j + dj))
            return (mesh_[index(k + dk, j + dj)].level - mesh_[index(k - dk, j - dj)].level) /
                   steps(k - dk, k + dk, 2);
        if (skyAt(k + dk, j + dj))
            return (mesh_[index(k + dk, j + dj)].level - mesh_[index(k, j)].level) / steps(k, k + dk, 1);
        if (skyAt(k - dk, j - dj))
            return (mesh_[index(k, j)].level - mesh_[index(k - dk, j - dj)].level) / steps(k - dk, k, 1);
        return 0.0;
    };
    // The same of the levels' logarithms (levels of sky are above 0).
    auto logSlope = [&](int32_t k, int32_t j, int32_t dk, int32_t dj) {
        auto logLevel = [&](int32_t kk, int32_t jj) { return std::log(std::max(mesh_[index(kk, jj)].level, 1.0)); };
        if (skyAt(k - dk, j - dj) && skyAt(k + dk, j + dj))
            return (logLevel(k + dk, j + dj) - logLevel(k - dk, j - dj)) / steps(k - dk, k + dk, 2);
        if (skyAt(k + dk, j + dj))
            return (logLevel(k + dk, j + dj) - logLevel(k, j)) / steps(k, k + dk, 1);
        if (skyAt(k - dk, j - dj))
            return (logLevel(k, j) - logLevel(k - dk, j - dj)) / steps(k - dk, k, 1);
        return 0.0;
    };
    std::vector<double> levels(mesh_.size());
    for (int32_t k = 0; k < skyBands_; ++k)
        for (int32_t j = 0; j < cells_; ++j) {
            SkyCell& c = mesh_[index(k, j)];
            levels[index(k, j)] = c.level;
            if (!skyAt(k, j))
                continue;
            const double across = std::fabs(slope(k, j, 0, 1)) / cellWidth * c.columns;
            const double down = std::fabs(slope(k, j, 1, 0)) / pitch * (c.rows - 1);
            c.ramp = across + down;
            if (c.ramp > kSteepShare * c.noise)
                levels[index(k, j)] = c.lowerQuartile - LowerQuartileOffset(across, down, c.noise);
            if (c.ramp > kCurvedShare * c.level && c.lowerQuartile > 0.0) {
                // A glow rising by a good share of its level across the
                // cell rises exponentially rather than evenly: the
                // logarithms of its values rise evenly, and the sky at the
                // cell's middle lies as far above their lower quartile.
                const double logAcross = std::fabs(logSlope(k, j, 0, 1)) / cellWidth * c.columns;
                const double logDown = std::fabs(logSlope(k, j, 1, 0)) / pitch * (c.rows - 1);
                levels[index(k, j)] = c.lowerQuartile * std::exp(-LowerQuartileOffset(
                                                            logAcross, logDown, c.noise / c.lowerQuartile));
            }
        }
    for (size_t i = 0; i < mesh_.size(); ++i)
        mesh_[i].level = levels[i];
}

// Each mesh row's thresholds at every column: interpolated between the
// centres of its cells and held beyond the outer ones; and the lowest
// of each run of the scan (see ScanRow).
void StarSkyMesh::MeshRows()
{
    const int32_t width = plane_.width;
    const int32_t runs = (width - 2 * margin_ + kScanRun - 1) / kScanRun;
    rowThresholds_.assign(static_cast<size_t>(skyBands_) * static_cast<size_t>(width), 0.0);
    runLowest_.assign(static_cast<size_t>(skyBands_) * static_cast<size_t>(runs), 0.0);
    // Column x lies at (x - margin + 0.5) / cellWidth - 0.5 cells from
    // the first cell's centre.
    const double cellWidth = static_cast<double>(width - 2 * margin_) / cells_;
    for (int32_t k = 0; k < skyBands_; ++k) {
        const SkyCell* row = &mesh_[static_cast<size_t>(k) * static_cast<size_t>(cells_)];
        double* out = &rowThresholds_[static_cast<size_t>(k) * static_cast<size_t>(width)];
        int32_t x = 0;
        for (int32_t j = 0; j + 1 < cells_; ++j) {
            const double centre = margin_ + (j + 0.5) * cellWidth - 0.5;
            const double t0 = row[j].threshold, slope = (row[j + 1].threshold - t0) / cellWidth;
            // The columns up to the centre hold t0, those after it up to
            // a cell's width from it rise or fall to the next: counted
            // loops over the whole columns x <= centre and x < centre +
            // cellWidth.
            const int32_t held = std::clamp(FirstAbove(centre), x, width);
            const int32_t reach = std::clamp(FirstAtLeast(centre + cellWidth), held, width);
            for (; x < held; ++x)
                out[x] = t0;
            const double b0 = Bend(row, j), b1 = Bend(row, j + 1);
            if (std::isnan(b0) && std::isnan(b1)) {
                for (; x < reach; ++x)
                    out[x] = t0 + slope * (x - centre);
                continue;
            }
            // On a steep sky the thresholds' logarithms curve between the
            // centres as the cubic through the four cells about them does
            // (the quadratic through three beside the row's ends): a glow
            // falling off exponentially, or as a Gaussian, is followed.
            const double l0 = std::log(t0), rise = std::log(row[j + 1].threshold) - l0;
            for (; x < reach; ++x) {
                const double u = (x - centre) / cellWidth;
                const double bend = std::isnan(b0)   ? b1
                                    : std::isnan(b1) ? b0
                                                     : ((2.0 - u) * b0 + (1.0 + u) * b1) / 3.0;
                out[x] = std::exp(l0 + u * rise + 0.5 * u * (u - 1.0) * bend);
            }
        }
        for (; x < width; ++x)
            out[x] = row[cells_ - 1].threshold;
        SteepEnds(row, cellWidth, out);
    }
    ColumnBends();
    for (int32_t k = 0; k < skyBands_; ++k) {
        const double* out = &rowThresholds_[static_cast<size_t>(k) * static_cast<size_t>(width)];
        const double* bend = rowBends_.empty() ? nullptr : &rowBends_[static_cast<size_t>(k) * static_cast<size_t>(width)];
        double* lowest = &runLowest_[static_cast<size_t>(k) * static_cast<size_t>(runs)];
        for (int32_t r = 0; r < runs; ++r) {
            // A threshold that is no finite number bounds nothing
            // (between it and another the row's may be no number, which
            // every value passes). Where the thresholds bend down the
            // columns, the rows between dip below both mesh rows' by at
            // most an eighth of the bend (of their logarithms).
            double least = HUGE_VAL;
            bool finite = true;
            for (int32_t c = margin_ + r * kScanRun; c < std::min(width - margin_, margin_ + (r + 1) * kScanRun);
                 ++c) {
                finite &= std::isfinite(out[c]);
                least = std::min(least, bend && bend[c] != 0.0 ? out[c] * std::exp(-0.125 * std::fabs(bend[c])) : out[c]);
            }
            lowest[r] = finite ? least : NAN;
        }
    }
}

// Where the sky rises steeply down the columns (a glow from a corner, or
// from the top or the bottom), the logarithms of the thresholds bend
// between the mesh rows beyond what a line between them follows: each
// mesh row's bend at every column, the second difference of the
// logarithms of its and its neighbours' thresholds where the cells of the
// three hold sky and its own lies on a steep sky, else 0 (none: the
// buffer stays empty where no column bends).
void StarSkyMesh::ColumnBends()
{
    rowBends_.clear();
    const int32_t width = plane_.width;
    auto cellAt = [&](int32_t k, int32_t j) -> const SkyCell& {
        return mesh_[static_cast<size_t>(k) * static_cast<size_t>(cells_) + static_cast<size_t>(j)];
    };
    for (int32_t k = 1; k + 1 < skyBands_; ++k)
        for (int32_t j = 0; j < cells_; ++j) {
            bool bent = cellAt(k, j).ramp > kSteepSpread * cellAt(k, j).noise;
            for (int32_t kk = k - 1; bent && kk <= k + 1; ++kk)
                bent = cellAt(kk, j).sky && cellAt(kk, j).noise >= kQuietNoise;
            if (!bent)
                continue;
            // The cell's columns, and beyond the outer cells the plane's.
            int32_t x0, x1;
            CellColumns(j, x0, x1);
            x0 = j == 0 ? 0 : x0;
            x1 = j == cells_ - 1 ? width : x1;
            const double* t0 = &rowThresholds_[static_cast<size_t>(k - 1) * static_cast<size_t>(width)];
            const double* t1 = t0 + width;
            const double* t2 = t1 + width;
            if (rowBends_.empty())
                rowBends_.assign(static_cast<size_t>(skyBands_) * static_cast<size_t>(width), 0.0);
            double* out = &rowBends_[static_cast<size_t>(k) * static_cast<size_t>(width)];
            // Towards a short last band the second difference of its
            // unequal steps, per step squared.
            const double gap = k + 2 == skyBands_ ? LastGap() : 1.0;
            for (int32_t x = x0; x < x1; ++x) {
                if (!(t0[x] > 0.0 && t1[x] > 0.0 && t2[x] > 0.0))
                    continue;
                const double l0 = std::log(t0[x]), l1 = std::log(t1[x]), l2 = std::log(t2[x]);
                out[x] = gap == 1.0 ? l0 - 2.0 * l1 + l2 : 2.0 * ((l2 - l1) / gap - (l1 - l0)) / (1.0 + gap);
            }
        }
}

// The bend of a mesh row's thresholds at cell j: their second difference
// through the cells beside it, where the three hold sky and the sky rises
// steeply across cell j (a glow curves there beyond what a line between
// the cells' centres follows); else none (NaN).
double StarSkyMesh::Bend(const SkyCell* row, int32_t j) const
{
    if (j < 1 || j + 1 >= cells_)
        return NAN;
    for (const int32_t i : {j - 1, j, j + 1})
        if (!row[i].sky || !(row[i].noise >= kQuietNoise))
            return NAN;
    if (!(row[j].ramp > kSteepSpread * row[j].noise) || !(row[j - 1].threshold > 0.0) ||
        !(row[j].threshold > 0.0) || !(row[j + 1].threshold > 0.0))
        return NAN;
    return std::log(row[j - 1].threshold) - 2.0 * std::log(row[j].threshold) + std::log(row[j + 1].threshold);
}

// A sky that rises steeply towards the plane's left or right edge (a
// glow beyond it) rises on beyond the outer cells' middles: the columns
// there take the rise the three outer cells of sky foretell (their
// quadratic) where it lies above the outer cell's threshold by more than
// its noise, else that threshold.
void StarSkyMesh::SteepEnds(const SkyCell* row, double cellWidth, double* out) const
{
    if (cells_ < 3)
        return;
    auto steep = [&](int32_t a, int32_t b, int32_t c, int32_t from, int32_t to, double centre, double step) {
        for (const int32_t i : {a, b, c})
            if (!row[i].sky || !(row[i].noise >= kQuietNoise))
                return;
        const double t0 = row[a].threshold, d1 = row[b].threshold - t0;
        const double d2 = row[c].threshold - 2.0 * row[b].threshold + t0;
        // The same of the thresholds' logarithms: a glow's exponential
        // rise curves beyond what the quadratic of the thresholds foretells.
        const bool logs = t0 > 0.0 && row[b].threshold > 0.0 && row[c].threshold > 0.0;
        const double l0 = logs ? std::log(t0) : 0.0, l1 = logs ? std::log(row[b].threshold) - l0 : 0.0;
        const double l2 = logs ? std::log(row[c].threshold) - 2.0 * std::log(row[b].threshold) + l0 : 0.0;
        for (int32_t x = from; x < to; ++x) {
            // Cells from the outer one's middle, towards the inner ones.
            const double u = (x - centre) / step;
            const double rise = t0 + u * d1 + 0.5 * u * (u - 1.0) * d2;
            if (rise > t0 + row[a].noise)
                out[x] = logs ? std::max(rise, std::exp(l0 + u * l1 + 0.5 * u * (u - 1.0) * l2)) : rise;
        }
    };
    const double first = margin_ + 0.5 * cellWidth - 0.5, last = margin_ + (cells_ - 0.5) * cellWidth - 0.5;
    steep(0, 1, 2, 0, std::clamp(FirstAtLeast(first), 0, plane_.width), first, cellWidth);
    steep(cells_ - 1, cells_ - 2, cells_ - 3, std::clamp(FirstAbove(last), 0, plane_.width), plane_.width, last,
          -cellWidth);
}

// Whether the sky about plane pixel (x, y) rises across its cell by a
// good share of its level (a steep glow; see SteepLevels).
bool StarSkyMesh::SteepAt(int32_t x, int32_t y) const
{
    if (!Active())
        return false;
    int32_t k0, k1;
    double share;
    MeshRowsAt(y, k0, k1, share);
    const int32_t k = share < 0.5 ? k0 : k1;
    const int64_t span = plane_.width - 2 * margin_;
    const int32_t j = std::clamp(static_cast<int32_t>((x - margin_) * static_cast<int64_t>(cells_) / span), 0,
                                 cells_ - 1);
    const SkyCell& c = mesh_[static_cast<size_t>(k) * static_cast<size_t>(cells_) + static_cast<size_t>(j)];
    return c.sky && c.noise >= kQuietNoise && c.ramp > kCurvedShare * c.level;
}

// The rise of the thresholds per pixel along the rows (gx) and down the
// columns (gy) about plane pixel (x, y), over reach pixels on either side:
// the tilt of the sky there (the thresholds lie a few of the filtered
// plane's noise above it, which changes far less than a steep sky).
void StarSkyMesh::Tilt(int32_t x, int32_t y, int32_t reach, double& gx, double& gy) const
{
    auto at = [&](int32_t xx, int32_t yy) {
        int32_t k0, k1;
        double share;
        MeshRowsAt(yy, k0, k1, share);
        return RowThreshold(Thresholds(k0), Thresholds(k1), k0, k1, share, xx);
    };
    const int32_t left = std::max(x - reach, 0), right = std::min(x + reach, plane_.width - 1);
    const int32_t top = std::max(y - reach, 0), bottom = std::min(y + reach, plane_.height - 1);
    gx = right > left ? (at(right, y) - at(left, y)) / (right - left) : 0.0;
    gy = bottom > top ? (at(x, bottom) - at(x, top)) / (bottom - top) : 0.0;
}

// The mesh rows around plane row y and the share of the second: the
// rows measured by sky band k are centred on the middle of its rows.
// Beyond the outer mesh rows' middles the share lies beyond 0 or 1 (see
// RowThreshold).
void StarSkyMesh::MeshRowsAt(int32_t y, int32_t& k0, int32_t& k1, double& share) const
{
    const double pitch = static_cast<double>(kSkyStride) * kSearchRows;
    const double at = (y - (first_ + 0.5 * kSearchRows - 0.5)) / pitch;
    const double r = std::clamp(at, 0.0, static_cast<double>(skyBands_ - 1));
    k0 = static_cast<int32_t>(r);
    k1 = std::min(k0 + 1, skyBands_ - 1);
    share = r - k0;
    if (skyBands_ >= 2 && at < 0.0) {
        k0 = 0, k1 = 1, share = at;
    } else if (skyBands_ >= 2 && at > skyBands_ - 2 && LastGap() != 1.0) {
        // Between the middles of the last two mesh rows, or beyond, where
        // the last band is short.
        k0 = skyBands_ - 2, k1 = skyBands_ - 1;
        share = (y - Centre(k0)) / (Centre(k1) - Centre(k0));
    } else if (skyBands_ >= 2 && at > skyBands_ - 1) {
        k0 = skyBands_ - 2, k1 = skyBands_ - 1, share = at - k0;
    }
}

// The threshold of column x between the mesh rows t0 and t1 (k0 and k1)
// at share; beyond the outer mesh rows the outer one's, or where the sky
// rises steeply towards the plane's top or bottom (a glow), by more
// than the outer cell's noise, the rise the two foretell.
double StarSkyMesh::RowThreshold(const double* t0, const double* t1, int32_t k0, int32_t k1, double share, int32_t x) const
{
    const double t = (1.0 - share) * t0[x] + share * t1[x];
    if (share >= 0.0 && share <= 1.0) {
        if (rowBends_.empty())
            return t;
        const double b0 = rowBends_[static_cast<size_t>(k0) * static_cast<size_t>(plane_.width) + static_cast<size_t>(x)];
        const double b1 = rowBends_[static_cast<size_t>(k1) * static_cast<size_t>(plane_.width) + static_cast<size_t>(x)];
        if (b0 == 0.0 && b1 == 0.0)
            return t;
        // The cubic through the logarithms of the four mesh rows about
        // the row (the quadratic through three beside the outer ones).
        // Towards a short last band its steps are shorter (see ColumnBends).
        const double gap = k1 + 1 == skyBands_ ? LastGap() : 1.0;
        const double bend = (b0 == 0.0 ? b1 : b1 == 0.0 ? b0 : ((2.0 - share) * b0 + (1.0 + share) * b1) / 3.0) *
                            (gap * gap);
        const double l0 = std::log(t0[x]);
        return std::exp(l0 + share * (std::log(t1[x]) - l0) + 0.5 * share * (share - 1.0) * bend);
    }
    const int32_t k = share < 0.0 ? k0 : k1;
    const double held = share < 0.0 ? t0[x] : t1[x];
    const int64_t span = plane_.width - 2 * margin_;
    const int32_t j = std::clamp(static_cast<int32_t>((x - margin_) * static_cast<int64_t>(cells_) / span), 0,
                                 cells_ - 1);
    const SkyCell& c = mesh_[static_cast<size_t>(k) * static_cast<size_t>(cells_) + static_cast<size_t>(j)];
    if (!(c.sky && c.noise >= kQuietNoise && t > held + c.noise))
        return held;
    // A glow rises on towards the edge as the logarithms of the outer
    // three mesh rows' thresholds curve (the bend of the inner one), at
    // least as their line does: a line between two of its rows runs below
    // its exponential rise beyond them.
    if (!(t0[x] > 0.0 && t1[x] > 0.0))
        return t;
    const int32_t inner = share < 0.0 ? k1 : k0;
    double bend = rowBends_.empty() ? 0.0
                                    : rowBends_[static_cast<size_t>(inner) * static_cast<size_t>(plane_.width) +
                                                static_cast<size_t>(x)];
    if (share > 1.0)
        bend *= LastGap() * LastGap();
    const double l0 = std::log(t0[x]);
    return std::max(t, std::exp(l0 + share * (std::log(t1[x]) - l0) + 0.5 * share * (share - 1.0) * bend));
}
