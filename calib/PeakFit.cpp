// The Gauss fit of a peak in one colour plane (see PeakFit.h).
#include "calib/PeakFit.h"

#include "base/ArryDim.h"
#include "base/Errors.h"
#include "base/LevenMarq2DFit.h"
#include "calib/PackedBits.h"
#include "calib/PackedGrid.h"
#include "image/BayerPhase.h"
#include "image/ImageDataFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

namespace {

// b in plane pixels / 10 per FWHM in pixels: 1 / (2·√(ln 2)) / 10 · 10.
constexpr double kWidthPerFwhm = 0.6005612043932;

// For arrays of type Double without gaps only: the callers index the memory directly, with no
// regard to cursor steps.
double* Doubles(Arry& a)
{
    return reinterpret_cast<double*>(a.Data());
}

const double* Doubles(const Arry& a)
{
    return reinterpret_cast<const double*>(a.Data());
}

bool IsFree(const int16_t* flags, int i)
{
    // No flag array means that every parameter is free.
    return !flags || flags[i] != 0;
}

// Parameters are background, height, centre x, centre y and width, the last three in tenths of the
// plane's pixel grid. Held parameters are left alone, so a fixed width may lie outside the limits.
void LimitPeak(double* p, const int16_t* f, const GaussPeakBounds& u)
{
    if (IsFree(f, 0)) {
        if (p[0] < 0.0)
            p[0] = 0.0;
        else if (p[0] > u.ioMax)
            p[0] = u.ioMax;
    }
    if (IsFree(f, 1) && p[1] < 0.1)
        p[1] = 0.1;
    // The models divide by the square of the width, hence a lower limit above zero.
    if (IsFree(f, 4)) {
        if (p[4] < 0.0015)
            p[4] = 0.0015;
        else if (p[4] > u.xMax)
            p[4] = u.xMax;
    }
    if (IsFree(f, 2))
        p[2] = std::clamp(p[2], 0.0, u.xMax);
    if (IsFree(f, 3))
        p[3] = std::clamp(p[3], 0.0, u.yMax);
}

void Appendf(std::string& text, const char* format, double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    text += buf;
}

std::string FirstLine(const char* what)
{
    std::string s = what ? what : "";
    const size_t nl = s.find('\n');
    if (nl != std::string::npos)
        s.resize(nl);
    return s;
}

// Runs the engine up to `runs` times `iterations`, again while a run uses
// all its iterations; returns the last run's count.
int IterateRuns(LevenMarq2DFit& fit, int runs, int iterations)
{
    int n = 0;
    for (int r = 0; r < runs; ++r) {
        n = fit.Iterate(iterations, 1e-8, nullptr);
        // A run that stops before its iterations are used up has ended by itself, normally or with
        // a negative count; only a full run is worth continuing.
        if (n != iterations)
            break;
    }
    return n;
}

} // namespace

// Takes the model off *value, so a measured value passed in comes back as the residual, while d
// receives the derivatives of the model itself. The parameters are one background and four per
// peak: count 5 is one peak, 9 are two.
void GaussPeaks2DModel(double x, double y, const double* p, double* value, double* d, int count,
                       void*)
{
    double sum = p[0];
    d[0] = 1.0;
    for (int k = 1; k + 3 < count; k += 4) {
        const double dx = x - p[k + 1];
        const double dy = y - p[k + 2];
        const double b2 = p[k + 3] * p[k + 3];
        const double g = (dx * dx + dy * dy) / b2;
        const double e = std::exp(-g);
        // The factor shared by the derivatives for centre and width. For the width, the derivative
        // 2·I·e·g/b is the same as h·g·b.
        const double h = 2.0 * p[k] * e / b2;
        sum += p[k] * e;
        d[k] = e;
        d[k + 1] = dx * h;
        d[k + 2] = dy * h;
        d[k + 3] = h * g * p[k + 3];
    }
    // Parameters beyond the last complete group of four have no influence: with count 7 entries 5
    // and 6 are zeroed.
    for (int k = 1 + (count - 1) / 4 * 4; k < count; ++k)
        d[k] = 0.0;
    *value -= sum;
}

void EvalGaussModel(const Arry& x, const Arry& y, Arry& out, const double* p, int count)
{
    const uint32_t nx = uint32_t(x.GetElemCount()), ny = uint32_t(y.GetElemCount());
    const int32_t ext[2] = {int32_t(nx), int32_t(ny)};
    out.InitN(ArryElemType::Double, 2, ext);
    double* o = Doubles(out);
    for (uint32_t i = 0; i < nx; ++i)
        for (uint32_t j = 0; j < ny; ++j) {
            double v = p[0];
            for (int k = 1; k + 3 < count; k += 4) {
                const double dx = Doubles(x)[i] - p[k + 1];
                const double dy = Doubles(y)[j] - p[k + 2];
                v += p[k] * std::exp(-(dx * dx + dy * dy) / (p[k + 3] * p[k + 3]));
            }
            // The y index runs fastest, the same layout in which Extract stores the measured
            // values.
            o[uint64_t(i) * ny + j] = v;
        }
}

// Turns a click into a search area: an axis with fewer than two pixels grows on both sides, while
// a drawn range stays. In a Bayer image the reach is larger, since a plane owns only every second
// pixel.
void ExpandPeakRegion(SubFieldRange region[2], uint32_t width, uint32_t height, bool bayer)
{
    const uint32_t d = bayer ? 15 : 10;
    const uint32_t extent[2] = {width, height};
    for (int a = 0; a < 2; ++a) {
        if (region[a].count >= 2 || extent[a] == 0)
            continue;
        const uint32_t s = std::min(region[a].start, extent[a] - 1);
        // The reach is limited before subtracting because the values are unsigned. Start 3 in a
        // width of 100 without Bayer gives 0 to 13, so count 14.
        const uint32_t lo = s - std::min(d, s);
        const uint32_t hi = s + std::min(d, extent[a] - s - 1);
        region[a].start = lo;
        region[a].count = hi - lo + 1;
    }
}

// Copies one colour plane of the region into a grid of doubles and notes its extremes. Gives false
// for a plane the format lacks, an empty image or a region without a pixel of the plane; the
// object then must not be used for a fit.
bool PlaneColorPeak::Extract(const Arry& image, uint32_t formatWord, int plane,
                             const SubFieldRange region[2])
{
    const bool bayer = (formatWord & kFormatBayer) != 0;
    if (plane < 0 || plane > (bayer ? 3 : 2))
        return false;
    const PackedGrid g(image);
    if (!g.base)
        return false;
    format = formatWord;
    int word = plane;
    uint32_t colPhase = 0, rowPhase = 0;
    xStep = yStep = 1;
    if (bayer) {
        const BayerPhase phase = BayerPhase::FromPattern(int((formatWord & kFormatPatternMask) >> 5));
        colPhase = uint32_t(BayerPlaneColPhase(phase, plane));
        rowPhase = uint32_t(BayerPlaneRowPhase(phase, plane));
        xStep = yStep = 2;
        // Bayer pixels are told apart by position, so the same word is read for all four planes.
        word = 0;
    }
    // Start and count are limited one after the other, so that neither the difference nor the sum
    // can wrap for a region beyond the image.
    const uint32_t x0 = std::min(region[0].start, g.width);
    const uint32_t x1 = x0 + std::min(region[0].count, g.width - x0);
    const uint32_t y0 = std::min(region[1].start, g.height);
    const uint32_t y1 = y0 + std::min(region[1].count, g.height - y0);
    // Moves on to the first column of the plane: from column 10 with an odd phase to 11.
    const uint32_t xs = x0 + ((xStep == 2 && (x0 & 1) != (colPhase & 1)) ? 1 : 0);
    const uint32_t ys = y0 + ((yStep == 2 && (y0 & 1) != (rowPhase & 1)) ? 1 : 0);
    if (xs >= x1 || ys >= y1)
        return false;
    // Rounded up: from 11 to before 20 in steps of 2 there are five columns, 11, 13, 15, 17 and
    // 19.
    nx = (x1 - xs + xStep - 1) / xStep;
    ny = (y1 - ys + yStep - 1) / yStep;
    xStart = int32_t(xs);
    yStart = int32_t(ys);
    xCentre = float(g.width / 2);
    yCentre = float(g.height / 2);
    xAxis.Init1D(ArryElemType::Double, nx);
    yAxis.Init1D(ArryElemType::Double, ny);
    // The axes count 0.1 per plane pixel, so a fitted centre of 2.5 is plane column 25. Model
    // limits, start values and report all rely on this scale.
    for (uint32_t i = 0; i < nx; ++i)
        Doubles(xAxis)[i] = i * 0.1;
    for (uint32_t j = 0; j < ny; ++j)
        Doubles(yAxis)[j] = j * 0.1;
    const int32_t ext[2] = {int32_t(nx), int32_t(ny)};
    values.InitN(ArryElemType::Double, 2, ext);
    double* v = Doubles(values);
    largest = 0;
    smallest = 0xFFFF;
    peakColumn = peakRow = 0;
    bool first = true;
    for (uint32_t j = 0; j < ny; ++j)
        for (uint32_t i = 0; i < nx; ++i) {
            const uint16_t s = uint16_t(Field(LoadBits(g.At(xs + i * xStep, ys + j * yStep)), word));
            v[uint64_t(i) * ny + j] = s;
            // Strictly greater, so among equal maxima the first in row order becomes the start
            // centre.
            if (first || s > largest) {
                largest = s;
                peakColumn = i;
                peakRow = j;
            }
            first = false;
            smallest = std::min(smallest, s);
        }
    return true;
}

// Sets only the five values of the plain peak. The start width is at most five plane pixels: 21
// columns give 0.5, or 0.25 at step 2.
void PlaneColorPeak::ResetStart(double* p) const
{
    p[0] = smallest;
    p[1] = largest;
    p[2] = peakColumn / 10.0;
    p[3] = peakRow / 10.0;
    p[4] = std::min(5u, nx / 2) / 10.0 / xStep;
}

void GaussPeakLimits(double* p, const int16_t* freeFlags, int, void* user)
{
    // The user pointer must be the GaussPeakBounds handed to the engine with this function.
    LimitPeak(p, freeFlags, *static_cast<const GaussPeakBounds*>(user));
}

void ClippedGaussModel(double x, double y, const double* p, double* value, double* d, int count,
                       void*)
{
    const double dx = x - p[2];
    const double dy = y - p[3];
    const double b2 = p[4] * p[4];
    const double g = (dx * dx + dy * dy) / b2;
    const double e = std::exp(-g);
    // Entries 6 and 7 carry the limits of the clip level for ClippedGaussLimits and are no part of
    // the curve.
    for (int k = 6; k < count; ++k)
        d[k] = 0.0;
    // Above the clip level p[5] the model is flat. The shape parameters then have no influence,
    // but get a tiny derivative instead of zero.
    if (p[0] + p[1] * e > p[5]) {
        *value -= p[5];
        d[0] = 1.0;
        d[1] = d[2] = d[3] = d[4] = 1e-6;
        d[5] = 1.0;
        return;
    }
    const double h = 2.0 * p[1] * e / b2;
    *value -= p[0] + p[1] * e;
    d[0] = 1.0;
    d[1] = e;
    d[2] = dx * h;
    d[3] = dy * h;
    d[4] = h * g * p[4];
    d[5] = 1e-6;
}

void ClippedGaussLimits(double* p, const int16_t* freeFlags, int, void* user)
{
    LimitPeak(p, freeFlags, *static_cast<const GaussPeakBounds*>(user));
    if (IsFree(freeFlags, 5)) {
        // The range p[6] to p[7] is lowered by the background: with 57000, 65536 and a background
        // of 1000 the clip level stays between 56000 and 64536.
        if (p[5] <= p[6] - p[0])
            p[5] = p[6] - p[0];
        else if (p[5] > p[7] - p[0])
            p[5] = p[7] - p[0];
    }
}

// Fits in two stages. The plain Gauss peak is tried first and returned with status 0 if it is
// plausible. Otherwise a peak with a flat top is fitted, starting from the first result (status 1)
// or from the start values (status 2). Callers must test fitted before using p; failures of the
// fit end up in error, while lack of memory is passed on as an exception.
PeakFitResult FitPlanePeak(const PlaneColorPeak& peak, const PeakFitOptions& options)
{
    PeakFitResult r;
    if (peak.nx == 0 || peak.ny == 0)
        return r;
    double start[kPeakParamCount] = {};
    peak.ResetStart(start);
    const double largest = peak.largest;
    // Converts the wanted FWHM to the model's width: 5 pixels give about 0.3, and half of that in
    // a Bayer plane, whose pixels lie two apart. Zero leaves the width free.
    const double fixedB = options.fwhm > 0.0 ? options.fwhm * kWidthPerFwhm / 10.0 / peak.xStep : 0.0;
    if (fixedB > 0.0)
        start[4] = fixedB;

    // The brighter a pixel, the heavier; a black region keeps its weights finite.
    Arry weights;
    const int32_t ext[2] = {int32_t(peak.nx), int32_t(peak.ny)};
    weights.InitN(ArryElemType::Double, 2, ext);
    double* w = Doubles(weights);
    const uint64_t n = uint64_t(peak.nx) * peak.ny;
    const double* v = Doubles(peak.values);
    const double scale = std::max(largest, 1.0);
    uint64_t saturated = 0;
    for (uint64_t k = 0; k < n; ++k) {
        // Weights run from 0.1 for black to 1.1 for the brightest pixel.
        w[k] = 0.1 + v[k] / scale;
        saturated += v[k] > 0.95 * largest ? 1 : 0;
    }
    // Up to four pixels near the maximum are taken for a normal peak top. With more, those from
    // about 95 % of the maximum on lose their weight: at a maximum of 60000 a pixel of 58000 has
    // weight 1.07 and drops out.
    if (options.ignoreSaturated && saturated > 4)
        for (uint64_t k = 0; k < n; ++k)
            if (w[k] >= 1.05)
                w[k] = 0.0;

    GaussPeakBounds bounds;
    bounds.xMax = (peak.nx - 1) / 10.0;
    bounds.yMax = (peak.ny - 1) / 10.0;
    // Holds the background near the darkest pixel: 1000 and 51000 allow at most 6000.
    bounds.ioMax = 0.9 * peak.smallest + 0.1 * largest;

    // First stage: the plain Gauss peak.
    double first[kPeakParamCount];
    std::copy(start, start + kPeakParamCount, first);
    int16_t flags[kPeakParamCount] = {1, 1, 1, 1, 1, 0, 0, 0};
    if (fixedB > 0.0)
        flags[4] = 0;
    bool firstOk = false;
    int runCount = 0;
    // Captures by reference, so each call goes on from the present contents of first and flags;
    // the retry below only changes these and calls again.
    auto runFirst = [&] {
        LevenMarq2DFit fit(first, 5, flags, GaussPeaks2DModel, GaussPeakLimits, &bounds);
        fit.SetData(&peak.xAxis, &peak.yAxis, &peak.values, &weights);
        runCount = options.singleRun > 0 ? IterateRuns(fit, 1, options.singleRun) : IterateRuns(fit, 10, 100);
        r.chiSquare = fit.ChiSquare(0);
    };
    try {
        runFirst();
        firstOk = true;
    } catch (const std::bad_alloc&) {
        // bad_alloc is itself a std::exception and would otherwise be taken for a failed fit.
        throw;
    } catch (const std::exception&) {
        if (fixedB > 0.0) {
            try {
                // Once more from the start with the width free, then with the
                // centre and the width held.
                std::copy(start, start + kPeakParamCount, first);
                flags[4] = 1;
                runFirst();
                // The width returns to the wanted value, while the centre found by the free run is
                // kept and held.
                first[4] = fixedB;
                flags[2] = flags[3] = flags[4] = 0;
                runFirst();
                firstOk = true;
            } catch (const std::bad_alloc&) {
                throw;
            } catch (const std::exception&) {
                // Status 2: the clipped fit starts from the start values.
            }
        }
    }

    // A first stage that worked is still doubted when it made no iteration, or when its top rises
    // over 1.1 times the brightest pixel (44000 for 40000) with a width above 0.18 or a fixed one.
    // That points to a cut-off peak.
    if (!firstOk || runCount < 0)
        r.status = 2;
    else if (runCount == 0)
        r.status = 1;
    else
        r.status = first[0] + first[1] > std::min(1.1 * largest, 65535.0) &&
                           (first[4] > 0.18 || fixedB > 0.0)
                       ? 1
                       : 0;

    if (r.status == 0) {
        std::copy(first, first + kPeakParamCount, r.p);
        // A clip level no peak reaches; FormatPeakLine then prints a dash for it.
        r.p[5] = 1e10;
        r.fitted = true;
        return r;
    }

    // Second stage: the peak with a flat top at the clip level.
    double* p = r.p;
    std::copy(firstOk && r.status == 1 ? first : start, (firstOk && r.status == 1 ? first : start) + 5, p);
    if (fixedB > 0.0)
        p[4] = fixedB;
    // The clip level starts at the brightest pixel and may move between 95 % of it and 65536, both
    // before the background is taken off.
    p[5] = std::min(largest, 65535.0);
    p[6] = 0.95 * largest;
    p[7] = 65536.0;
    // A cut-off peak is higher than its visible part, so the search starts above it.
    p[1] *= 1.5;
    int16_t clipFlags[kPeakParamCount] = {1, 1, 1, 1, 1, 1, 0, 0};
    if (fixedB > 0.0)
        clipFlags[4] = 0;
    try {
        LevenMarq2DFit fit(p, kPeakParamCount, clipFlags, ClippedGaussModel, ClippedGaussLimits, &bounds);
        fit.SetData(&peak.xAxis, &peak.yAxis, &peak.values, &weights);
        (void)IterateRuns(fit, 5, 100);
        // The value from the first stage is kept if that stage succeeded, even though p now comes
        // from the second.
        if (!firstOk)
            r.chiSquare = fit.ChiSquare(0);
        r.fitted = true;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        // The engine may have left p half changed, so the first stage's result is put back whole;
        // its status stays 1. Only when both stages failed is an error text set.
        if (firstOk) {
            std::copy(first, first + kPeakParamCount, p);
            p[5] = 1e10;
            r.fitted = true;
        } else {
            r.error = FirstLine(e.what()) + " ..";
        }
    }
    return r;
}

bool FormatPeakLine(std::string& text, const double* p, uint32_t imageHeight, double chiSquare,
                    const PlaneColorPeak& peak)
{
    // Reverses the conversion in FitPlanePeak: width 0.3 at step 1 is an FWHM of about 5 image
    // pixels.
    const double fwhm = p[4] * 10.0 * peak.xStep / kWidthPerFwhm;
    // Written as a negated range so that a centre that is not a number is rejected as well.
    if (!(p[2] >= 0.0 && p[2] <= (peak.nx - 1) / 10.0 && p[3] >= 0.0 && p[3] <= (peak.ny - 1) / 10.0)) {
        text += "Peakzentrum liegt außerhalb des Suchbereichs!";
        return false;
    }
    Appendf(text, " %.1f", p[2] * 10.0 * peak.xStep + peak.xStart);
    // Rows are reported from the opposite edge: row 200 of 1000 appears as 799.
    Appendf(text, "  %.1f", double(imageHeight) - 1.0 - (p[3] * 10.0 * peak.yStep + peak.yStart));
    Appendf(text, "\t %.4g", p[1] / 256.0);
    Appendf(text, "\t %.2f", fwhm);
    Appendf(text, "   %.1f", p[0] / 256.0);
    Appendf(text, "\t %.f", chiSquare / 256.0 / peak.nx / peak.nx);
    // The clip level is shown only when the fitted top exceeds it, that is, when it really cuts
    // the peak.
    if (p[0] + p[1] > p[5])
        Appendf(text, "\t %.4g", p[5] / 256.0);
    else
        text += "\t -";
    return true;
}

const char* const kPeakReportHeader =
    "       x0     y0       Intensität    FWHM       Io       Chi²      Clip\n"
    " - - - - - - - - - - - - - - - - - - - - - - -  - - - - - - - - - - - - - - - - - -";

void AppendPeakReportLine(std::string& text, int plane, const PlaneColorPeak& peak,
                          const PeakFitResult& result, uint32_t imageHeight)
{
    text += '\n';
    text += "RGBG"[std::clamp(plane, 0, 3)];
    // The two green planes of a Bayer image both start with G and are told apart as G1 and G2.
    if (peak.format & kFormatBayer)
        text += plane == 1 ? "1:" : plane == 3 ? "2:" : ":  ";
    else
        text += ": ";
    // The return value can be ignored, because a centre outside the region already leaves its
    // message in the line.
    if (result.fitted)
        (void)FormatPeakLine(text, result.p, imageHeight, result.chiSquare, peak);
    else
        text += result.error;
}
