// The shape of a fitted star: whether the core of its window is an
// ellipse (a quadratic form fitted to it), and its eccentricity and angle
// from the window's moments weighted by the fitted profile (see
// StarProfileFit).
#include "align/StarProfileFit.h"

#include <algorithm>
#include <cmath>

#include "align/StarProfileWalks.h"
#include "base/Errors.h"
#include "base/LSqLinear2DFit.h"

namespace {

void QuadraticBasis(double x, double y, double* values, int)
{
    values[0] = x * x;
    values[1] = x * y;
    values[2] = y * y;
}

} // namespace

bool StarProfileFit::MeasureShape(const double* p, StarRecord& record)
{
    // The core: values below the model's peak, within 1.2·w² of the centre.
    const double* z = Doubles(window_);
    double* core = Doubles(core_);
    const double top = p[1] + p[0];
    const double limit = 1.2 * p[4] * p[4];
    int inside = 0;
    for (int32_t i = 0; i < side_; ++i) {
        const double dx = Doubles(x_)[i] - p[2];
        Doubles(coreX_)[i] = dx;
        for (int32_t j = 0; j < side_; ++j) {
            const double dy = Doubles(y_)[j] - p[3];
            if (i == 0)
                Doubles(coreY_)[j] = dy;
            if (dx * dx + dy * dy >= limit) {
                core[i * side_ + j] = NAN;
            } else {
                core[i * side_ + j] = z[i * side_ + j] - top;
                ++inside;
            }
        }
    }
    if (inside <= 6)
        return true;
    double q[3] = {0.0, 0.0, 0.0};
    try {
        LSqLinear2DFit fit(q, 3, nullptr, QuadraticBasis);
        fit.SetData(&coreX_, &coreY_, &core_, nullptr);
        fit.Solve();
    } catch (const AnyError&) {
        return true;
    }
    const double a = q[0], b = q[1], c = q[2];
    // X = tan φ with cot 2φ = (a - c) / b: φ turns the form onto its axes;
    // Y is the ratio of the form along φ to the form across it.
    const double v = (a - c) / (b != 0.0 ? b : 1e-22);
    // sqrt(v² + 1) - v, written without the cancellation for large v.
    const double root = std::hypot(v, 1.0);
    const double tx = v > 0.0 ? 1.0 / (root + v) : root - v;
    const double ratio = (a / tx + tx * c + b) / (c / tx + tx * a - b);
    if (!(ratio > 0.0))
        return false;
    // The core is an ellipse; its elongation and direction are read from the
    // window's moments (WeightedShape).
    return WeightedShape(p, record);
}

bool StarProfileFit::WeightedShape(const double* p, StarRecord& record)
{
    // Second moments of the light above the background, weighted by the
    // fitted round profile: every pixel of the window takes part, so the
    // sub-pixel place of a round star and a little noise barely shape them,
    // where the core fit of a few pixels would read an eccentricity of about
    // 0.3 into any round star. For a Gaussian star the weighted moments are
    // those of the product of star and weight, whose inverse covariances
    // add; the weight's (1/e radius w: variance w²/2 per axis) is taken off
    // again.
    const double* z = Doubles(window_);
    const double w2 = p[4] * p[4];
    const double* kept = walks_->Find(p);
    double sum = 0.0, sx = 0.0, sy = 0.0, sxx = 0.0, syy = 0.0, sxy = 0.0;
    for (int32_t i = 0; i < side_; ++i) {
        const double dx = Doubles(x_)[i] - p[2];
        for (int32_t j = 0; j < side_; ++j) {
            const double dy = Doubles(y_)[j] - p[3];
            const double g = ProfileExp(kept, p, i, j) * (z[i * side_ + j] - p[0]);
            sum += g;
            sx += g * dx;
            sy += g * dy;
            sxx += g * dx * dx;
            syy += g * dy * dy;
            sxy += g * dx * dy;
        }
    }
    record.eccentricity = 0.0;
    record.angle = 0.0;
    if (!(sum > 0.0))
        return true;
    // About the weighted light's own centre: a fitted centre off by d would
    // add d² along its direction and stretch a round star.
    const double cx = sx / sum, cy = sy / sum;
    const double mxx = sxx / sum - cx * cx, myy = syy / sum - cy * cy, mxy = sxy / sum - cx * cy;
    const double half = 0.5 * (mxx + myy);
    const double split = std::hypot(0.5 * (mxx - myy), mxy);
    const double major = half + split, minor = half - split;
    if (!(minor > 0.0))
        return true;
    const double weight = 2.0 / w2;
    const double inverseMajor = 1.0 / major - weight, inverseMinor = 1.0 / minor - weight;
    // The star's squared axis ratio; where the weight's share cannot be
    // taken off (a star far wider than its fit), the product's.
    const double ratio = inverseMajor > 0.0 ? inverseMajor / inverseMinor : minor / major;
    record.eccentricity = std::sqrt(std::max(0.0, 1.0 - ratio));
    double angle = 0.5 * std::atan2(2.0 * mxy, mxx - myy);
    if (angle < 0.0)
        angle += M_PI;
    if (angle >= M_PI) // a turn of -0 rounds up to pi
        angle = 0.0;
    record.angle = angle;
    return true;
}
