// The alignment figures of one aligned frame against the true mapping of
// master to frame, as the pipeline bench prints them: the fitted
// transform's error over a grid, and the errors of the resampled pixels
// (ResampleProbe) against the truth (applied) and against the entry's own
// transform (the resampling alone). The frame's size is its own, not the
// master's scaled by the truth: a frame whose scale differs from the
// master's by a fraction of a percent has the master's size, one of a
// binned camera the master's divided by the binning. A frame none of whose
// probe stars could be measured has no figure, which a mean leaves out.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "ResampleProbe.h"
#include "align/Trans.h"
#include "stack/ImageListEntry.h"

struct AlignmentFigure {
    double fit = 0.0;        // mean grid distance of entry and truth, master pixels
    double applied = 0.0;    // RMS of resampled stars against the truth
    double appliedWorst = 0.0;
    double resampling = 0.0; // RMS against the entry's own transform
    int stars = 0;           // probe stars measured against the truth
    int ownStars = 0;        // and against the entry's own transform
    // Without a probe star measured the frame has no figure.
    bool HasFigure() const { return stars > 0 && ownStars > 0; }
};

class AlignmentFigures {
public:
    // Master (and output) of width x height pixels.
    AlignmentFigures(int32_t width, int32_t height) : w_(width), h_(height) {}

    // The frame's size: the entry's where it is known, else the master's
    // divided by the binning the truth's scale shows (a whole number within
    // 1 %), or the master's.
    void FrameSize(const ImageListEntry& e, const TRANS& truth, int32_t& fw, int32_t& fh) const
    {
        if (e.Width > 0 && e.Height > 0) {
            fw = e.Width, fh = e.Height;
            return;
        }
        const double step = std::hypot(truth.B, truth.J);
        const long binning = step > 0.0 ? std::lround(1.0 / step) : 1;
        const bool binned = binning >= 2 && std::fabs(binning * step - 1.0) < 0.01;
        fw = binned ? w_ / int32_t(binning) : w_;
        fh = binned ? h_ / int32_t(binning) : h_;
    }

    // The figures of an aligned frame (its entry) against its truth, in
    // master pixels (the resampled stars lie in the master's grid).
    AlignmentFigure Measure(const ImageListEntry& e, const TRANS& truth)
    {
        constexpr int kGrid = 16;
        const double step = std::hypot(truth.B, truth.J);
        int32_t fw, fh;
        FrameSize(e, truth, fw, fh);
        AlignmentFigure f;
        // Cell centres of a 16 x 16 grid over the master, centred pixels.
        double sum = 0.0;
        for (int i = 0; i < kGrid; ++i)
            for (int j = 0; j < kGrid; ++j) {
                const double x = (i + 0.5) * w_ / kGrid - w_ / 2.0, y = (j + 0.5) * h_ / kGrid - h_ / 2.0;
                double fx = x, fy = y, tx = x, ty = y;
                TransApply(e.Trans, fx, fy, e.Trans.order);
                TransApply(truth, tx, ty, 1);
                sum += std::hypot(fx - tx, fy - ty) / step;
            }
        f.fit = sum / (kGrid * kGrid);
        ResampleProbe& probe = Probe(fw, fh);
        // The output is the master's size and centre.
        const ResampleProbeFigures applied = probe.Measure(e, false, [&](double& x, double& y) {
            double cx = x - double(w_ / 2), cy = y - double(h_ / 2);
            TransApply(truth, cx, cy, 1);
            x = cx + double(fw / 2), y = cy + double(fh / 2);
        });
        // The same against the entry's own transform: the resampling alone.
        const ResampleProbeFigures own = probe.Measure(e, false, [&](double& x, double& y) {
            double cx = x - double(w_ / 2), cy = y - double(h_ / 2);
            TransApply(e.Trans, cx, cy, e.Trans.order);
            x = cx + double(fw / 2) + double(e.X) / 256.0 - e.Trans.A;
            y = cy + double(fh / 2) + double(e.Y) / 256.0 - e.Trans.I;
        });
        f.applied = applied.rms;
        f.appliedWorst = applied.worst;
        f.resampling = own.rms;
        f.stars = applied.stars;
        f.ownStars = own.stars;
        return f;
    }

    // The mean and the worst of the figures that exist (0 for none), and
    // how many there are.
    static int MeanOf(const std::vector<AlignmentFigure>& figures, double AlignmentFigure::*value, double& mean,
                      double& worst)
    {
        int n = 0;
        double sum = 0.0;
        worst = 0.0;
        for (const AlignmentFigure& f : figures)
            if (f.HasFigure()) {
                ++n;
                sum += f.*value;
                worst = std::max(worst, f.*value);
            }
        mean = n ? sum / n : 0.0;
        return n;
    }

private:
    // One probe for each frame size.
    ResampleProbe& Probe(int32_t fw, int32_t fh)
    {
        std::unique_ptr<ResampleProbe>& p = probes_[{fw, fh}];
        if (!p)
            p = std::make_unique<ResampleProbe>(w_, h_, fw, fh);
        return *p;
    }

    int32_t w_, h_;
    std::map<std::pair<int32_t, int32_t>, std::unique_ptr<ResampleProbe>> probes_;
};
