// Image-list benchmarks on a series of 10000 frames: the stored record
// written and read back, the text file formatted and parsed, and the list
// walks a stacking run makes (selection of every frame, duplicate removal).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "data/XtdMemFile.h"
#include "stack/ImageList.h"
#include "stack/ImageListFile.h"

namespace {

// One generated list feeds four benchmarks, each giving its rate in list entries per second. The
// record and text benchmarks make a round trip on every pass: the output of the writing half is
// the input of the reading half, which fills a new list. The selection walks the same list again
// on every pass. The duplicate removal changes its list, so it gets a fresh copy each time.
constexpr int32_t kFrames = 10000;

ImageList Series()
{
    ImageList list;
    for (int32_t p = 0; p < kFrames; ++p) {
        list.SetEntry(p, "/data/Nacht 2026-12-13/M31_" + std::to_string(p) + ".fit");
        ImageListEntry e = GetDefaultEntry();
        e.Number = p;
        // The remainders vary the entries without a random generator: p = 100 gives X = 3 * 3.5 =
        // 10.5, Y = -11 * 2.25 = -24.75 and a rotation of 2 * 0.001 = 0.002.
        e.X = static_cast<float>(p % 97) * 3.5f;
        e.Y = -static_cast<float>(p % 89) * 2.25f;
        e.SetRotation((p % 7) * 0.001);
        e.Mismatch = static_cast<uint16_t>(p % 1000);
        // Entries 0, 3, 6 and so on stay unmarked: 3334 of the 10000.
        e.Select = (p % 3) ? ImageListEntry::kMarked : 0;
        e.UpdateTrans();
        list.PutEntry(p, e);
    }
    list.Master_Index = 0;
    list.Is_Active = true;
    list.StackOptions = 0x86;
    return list;
}

// Answers yes to every question and drops the notices, so parsing never waits for a user.
class Quiet : public ImageListFileQuestions {
public:
    bool AskYesNo(const std::string&, const std::string&) override { return true; }
    void Notify(const std::string&, const std::string&) override {}
};

void BM_RecordWriteRead(benchmark::State& state)
{
    ImageList list = Series();
    for (auto _ : state) {
        XtdMemFile w;
        w.InitForWriting(0, "");
        // Both calls report failure by a nonzero result; when the record fails, Close is not
        // called.
        if (list.WriteRecord(w, 1) || w.Close(true))
            state.SkipWithError("write failed");
        XtdMemFile r;
        // The reader gets the bytes of w, which is declared first and so outlives r.
        if (r.AttachForeign(w.Bytes(), w.DataLength()))
            state.SkipWithError("attach failed");
        ImageList read;
        if (read.LoadRecord(r, 0, nullptr))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(read.Count());
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_RecordWriteRead)->Unit(benchmark::kMillisecond);

void BM_TextFormatParse(benchmark::State& state)
{
    ImageList list = Series();
    ImageListFileSettings settings;
    Quiet quiet;
    for (auto _ : state) {
        const std::string text = FormatImageListText(list, settings);
        ImageList read;
        // Kept apart from settings, so what is parsed cannot change what the next pass formats.
        ImageListFileSettings got;
        benchmark::DoNotOptimize(ParseImageListText(text, false, read, got, quiet));
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_TextFormatParse)->Unit(benchmark::kMillisecond);

void BM_SelectEveryFrame(benchmark::State& state)
{
    ImageList list = Series();
    for (auto _ : state) {
        int32_t taken = 0;
        // One bg variable serves all calls of a pass and starts at 0 again in the next.
        uint16_t bg = 0;
        for (int32_t n = 0; n < kFrames; ++n)
            taken += list.SelectForStack(n, bg, false) >= 0;
        benchmark::DoNotOptimize(taken);
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_SelectEveryFrame)->Unit(benchmark::kMillisecond);

void BM_RemoveDuplicates(benchmark::State& state)
{
    const ImageList series = Series();
    for (auto _ : state) {
        // The copy is left out of the time. Without it, the second pass would work on a list that
        // had already been through the removal.
        state.PauseTiming();
        ImageList list = series;
        state.ResumeTiming();
        benchmark::DoNotOptimize(list.RemoveEntries(RemoveDuplicates, 0));
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_RemoveDuplicates)->Unit(benchmark::kMillisecond);

}  // namespace
