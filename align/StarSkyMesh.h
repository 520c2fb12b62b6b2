// The sky's mesh of star detection. The search runs in bands of
// kSearchRows rows; every kSkyStride-th band also measures the sky of the
// median-filtered plane in cells of about kSkyCell columns: its level and
// noise, and the raw plane's noise. From them each cell gets a threshold
// (a cell lifted by a bright star's halo takes what its neighbours of sky
// foretell, one that a trail crosses the threshold of the sky beneath, a
// steep sky's level follows its rise), and each mesh row a threshold for
// every column, between which the rows of the search interpolate.
#pragma once

#include <cstdint>
#include <vector>

#include "align/StarPlane.h"

constexpr int32_t kSearchRows = 32;
constexpr int32_t kSkyStride = 2;
constexpr int32_t kSkyCell = 64;

// The sky of one cell of the mesh: level and noise of the plane searched,
// the noise of the plane itself, and the threshold they give.
struct SkyCell {
    double level = 0.0, noise = 0.0, rawNoise = 0.0;
    double threshold = 0.0;
    bool sky = true; // the values are sky and its noise (see SkyStep)
    // A cell of sky: its lower quartile, the rise of the sky across it
    // along its rows and down its columns, and its width and rows (the
    // level of a steep sky, see SteepLevels).
    double lowerQuartile = 0.0, ramp = 0.0;
    int32_t columns = 0, rows = 0;
    // A cell that holds more than sky: the value below which the lowest
    // tenth of its values lie (see UnderThreshold).
    double lowerTenth = 0.0;
};

// The thresholds of the mesh's rows at every column and the lowest of each
// run of the scan; a thread keeps them from detection to detection, since
// fresh pages for them each frame cost more than filling them.
struct MeshRowBuffers {
    std::vector<double> thresholds, lowest, bends;
};

class StarSkyMesh {
public:
    // The mesh of skyBands rows over plane (whose statistics may be filled
    // in later, before the thresholds are set), searched within margin of
    // its edges after a median of medianRadius; its rows' thresholds go to
    // the buffers given.
    StarSkyMesh(const StarPlane& plane, int32_t margin, int32_t skyBands, int32_t medianRadius,
                MeshRowBuffers& rows);

    // Measures the cells of sky band k from its filtered rows (band holds
    // the rows y0 - 1 .. of the band, of which the cells read every second
    // from y0).
    void MeasureBand(int32_t k, const uint16_t* band);
    // The cells' thresholds, threshold noise units above their sky (cells
    // without noise take planeThreshold), and the mesh rows' (MeshRows).
    void SetThresholds(double threshold, uint16_t planeThreshold);

    // Whether the mesh rows hold thresholds, and the runs of the scan each
    // holds the lowest of.
    bool Active() const { return !rowThresholds_.empty(); }
    size_t Runs() const { return Active() ? runLowest_.size() / static_cast<size_t>(skyBands_) : 0; }
    // Mesh row k's threshold of every column, and the lowest of each run.
    const double* Thresholds(int32_t k) const
    {
        return &rowThresholds_[static_cast<size_t>(k) * static_cast<size_t>(plane_.width)];
    }
    const double* Lowest(int32_t k) const { return &runLowest_[static_cast<size_t>(k) * Runs()]; }

    // The mesh rows around plane row y and the share of the second: the
    // rows measured by sky band k are centred on the middle of its rows
    // (those of a short last band on the middle of its own). Beyond the
    // outer mesh rows' middles the share lies beyond 0 or 1 (see
    // RowThreshold).
    void MeshRowsAt(int32_t y, int32_t& k0, int32_t& k1, double& share) const;
    // The threshold of column x between the mesh rows t0 and t1 (k0 and k1)
    // at share; beyond the outer mesh rows the outer one's, or where the sky
    // rises steeply towards the plane's top or bottom (a glow), by more
    // than the outer cell's noise, the rise the outer three foretell (the
    // curve of their logarithms, which a glow's fall follows).
    double RowThreshold(const double* t0, const double* t1, int32_t k0, int32_t k1, double share, int32_t x) const;

    // Whether the sky about plane pixel (x, y) rises across its cell by a
    // good share of its level (a steep glow; see SteepLevels).
    bool SteepAt(int32_t x, int32_t y) const;

    // The rise of the thresholds per pixel along the rows (gx) and down
    // the columns (gy) about plane pixel (x, y), over reach pixels on
    // either side: the tilt of the sky there.
    void Tilt(int32_t x, int32_t y, int32_t reach, double& gx, double& gy) const;

    // The noise of the sky the stars stand on: the median of the mesh's
    // cells, or the plane's without a mesh (a sky that rises across the
    // frame widens the plane's).
    double SkyNoise() const;

private:
    // The middle of the rows sky band k measures (the last band may hold
    // fewer rows than the others), and the mesh steps from band k0's to
    // k1's (k1 - k0 but towards a short last band).
    double Centre(int32_t k) const;
    double Steps(int32_t k0, int32_t k1) const;
    // The steps between the last two mesh rows (1 but for a short last
    // band).
    double LastGap() const { return skyBands_ >= 2 ? Steps(skyBands_ - 2, skyBands_ - 1) : 1.0; }
    void CellColumns(int32_t j, int32_t& x0, int32_t& x1) const;
    double SmoothedThreshold(const std::vector<double>& own, const std::vector<double>& noise, int32_t k,
                             int32_t j) const;
    double UnderThreshold(const std::vector<double>& own, const std::vector<double>& noise,
                          const std::vector<double>& levels, const std::vector<double>& noises, int32_t k,
                          int32_t j) const;
    bool Foretold(const std::vector<double>& own, const std::vector<double>& noise, int32_t k, int32_t j,
                  double& median, bool oneSided = true, bool curved = false) const;
    void SteepLevels();
    void MeshRows();
    double Bend(const SkyCell* row, int32_t j) const;
    void ColumnBends();
    void SteepEnds(const SkyCell* row, double cellWidth, double* out) const;

    const StarPlane& plane_;
    const int32_t margin_, first_, last_; // rows searched
    const int32_t skyBands_, medianRadius_;
    const int32_t cells_; // columns of the mesh
    std::vector<SkyCell> mesh_; // skyBands_ rows of cells_
    // Per mesh row: each column's threshold, each run's lowest (the
    // caller's, kept from frame to frame).
    std::vector<double>& rowThresholds_;
    std::vector<double>& runLowest_;
    // Per mesh row: each column's bend down the columns (see ColumnBends),
    // or none.
    std::vector<double>& rowBends_;
};
