// The line drawer: dash lengths are fractions of the mean box size, so a
// pattern looks alike on any page; a segment steeper than the limit draws
// one pattern unit at each of its real ends only.
#include "diagram/LineDrawer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "diagram/DiagramPainter.h"

namespace {

constexpr double kSolid = 1e30;

}  // namespace

void LineDrawer::Init(DiagramPainter& painter)
{
    const Diagram& d = painter.Model();
    d_ = &painter;
    originX_ = d.s.boxX;
    originY_ = d.s.boxY;
    scaleX_ = d.s.boxWidth;
    scaleY_ = d.Projection().verticalLength;
    shear_ = depthX_ = depthY_ = 0;
    lengthUnit_ = (scaleX_ + scaleY_) / 2;
    steep_ = -1;
    horizon_.reset();
    sink_.d = &painter;
    sink_.colorKnown = false;
    SetPattern(0, 0);
}

int DiagramPainter::InitLineDrawer(LineDrawer& drawer, bool withHorizon)
{
    drawer.Init(*this);
    const double pixels = GetMetric(2);
    const double width = d_.s.boxWidth + (d_.s.type == DT_3D ? std::fabs(d_.Projection().depthX) : 0);
    const double columns = std::ceil(width * pixels);
    const int count = columns > 0 && columns < 1e9 ? static_cast<int>(columns) : 0;
    // The horizon's columns divide the whole page width at device pixel
    // resolution (those under the box are the ones used); Horizon bounds
    // their number at any zoom.
    if (withHorizon && count >= 2) {
        const double page = std::ceil(pixels) + 1;
        drawer.AttachHorizon(page < Horizon::kMaxColumns ? static_cast<int>(page) : Horizon::kMaxColumns);
    }
    return count;
}

void LineDrawer::DiagramSink::MoveTo(double x, double y)
{
    if (d)
        d->MoveTo(x, y);
}

void LineDrawer::DiagramSink::LineTo(double x, double y, uint32_t c)
{
    if (!d)
        return;
    if (!colorKnown || c != color) {
        d->SetDrawColor(color = c);
        colorKnown = true;
    }
    d->LineTo(x, y);
}

void LineDrawer::AttachHorizon(int columns)
{
    horizon_ = std::make_unique<Horizon>();
    horizon_->Init(columns, 0, 0);
    sink_.colorKnown = false;
}

void LineDrawer::ResetHorizon()
{
    if (horizon_)
        horizon_->Reset();
}

void LineDrawer::MoveToThroughHorizon(double x, double y)
{
    if (horizon_) {
        // Something else may have drawn since: the side's colour is set anew.
        sink_.colorKnown = false;
        horizon_->MoveTo(PageX(x), PageY(x, y), sink_);
    } else if (d_) {
        d_->MoveTo(PageX(x), PageY(x, y));
    }
}

void LineDrawer::LineToThroughHorizon(double x, double y, bool penDown)
{
    const double px = PageX(x), py = PageY(x, y);
    if (horizon_) {
        if (penDown)
            horizon_->DrawVisible(px, py, sink_);
        else
            horizon_->Record(px, py, sink_);
    } else if (d_) {
        if (penDown)
            d_->LineTo(px, py);
        else
            d_->MoveTo(px, py);
    }
}

void LineDrawer::SetPattern(double density, int code)
{
    pattern_[0] = kSolid;
    pattern_[1] = pattern_[2] = pattern_[3] = 0;
    unit_ = density > 0 ? 1 / density : 1;
    dash_ = 0;
    remaining_ = kSolid;
    if (code < 1 || !(density > 0))
        return;
    int digits[4];
    int sum = 0;
    for (int k = 0, c = code; k < 4; ++k, c /= 10) {
        digits[3 - k] = c % 10;
        sum += c % 10;
    }
    if (sum == 0)
        return;   // four zero digits: 0/0 in each length
    for (int k = 0; k < 4; ++k)
        pattern_[k] = digits[k] / (sum * density);
    Element(0);
}

void LineDrawer::SetSteepLimit(int hundredths)
{
    steep_ = hundredths >= 9000 ? -1 : std::tan(hundredths / 100.0 * std::numbers::pi / 180);
}

void LineDrawer::SetColors(uint32_t above, uint32_t below)
{
    if (horizon_) {
        horizon_->SetColors(above, below);
        sink_.colorKnown = false;
    } else if (d_) {
        d_->SetDrawColor(above);
    }
}

void LineDrawer::MoveTo(double u, double v)
{
    u_ = u, v_ = v;
    MoveToThroughHorizon(u, v);
    Element(0);
}

void LineDrawer::Element(int index)
{
    // Elements of length 0 are left out: 1000 draws one dash after another.
    dash_ = index % 4;
    for (int k = 0; k < 3 && pattern_[dash_] <= 0; ++k)
        dash_ = (dash_ + 1) % 4;
    remaining_ = std::max(pattern_[dash_], 1e-6 * unit_);
}

void LineDrawer::Segment(double u, double v, bool draw)
{
    u_ = u, v_ = v;
    LineToThroughHorizon(u, v, draw);
}

void LineDrawer::DashedLineTo(double u, double v)
{
    if (Solid()) {
        Segment(u, v, true);
        return;
    }
    const double mean = lengthUnit_;
    const auto length = [&](double du, double dv) {
        return std::hypot(du * scaleX_, dv * scaleY_ + du * shear_) / mean;
    };
    double m = length(u - u_, v - v_);
    // Lines clipped to the box are a few box sizes long at most; a length
    // beyond that (degenerate scales) is drawn solid rather than in 10^9 dashes.
    if (!(m <= 1e4)) {
        Segment(u, v, true);
        return;
    }
    for (int guard = 0; m > remaining_ && guard < 1000000; ++guard) {
        const double f = remaining_ / m;
        Segment(u_ + f * (u - u_), v_ + f * (v - v_), dash_ % 2 == 0);
        Element(dash_ + 1);
        m = length(u - u_, v - v_);
    }
    Segment(u, v, dash_ % 2 == 0);
    remaining_ -= m;
}

void LineDrawer::LineTo(double u, double v, double slope, int ends)
{
    if (!(steep_ >= 0) || !(std::fabs(slope) > steep_)) {
        DashedLineTo(u, v);
        return;
    }
    if (ends == 0) {
        MoveTo(u, v);
        return;
    }
    const double h = std::hypot(u - u_, v - v_) / unit_;
    if (!(h > 2)) {
        DashedLineTo(u, v);
        return;
    }
    const double su = (u - u_) / h, sv = (v - v_) / h;
    const double u0 = u_, v0 = v_;
    if (ends & 1)
        DashedLineTo(u0 + su, v0 + sv);
    if (ends & 2) {
        MoveTo(u - su, v - sv);
        DashedLineTo(u, v);
    } else {
        MoveTo(u, v);
    }
}
