// Gauss fit of a bright peak, one colour plane at a time: the pixels around
// a marked position are fitted with Io + I·e^(−r²/b²), and a saturated peak
// is fitted again with a flat top at the clip level C, so that the height
// the peak would have had is known. Shared by the peak analysis and the
// peak-reflex correction.
//
// Parameter order: Io, I, x0, y0, b, C, then the two bounds of the clipped
// fit (0.95·largest and 65536). x0, y0 and b are in plane pixels / 10.
#pragma once

#include <cstdint>
#include <string>

#include "base/Arry.h"

struct SubFieldRange;

inline constexpr int kPeakParamCount = 8;

// Model callback of LevenMarq2DFit: *value −= Io + Σ I_k·e^(−g_k) with
// g_k = ((x − x0_k)² + (y − y0_k)²)/b_k², parameters Io, then (I, x0, y0, b)
// for each of the (count − 1) / 4 peaks; writes every derivative.
void GaussPeaks2DModel(double x, double y, const double* p, double* value, double* d, int count,
                       void* user);

// Fills out (a double grid of x's count by y's count, x index outer) with Io
// plus I·e^(−r²/b²) of every peak group of p (count parameters).
void EvalGaussModel(const Arry& x, const Arry& y, Arry& out, const double* p, int count);

// Grows a clicked axis (count below 2) into a region of up to 10 pixels
// (15 on a Bayer mosaic) on each side of the click, cut at the image border.
void ExpandPeakRegion(SubFieldRange region[2], uint32_t width, uint32_t height, bool bayer);

// One colour plane of the image around the peak.
struct PlaneColorPeak {
    Arry xAxis;   // plane pixel index · 0.1
    Arry yAxis;
    Arry values;  // Nx x Ny doubles, element (i, j) at i·Ny + j
    uint32_t nx = 0, ny = 0;
    int32_t xStart = 0, yStart = 0;  // image column and row of plane pixel 0
    uint32_t xStep = 1, yStep = 1;   // 2 on a Bayer mosaic
    float xCentre = 0.0f, yCentre = 0.0f;
    uint32_t format = 0;             // ImageDataFormat word
    uint32_t peakColumn = 0, peakRow = 0;  // plane indices of the first largest value
    uint16_t largest = 0, smallest = 0;

    // Copies plane `plane` (R, G, B; on a Bayer mosaic R, G1, B, G2) of a
    // packed 16-bit image inside region (x, then y). False when the plane
    // does not exist or the region holds none of its pixels.
    bool Extract(const Arry& image, uint32_t formatWord, int plane, const SubFieldRange region[2]);
    // Writes the start values Io, I, x0, y0, b into p.
    void ResetStart(double* p) const;
    double Value(uint32_t i, uint32_t j) const
    {
        return reinterpret_cast<const double*>(values.Data())[uint64_t(i) * ny + j];
    }
};

// User data of the constraint callbacks.
struct GaussPeakBounds {
    double xMax = 0.0;   // (Nx − 1)/10
    double ioMax = 0.0;  // 0.9·smallest + 0.1·largest
    double yMax = 0.0;   // (Ny − 1)/10
};

void GaussPeakLimits(double* p, const int16_t* freeFlags, int count, void* user);
void ClippedGaussModel(double x, double y, const double* p, double* value, double* d, int count,
                       void* user);
void ClippedGaussLimits(double* p, const int16_t* freeFlags, int count, void* user);

// How the peak-reflex correction fits differently from the analysis.
struct PeakFitOptions {
    bool ignoreSaturated = false;  // with more than 4 pixels above 0.95·largest, those of
                                   // weight ≥ 1.05 get weight 0
    int singleRun = 0;             // > 0: the first fit is one run of this many iterations
    double fwhm = 0.0;             // > 0: b fixed from this FWHM (pixels), with retries
};

struct PeakFitResult {
    double p[kPeakParamCount] = {};
    int status = 0;            // 0 unsaturated, 1 saturated, 2 first fit failed
    bool fitted = false;       // p holds a usable fit
    double chiSquare = 0.0;    // of the first fit
    std::string error;         // first line of the engine's message and " .." without a fit
};

// The two-stage fit of one extracted plane.
PeakFitResult FitPlanePeak(const PlaneColorPeak& peak, const PeakFitOptions& options = {});

// Appends the result line of a fit to text; false (with the message
// "Peakzentrum liegt außerhalb des Suchbereichs!") when the centre lies
// outside the region.
bool FormatPeakLine(std::string& text, const double* p, uint32_t imageHeight, double chiSquare,
                    const PlaneColorPeak& peak);

// The head of the analysis report.
extern const char* const kPeakReportHeader;

// Appends "\n" + the plane's label ("R: ", or "R:  " and "G1:" on a Bayer
// mosaic) and its result line or error text.
void AppendPeakReportLine(std::string& text, int plane, const PlaneColorPeak& peak,
                          const PeakFitResult& result, uint32_t imageHeight);
