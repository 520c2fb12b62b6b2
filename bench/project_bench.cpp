// Saving and loading a project of many large data sets and ten window
// records, against writing and reading the same arrays with the xdf array
// writer and reader in the same run. Arguments: sets, doubles per set. The
// load also reports its peak resident memory and the file's size (MB). A
// damaged project of 1 MB shows how long the reader takes to refuse it.
#include <benchmark/benchmark.h>

#include <QtGlobal>
#include <climits>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <malloc.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/ProjectFile.h"
#include "base/Arry.h"
#include "base/LeBytes.h"
#include "data/DataImporter.h"
#include "data/DataSetStore.h"
#include "data/XdfEntryType.h"
#include "data/XtdMemFile.h"
#include "data/QuelmoData.h"
#include "data/UserButtonSet.h"
#include "data/xdfile.h"
#include "script/CmdStoredVars.h"
#include "script/TextBlock.h"

namespace {

// Measures saving and loading a project through a workspace without windows, next to plain writes
// and reads of the same arrays. MakeWorkspace fills the store and SaveTo or WriteArraysTo writes
// the file; the load benchmarks then drop that workspace before they take the memory baseline, so
// that it stays out of the peak. LoadDamagedProject instead patches the saved bytes in memory and
// hands those to the reader. QuietHost answers questions with -1, cancel or no and drops error
// messages, so that no run waits for a user.
class QuietHost : public ImportHost {
public:
    int32_t AskIndex(const char*, const char*, int32_t, int32_t, const char*, bool*) override { return -1; }
    int AskYesNoCancel(const char*, const char*) override { return kAnswerCancel; }
    bool AskYesNo(const char*, const char*) override { return false; }
    void ShowError(const char*, const char*) override {}
    void FileError(const char*, const char*, const char*) override {}
};

// A workspace of sets and window records without windows.
class BenchWorkspace : public ProjectWorkspace {
public:
    ProjectState State() override { return state; }
    DataSetStore& Sets() override { return store; }
    const TextBlock* Description() override { return nullptr; }
    // Answers the records of one kind in stored order. The second member stays null because no
    // window stands behind a record here.
    std::vector<ProjectWindowOut> WindowsOfKind(int kind) override
    {
        std::vector<ProjectWindowOut> out;
        for (const ProjectWindowRecord& r : windows)
            if (r.kind == kind)
                out.push_back({r, nullptr});
        return out;
    }
    const char* WriteVariables(xdfile& f, std::string* warning) override { return CmdSaveVariables(f, 0, warning); }
    RecentProfile* RecentFiles(int) override { return nullptr; }
    RecentProfile* RecentDirs(int) override { return nullptr; }
    UserButtonSet& Buttons() override { return buttons; }
    void BusyText(const char*) override {}
    bool ConfirmNewerVersion() override { return true; }
    void Clear() override { windows.clear(); }
    void SetLoading(bool) override {}
    // The index isn't checked, here or in Counter: it must lie within state.counters.
    void SetCounter(int index, int32_t value) override { state.counters[static_cast<size_t>(index)] = value; }
    int32_t Counter(int index) override { return state.counters[static_cast<size_t>(index)]; }
    void SetDescription(const TextBlock&) override {}
    DataImporter& Importer() override { return importer; }
    void EmptySet(int32_t) override {}
    void DeleteSetsAfter(int32_t) override {}
    void ApplyState(const ProjectState&, bool) override {}
    // Keeps the record and leaves the file untouched; null means success, as with the other calls
    // that answer a message.
    const char* LoadWindow(const ProjectWindowRecord& r, xdfile&, int32_t) override
    {
        windows.push_back(r);
        return nullptr;
    }
    void RestoreStacking() override {}
    const char* ReadVariables(xdfile& f, std::string* report) override
    {
        return CmdLoadVariables(-1, f, report, nullptr);
    }
    void ShowVariablesReport(const std::string&) override {}
    void OpenManagerAt(uint32_t) override {}
    void ButtonsChanged() override {}
    void SetLayerNames(const uint8_t*) override {}

    DataSetStore store;
    QuietHost host;
    // Built from store and host, so it must stay declared after both: members are constructed in
    // the order of their declaration.
    DataImporter importer{store, host};
    ProjectState state;
    std::vector<ProjectWindowRecord> windows;
    UserButtonSet buttons;
};

// The peak resident set of the process starts again from the current one.
void ResetPeakMemory()
{
    // Writing 5 makes Linux set VmHWM back to the current resident size. The temporary stream
    // closes at the end of the statement, so the value is written out before anyone reads the
    // peak.
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Megabytes of the largest resident set since the last reset.
double PeakMegabytesSinceReset()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    double kilobytes = 0;
    // Goes through the file word by word; the word after the key is the peak in kB, so 204800
    // gives 200 MB. Without that key the answer is 0.
    while (status >> key)
        if (key == "VmHWM:") {
            status >> kilobytes;
            break;
        }
    return kilobytes / 1024.0;
}

// Both loads start as in a fresh program: the freed blocks of the workspace
// built for the file leave the resident set, so each load's memory is new
// to the process. Counts the file's size; answers the resident set now.
double StartFromFreshMemory(benchmark::State& state, const std::string& path)
{
    // Opened at its end, so that tellg gives the size in bytes.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    state.counters["FileMB"] = static_cast<double>(file.tellg()) / (1 << 20);
    // The trim must come before the reset: otherwise the new peak would start with the freed
    // blocks still in it.
    malloc_trim(0);
    ResetPeakMemory();
    // Straight after the reset the peak equals the current resident set, which makes it the
    // baseline for ReportPeak.
    return PeakMegabytesSinceReset();
}

// Needs the value StartFromFreshMemory returned, with no other reset in between. The peak covers
// all iterations of the loop, not just the last.
void ReportPeak(benchmark::State& state, double before)
{
    state.counters["PeakMB"] = PeakMegabytesSinceReset();
    state.counters["PeakAboveStartMB"] = PeakMegabytesSinceReset() - before;
}

// An unset or empty TMPDIR falls back to /tmp. The process id keeps runs at the same time apart:
// process 4711 saves to /tmp/orv_bench_4711_save.qpr.
std::string TempName(const char* name)
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/orv_bench_" + std::to_string(getpid()) + "_" + name;
}

std::unique_ptr<BenchWorkspace> MakeWorkspace(int sets, int64_t values)
{
    auto ws = std::make_unique<BenchWorkspace>();
    for (int n = 0; n < sets; ++n) {
        (void)ws->store.EnsureSet(n);
        QuelmoData* set = ws->store.GetSet(static_cast<uint32_t>(n));
        set->Y.Init1D(ArryElemType::Double, static_cast<uint32_t>(values));
        auto* v = reinterpret_cast<double*>(set->Y.Elem1D(0));
        for (int64_t i = 0; i < values; ++i)
            v[i] = static_cast<double>(i % 977) * 0.25 + n;
    }
    for (int k = 0; k < 10; ++k) {
        ProjectWindowRecord r;
        r.kind = static_cast<uint16_t>(k % 2);
        r.idOffset = static_cast<uint16_t>(k);
        ws->windows.push_back(r);
    }
    return ws;
}

// The calls answer null on success, and the chain stops at the first failure, so Close(true) is
// reached only after the whole project was written.
bool SaveTo(const std::string& path, BenchWorkspace& ws)
{
    xdfile f;
    return !f.Create(path.c_str(), kProjectFileKind, "", 1) && !WriteProject(f, ws, true, nullptr) && !f.Close(true);
}

// Writes just the Y arrays, in the order of the sets and without project records, so the gap to
// SaveTo is the cost of the project format. ReadArrays relies on this order when it asks for
// arrays 0 to sets - 1.
bool WriteArraysTo(const std::string& path, BenchWorkspace& ws)
{
    xdfile f;
    bool failed = f.Create(path.c_str(), 0, "", 1) != nullptr;
    for (uint32_t n = 0; n < ws.store.SetCount() && !failed; ++n)
        failed = f.WriteArray(ws.store.GetSet(n)->Y, 0, 0) != nullptr;
    return !failed && !f.Close(true);
}

void SaveProject(benchmark::State& state)
{
    // Built once outside the timed loop; each iteration writes the same workspace to the same path
    // again.
    auto ws = MakeWorkspace(static_cast<int>(state.range(0)), state.range(1));
    const std::string path = TempName("save.qpr");
    for (auto _ : state)
        if (!SaveTo(path, *ws))
            state.SkipWithError("save failed");
    std::remove(path.c_str());
}

void WriteArrays(benchmark::State& state)
{
    auto ws = MakeWorkspace(static_cast<int>(state.range(0)), state.range(1));
    const std::string path = TempName("arrays.xdf");
    for (auto _ : state)
        if (!WriteArraysTo(path, *ws))
            state.SkipWithError("write failed");
    std::remove(path.c_str());
}

void LoadProject(benchmark::State& state)
{
    auto ws = MakeWorkspace(static_cast<int>(state.range(0)), state.range(1));
    const std::string path = TempName("load.qpr");
    if (!SaveTo(path, *ws))
        state.SkipWithError("save failed");
    // Must come before StartFromFreshMemory, whose trim can give back only memory that is already
    // free.
    ws.reset();
    const double before = StartFromFreshMemory(state, path);
    for (auto _ : state) {
        // Workspace and file are new in each iteration, so the time includes their destruction.
        BenchWorkspace target;
        xdfile f;
        if (f.Open(path.c_str(), 0) || ReadProject(f, target).error)
            state.SkipWithError("load failed");
        (void)f.Close(false);
    }
    ReportPeak(state, before);
    std::remove(path.c_str());
}

void ReadArrays(benchmark::State& state)
{
    const int sets = static_cast<int>(state.range(0));
    auto ws = MakeWorkspace(sets, state.range(1));
    const std::string path = TempName("read.xdf");
    if (!WriteArraysTo(path, *ws))
        state.SkipWithError("write failed");
    ws.reset();
    const double before = StartFromFreshMemory(state, path);
    for (auto _ : state) {
        xdfile f;
        if (f.Open(path.c_str(), 0))
            state.SkipWithError("open failed");
        // Holds the arrays until the iteration ends, so that the peak covers all sets at once, as
        // it does when LoadProject keeps them in its store.
        std::vector<std::unique_ptr<Arry>> arrays;
        for (int n = 0; n < sets; ++n) {
            Arry* a = nullptr;
            if (f.ReadArray(n, a, 1, -1)) {
                state.SkipWithError("read failed");
                break;
            }
            // The unique_ptr takes over the array that ReadArray handed out and deletes it with
            // the vector.
            arrays.emplace_back(a);
        }
        (void)f.Close(false);
    }
    ReportPeak(state, before);
    std::remove(path.c_str());
}

// A project just under 1 MB whose header claims 2^31 - 1 sets and whose set
// records name numbers that leap by 2999: it loads as far as the file backs
// it or is refused. Arguments: sets, doubles per set.
void LoadDamagedProject(benchmark::State& state)
{
    auto ws = MakeWorkspace(static_cast<int>(state.range(0)), state.range(1));
    const std::string path = TempName("damaged.qpr");
    if (!SaveTo(path, *ws))
        state.SkipWithError("save failed");
    ws.reset();
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    {
        // The probe only serves to find the records; its block ends before the timed loop attaches
        // the same bytes.
        XtdMemFile probe;
        if (probe.AttachForeign(bytes.data(), bytes.size()))
            state.SkipWithError("no project");
        const uint32_t header = probe.GetEntry(static_cast<uint32_t>(probe.FindEntry(0, XdfProject))).offset;
        // Overwrites two 32-bit fields inside the header record, 4 and 8 bytes from its start, so
        // the file keeps its size and its entry offsets stay valid.
        PutI32LE(&bytes[header + 4], INT32_MAX);
        PutI32LE(&bytes[header + 8], INT32_MAX);
        int32_t number = 0;
        // LastEntry is itself a valid index, hence <=. The set records get the numbers 0, 2999,
        // 5998 and so on; with 880 sets the last is 879 * 2999 = 2636121.
        for (uint32_t i = 0; i <= probe.LastEntry(); ++i)
            if (probe.GetEntryType(i) == XdfStoreSet) {
                PutI32LE(&bytes[probe.GetEntry(i).offset + 4], number);
                number += 2999;
            }
    }
    state.counters["FileMB"] = static_cast<double>(bytes.size()) / (1 << 20);
    for (auto _ : state) {
        XtdMemFile f;
        BenchWorkspace target;
        if (f.AttachForeign(bytes.data(), bytes.size()))
            state.SkipWithError("no project");
        (void)ReadProject(f, target);
        // Shows how far the load got. The result of ReadProject is ignored, since a refusal is as
        // valid an outcome here as a partial load.
        state.counters["Sets"] = static_cast<double>(target.store.SetCount());
    }
    std::remove(path.c_str());
}

}  // namespace

// 100 sets of 1000000 doubles make 800 MB of values per file. Wall-clock time is used so that
// waiting for the disk counts too.
BENCHMARK(SaveProject)->Args({100, 1000000})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WriteArrays)->Args({100, 1000000})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LoadProject)->Args({100, 1000000})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReadArrays)->Args({100, 1000000})->Unit(benchmark::kMillisecond)->UseRealTime();
// The values take 880 * 100 * 8 = 704000 bytes; the rest of the file is records around them.
BENCHMARK(LoadDamagedProject)->Args({880, 100})->Unit(benchmark::kMillisecond)->UseRealTime();
