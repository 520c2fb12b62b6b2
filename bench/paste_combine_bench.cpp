// Combining by paste on two 6000 x 4000 16-bit colour frames (add, hue with
// intensity) in megapixels per second, and the array copy 18192 with the
// paste 18237 of such a frame through a clipboard in memory, with the peak
// memory beside it.
#include "BenchFrames.h"
#include "BenchMemory.h"

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "data/ClipboardPort.h"
#include "imagedoc/ImageClipboard.h"
#include "imagedoc/ImageDocument.h"
#include "imagedoc/ImageQuestions.h"
#include "imagedoc/PasteCombine.h"

namespace {

// Answers every question at once without a dialog, so a benchmark cannot stop and wait for a user.
// AskInteger returns false and leaves the caller's number as it was.
class SilentQuestions : public ImageQuestions {
public:
    Answer Ask(const std::string&, const std::string&, Buttons) override { return Cancel; }
    void Inform(const std::string&, const std::string&) override {}
    void Error(const std::string&, const std::string&) override {}
    WarningChoice AskReaderWarning(const std::string&, const std::string&) override { return KeepImage; }
    bool AskInteger(const std::string&, const std::string&, int32_t&, int32_t, int32_t) override { return false; }
};

// A clipboard within the process: bytes are kept by format name, text apart from them. Nothing
// reaches the desktop's clipboard, so other programs cannot disturb the times.
class MemoryClipboard : public ClipboardPort {
public:
    bool Open() override { return true; }
    void Close() override {}
    bool Empty() override
    {
        formats.clear();
        return true;
    }
    bool SetData(const char* f, const uint8_t* b, size_t n) override
    {
        // The bytes are copied and replace earlier ones of the same name, so the caller may free
        // its buffer after the call.
        formats[f].assign(b, b + n);
        return true;
    }
    bool HasData(const char* f) override { return formats.count(f) != 0; }
    bool GetData(const char* f, std::vector<uint8_t>& out) override
    {
        auto it = formats.find(f);
        if (it == formats.end())
            return false;
        // A second full copy: during a paste the clipboard's bytes and the reader's exist
        // together, which counts towards the peak memory.
        out = it->second;
        return true;
    }
    bool SetText(const std::string& t) override
    {
        text = t;
        return true;
    }
    bool GetText(std::string& out) override
    {
        out = text;
        return true;
    }
    uint32_t WindowHandle() override { return 1; }
    std::map<std::string, std::vector<uint8_t>> formats;
    std::string text;
};

// The loop both combine benchmarks share. The frames are made before it, and local is not reset
// between passes, so a pass works on whatever the one before left there.
void Combine(benchmark::State& state, bool hue)
{
    const Arry clip = NoisyFrame(20000, 2, true);
    Arry local = NoisyFrame(30000, 1, true);
    for (auto _ : state) {
        if (hue)
            CombineHueIntensityPixels(GridOf(local), GridOf(clip), kCombineIntensity, 0x0F, 0);
        else
            CombineArithmetic(GridOf(local), GridOf(clip), kCombineAdd);
        // Makes the compiler treat the written pixels as read, so it cannot drop the stores.
        benchmark::ClobberMemory();
    }
    // A frame is 24 megapixels. With kIsRate the sum is divided by the elapsed time, so 10 passes
    // in 2 s show as 120.
    state.counters["MP/s"] = benchmark::Counter(double(kBenchW) * kBenchH / 1e6 * double(state.iterations()),
                                                benchmark::Counter::kIsRate);
}

void BM_PasteAdd(benchmark::State& state)
{
    Combine(state, false);
}
BENCHMARK(BM_PasteAdd)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PasteHueIntensity(benchmark::State& state)
{
    Combine(state, true);
}
BENCHMARK(BM_PasteHueIntensity)->Unit(benchmark::kMillisecond)->UseRealTime();

// 18192 then 18237: the computed image as an array onto the clipboard and
// back into another window.
void BM_CopyPasteArray(benchmark::State& state)
{
    SilentQuestions questions;
    ImageDocument source(questions), target(questions);
    source.SetLocalImage(NoisyFrame(30000, 3, true), false);
    const double before = PeakMegabytes();
    for (auto _ : state) {
        // A new clipboard for each pass, declared before the two ImageClipboard objects so that it
        // outlives both of them.
        MemoryClipboard port;
        ImageClipboard from(source, port, questions);
        from.CopyImageData();
        ImageClipboard to(target, port, questions);
        to.PasteFromClipboard(20);
    }
    // Eight bytes per pixel: 6000 x 4000 x 8 / 1048576 is about 183.1, the yardstick for the peak
    // beside it.
    state.counters["image MB"] = double(kBenchW) * kBenchH * 8 / 1048576.0;
    state.counters["peak MB added"] = PeakMegabytes() - before;
}
BENCHMARK(BM_CopyPasteArray)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace
