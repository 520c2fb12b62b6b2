// Profile fit of a star candidate. Model, for an offset (x, y) from the
// candidate pixel: z = p0 + p1·exp(-((x - p2)² + (y - p3)²) / p4²), so
// FWHM = 2·sqrt(ln 2)·p4 = 1.66511·p4. A line of light through the window
// (a satellite trail, a diffraction spike) is no star; a pixel far above its
// neighbours (a hot pixel, a cosmic ray's hit) is left out before the fit,
// one that stands out of the fitted profile out of a second fit. The core's
// quadratic form a·x² + b·x·y + c·y² gives the ellipse of the star's shape.
#include "align/StarProfileFit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "align/PlaneMedian.h"
#include "align/StarPlane.h"
#include "align/StarProfileWalks.h"
#include "align/ValueSelect.h"
#include "base/Errors.h"
#include "base/LSqLinear2DFit.h"
#include "base/LevenMarq2DFit.h"

namespace {

constexpr double kFwhmPerWidth = 1.66511;
// A spike's residual stands out of the fit and of all its eight neighbours'
// by more than the largest of them and by kSpikeNoises times the pixel's noise
// plus kSpikeShare of the profile's light there (a star is no exact
// Gaussian).
constexpr double kSpikeNoises = 5.0;
constexpr double kSpikeShare = 0.1;
// Before the fit a pixel is left out when it is a peak among its neighbours
// and stands above their median by more than kOutlierRatio times its light
// and kSpikeNoises times its noise: of a star's own pixels only its peak
// is one, and stands out that much only when the star is narrower than
// 1.7 px FWHM (the candidate pixel, kept, is the peak as a rule).
constexpr double kOutlierRatio = 3.0;
// On a line (see CrossedByLine) the fit's centre must stay within
// kOnLineReach plane pixels of the candidate pixel.
constexpr double kOnLineReach = 1.0;
// Beside a line the window keeps (a pixel wide, too narrow to be told from
// a star's wing), a fit whose centre ends more than kBesideLineReach plane
// pixels from the candidate pixel went to the line's light: the star is the
// candidate's own peak.
constexpr double kBesideLineReach = 3.0;
// Of a line at most kNarrowLine plane pixels wide (FWHM) the values its
// light taken out along it leaves uncertain are left out of the fit.
constexpr double kNarrowLine = 3.5;

// The deformation's scale for a window of half size radius (see the
// constructor).
double DeformationScale(int32_t radius, int32_t stepX, int32_t stepY)
{
    // Chi-square per pixel relative to the squared amplitude per FWHM, over
    // the area of the window (4·R²·sx·sy pixels, a 32-bit product).
    const uint32_t area = 4u * static_cast<uint32_t>(radius) * static_cast<uint32_t>(radius) *
                          static_cast<uint32_t>(stepX) * static_cast<uint32_t>(stepY);
    return (area / M_PI) * 4.0 / 100.0;
}

void MakeGrid(Arry& a, int32_t side)
{
    const int32_t ext[2] = {side, side};
    a.InitN(ArryElemType::Double, 2, ext);
}

// The model callback: residual into *value, derivatives by the five
// parameters (background, then amplitude, x, y, width of the one profile).
void GaussModel(double x, double y, const double* p, double* value, double* d, int, void*)
{
    const double dx = x - p[2];
    const double dy = y - p[3];
    const double w2 = p[4] * p[4];
    const double g = (dx * dx + dy * dy) / w2;
    const double e = std::exp(-g);
    const double h = p[1] * e * 2.0 / w2;
    *value -= p[0] + p[1] * e;
    d[0] = 1.0;
    d[1] = e;
    d[2] = dx * h;
    d[3] = dy * h;
    d[4] = h * g * p[4];
}

// GaussModel on a block of points, each figure by the same operations;
// the factors e are kept for the walk's parameters. One body, compiled for
// the processor's wider vector units where it has them (the divisions and
// products of a lane are those of a point, whatever the width).
__attribute__((always_inline)) inline void GaussBlockBody(const double* __restrict x, const double* __restrict y,
                                                          const uint32_t* at, int n, const double* p,
                                                          double* __restrict value, double* const* d, void* user)
{
    StarProfileWalks& walks = *static_cast<StarProfileWalks*>(user);
    double* kept = walks.Take(p);
    double* start = walks.Start(p);
    const double p0 = p[0], p1 = p[1], p2 = p[2], p3 = p[3], p4 = p[4];
    const double w2 = p4 * p4;
    double* __restrict d0 = d[0];
    double* __restrict e = d[1];
    double* __restrict ddx = d[2];
    double* __restrict ddy = d[3];
    double* __restrict dg = d[4];
    // dx, dy and g first, then the exponentials (one libm call each), then
    // the derivatives.
#pragma omp simd
    for (int m = 0; m < n; ++m) {
        const double dx = x[m] - p2;
        const double dy = y[m] - p3;
        ddx[m] = dx;
        ddy[m] = dy;
        dg[m] = (dx * dx + dy * dy) / w2;
    }
    if (start) {
        for (int m = 0; m < n; ++m) {
            double f = start[at[m]];
            if (std::isnan(f)) {
                f = std::exp(-dg[m]);
                start[at[m]] = f;
            }
            e[m] = f;
        }
    } else {
        for (int m = 0; m < n; ++m)
            e[m] = std::exp(-dg[m]);
    }
#pragma omp simd
    for (int m = 0; m < n; ++m) {
        const double h = p1 * e[m] * 2.0 / w2;
        value[m] -= p0 + p1 * e[m];
        d0[m] = 1.0;
        ddx[m] = ddx[m] * h;
        ddy[m] = ddy[m] * h;
        dg[m] = h * dg[m] * p4;
    }
    for (int m = 0; m < n; ++m)
        kept[at[m]] = e[m];
}

void GaussBlock(const double* x, const double* y, const uint32_t* at, int n, const double* p, double* value,
                double* const* d, void* user)
{
    GaussBlockBody(x, y, at, n, p, value, d, user);
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) void GaussBlockWide(const double* x, const double* y, const uint32_t* at, int n,
                                                    const double* p, double* value, double* const* d, void* user)
{
    GaussBlockBody(x, y, at, n, p, value, d, user);
}
#endif

FitModel2DBlockFn GaussBlockKernel()
{
#if defined(__x86_64__)
    static const bool wide = __builtin_cpu_supports("avx2") != 0;
    if (wide)
        return GaussBlockWide;
#endif
    return GaussBlock;
}

// Keeps the trial parameters physical: background and amplitude positive,
// the centre inside the window, the width no narrower than half a pixel.
void GaussConstraint(double* p, const int16_t* freeFlags, int, void* user)
{
    const double radius = static_cast<const StarProfileWalks*>(user)->radius;
    auto isFree = [&](int i) { return !freeFlags || freeFlags[i] != 0; };
    if (isFree(0) && p[0] < 1.0)
        p[0] = 1.0;
    if (isFree(1) && p[1] < 1.0)
        p[1] = 1.0;
    for (int i = 2; i <= 3; ++i)
        if (isFree(i))
            p[i] = std::fmin(std::fmax(p[i], -radius), radius);
    if (isFree(4) && p[4] < 0.5)
        p[4] = 0.5;
}

} // namespace

StarProfileFit::StarProfileFit(int32_t radius, int32_t stepX, int32_t stepY)
    : radius_(radius), side_(2 * radius + 1), stepX_(stepX), stepY_(stepY)
{
    deformScale_ = DeformationScale(radius, stepX, stepY);
    walks_ = std::make_unique<StarProfileWalks>(static_cast<size_t>(side_) * static_cast<size_t>(side_));
    walks_->radius = radius;
    x_.Init1D(ArryElemType::Double, static_cast<uint32_t>(side_));
    y_.Init1D(ArryElemType::Double, static_cast<uint32_t>(side_));
    coreX_.Init1D(ArryElemType::Double, static_cast<uint32_t>(side_));
    coreY_.Init1D(ArryElemType::Double, static_cast<uint32_t>(side_));
    MakeGrid(window_, side_);
    MakeGrid(core_, side_);
    for (int32_t i = 0; i < side_; ++i) {
        Doubles(x_)[i] = static_cast<double>((i - radius) * stepX);
        Doubles(y_)[i] = static_cast<double>((i - radius) * stepY);
    }
    // Once around the border (element i·side + j): along j = 0, i = last,
    // j = last, i = 0. The element half way round lies opposite through the
    // centre.
    const int32_t last = side_ - 1;
    for (int32_t i = 0; i < last; ++i)
        border_.push_back(i * side_);
    for (int32_t j = 0; j < last; ++j)
        border_.push_back(last * side_ + j);
    for (int32_t i = last; i > 0; --i)
        border_.push_back(i * side_ + last);
    for (int32_t j = last; j > 0; --j)
        border_.push_back(j);
}

StarProfileFit::~StarProfileFit() = default;

bool StarProfileFit::Measure(const StarPlane& plane, int32_t column, int32_t row, uint16_t peak,
                             StarRecord& record)
{
    // The grid is x-major with y contiguous: element (i, j) at i·side + j.
    double* z = Doubles(window_);
    for (int32_t j = 0; j < side_; ++j) {
        const uint16_t* src = plane.pixels + static_cast<int64_t>(row - radius_ + j) * plane.width +
                              (column - radius_);
        for (int32_t i = 0; i < side_; ++i)
            z[i * side_ + j] = src[i];
    }
    MeasureBorder(plane.skyNoise);
    // A line through the window (a satellite trail) with a star beside it
    // or on it: its profile across is taken out, so the star is fitted on
    // the sky alone; a candidate on the line is a star only where its own
    // light stands out of the line's.
    const bool crossed = CrossedByLine(peak);
    const bool line = RemoveLine(peak);
    if (line)
        MeasureBorder(plane.skyNoise);
    // A faint line through the candidate, which the border shows too
    // weakly to take out: the lumps of its noise on its ridge would fit as
    // narrow stars. The candidate is judged against it along it.
    AlongLine along;
    if (!crossed && !line && FaintLineThrough(plane, column, row, peak, along)) {
        if (!StandsOutAlongLine(plane, column + along.fromX, row + along.fromY, along))
            return false;
        TakeOutNarrowLine(plane, column, row, along);
        MeasureBorder(plane.skyNoise);
        return FitWindow(plane, peak, true, &along, record);
    }
    if (!crossed || (line && StandsOutOfLine())) {
        if (FitWindow(plane, peak, crossed, nullptr, record)) {
            if (!crossed && !line && lineBeside_ &&
                std::hypot(record.x / stepX_, record.y / stepY_) > kBesideLineReach)
                return false;
            return true;
        }
        if (!crossed)
            return false;
    }
    // On a line whose profile in the window leaves no star: judged against
    // the line's own light and noise along it, beyond the star's reach, and
    // fitted with the line taken out along it.
    if ((!FindLine(plane, column, row, along) && !FaintLineNear(plane, column, row, peak, along)) ||
        !StandsOutAlongLine(plane, column + along.fromX, row + along.fromY, along))
        return false;
    if (along.width <= kNarrowLine)
        TakeOutNarrowLine(plane, column, row, along);
    else
        TakeOutLineAlong(plane, column, row, along);
    MeasureBorder(plane.skyNoise);
    return FitWindow(plane, peak, true, &along, record);
}

bool StarProfileFit::FitWindow(const StarPlane& plane, uint16_t peak, bool crossed, const AlongLine* along,
                               StarRecord& record)
{
    // A hot pixel beside the star, far above the star's light there, would
    // draw the fit to itself (which then fails the width test or ends off
    // the star): it is left out from the start.
    masked_.clear();
    MaskOutliers();
    if (along && along->width <= kNarrowLine)
        MaskLine();
    double p[kProfileParams] = {plane.mean, static_cast<double>(peak), kStartShape[0], kStartShape[1],
                                kStartShape[2]};
    double chi2 = 0.0;
    if (!FitProfile(p, chi2))
        return false;
    // A hot pixel beside a bright star pulls its centre by a tenth of a
    // pixel and more: the values that stand out alone are left out, and the
    // fit runs again from where it stands.
    if (MaskSpikes(p) > 0 && !FitProfile(p, chi2))
        return false;
    if (!masked_.empty())
        FillMasked(p);
    // A centre left exactly on a pixel in an axis is no measurement: on the
    // candidate pixel the fit made no step there (noise alone moves a real
    // star's centre; only a window mirrored exactly about that axis holds it
    // there), at the window's edge the constraint holds a fit drawn away to
    // a brighter star's wing.
    if (Unmoved(p[2], true) || Unmoved(p[3], false))
        return false;
    // On a line the star is the candidate's own peak along it; a fit drawn
    // off it along the line went to a neighbour's light. Across it the
    // star may lie beside the candidate: a candidate a pixel beside a
    // narrow line's middle has its star on the middle, and the line's light
    // draws the maximum of a star up to kBesideLineReach beside its middle
    // onto it (the fit finds the star there).
    const double shiftX = along ? along->fromX + along->shift * along->ux : 0.0;
    const double shiftY = along ? along->fromY + along->shift * along->uy : 0.0;
    const double offX = p[2] / stepX_ - shiftX, offY = p[3] / stepY_ - shiftY;
    if (crossed && std::hypot(offX, offY) > kOnLineReach &&
        !(along && std::fabs(offX * along->ux + offY * along->uy) <= kOnLineReach &&
          std::fabs(-offX * along->uy + offY * along->ux - along->middle) <= kBesideLineReach))
        return false;
    const double w = p[4];
    if (!(w > 0.7 && w < radius_))
        return false;
    record = StarRecord{};
    record.amplitude = p[1];
    record.fwhm = kFwhmPerWidth * w;
    record.x = p[2];
    record.y = p[3];
    const double perFwhm = p[1] / record.fwhm;
    record.deformation = chi2 / (perFwhm * perFwhm) * deformScale_;
    return MeasureShape(p, record);
}

void StarProfileFit::MeasureBorder(double planeNoise)
{
    const double* z = Doubles(window_);
    sorted_.clear();
    for (const int32_t k : border_)
        sorted_.push_back(z[k]);
    // The median and the lower quartile: the values a sort would put at
    // those places, selected.
    const size_t n = sorted_.size();
    const auto middle = sorted_.begin() + static_cast<std::ptrdiff_t>(n / 2);
    const double median = SelectValue(sorted_.data(), n, n / 2);
    borderSky_ = n % 2 ? median : 0.5 * (*std::max_element(sorted_.begin(), middle) + median);
    const double quartile = SelectValue(sorted_.data(), n / 2, n / 4);
    // The noise from the lower half (a line crossing the border or a
    // neighbour's light only adds to the upper one): the median lies 0.6745
    // standard deviations above the lower quartile; at least the 16-bit
    // steps' own spread, at most the plane's sky noise where that is known.
    borderNoise_ = (borderSky_ - quartile) / 0.6745;
    if (planeNoise > 0.0)
        borderNoise_ = std::min(borderNoise_, planeNoise);
    borderNoise_ = std::max(borderNoise_, 1.0);
}

void StarProfileFit::MaskOutliers()
{
    double* z = Doubles(window_);
    const double noise2 = borderNoise_ * borderNoise_;
    const double perLight = noise2 / std::max(borderSky_, noise2);
    // The elements above the noise first, by stores alone (the star's edge
    // would mispredict a branch in every row).
    const int32_t elements = side_ * side_, centre = radius_ * side_ + radius_;
    const double least = kSpikeNoises * borderNoise_;
    rising_.resize(static_cast<size_t>(elements));
    size_t count = 0;
    for (int32_t k = 0; k < elements; ++k) {
        rising_[count] = k;
        count += (z[k] - borderSky_ > least) & (k != centre);
    }
    for (size_t r = 0; r < count; ++r) {
        const int32_t i = rising_[r] / side_, j = rising_[r] % side_;
        const double v = z[i * side_ + j];
        double around[8];
        size_t n = 0;
        bool peak = true;
        for (int32_t a = std::max(i - 1, 0); a <= std::min(i + 1, side_ - 1); ++a)
            for (int32_t b = std::max(j - 1, 0); b <= std::min(j + 1, side_ - 1); ++b)
                if (a != i || b != j) {
                    around[n++] = z[a * side_ + b];
                    peak = peak && z[a * side_ + b] <= v;
                }
        if (!peak)
            continue;
        const double level = MedianOfValues(around, n);
        const double light = std::max(level - borderSky_, 0.0);
        if (v - level > kOutlierRatio * light + kSpikeNoises * std::sqrt(noise2 + perLight * light))
            masked_.push_back(i * side_ + j);
    }
    // More than a row of them is no spike but what the window holds.
    if (masked_.size() > static_cast<size_t>(side_))
        masked_.clear();
    for (const int32_t m : masked_)
        z[m] = NAN;
    if (!masked_.empty())
        ++walks_->leftOut;
}

bool StarProfileFit::Unmoved(double centre, bool inX) const
{
    // The constraint holds the offsets within the half size R (taken in
    // image pixels whatever the plane's step).
    return (centre == 0.0 && !Mirrored(inX)) || std::fabs(centre) >= static_cast<double>(radius_);
}

bool StarProfileFit::Mirrored(bool inX) const
{
    const double* z = Doubles(window_);
    for (int32_t i = 0; i < side_; ++i)
        for (int32_t j = 0; j < side_; ++j) {
            const double a = z[i * side_ + j];
            const double b = inX ? z[(side_ - 1 - i) * side_ + j] : z[i * side_ + side_ - 1 - j];
            if (a != b && !(std::isnan(a) && std::isnan(b)))
                return false;
        }
    return true;
}

bool StarProfileFit::FitProfile(double* p, double& chi2)
{
    // One engine for all fits of this object: each fit starts afresh, as a
    // new engine would.
    if (!fit_) {
        fit_ = std::make_unique<LevenMarq2DFit>(fitParams_, kProfileParams, nullptr, GaussModel, GaussConstraint,
                                                walks_.get());
        fit_->SetBlockModel(GaussBlockKernel());
        fit_->SetData(&x_, &y_, &window_, nullptr);
    }
    std::copy(p, p + kProfileParams, fitParams_);
    fit_->Restart();
    bool done = true;
    try {
        // The parameters hold the best values found, also after a failed run.
        (void)fit_->Iterate(100, 1e-8, nullptr);
        chi2 = fit_->ChiSquare(2);
    } catch (const AnyError&) {
        done = false;
    }
    std::copy(fitParams_, fitParams_ + kProfileParams, p);
    return done;
}

double StarProfileFit::ModelAt(const double* p, int32_t i, int32_t j) const
{
    return p[0] + p[1] * ProfileExp(nullptr, p, i, j);
}

double StarProfileFit::ProfileExp(const double* kept, const double* p, int32_t i, int32_t j) const
{
    if (kept) {
        const double e = kept[j * side_ + i];
        if (!std::isnan(e))
            return e;
    }
    const double dx = Doubles(x_)[i] - p[2], dy = Doubles(y_)[j] - p[3];
    return std::exp(-((dx * dx + dy * dy) / (p[4] * p[4])));
}

int StarProfileFit::MaskSpikes(const double* p)
{
    const size_t before = masked_.size();
    double* z = Doubles(window_);
    const size_t n = static_cast<size_t>(side_) * static_cast<size_t>(side_);
    residual_.resize(n);
    light_.resize(n);
    sorted_.clear();
    const double* kept = walks_->Find(p);
    for (int32_t i = 0; i < side_; ++i)
        for (int32_t j = 0; j < side_; ++j) {
            const size_t k = static_cast<size_t>(i * side_ + j);
            const double model = p[0] + p[1] * ProfileExp(kept, p, i, j);
            residual_[k] = z[k] - model; // NaN where a value is left out already
            light_[k] = std::max(model - p[0], 0.0);
            if (!std::isnan(residual_[k]))
                sorted_.push_back(residual_[k]);
        }
    // The window's noise from the middle spread of its residuals (the sky's
    // pixels are most of it), which a few spikes do not move; the light's
    // own noise on top, in the proportion the sky's noise has to its level
    // (of photons counted one to one, less where the level holds an offset).
    const size_t middle = sorted_.size() / 2;
    const double centre = SelectValue(sorted_.data(), sorted_.size(), middle);
    for (double& v : sorted_)
        v = std::fabs(v - centre);
    const double noise = 1.4826 * SelectValue(sorted_.data(), sorted_.size(), middle);
    if (!(noise > 0.0))
        return 0;
    const double perLight = noise * noise / std::max(p[0], noise * noise);
    // A spike stands out of the fit and of every neighbour's residual, by
    // more than the largest of them; a star's misfit (the profile is no exact
    // Gaussian, the star elongated, a neighbour's light) runs smoothly over
    // several pixels.
    for (int32_t i = 0; i < side_; ++i)
        for (int32_t j = 0; j < side_; ++j) {
            const size_t k = static_cast<size_t>(i * side_ + j);
            // Below any limit (most of the window), or left out already.
            if (!(residual_[k] > kSpikeNoises * noise))
                continue;
            double highest = -HUGE_VAL;
            for (int32_t a = std::max(i - 1, 0); a <= std::min(i + 1, side_ - 1); ++a)
                for (int32_t b = std::max(j - 1, 0); b <= std::min(j + 1, side_ - 1); ++b)
                    if ((a != i || b != j) && !std::isnan(residual_[static_cast<size_t>(a * side_ + b)]))
                        highest = std::max(highest, residual_[static_cast<size_t>(a * side_ + b)]);
            const double limit =
                kSpikeNoises * std::sqrt(noise * noise + perLight * light_[k]) + kSpikeShare * light_[k];
            if (residual_[k] - std::max(highest, 0.0) > std::max(limit, highest))
                masked_.push_back(i * side_ + j);
        }
    // More than a row of them is no spike but what the window holds.
    if (masked_.size() - before > static_cast<size_t>(side_)) {
        masked_.resize(before);
        return 0;
    }
    for (size_t m = before; m < masked_.size(); ++m)
        z[masked_[m]] = NAN;
    if (masked_.size() > before)
        ++walks_->leftOut;
    return static_cast<int>(masked_.size() - before);
}

void StarProfileFit::FillMasked(const double* p)
{
    double* z = Doubles(window_);
    for (const int32_t m : masked_)
        z[m] = ModelAt(p, m / side_, m % side_);
}

double StarProfileFit::CentreVariance(const StarRecord& record, int32_t radius)
{
    if (radius < 1 || !(record.fwhm > 0.0) || !(record.deformation > 0.0))
        return 0.0;
    // The deformation is the chi-square per pixel and parameter over the
    // squared amplitude per FWHM, times the window's scale.
    const double residualShare =
        kProfileParams * record.deformation / (DeformationScale(radius, 1, 1) * record.fwhm * record.fwhm);
    return 2.0 / M_PI * residualShare;
}
