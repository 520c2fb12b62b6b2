// The lines of light through a star fit's window (a satellite trail, a
// diffraction spike): whether one crosses it through the candidate, and
// its profile across taken out so that a star beside it or on it is fitted
// on the sky alone (see StarProfileFit).
#include "align/StarProfileFit.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "align/PlaneMedian.h"
#include "align/ValueSelect.h"

namespace {

// A line crosses the window when light at opposite places of its border
// reaches kLineShare of the candidate's, and kLineNoises times the noise of
// the three border pixels averaged there.
constexpr double kLineShare = 0.5;
constexpr double kLineNoises = 5.0;
// A line beside the candidate is taken out by its profile across, the
// median of each kLineBin wide strip along it within kLineReach of its
// middle, when its chord through the window is kLineChord long at least and
// the strips kLineFlank to twice that away on either side hold no more than
// kLineFlat of its light (above twice the noise). On the line a candidate
// must then keep kOnLineNoises times the noise at its 3 x 3 pixels.
constexpr double kLineBin = 0.5;
constexpr double kLineReach = 4.5;
constexpr double kLineChord = 4.0;
constexpr double kLineFlank = 3.5;
constexpr double kLineFlat = 0.25;
constexpr double kLineEven = 0.7;
constexpr double kLineOwn = 1.5;
constexpr double kLineOfPeak = 0.1;
constexpr double kOnLineNoises = 5.0;
// A candidate where the line's light taken out reaches kRidgeShare of its
// highest lies on the line's ridge: there the strips' medians miss a
// narrow line's light (it changes steeply within a strip, and the line's
// direction from the border's places is rough) by more than its noise,
// and the lumps left look like stars. It is judged along the line instead,
// unless the line saturates at its 3 x 3 pixels (along it such a flat top
// holds no noise to judge against; the strips' medians meet it exactly).
constexpr double kRidgeShare = 0.5;

} // namespace

bool StarProfileFit::CrossedByLine(double peak)
{
    const double light = peak - borderSky_;
    crossing_ = reaching_ = -HUGE_VAL;
    if (!(light > 0.0))
        return false;
    const size_t n = border_.size(), half = n / 2;
    // The light of three neighbouring border pixels, around the border.
    RingLights(residual_);
    // Opposite places through the centre, a pixel either way on the far
    // side (the candidate lies within a pixel of the line's middle).
    double crossing = -HUGE_VAL, reaching = -HUGE_VAL;
    for (size_t k = 0; k < half; ++k) {
        const size_t o = k + half;
        const double far = std::max({residual_[o - 1], residual_[o], residual_[o + 1 == n ? 0 : o + 1]});
        crossing = std::max(crossing, std::min(residual_[k], far));
        reaching = std::max({reaching, residual_[k], residual_[o]});
    }
    crossing_ = crossing;
    reaching_ = reaching;
    return crossing > std::max(kLineShare * light, kLineNoises * borderNoise_ / std::sqrt(3.0));
}

void StarProfileFit::RingLights(std::vector<double>& ring) const
{
    const double* z = Doubles(window_);
    const size_t n = border_.size();
    ring.resize(n);
    for (size_t k = 0; k < n; ++k) {
        const size_t before = k == 0 ? n - 1 : k - 1, after = k + 1 == n ? 0 : k + 1;
        ring[k] = (z[border_[before]] + z[border_[k]] + z[border_[after]]) / 3.0 - borderSky_;
    }
}

void StarProfileFit::RingPlace(size_t k, double& i, double& j) const
{
    // The light-weighted place of the border pixels about k.
    const double* z = Doubles(window_);
    const size_t n = border_.size();
    double sum = 0.0, si = 0.0, sj = 0.0;
    for (size_t m = k + n - 2; m <= k + n + 2; ++m) {
        const int32_t e = border_[m % n];
        const double w = std::max(z[e] - borderSky_, 0.0);
        sum += w;
        si += w * (e / side_);
        sj += w * (e % side_);
    }
    i = sum > 0.0 ? si / sum : border_[k] / side_;
    j = sum > 0.0 ? sj / sum : border_[k] % side_;
}

bool StarProfileFit::RemoveLine(double peak)
{
    const size_t n = border_.size();
    const double limit = kLineNoises * borderNoise_ / std::sqrt(3.0);
    // The two brightest places of the border, apart by an eighth of it at
    // least: where a line enters the window and leaves it.
    lineBeside_ = false;
    std::vector<double>& ring = light_;
    RingLights(ring);
    size_t a = 0;
    for (size_t k = 1; k < n; ++k)
        if (ring[k] > ring[a])
            a = k;
    size_t b = n;
    for (size_t k = 0; k < n; ++k) {
        // The places between them either way round.
        const size_t ahead = k >= a ? k - a : k + n - a;
        const size_t apart = ahead == 0 ? 0 : std::min(ahead, n - ahead);
        if (apart >= n / 8 && (b == n || ring[k] > ring[b]))
            b = k;
    }
    if (b == n)
        return false;
    // A line as bright as a tenth of the candidate's light at least: the
    // wing of a bright star reaches the border all round, fainter.
    const double light = std::min(ring[a], ring[b]);
    if (!(light > limit && light >= kLineOfPeak * (peak - borderSky_)))
        return false;
    double ai, aj, bi, bj;
    RingPlace(a, ai, aj);
    RingPlace(b, bi, bj);
    const double length = std::hypot(bi - ai, bj - aj);
    if (!(length >= kLineChord))
        return false;
    const double ni = -(bj - aj) / length, nj = (bi - ai) / length;
    // The window's values by their distance across the line, in bins of
    // half a pixel.
    double* z = Doubles(window_);
    lineBins_.clear();
    for (int32_t i = 0; i < side_; ++i)
        for (int32_t j = 0; j < side_; ++j) {
            const double across = (i - ai) * ni + (j - aj) * nj;
            const int32_t bin = static_cast<int32_t>(std::floor(across / kLineBin));
            lineBins_.push_back({bin, z[i * side_ + j], i * side_ + j});
        }
    std::sort(lineBins_.begin(), lineBins_.end(), [](const LineValue& x, const LineValue& y) {
        return x.bin != y.bin ? x.bin < y.bin : x.element < y.element;
    });
    // Each bin's median over the sky: the line's profile across; the
    // flanks beyond kLineFlank on either side hold the sky (a bright
    // star's wing rises towards one side) and the middle the line's light.
    // (The flanks' lower quartile: a star beside the line lights a part
    // of a flank, a bright star's wing all of it.)
    std::vector<double>& values = sorted_;
    const size_t strip = static_cast<size_t>(side_);
    auto level = [&](double from, double to, double share, size_t least) {
        values.clear();
        for (const LineValue& v : lineBins_) {
            const double across = (v.bin + 0.5) * kLineBin;
            if (across >= from && across < to)
                values.push_back(v.value);
        }
        // A flank mostly off the window tells nothing.
        if (values.size() < least)
            return -HUGE_VAL;
        const size_t at = static_cast<size_t>(share * static_cast<double>(values.size()));
        return SelectValue(values.data(), values.size(), at) - borderSky_;
    };
    const double centreAcross = (radius_ - ai) * ni + (radius_ - aj) * nj;
    const double flankNear = level(-2.0 * kLineFlank, -kLineFlank, 0.25, strip);
    const double flankFar = level(kLineFlank, 2.0 * kLineFlank, 0.25, strip);
    // The flank on the candidate's side must be in the window (a line
    // along the window's own border or across a corner is a neighbour's
    // light).
    if ((centreAcross < 0.0 ? flankNear : flankFar) == -HUGE_VAL)
        return false;
    const double middle = level(-0.75, 0.75, 0.5, 4);
    const double lowerMiddle = level(-0.75, 0.75, 0.25, 4);
    // The strip as far on the candidate's other side holds its own light
    // there (the wing of a bright candidate reaches the border all round);
    // the line's stands above it. (A line through the candidate is its own
    // mirror.)
    const double mirrored =
        std::fabs(centreAcross) < kLineOwn
            ? 0.0
            : std::max(level(2.0 * centreAcross - 0.75, 2.0 * centreAcross + 0.75, 0.5, 4), 0.0);
    const double flat = kLineFlat * light + 2.0 * borderNoise_;
    // A band through the window brighter along its middle than the
    // candidate: a line beside it, even where it is too narrow to be told
    // from a star's wing below.
    lineBeside_ = middle > peak - borderSky_;
    // A line is even along its length (its lower quartile there near its
    // median); a star's own light (elongated, or a bright one's wing
    // reaching the border) falls off along the chord and towards the border.
    if (!(middle - mirrored >= 0.5 * light && light >= 0.5 * middle && lowerMiddle >= kLineEven * middle &&
          flankNear <= flat && flankFar <= flat))
        return false;
    TakeOutLine();
    return true;
}

void StarProfileFit::TakeOutLine()
{
    double* z = Doubles(window_);
    std::vector<double>& values = sorted_;
    lineProfile_.assign(static_cast<size_t>(side_) * static_cast<size_t>(side_), 0.0);
    for (size_t first = 0; first < lineBins_.size();) {
        size_t last = first;
        values.clear();
        while (last < lineBins_.size() && lineBins_[last].bin == lineBins_[first].bin)
            values.push_back(lineBins_[last++].value);
        const double across = (lineBins_[first].bin + 0.5) * kLineBin;
        const double light = std::fabs(across) <= kLineReach
                                 ? std::max(MedianOfValues(values.data(), values.size()) - borderSky_, 0.0)
                                 : 0.0;
        for (size_t k = first; k < last; ++k) {
            z[lineBins_[k].element] -= light;
            lineProfile_[static_cast<size_t>(lineBins_[k].element)] = light;
        }
        first = last;
    }
}

bool StarProfileFit::StandsOutOfLine() const
{
    // The light left at the candidate's 3 x 3 pixels, against the noise of
    // the sky and the line's light there.
    const double* z = Doubles(window_);
    double sum = 0.0, line = 0.0;
    bool saturated = false;
    for (int32_t i = radius_ - 1; i <= radius_ + 1; ++i)
        for (int32_t j = radius_ - 1; j <= radius_ + 1; ++j) {
            const double light = lineProfile_[static_cast<size_t>(i * side_ + j)];
            sum += z[i * side_ + j] - borderSky_;
            line += light;
            saturated = saturated || z[i * side_ + j] + light >= 65535.0;
        }
    const double highest = *std::max_element(lineProfile_.begin(), lineProfile_.end());
    if (!saturated && lineProfile_[static_cast<size_t>(radius_ * side_ + radius_)] >= kRidgeShare * highest)
        return false;
    const double noise2 = borderNoise_ * borderNoise_;
    const double perLight = noise2 / std::max(borderSky_, noise2);
    return sum / 9.0 > kOnLineNoises * std::sqrt(noise2 + perLight * line / 9.0);
}
