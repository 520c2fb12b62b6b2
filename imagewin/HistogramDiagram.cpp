// The histogram control's diagram (see HistogramDiagram.h).
#include "imagewin/HistogramDiagram.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "base/Arry.h"
#include "base/ArryDoubles.h"
#include "data/CurveLayout.h"
#include "diagram/Axis.h"
#include "diagram/Curve.h"
#include "plot/DiagControlCore.h"
#include "diagram/DiagSettings.h"
#include "diagram/Diagram.h"
#include "plot/PreviewDiagram.h"
#include "image/ImageDataFormat.h"
#include "image/ImageViewParams.h"

namespace {

// Draws the 256 level counts as curves, lays the gradation over them on a second pair of axes, and
// converts between page positions and axis values. Build empties the control and adds the curves
// in a fixed order: the total, the active colours, the free curve or transfer function, and last
// the level bar; curveIndex_ depends on that order. ApplyLogAxes ends each complete build and can
// also run alone when a log box changes. The total's data stays in total_, so this object has to
// outlive the diagram drawn from it.
constexpr int kGroupMask2 = 2;        // the curves of the second axis group
constexpr int kGradationColor = 5;
constexpr int kLevelBarColor = 6;
constexpr int kCurveSymbol = 14;
constexpr int kTitleLimit = 256;
constexpr double kLevelBarHeight = 66666;  // above the largest transfer value

std::unique_ptr<Arry> DoublesArry(const std::vector<double>& v)
{
    auto a = std::make_unique<Arry>();
    AssignDoubles(*a, v);
    return a;
}

std::vector<double> Levels()
{
    std::vector<double> x(256);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = double(i);
    return x;
}

// A curve of the values over 0..255 that owns its arrays.
Curve* AddLevelCurve(Diagram& d, const std::vector<double>& y, int mask)
{
    // release() gives both arrays up to the curve; nothing here may free them afterwards.
    return d.AddCurve(DoublesArry(Levels()).release(), DoublesArry(y).release(), nullptr, mask, true, false);
}

// The axis pair of the second group with its names as titles.
void AddSecondAxes(Diagram& d, const char* x, const char* y)
{
    // The first argument is the direction (0 for x, 1 for y), the second the axis group, where 1
    // is the second one.
    if (Axis* a = d.NewAxis(0, 1, x, 1.0))
        a->SetText(x);
    if (Axis* a = d.NewAxis(1, 1, y, 1.0))
        a->SetText(y);
}

}  // namespace

Diagram* HistogramDiagram::Build(DiagControlCore& control, const ImageViewParams& params, const HistogramSource& source)
{
    // The old diagram has to go first, because its total curve refers to total_, which is filled
    // again below. Without a bitmap the control then stays empty and curveIndex_ is -1.
    control.DeleteDiagrams();
    curveIndex_ = -1;
    if (!source.dib)
        return nullptr;
    const uint16_t channels = HistogramChannels(params);
    if (!source.previewPending && channels != 0) {
        CountDisplayHistogram(*source.dib, channels, counts_);
        ++countings_;
    } else {
        // Nothing is counted here: the values are all zero, but count still gives the number of
        // active channels, for instance 2 for red and blue.
        counts_ = DisplayHistogram{};
        for (uint16_t bit : {kCorrRedActive, kCorrGreenActive, kCorrBlueActive})
            counts_.count += (channels & bit) ? 1 : 0;
    }
    AssignDoubles(total_.X, Levels());
    AssignDoubles(total_.Y, std::vector<double>(counts_.total.begin(), counts_.total.end()));
    Diagram* d = MakePreviewDiagram(control, total_, nullptr, nullptr);
    if (!d)
        return nullptr;
    d->SetTitle(source.title.substr(0, kTitleLimit));
    d->SetPosition(0, 0);
    d->SetSize(1, 1, 0);
    d->ComputeProjection();
    // total_ already has its own copy of the numbers, so clearing counts_ now affects the colour
    // curves below and not the total.
    if (source.format & kFormatBayer)
        ClearBayerZeros(counts_);

    // Only curves that were really added count, since the free curve's index is derived from this.
    // With red and blue shown, the total is curve 0, the colours are 1 and 2, and the free curve
    // becomes 3.
    int channelCurves = 0;
    if (ShowsChannelCurves(params, source.format, source.previewPending)) {
        const std::array<double, 256>* colours[3] = {&counts_.red, &counts_.green, &counts_.blue};
        const uint16_t bits[3] = {kCorrRedActive, kCorrGreenActive, kCorrBlueActive};
        for (int c = 0; c < 3; ++c) {
            if (!(channels & bits[c]))
                continue;
            if (Curve* curve = AddLevelCurve(*d, std::vector<double>(colours[c]->begin(), colours[c]->end()), 1)) {
                // Red, green and blue get colours 2, 3 and 4, which are entries 1 to 3 of
                // kHistoPalette.
                curve->SetColor(2 + c);
                ++channelCurves;
            }
        }
    }
    if (params.UsesCurve())
        AddFreeCurve(*d, params, channelCurves);
    else
        AddTransferCurve(*d, params);

    d->SetLegendOptions(0, 0, 0, 1, kDiagNoColor);
    if (Curve* first = d->GetCurve(0))
        first->SetLegendText(StretchRangeText(params), 2);
    // The bar belongs to the second axis group, which is missing when no transfer table could be
    // made.
    if (params.NeedsLevelStretch() && d->GetAxisAt(1, 1))
        AddLevelBar(*d, params);
    d->FitAxis(0, true, false);
    ApplyLogAxes(control, params, curveIndex_ >= 0);
    return d;
}

void HistogramDiagram::AddFreeCurve(Diagram& d, const ImageViewParams& params, int channelCurves)
{
    // Set ahead of the curve itself and taken back to -1 if adding it fails, so that the index
    // never points at a missing curve.
    curveIndex_ = channelCurves + 1;
    AddSecondAxes(d, "Gradation-X", "Gradation-Y");
    for (int dir = 0; dir < 2; ++dir)
        if (Axis* a = d.GetAxisAt(dir, 1))
            a->SetLimits(0, 1, 0);
    Curve* c = d.AddCurve(DoublesArry(ArryDoubles1D(params.curve.X)).release(),
                          DoublesArry(ArryDoubles1D(params.curve.Y)).release(), nullptr, kGroupMask2, true, false);
    if (!c) {
        curveIndex_ = -1;
        return;
    }
    c->SetColor(kGradationColor);
    c->SetSymbol(kCurveSymbol, c->style.symbolSize);
}

void HistogramDiagram::AddTransferCurve(Diagram& d, const ImageViewParams& params)
{
    // Leaving before the axes are added means that without a table there is neither a transfer
    // function nor a level bar.
    if (!table_.Update8(&params))
        return;
    AddSecondAxes(d, "Übertragungsfunktion, X", "Übertragungsfunktion, Y");
    const uint16_t* t = table_.Data();
    // The table's values are paired with the 256 levels of Levels, so one entry per level is
    // expected.
    Curve* c = AddLevelCurve(d, std::vector<double>(t, t + table_.Size()), kGroupMask2);
    if (!c)
        return;
    c->SetColor(kGradationColor);
    std::string legend;
    if (params.DescribeGradation(legend))
        c->SetLegendText(legend, 2);
    d.FitAxis(3, true, false);
    d.FitAxis(4, true, false);
}

void HistogramDiagram::AddLevelBar(Diagram& d, const ImageViewParams& params)
{
    const double black = params.black, white = params.white;
    // A single point carries the bar: its x is the middle of the range on the 0..255 scale, its
    // width a fraction of the full range. Black 16384 and white 49152 give 65536 / 512 = 128 and a
    // width of about 0.5.
    Curve* c = d.AddCurve(DoublesArry({(white + black) / 512.0}).release(), DoublesArry({kLevelBarHeight}).release(),
                          nullptr, kGroupMask2, true, false);
    if (!c)
        return;
    Bars bars;
    c->GetBars(bars);
    bars.on = 1;
    bars.width = (white - black) / 65535.0;
    c->SetBars(bars);
    c->SetColor(kLevelBarColor);
    c->SetAreaColor(3, kDiagNoColor);
    c->ShowLine(false);
    // The two marks sit at the range's ends as fractions of the full range; for black 16384 and
    // white 49152 that is about 0.25 and 0.75.
    c->SetText(0, black / 65535.0, 0.5, "\\+\\+\\a(2)>");
    c->SetText(1, white / 65535.0, 0.5, "\\+\\+<");
    c->ShowText(0, true);
    c->ShowText(1, true);
    d.SetTextColor(0);
}

void HistogramDiagram::ApplyLogAxes(DiagControlCore& control, const ImageViewParams& params, bool freeCurve)
{
    Diagram* d = control.diagrams.GetDiagram(0);
    if (!d)
        return;
    const bool logY = (params.displayFlags & kDisplayLogCount) != 0;
    const bool logX = (params.displayFlags & kDisplayLogLevel) != 0;
    if (Axis* y = d->GetAxisAt(1, 0)) {
        y->SetType(logY ? AT_LogPlain : AT_Linear, logY ? 1 : 0);
        d->FitAxis(1, true, false);
    }
    if (Axis* x = d->GetAxisAt(0, 0)) {
        x->SetType(logX ? AT_LogPlain : AT_Linear, logX ? 1 : 0);
        // On a log axis the limits are powers of ten: -0.05 is about 0.89 and 2.4066 about 255.
        // They are fixed because level 0 has no logarithm.
        if (logX)
            x->SetLimits(-0.05, 2.4066, 0);
        else
            d->FitAxis(0, true, false);
    }
    // The free curve's axes have fixed limits, 0..1 when linear. When logarithmic, x starts at
    // 10^-3 = 0.001 and y at 10^-2 = 0.01, both ending at 1.
    if (freeCurve) {
        if (Axis* gx = d->GetAxisAt(0, 1)) {
            gx->SetType(logX ? AT_LogPlain : AT_Linear, logX ? 1 : 0);
            gx->SetLimits(logX ? -3 : 0, logX ? 0 : 1, 0);
        }
        if (Axis* gy = d->GetAxisAt(1, 1)) {
            gy->SetType(logY ? AT_LogPlain : AT_Linear, logY ? 1 : 0);
            gy->SetLimits(logY ? -2 : 0, logY ? 0 : 1, 0);
        }
    }
    control.Window().Invalidate(true);
}

bool HistogramDiagram::HistogramRange(const Diagram& d, double a, double b, double& x0, double& x1)
{
    const Axis* x = d.GetAxisAt(0, 0);
    if (!x)
        return false;
    const DiagSettings& s = d.s;
    if (s.boxWidth <= 0)
        return false;
    // The position becomes a fraction of the box, then an axis value, and ToData undoes a
    // logarithm. With the box at 100 and 500 wide, 350 is 0.5, or 127.5 on a linear axis of
    // 0..255. Nothing is clamped or sorted: positions outside the box give values beyond the axis,
    // and a > b gives x0 > x1.
    x0 = x->ToData(x->ValueAt((a - s.boxX) / s.boxWidth));
    x1 = x->ToData(x->ValueAt((b - s.boxX) / s.boxWidth));
    return true;
}

// Only the vertical fraction is clamped, and before the conversion, so that it is right for log
// axes too. Where a gradation axis is missing, the plain fraction is returned.
void HistogramDiagram::GradationValues(const Diagram& d, double px, double py, double& x0, double& y)
{
    const DiagSettings& s = d.s;
    const double fy = s.boxHeight > 0 ? std::clamp((py - s.boxY) / s.boxHeight, 0.0, 1.0) : 0.0;
    x0 = s.boxWidth > 0 ? (px - s.boxX) / s.boxWidth : 0.0;
    y = fy;
    if (const Axis* ax = d.GetAxisAt(0, 1))
        x0 = ax->ToData(ax->ValueAt(x0));
    if (const Axis* ay = d.GetAxisAt(1, 1))
        y = ay->ToData(ay->ValueAt(fy));
}

bool HistogramDiagram::PagePoint(Diagram& d, int curve, double x, double y, double& px, double& py)
{
    const Curve* c = d.GetCurve(curve);
    if (!c)
        return false;
    // The way back from GradationValues: the mask says which of the curve's axes are logarithmic,
    // so that the value is placed as it is drawn.
    const int64_t log = LogAxisMask(d, c);
    px = d.s.boxX + ValueToRelative(d, 0, c, x, log) * d.s.boxWidth;
    py = d.s.boxY + ValueToRelative(d, 1, c, y, log) * d.s.boxHeight;
    return true;
}
