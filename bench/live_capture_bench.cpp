// Live video frames into the 16-bit colour image (1920 x 1080 BGRx) and the
// shifted bitmap window with both fractions over 1024 x 1024 pixels; both
// report pixels per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "base/Arry.h"
#include "image/CaptureFrame.h"
#include "image/Dib.h"
#include "image/ShiftedDibIter.h"

namespace {

void BM_CaptureFrameToImage(benchmark::State& state)
{
    const int w = 1920, h = 1080;
    std::vector<uint8_t> bytes(size_t(w) * h * 4);
    // The cast wraps modulo 256, so byte 37 gets 259 - 256 = 3 and neighbouring bytes differ.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7);
    CaptureFrame frame;
    // The frame is given the address of the vector's storage, so the vector must neither be
    // resized nor go away while the frame is in use.
    frame.data = bytes.data();
    frame.bytes = bytes.size();
    frame.width = w;
    frame.height = h;
    // One image serves all passes, so storage it may keep from one call to the next is not charged
    // to each frame.
    Arry image;
    for (auto _ : state) {
        CaptureFrameToImage(frame, image);
        benchmark::DoNotOptimize(image.Data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(w) * h);
}
BENCHMARK(BM_CaptureFrameToImage)->Unit(benchmark::kMillisecond);

void BM_ShiftedDibWindow(benchmark::State& state)
{
    const int n = 1024;
    auto dib = Dib::Create(n + 8, n + 8, 24);
    // Here x counts bytes, not pixels: 24 bits make 3 bytes per pixel, so a row has 3 * 1032 =
    // 3096 of them.
    for (int y = 0; y < n + 8; ++y)
        for (int x = 0; x < 3 * (n + 8); ++x)
            dib->Row(y)[x] = static_cast<uint8_t>(x + 3 * y);
    const uint32_t frac[2] = {77, 190};
    // Taken as start and length, the ranges run from 3 to 1026 and from -2 to 1021, so the second
    // one begins outside the bitmap.
    const ShiftWindowRange ranges[2] = {{3, n}, {-2, n}};
    uint32_t sum = 0;
    for (auto _ : state) {
        ShiftedDibIter it;
        it.Init(dib.get());
        it.SetFraction(frac);
        it.SetWindow(ranges);
        // The first pixel is read before any step, since SetWindow already leaves the iterator on
        // it. The sum may wrap over many passes, which is well defined for unsigned values.
        do
            sum += it.Colour()[1];
        while (it.Step());
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(n) * n);
}
BENCHMARK(BM_ShiftedDibWindow)->Unit(benchmark::kMillisecond);

} // namespace
