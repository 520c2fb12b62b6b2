// The floating horizon.
#include "diagram/Horizon.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr double kTolerance = 1e-9;

}  // namespace

// Lower 1 and upper 0 mark an untouched column: with the bounds crossed, the first y in [0, 1]
// counts as visible from above. n_ is one less than the column count so that x = 1 falls in the
// last column.
void Horizon::Init(int columns, uint32_t above, uint32_t below)
{
    columns = std::clamp(columns, 2, kMaxColumns);
    lower_.assign(static_cast<size_t>(columns), 1.0);
    upper_.assign(static_cast<size_t>(columns), 0.0);
    n_ = columns - 1;
    above_ = above;
    below_ = below;
    state_ = 0;
}

void Horizon::Reset()
{
    std::fill(lower_.begin(), lower_.end(), 1.0);
    std::fill(upper_.begin(), upper_.end(), 0.0);
    lastX_ = lastY_ = 0;
    state_ = 0;
}

int Horizon::Column(double x) const
{
    const double c = std::floor(n_ * x);
    // NaN fails this comparison too and lands in column 0 with the negative values.
    if (!(c > 0))
        return 0;
    return c >= n_ ? static_cast<int>(n_) : static_cast<int>(c);
}

int Horizon::Visibility(int c, double y) const
{
    if (y >= upper_[static_cast<size_t>(c)] - kTolerance)
        return 1;
    if (y <= lower_[static_cast<size_t>(c)] + kTolerance)
        return -1;
    return 0;
}

void Horizon::Update(int c, double y, int side)
{
    const size_t i = static_cast<size_t>(c);
    // y may lie up to the tolerance inside the old bound and still replaces it. The minimum for
    // the lower bound matters on the first touch of a column, when lower is still 1.
    if (side > 0) {
        upper_[i] = y;
        lower_[i] = std::min(lower_[i], y);
    } else {
        lower_[i] = y;
    }
}

void Horizon::MoveTo(double px, double py, HorizonSink& sink)
{
    lastX_ = px;
    lastY_ = py;
    state_ = 0;
    sink.MoveTo(px, py);
}

void Horizon::Record(double px, double py, HorizonSink& sink)
{
    if (!lower_.empty() && std::isfinite(px) && std::isfinite(py) && std::isfinite(lastX_) && std::isfinite(lastY_)) {
        const int c0 = Column(lastX_), c1 = Column(px);
        const int steps = std::abs(c1 - c0), dir = c1 >= c0 ? 1 : -1;
        for (int k = 0; k <= steps; ++k) {
            // Unlike DrawVisible, this widens both bounds without asking for visibility and leaves
            // state_ alone.
            const double y = steps ? lastY_ + (py - lastY_) * k / steps : py;
            const size_t i = static_cast<size_t>(c0 + k * dir);
            lower_[i] = std::min(lower_[i], y);
            upper_[i] = std::max(upper_[i], y);
        }
    }
    lastX_ = px;
    lastY_ = py;
    sink.MoveTo(px, py);
}

void Horizon::DrawVisible(double px, double py, HorizonSink& sink)
{
    if (lower_.empty() || !std::isfinite(px) || !std::isfinite(py) || !std::isfinite(lastX_) ||
        !std::isfinite(lastY_)) {
        // A non-finite end is stored as the last point, so the segment after it is not drawn
        // either.
        MoveTo(px, py, sink);
        return;
    }
    const int c0 = Column(lastX_), c1 = Column(px);
    const int steps = std::abs(c1 - c0), dir = c1 >= c0 ? 1 : -1;
    double prevX = lastX_, prevY = lastY_;
    for (int k = 0; k <= steps; ++k) {
        const int c = c0 + k * dir;
        const double y = steps ? lastY_ + (py - lastY_) * k / steps : py;
        const int v = Visibility(c, y);
        if (state_ == 0) {
            if (v != 0) {
                // At k = 0 the sink already stands at the last point.
                if (k > 0)
                    sink.MoveTo(c / n_, y);
                state_ = v;
                Update(c, y, v);
            }
        } else if (v == state_) {
            Update(c, y, v);
        } else {
            // The run ends at the previous column, the last one found visible, in its own colour;
            // a direct change from above to below goes on from there without a move.
            sink.LineTo(prevX, prevY, state_ > 0 ? above_ : below_);
            state_ = v;
            if (v != 0)
                Update(c, y, v);
        }
        prevX = c / n_;
        prevY = y;
    }
    if (state_ != 0)
        sink.LineTo(px, py, state_ > 0 ? above_ : below_);
    else
        sink.MoveTo(px, py);
    lastX_ = px;
    lastY_ = py;
}
