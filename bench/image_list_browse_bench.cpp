// Speed of browsing an image list: one 6000 x 4000 16-bit grey FITS frame
// loaded as the shown list entry (opened with the window's settings, read
// and its facts taken over), in megapixels per second.
#include "imagedoc/ImageDocument.h"

#include "image/FitsWriter.h"
#include "stack/ImageList.h"
#include "tests/support/DecliningImageQuestions.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <string>

namespace {

// Writes one frame to a temporary file, enters its path twice in the list of a document and shows
// the two entries in turn. Everything before the loop is set up once, so a pass measures only
// ShowListImage.
constexpr int kW = 6000, kH = 4000;

// Returns the path, or an empty string when writing failed; the caller tests for that.
std::string WriteFrame()
{
    const std::string path = "/tmp/orv_browse_bench_" + std::to_string(::getpid()) + ".fits";
    const char* error = WriteFitsPlanes(path.c_str(), kW, kH, 1, false, false,
                                        [](int, void* samples) {
                                            auto* out = static_cast<uint16_t*>(samples);
                                            // The multiplication scatters the values without a
                                            // random generator. Samples lie between 1000 and 3999:
                                            // i = 0 gives 1000, and i = 1 gives 1000 + 2531 =
                                            // 3531.
                                            for (size_t i = 0; i < size_t(kW) * kH; ++i)
                                                out[i] = static_cast<uint16_t>(1000 + (i * 2654435761u >> 20) % 3000);
                                        },
                                        "bench");
    return error ? std::string() : path;
}

void BrowseListFrames(benchmark::State& state)
{
    const std::string path = WriteFrame();
    if (path.empty()) {
        state.SkipWithError("the frame could not be written");
        return;
    }
    DecliningImageQuestions questions(ImageQuestions::Cancel);
    ImageDocument doc(questions);
    // Two names with a null character between them; c_str() supplies the one after the second. The
    // count of 2 below must match.
    const std::string names = path + '\0' + path;
    doc.List().AddStrings(names.c_str(), 2);
    doc.SetListMaster(0);
    int32_t n = 0;
    for (auto _ : state) {
        // Flips between 1 and 0, so each pass asks for the entry not shown last, while both name
        // the same file and cost the same reading.
        n ^= 1;
        if (!doc.ShowListImage(n, ImageDocument::ShowByPosition | ImageDocument::ShowAlways))
            state.SkipWithError("the frame could not be read");
    }
    state.counters["MP/s"] = benchmark::Counter(double(kW) * kH / 1e6 * double(state.iterations()),
                                                benchmark::Counter::kIsRate);
    ::unlink(path.c_str());
}
BENCHMARK(BrowseListFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
