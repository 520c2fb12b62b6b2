// The peak-reflex and scatter-cone correction of one marked star (see
// PeakReflex.h).
#include "imagedoc/PeakReflex.h"

#include "base/Arry.h"
#include "base/ArryDim.h"
#include "base/ProgressInfo.h"
#include "calib/MasterFrame.h"
#include "calib/MasterSet.h"
#include "calib/PackedBits.h"
#include "calib/PackedGrid.h"
#include "calib/PeakFit.h"
#include "image/ImageDataFormat.h"
#include "image/ImageViewParams.h"
#include "imagedoc/ImageDocument.h"
#include "imagedoc/PostCorrections.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// floor(a / b) for b > 0: a source left of or below the window lands on a
// negative position, never on a wrapped one.
int64_t FloorDiv(int64_t a, int64_t b)
{
    // Integer division in C++ rounds toward zero, so negative values are rounded up in magnitude
    // first: -1 / 2 gives -((1 + 1) / 2) = -1 here, where plain division would give 0 and fold a
    // source just outside the window onto its first position.
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The window of one axis around the star: centre c (for the reflex moved by
// the displacement), reaching R + 3 + half the region beyond it, cut at the
// image border.
SubFieldRange WindowAxis(const SubFieldRange& r, uint32_t extent, int32_t radius, double shift)
{
    // Example with extent 1000, start 690, count 21, shift -0.5 and radius 20: the centre is 700,
    // the displacement floor(200 * -0.5 + 0.5) = -100 moves it to 600, the reach is 20 + 3 + 11 =
    // 34, and the window runs from 566 to 634, which is 69 pixels.
    int64_t c = int64_t(r.start) + r.count / 2;
    c += int64_t(std::floor(double(c - int64_t(extent / 2)) * shift + 0.5));
    // The displaced centre can fall outside the image. Clamping it first keeps both reaches below
    // non-negative, so the window has at least one pixel.
    c = std::clamp<int64_t>(c, 0, int64_t(extent) - 1);
    const int64_t h = int64_t(radius) + 3 + (int64_t(r.count) + 1) / 2;
    const int64_t lo = c - std::min(h, c), hi = c + std::min(h, int64_t(extent) - c - 1);
    SubFieldRange w;
    w.start = uint32_t(lo);
    w.count = uint32_t(hi - lo + 1);
    w.step = 1;
    return w;
}

// The single-precision sums of the window: three colour sums, or on a
// mosaic one sum on the image pixels of the window.
struct WindowSums {
    uint32_t w = 0, h = 0;
    std::vector<float> sum[3];
    // Values lie column by column, x * h + y, so x and y must already be inside the window. On a
    // mosaic only sum[0] is allocated and c must be 0.
    float& At(int c, int64_t x, int64_t y) { return sum[c][uint64_t(x) * h + uint64_t(y)]; }
};

} // namespace

// Works in two stages: the enabled planes are fitted and spread into private sums, and only after
// a Yes are these sums added to the dark. An abort, a cancel or a failed fit before that leaves
// the dark as it was. Of the -1 returns, only those for a missing channel or image set *error.
int CorrectPeakReflex(ImageDocument& doc, const SubFieldRange region[2], int a, const ReflexParams& params,
                      ProgressInfo* progress, PeakReflexQuestions& questions, const char** error)
{
    *error = nullptr;
    const bool scatter = a >= 10;
    const int nextTool = scatter ? kPeakScatterTool + 1 : kPeakReflexTool + 1;
    ImageViewParams& view = *doc.View().currentParams;
    const bool channel[3] = {(view.correctionFlags & kCorrRedActive) != 0,
                             (view.correctionFlags & kCorrGreenActive) != 0,
                             (view.correctionFlags & kCorrBlueActive) != 0};
    Arry image;
    if (!(channel[0] || channel[1] || channel[2]) || !doc.CopyCurrentImage(image, true, false)) {
        *error = kNoPeakVisible;
        return -1;
    }
    const uint16_t format = doc.EffectiveFormat();
    const bool bayer = (format & kFormatBayer) != 0;
    const uint32_t width = image.GetDimSize(0), height = image.GetDimSize(1);
    if (width == 0 || height == 0) {
        *error = kNoPeakVisible;
        return -1;
    }
    // The region is grown on a copy, because the caller's ranges are const; the window and each
    // plane's extraction then use the same grown region.
    SubFieldRange r[2] = {region[0], region[1]};
    ExpandPeakRegion(r, width, height, bayer);
    const double angle = scatter ? 0.0 : params.angle;
    const SubFieldRange win[2] = {WindowAxis(r[0], width, params.radius, angle),
                                  WindowAxis(r[1], height, params.radius, angle)};

    // On a mosaic the disc is walked in steps of two image pixels, so its radius is halved: 9
    // becomes 4 steps, which reach 8 image pixels.
    const int32_t radius = bayer ? params.radius / 2 : params.radius;
    const CorrectionKernel kernel = scatter ? MakeScatterKernel(radius, params.exponent) : MakeReflexKernel(radius);
    const double v = scatter ? 0.0 : bayer ? params.angle / 2 : params.angle;
    const int64_t cx = width / 2, cy = height / 2;
    WindowSums sums;
    sums.w = win[0].count;
    sums.h = win[1].count;
    for (int c = 0; c < (bayer ? 1 : 3); ++c)
        sums.sum[c].assign(uint64_t(sums.w) * sums.h, 0.0f);

    PeakFitOptions options;
    options.ignoreSaturated = true;
    options.singleRun = 1000;
    options.fwhm = params.fwhm;
    const int planes = bayer ? 4 : 3;
    int counted = 0;
    // A mosaic has a fourth plane that shares the green switch, and below also the green factor,
    // with plane 1.
    for (int plane = 0; plane < planes; ++plane)
        counted += channel[plane == 3 ? 1 : plane] ? 1 : 0;
    if (progress) {
        progress->SetText("%d Prozent berechnet", 0, 100);
        progress->EnsureWindow();
    }
    std::string report = kPeakReportHeader;
    bool fitted = false;
    for (int plane = 0; plane < planes; ++plane) {
        if (!channel[plane == 3 ? 1 : plane])
            continue;
        PlaneColorPeak peak;
        // A plane that cannot be extracted is skipped; the correction goes on as long as at least
        // one other plane gets a fit.
        if (!peak.Extract(image, format, plane, r))
            continue;
        const PeakFitResult fit = FitPlanePeak(peak, options);
        if (progress)
            progress->SetPosRel(1);
        AppendPeakReportLine(report, plane, peak, fit, height);
        if (fit.fitted) {
            fitted = true;
            Arry model;
            EvalGaussModel(peak.xAxis, peak.yAxis, model, fit.p, 5);
            // The model is read with the same layout as the peak's grid, column by column with ny
            // values each.
            const double* m = reinterpret_cast<const double*>(model.Data());
            const double t = fit.p[1] / 10000.0;
            const double u = plane == 0 ? params.redFactor : plane == 2 ? 1.0 : params.greenFactor;
            const int sum = bayer ? 0 : plane;
            const int64_t step = bayer ? 2 : 1;
            // On a mosaic the disc covers the plane's own pixels: those of
            // the plane's parity inside the window.
            const int64_t ox = bayer ? (int64_t(peak.xStart) - win[0].start) & 1 : 0;
            const int64_t oy = bayer ? (int64_t(peak.yStart) - win[1].start) & 1 : 0;
            for (uint32_t i = 0; i < peak.nx; ++i)
                for (uint32_t j = 0; j < peak.ny; ++j) {
                    double mv = m[uint64_t(i) * peak.ny + j];
                    // Only the excess of the model over the measured value is kept: a model of
                    // 80000 over a measured 65535 leaves 14465. Where the model lies below the
                    // measurement the result is negative and is dropped by the test against t.
                    if (params.extrapolatedOnly)
                        mv -= peak.Value(i, j);
                    mv *= params.strength;
                    // Written as a negated comparison so that a NaN is dropped too. The strength
                    // is already applied here, so it also influences which pixels are spread.
                    if (!(mv > t))
                        continue;
                    const int64_t X = int64_t(i) * peak.xStep + peak.xStart;
                    const int64_t Y = int64_t(j) * peak.yStep + peak.yStart;
                    // The source is displaced in proportion to its distance from the image centre
                    // and rounded to the nearest pixel. With v = 0, as for scatter light, it stays
                    // where it is.
                    const int64_t xd = int64_t(std::floor(double(X - cx) * v + double(X) + 0.5));
                    const int64_t yd = int64_t(std::floor(double(Y - cy) * v + double(Y) + 0.5));
                    // Converts the image position to a step of the plane's own grid. On a mosaic
                    // with window start 100 and ox = 1, position 106 gives FloorDiv(5, 2) = 2, and
                    // 2 * 2 + 1 = 5 leads back to column 105, which has the plane's parity.
                    const int64_t px = FloorDiv(xd - win[0].start - ox, step);
                    const int64_t py = FloorDiv(yd - win[1].start - oy, step);
                    const float k = float(u * mv);
                    for (int32_t dj = -kernel.r; dj <= kernel.r; ++dj) {
                        const int64_t ax = (px + dj) * step + ox;
                        // The centre of a disc may lie outside the window while part of it reaches
                        // in, so each target is tested instead of the source.
                        if (ax < 0 || ax >= int64_t(sums.w))
                            continue;
                        // The disc is symmetric: the half width depends on |dj| alone, and the
                        // weight is looked up by the squared distance from the centre.
                        const int32_t hw = kernel.halfWidth[size_t(std::abs(dj))];
                        for (int32_t dl = -hw; dl <= hw; ++dl) {
                            const int64_t ay = (py + dl) * step + oy;
                            if (ay < 0 || ay >= int64_t(sums.h))
                                continue;
                            const uint32_t d2 = uint32_t(dj * dj + dl * dl);
                            sums.At(sum, ax, ay) += float(kernel.weight[d2]) * k;
                        }
                    }
                }
        }
        if (progress) {
            progress->SetPos((plane * 100 + 1) / std::max(1, counted));
            // The abort is checked after each fitted plane, while the sums are still private.
            if (progress->IsAborted())
                return -1;
        }
    }
    report += fitted ? "\n\nPeak korrigieren?" : "\n\nNochmal versuchen?";
    const PeakReflexQuestions::Answer answer = questions.AskReport(report);
    // Without any fit there is nothing to add; Yes merely arms the tool for another star, while No
    // and Cancel both end the work.
    if (!fitted)
        return answer == PeakReflexQuestions::Yes ? nextTool : -1;
    if (answer == PeakReflexQuestions::Cancel)
        return -1;
    // No skips this star but keeps the chain of stars going.
    if (answer == PeakReflexQuestions::No)
        return nextTool;

    // Read before the dark is prepared, so that the weight below is decided by the state the view
    // had until now.
    const bool darkOn = (view.correctionFlags & kCorrDark) != 0;
    MasterFrame* dark = doc.Masters().PrepareDarkForAdding(&image);
    if (!dark)
        return -1;
    // A weight left over from a dark that was switched off must not scale the new sums.
    if (!darkOn)
        view.darkWeight = 1.0;
    view.rawFlags &= static_cast<uint16_t>(~MasterSet::kRawDark);
    const PackedGrid grid(dark->image);
    // The additions run only if the dark covers the whole window, which keeps grid.At inside its
    // data. The 64-bit sums cannot wrap.
    if (grid.base && win[0].start + uint64_t(sums.w) <= grid.width && win[1].start + uint64_t(sums.h) <= grid.height)
        for (uint32_t x = 0; x < sums.w; ++x)
            for (uint32_t y = 0; y < sums.h; ++y) {
                uint8_t* p = grid.At(win[0].start + x, win[1].start + y);
                uint64_t bits = LoadBits(p);
                for (int c = 0; c < 3; ++c) {
                    // The mosaic sums belong to the first field only; in a colour image the
                    // channels that are switched off keep their dark values.
                    if (bayer ? c != 0 : !channel[c])
                        continue;
                    // The sums are scaled down by 2^24 only here, so a sum of 16777216 adds 1. The
                    // result is capped at 65535 to fit its 16-bit field, and the fraction is cut:
                    // 1000 + 12.7 becomes 1012.
                    const double add = double(sums.At(bayer ? 0 : c, x, y)) * (1.0 / 16777216.0);
                    bits = WithField(bits, c, uint32_t(std::trunc(std::min(65535.0, double(Field(bits, c)) + add))));
                }
                StoreBits(p, bits);
            }
    // A copy, so that the text passed on does not depend on the master that the import is working
    // on.
    const std::string text = dark->description;
    doc.Masters().FinishMasterImport(MasterKind::Dark, text.c_str(), 3, -1);
    doc.Redraw(true);
    return nextTool;
}
