// The frames of the stacking-pipeline benchmark: seeded 4000 x 3000 mono
// or RGB 16-bit FITS frames of one star field, each placed by a known shift and
// rotation, with fixed hot pixels and one satellite trail, the image list
// that names them and the text file of the true transforms beside it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "align/Trans.h"

// The true mapping of one frame: master to frame in centred pixels.
struct PipelineTruth {
    std::string file; // file name part
    TRANS trans;
};

class PipelineFrames {
public:
    static constexpr int32_t kWidth = 4000;
    static constexpr int32_t kHeight = 3000;
    static constexpr double kSky = 1000.0;      // ADU, gain 1
    static constexpr double kReadNoise = 5.0;   // ADU
    static constexpr int kStars = 600;          // about this many inside each frame
    static constexpr int kHotPixels = 200;
    static constexpr double kMaxShift = 50.0;   // pixels, each axis
    static constexpr double kMaxTurn = 1.0;     // degrees

    // The list and the truth file of a folder of frames.
    static std::string ListPath(const std::string& dir);
    static std::string TruthPath(const std::string& listPath);

    // rgb: three planes whose stars have colours of their own, each plane
    // with noise of its own.
    PipelineFrames(std::string dir, int frames, bool rgb = false);

    // Writes the frames (in parallel), the list and the truth file; the
    // error text, empty on success.
    std::string Generate();

    // Reads a truth file; false when it cannot be read.
    static bool ReadTruth(const std::string& path, std::vector<PipelineTruth>& out);

    // The catalogue as the master (frame 0, not moved) shows it: pixel
    // positions (pixel centres at integers) and peaks above the sky in ADU
    // (green for colour frames); the Gaussian profile's width parameter.
    struct MasterStar {
        double x, y, peak;
    };
    std::vector<MasterStar> MasterStars() const;
    static constexpr double kStarWidth = 2.0; // amplitude exp(-r^2 / width^2)
    // The hot pixels, the same in every frame.
    const std::vector<std::pair<int32_t, int32_t>>& HotPixels() const { return hot_; }

private:
    // Renders frame f and writes it; the error text or empty.
    std::string WriteFrame(int f) const;
    std::string WriteList() const;
    std::string WriteTruth() const;
    std::string FramePath(int f) const;

    std::string dir_;
    int frames_;
    bool rgb_;
    std::vector<TRANS> truths_;
    struct Star {
        double x, y, amplitude;
        double colour[3]; // factor of the amplitude in R, G, B
    };
    std::vector<Star> catalogue_;
    std::vector<std::pair<int32_t, int32_t>> hot_;
    std::vector<double> hotValue_;
    int trailFrame_ = -1;
};
