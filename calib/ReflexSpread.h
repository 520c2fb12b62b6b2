// Stray light of bright pixels predicted for a dark master: a reflex (a disc
// displaced from the source away from the image centre) or a scatter cone
// (a halo falling off around it) spread from every pixel above a limit into
// single-precision sums, which the dark then takes up.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Arry;
class ProgressInfo;
struct SubFieldRange;

// The settings of one correction kind, kept for the run of the program.
struct ReflexParams {
    int32_t radius = 20;       // R, 1 .. 1000
    double strength = 0.01;    // s, 1e-10 .. 1e8
    double angle = 0.005;      // w, displacement per pixel off centre, 0 .. 11 (reflex)
    double fwhm = 0.0;         // F, 0 .. 100, 0 automatic (marked stars)
    double limit = 1.0;        // lowest raw value spread, 0 .. 256 (every pixel)
    double exponent = 4.0;     // e, 1e-6 .. 111 (scatter)
    double redFactor = 1.0;    // 0 .. 111
    double greenFactor = 1.0;  // 0 .. 111
    int32_t extrapolatedOnly = 1;

    static ReflexParams Reflex() { return ReflexParams{}; }
    static ReflexParams Scatter()
    {
        ReflexParams p;
        p.radius = 100;
        return p;
    }
};

// A disc of radius r: weights by squared distance 0 .. n = r² (entry n + 1
// is 0; 65535 full weight) and the half-width of each disc column,
// hw[j] = floor(sqrt(n - j²)). (j, l) is in the disc when |j| <= r and
// |l| <= hw[|j|].
struct CorrectionKernel {
    int32_t r = 0;
    uint32_t n = 0;
    std::vector<uint16_t> weight;
    std::vector<int32_t> halfWidth;
};

// The disc of radius r (at least 0) with every weight 0.
CorrectionKernel MakeDiscKernel(int32_t r);
// Full weight, softened just inside the rim: with J = min(3, n / 8) the
// squared distances n-J-1 .. n-2 get (J x 65535) >> 2 .. 65535 >> 2.
CorrectionKernel MakeReflexKernel(int32_t r);
// floor(min(65535, 65535 (1 - d / r)^e)), nothing at the centre; e = 0 is
// the reflex kernel.
CorrectionKernel MakeScatterKernel(int32_t r, double e);

// Where and how the light is spread.
struct ReflexSpreadSetup {
    uint32_t x0 = 0, y0 = 0;         // the area in the image
    uint32_t width = 0, height = 0;
    int64_t cx = 0, cy = 0;          // the image centre in area coordinates
    double shift = 0.0;              // v: disc centre moved by trunc((x - cx) v)
    uint16_t threshold = 256;        // lowest value spread
    double strength = 0.01;
    double factor[3] = {1.0, 1.0, 1.0};  // red, green, blue
    bool channels[3] = {true, true, true};
    int pattern = -1;                // Bayer pattern 0..3 of a mosaic, else -1
};

// The setup of the every-pixel correction of an image width x height over
// the area (x range, then y; null = the whole image), and its kernel.
ReflexSpreadSetup EveryPixelSetup(const ReflexParams& p, bool scatter, uint32_t width, uint32_t height,
                                  const SubFieldRange* area, const bool channels[3], int pattern);
CorrectionKernel EveryPixelKernel(const ReflexParams& p, bool scatter);

class ReflexSpread {
public:
    // Collects the sources of image (packed 16-bit pixels) in serial order:
    // rows of the area from row 0 up, each from its first column.
    ReflexSpread(const Arry& image, const ReflexSpreadSetup& setup, CorrectionKernel kernel);

    // Computes the sums of area rows ya .. yb - 1 (all sources reaching
    // them, each pixel's sum taken in serial order, so any split into row
    // bands or threads gives the same bits).
    void Rows(uint32_t ya, uint32_t yb);
    // Sum c (Bayer: only 0) of area pixel (x, y).
    float Sum(int c, uint32_t x, uint32_t y) const { return sums_[c][uint64_t(x) * setup_.height + y]; }
    const ReflexSpreadSetup& Setup() const { return setup_; }
    size_t SourceCount() const { return sources_.size(); }

private:
    struct Source {
        int64_t xc, yc;   // disc centre in area coordinates
        uint32_t x, y;    // the source pixel in area coordinates
        float k[3];
    };
    void AddSource(const Source& s, uint32_t ya, uint32_t yb);

    ReflexSpreadSetup setup_;
    CorrectionKernel kernel_;
    std::vector<Source> sources_;            // row by row, each row from column 0
    std::vector<std::vector<float>> weightRows_;  // per |j|: the weights of l = -hw .. hw
    std::vector<float> sums_[3];
};

// Rows per progress step of an area h rows high.
uint32_t ReflexRowsPerStep(uint32_t h);

// Computes every row under the progress ("%%d von %d Bildzeilen berechnet");
// false when the progress window was closed.
bool RunReflexSpread(ReflexSpread& spread, ProgressInfo* progress);

// Adds the sums into the dark (packed 16-bit pixels of the image's shape)
// inside the area: trunc(min(65535, dark + sum)) for channel 0 of a mosaic,
// for each switched-on channel otherwise.
void AddSpreadToDark(Arry& dark, const ReflexSpread& spread);

// The dark's description with the correction appended after " + ":
// "Reflex(r=..,w=..,s=..,R*..,G*..,Limit=..)" or "Streukegel(r=..,Expon=..,..)".
std::string ReflexDescription(const std::string& prior, const ReflexParams& p, bool scatter);
