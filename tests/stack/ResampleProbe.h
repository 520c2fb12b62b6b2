// Where the stack's resampler puts stars: noise-free Gaussian stars are
// placed in a source frame where a transform says the output positions lie,
// the frame is resampled through an image-list entry as the stack samples it
// (bilinear, or the drizzle's Bayer blocks summed over their colours), and
// the centroids of the resampled stars are compared with those positions.
// The first moment of a bilinear resampling moves by exactly the mapped
// shift, so the centroid shows the mapping the pixels really got.
#pragma once

#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "image/dRGB16Pixel.h"
#include "stack/FrameResampler.h"
#include "stack/ImageListEntry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

struct ResampleProbeFigures {
    int stars = 0;
    double rms = 0.0;   // of the distance centroid - position, pixels
    double worst = 0.0; // largest distance
    double meanX = 0.0, meanY = 0.0;
};

class ResampleProbe {
public:
    double sigma = 1.3;                       // star profile, pixels
    static constexpr double kPeak = 60000.0;  // ADU, no sky
    static constexpr int kReach = 9;          // rendered and measured radius
    static constexpr int kSpacing = 40;       // grid of output positions

    // An output of width x height pixels; the frame of the same size, or
    // of frameWidth x frameHeight (a frame of another scale).
    ResampleProbe(int width, int height, int frameWidth = 0, int frameHeight = 0)
        : w_(width), h_(height), fw_(frameWidth > 0 ? frameWidth : width), fh_(frameHeight > 0 ? frameHeight : height)
    {
        const int32_t ext[2] = {fw_, fh_};
        frame_.InitN(ArryElemType::Double, 2, ext);
        Clear(0, 0, fw_ - 1, fh_ - 1);
    }

    const Arry& Frame() const { return frame_; }

    // toSource maps an output pixel position (pixel centres at integers, the
    // output of w x h pixels centred as the stack centres it) to the frame's.
    // The resampled stars are measured out to kReach frame pixels (in output
    // pixels: times the entry's scale).
    template <class ToSource>
    ResampleProbeFigures Measure(const ImageListEntry& e, bool bayer, ToSource toSource)
    {
        const int reach = int(std::ceil(kReach * std::max(1.0, double(e.Scaling))));
        struct Placed {
            double ox, oy, sx, sy;
        };
        std::vector<Placed> placed;
        // Output positions on a grid, with fractions that differ star to star
        // (kSpacing frame pixels apart, in output pixels times the scale).
        const int spacing = int(std::lround(kSpacing * std::max(1.0, double(e.Scaling))));
        for (int gy = spacing / 2; gy + spacing / 2 < h_; gy += spacing)
            for (int gx = spacing / 2; gx + spacing / 2 < w_; gx += spacing) {
                const double ox = gx + 0.37 * std::sin(0.7 * gx + 1.3 * gy);
                const double oy = gy + 0.41 * std::cos(1.1 * gx - 0.6 * gy);
                double sx = ox, sy = oy;
                toSource(sx, sy);
                if (sx < kReach + 2 || sy < kReach + 2 || sx > fw_ - kReach - 3 || sy > fh_ - kReach - 3)
                    continue;
                placed.push_back({ox, oy, sx, sy});
            }
        for (const Placed& p : placed)
            Render(p.sx, p.sy, 1.0);
        FrameResampler r;
        r.Init(e, 1.0, bayer);
        r.SetSource(&frame_, double(e.X) / 256.0, double(e.Y) / 256.0);
        r.SetTarget(double(w_ / 2), double(h_ / 2), true);
        ResampleProbeFigures f;
        double sum2 = 0.0;
        for (const Placed& p : placed) {
            const int x0 = int(std::lround(p.ox)), y0 = int(std::lround(p.oy));
            double s = 0.0, sx = 0.0, sy = 0.0;
            bool whole = true;
            for (int y = y0 - reach; y <= y0 + reach && whole; ++y)
                for (int x = x0 - reach; x <= x0 + reach; ++x) {
                    if (r.MapPixel(x, y) < 7) {
                        whole = false;
                        break;
                    }
                    double v;
                    if (bayer) {
                        int32_t b[6];
                        r.SampleBayer(b, 0, 0);
                        v = double(b[0]) + b[1] + b[2];
                    } else {
                        v = r.SampleGrey();
                    }
                    s += v, sx += v * x, sy += v * y;
                }
            if (!whole || s <= 0.0)
                continue;
            const double dx = sx / s - p.ox, dy = sy / s - p.oy;
            const double d = std::hypot(dx, dy);
            sum2 += d * d;
            f.worst = std::max(f.worst, d);
            f.meanX += dx, f.meanY += dy;
            ++f.stars;
        }
        for (const Placed& p : placed)
            Render(p.sx, p.sy, 0.0);
        if (f.stars) {
            f.rms = std::sqrt(sum2 / f.stars);
            f.meanX /= f.stars, f.meanY /= f.stars;
        }
        return f;
    }

private:
    // Draws a star at (sx, sy) at the given share of the peak (0 clears it).
    void Render(double sx, double sy, double share)
    {
        const int cx = int(std::lround(sx)), cy = int(std::lround(sy));
        Arr2DIter it;
        it.Init(&frame_);
        for (int y = std::max(0, cy - kReach - 1); y <= std::min(fh_ - 1, cy + kReach + 1); ++y)
            for (int x = std::max(0, cx - kReach - 1); x <= std::min(fw_ - 1, cx + kReach + 1); ++x) {
                const double r2 = (x - sx) * (x - sx) + (y - sy) * (y - sy);
                const auto v = uint16_t(std::lround(share * kPeak * std::exp(-r2 / (2 * sigma * sigma))));
                dRGB16Pixel(v, v, v).StoreTo(reinterpret_cast<double*>(it.SetPos(x, y)));
            }
    }

    void Clear(int x0, int y0, int x1, int y1)
    {
        Arr2DIter it;
        it.Init(&frame_);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                dRGB16Pixel(0, 0, 0).StoreTo(reinterpret_cast<double*>(it.SetPos(x, y)));
    }

    int w_, h_, fw_, fh_;
    Arry frame_;
};

// The mapping a similarity entry asks for, output to frame, in double: the
// turn taken with y up about the output's centre, the shift from the frame's.
inline void EntryToSource(const ImageListEntry& e, int w, int h, int fw, int fh, double& x, double& y)
{
    const double c = std::cos(double(e.Angle)), s = std::sin(double(e.Angle));
    const double k = double(e.Scaling);
    const double dx = x - double(w / 2), up = double(h / 2) - y;
    x = (c * dx + s * up) / k + double(fw / 2) + double(e.X) / 256.0;
    y = double(fh / 2) + double(e.Y) / 256.0 - (-s * dx + c * up) / k;
}
