// Speed of the Bayer-artefact correction and of the peak fit: measuring the
// pattern on a 6000 x 4000 display and multiplying it into the 16-bit
// colour frame, one preview of the display, and the fit of one star in the
// four planes of a mosaic (31 x 31 pixels marked).
#include "base/ArryDim.h"
#include "calib/ArtefactPreview.h"
#include "calib/BayerArtefacts.h"
#include "calib/PeakFit.h"
#include "image/Dib.h"
#include "image/ImageDataFormat.h"

#include "bench/BenchFrames.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

// A diagonal ramp with a 2 x 2 gain pattern on it, equal in all three colours. The ramp runs from
// 40 to 219 and the largest gain is 1.04, so the brightest value is 228 and fits a byte. At x = 1,
// y = 0 the gain index is 1 and 41 x 1.04 is stored as 43.
std::unique_ptr<Dib> PatternDisplay()
{
    std::unique_ptr<Dib> d = Dib::Create(kBenchW, kBenchH, 24);
    const double gain[4] = {1.00, 1.04, 0.97, 1.02};
    for (int y = 0; y < kBenchH; ++y) {
        uint8_t* row = d->Row(y);
        for (int x = 0; x < kBenchW; ++x)
            for (int c = 0; c < 3; ++c)
                row[3 * x + c] = uint8_t(std::lround((40 + (x + y) % 180) * gain[(x & 1) + 2 * (y & 1)]));
    }
    return d;
}

void BM_ArtefactEstimateAndApply(benchmark::State& state)
{
    const std::unique_ptr<Dib> display = PatternDisplay();
    const Arry frame = NoisyFrame(20000, 55, true);
    for (auto _ : state) {
        // The factors are multiplied into the image in place, so each pass needs an untouched copy
        // of the frame. Copying it is kept out of the time.
        state.PauseTiming();
        Arry img;
        img.AssignCopy(frame, 0);
        state.ResumeTiming();
        ArtefaktParams a;
        // The three steps hang together: the estimate fills a, MakeFactors turns a into the table,
        // and the table is applied to the frame.
        EstimateBayerArtefacts(a, *display, nullptr);
        uint32_t table[4][3];
        a.MakeFactors(table, false, nullptr);
        ApplyBayerArtefactFactors(img, table);
        benchmark::DoNotOptimize(img.Data());
    }
}

void BM_ArtefactPreview(benchmark::State& state)
{
    const std::unique_ptr<Dib> display = PatternDisplay();
    ArtefaktParams a;
    // Estimated once before the loop, so only the table and the preview are timed.
    EstimateBayerArtefacts(a, *display, nullptr);
    for (auto _ : state) {
        uint32_t table[4][3];
        a.GetFactorMatrix(table, nullptr);
        // Each pass asks for a new preview bitmap, while BM_ArtefactPreviewUpdate hands in one
        // that it keeps.
        benchmark::DoNotOptimize(ArtefactPreviewDib(*display, table));
    }
}

// The dialog's case: a slider move draws the preview again into the
// bitmap the previous one left.
void BM_ArtefactPreviewUpdate(benchmark::State& state)
{
    const std::unique_ptr<Dib> display = PatternDisplay();
    // The same size and depth as the display, made once and filled again in every pass.
    std::unique_ptr<Dib> preview = Dib::Create(kBenchW, kBenchH, 24);
    ArtefaktParams a;
    EstimateBayerArtefacts(a, *display, nullptr);
    int step = 0;
    for (auto _ : state) {
        // The slider runs from 300 to 499 and starts again, so the table is worked out from a
        // moved slider in every pass.
        a.exponent[1] = ArtefaktSliderExponent(300 + (step++ % 200));
        uint32_t table[4][3];
        a.GetFactorMatrix(table, nullptr);
        benchmark::DoNotOptimize(FillArtefactPreview(*display, table, *preview));
    }
}

void BM_PeakFitFourPlanes(benchmark::State& state)
{
    Arry frame = NoisyFrame(1000, 56, false);
    Arr2DIter it;
    it.Init(&frame);
    // Columns 2985 to 3015 and rows 1985 to 2015, the 31 x 31 pixels marked below. The star's
    // centre (3000.3, 2000.6) lies off the pixel grid, so the fit has a fraction to find.
    for (int y = 1985; y < 2016; ++y)
        for (int x = 2985; x < 3016; ++x) {
            double* p = reinterpret_cast<double*>(it.SetPos(uint32_t(x), uint32_t(y)));
            dRGB16Pixel px = dRGB16Pixel::FromElement(p);
            const double r2 = (x - 3000.3) * (x - 3000.3) + (y - 2000.6) * (y - 2000.6);
            // The star is added to the noise already there and held at 65535, since a larger value
            // would not fit the 16-bit word. At pixel (3000, 2001) r2 is 0.25, which adds about
            // 29178.
            px.word[0] = uint16_t(std::min(65535.0, px.word[0] + 30000.0 * std::exp(-r2 / 9.0)));
            px.StoreTo(p);
        }
    const uint32_t format = uint32_t(kFormatBayer) | uint32_t(kKindRGB16);
    // Start, count and step, first for the columns and then for the rows. They must cover the loop
    // above, or the star is cut.
    const SubFieldRange region[2] = {{2985, 31, 1}, {1985, 31, 1}};
    for (auto _ : state)
        for (int plane = 0; plane < 4; ++plane) {
            PlaneColorPeak peak;
            // One pass covers all four planes, so the time shown is for up to four fits. A plane
            // that yields no peak is passed over.
            if (peak.Extract(frame, format, plane, region))
                benchmark::DoNotOptimize(FitPlanePeak(peak));
        }
}

} // namespace

BENCHMARK(BM_ArtefactEstimateAndApply)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ArtefactPreview)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ArtefactPreviewUpdate)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PeakFitFourPlanes)->Unit(benchmark::kMillisecond)->UseRealTime();
