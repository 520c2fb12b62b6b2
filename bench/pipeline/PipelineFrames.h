// The frames of the stacking-pipeline benchmark: seeded 4000 x 3000 mono
// or RGB 16-bit FITS frames of one star field, each placed by a known shift and
// rotation, with fixed hot pixels and one satellite trail, the image list
// that names them and the text file of the true transforms beside it.
// The sky kinds: "real" (the default) as users' frames are, a sky rising
// by 15 % across the frame, stars at every separation with blended pairs,
// and hot pixels beside bright stars of every frame; "plain", a flat sky
// with stars at least 16 px apart and hot pixels anywhere; "sparse", a
// 1024 x 768 field of the real kind with few stars. The real and sparse
// kinds also put hot pixels 1.4 to 5 px beside some of the master's stars
// above SNR 20. The skies as users take them are the real kind with one
// thing more: "vignetted" (the light falling to 1 - 0.7 r^2 of the
// centre's, r from the centre over the half diagonal, without a flat) and
// "vignetted-mild" (1 - 0.2 r^2); "glow" and "glow-strong" (a glow of 1500 or
// 6000 ADU from the corner (0, 0), falling as exp(-d^2 / 2500^2)); "spikes"
// (the 40 brightest stars four times as bright, up to 60000 ADU, with four
// arms of 2 % of their light each, even on half of them and fading on the
// others); "trails" (a trail across the master too, with stars of SNR 50
// to 400 placed 0 to 8 px from it and of SNR 200 to 800 within 1 px of its
// middle); "binned" (frames 2 and 5 of a camera
// binned 2 x 2, half the size, each pixel the mean of four); "crowded"
// (5000 stars).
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
    enum class Kind { Real, Plain, Sparse, Vignetted, VignettedMild, Glow, GlowStrong, Spikes, Trails, Binned, Crowded };
    static constexpr double kGradient = 0.15;      // of the sky, across the frame (real and sparse)
    static constexpr double kGradientAngle = 0.5;  // radians from the x axis
    static constexpr double kSky = 1000.0;      // ADU, gain 1
    static constexpr double kReadNoise = 5.0;   // ADU
    static constexpr int kStars = 600;          // about this many inside each 4000 x 3000 frame
    static constexpr int kSparseStars = 40;     // and inside each sparse one
    static constexpr int kHotPixels = 200;
    static constexpr int kHotBesideStars = 60; // master stars above SNR 20 given one (sparse: a tenth)
    static constexpr double kTrailAmplitude = 2500.0, kTrailWidth = 1.5; // ADU above the sky, 1/e half width
    static constexpr double kMaxShift = 50.0;   // pixels, each axis
    static constexpr double kMaxTurn = 1.0;     // degrees
    static constexpr double kGlowReach = 2500.0; // px from the corner, the glow's 1/e

    // The list and the truth file of a folder of frames.
    static std::string ListPath(const std::string& dir);
    static std::string TruthPath(const std::string& listPath);

    // rgb: three planes whose stars have colours of their own, each plane
    // with noise of its own.
    PipelineFrames(std::string dir, int frames, bool rgb = false, Kind kind = Kind::Real);

    // The kind's name in the truth file, and back (false for none).
    static const char* KindName(Kind kind);
    static bool KindNamed(const std::string& name, Kind& kind);
    // The kind a truth file names (the plain kind for files without one).
    static Kind ReadKind(const std::string& truthPath);
    // Whether a truth file names a generated sky (its "# sky" line): only
    // then are the generator's stars the frames' stars. A file of
    // transforms alone, beside frames of another sky, holds none.
    static bool HasStarTruth(const std::string& truthPath);

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    // The share of the light that reaches a pixel (vignetting).
    double TransmissionAt(double x, double y) const;
    // Whether frame f is written binned 2 x 2.
    bool Binned(int f) const;
    // The sky's level at a pixel of any frame (the gradient lies on the
    // sensor, as light pollution and vignetting do).
    double SkyAt(double x, double y) const;

    // Writes the frames (in parallel), the list and the truth file; the
    // error text, empty on success.
    std::string Generate();

    // Reads a truth file; false when it cannot be read.
    static bool ReadTruth(const std::string& path, std::vector<PipelineTruth>& out);

    // The satellite trail of one frame: its file name part and its ends in
    // that frame's pixels.
    struct Trail {
        std::string file;
        double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
        // The distance of a frame pixel from the trail's line, and where
        // along it the pixel lies (0 and 1 at its ends).
        double Distance(double x, double y, double* along = nullptr) const;
    };
    // The trail a truth file names; false when it names none. The master's
    // trail (the trails kind) as a trail of the master's file.
    static bool ReadTrail(const std::string& truthPath, Trail& out);
    static bool ReadMasterTrail(const std::string& truthPath, Trail& out);

    // The matched-filter SNR of a star of the given peak above a sky of
    // level sky (ADU, gain 1) at pixel position (x, y), and the Fisher
    // information of its centre per axis (the Cramer-Rao bound's inverse).
    struct StarSignal {
        double snr = 0.0, fisherX = 0.0, fisherY = 0.0;
    };
    static StarSignal Signal(double x, double y, double peak, double sky);

    // The catalogue as the master (frame 0, not moved) shows it: pixel
    // positions (pixel centres at integers) and peaks above the sky in ADU
    // as the frame shows them (dimmed by vignetting; green for colour
    // frames); the Gaussian profile's width parameter.
    // Stars just outside the frame are included (their light reaches in).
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
    Kind kind_;
    int32_t width_, height_;
    double gradient_;
    std::vector<TRANS> truths_;
    struct Star {
        double x, y, amplitude;
        double colour[3]; // factor of the amplitude in R, G, B
    };
    std::vector<Star> catalogue_;
    std::vector<std::pair<int32_t, int32_t>> hot_;
    std::vector<double> hotValue_;
    int trailFrame_ = -1;
    Trail trail_;
    Trail masterTrail_; // the trails kind's, in the master
    double vignetting_ = 0.0, glow_ = 0.0;
    std::vector<size_t> spiked_; // catalogue stars with arms
};
