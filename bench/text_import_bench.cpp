// The text import of tables: about 100 MB of three columns (a file in the
// page cache) read by the column reader, with decimal point and with decimal
// comma, beside a plain strtod loop over the same bytes; the growth of the
// peak resident memory of one import against the size of its arrays; and
// 10^7 raw values through the binary import beside a 1 MB-block read loop.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "base/Arry.h"
#include "bench/BenchMemory.h"
#include <cstring>
#include <fcntl.h>
#include <vector>

#include "data/AsciiFile.h"
#include "data/DataLoader.h"
#include "data/DataSetStore.h"
#include "data/FileIo.h"
#include "data/TextImportSettings.h"

namespace {

// Generates large input files in /tmp on first use, then times the importers and the plain loops
// on them. TableFile and BinaryFile write one file per variant, note its path in GeneratedFiles
// for removal at exit and return the stored path on later calls. The benchmarks fetch the path
// before their timed loop, so writing is not measured. ImportTable takes the text route through
// AsciiFile and TextImportSettings, BM_ImportBinary the binary one through DataLoader into a
// DataSetStore.
constexpr size_t kTargetBytes = 100u * 1000u * 1000u;

// The generated files go when the program ends (they are large).
std::vector<std::string>& GeneratedFiles()
{
    static std::vector<std::string> files;
    // The list is constructed before the handler is registered. Exit runs these in reverse order,
    // so the handler still finds the list alive; swapping the two statics would let it read a
    // destroyed vector.
    static const bool registered = [] {
        std::atexit([] {
            for (const std::string& f : GeneratedFiles())
                std::remove(f.c_str());
        });
        return true;
    }();
    (void)registered;
    return files;
}

// The table with decimal point (comma: decimal comma and ';').
const std::string& TableFile(bool comma)
{
    static std::string paths[2];
    std::string& path = paths[comma ? 1 : 0];
    if (!path.empty())
        return path;
    path = "/tmp/orvanex-text-import-bench-" + std::to_string(::getpid()) + (comma ? "-comma.txt" : ".txt");
    GeneratedFiles().push_back(path);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // The same seed for both variants gives them the same numbers and, with one-character
    // separators, the same length.
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> value(-1000.0, 1000.0);
    char line[128];
    size_t written = 0;
    // Ends with the first row that brings the total to 100,000,000 bytes or more, so the file
    // overshoots by less than a line.
    for (uint64_t i = 0; written < kTargetBytes; ++i) {
        int n = std::snprintf(line, sizeof line, "%.6f%c%.9g%c%.12g\n", double(i) * 0.001, comma ? ';' : '\t',
                              value(rng), comma ? ';' : '\t', value(rng) * 1e-3);
        // Every point can be swapped because the fields are parted by ';' here: row 1500 starts
        // with 1.500000; and becomes 1,500000; in the file.
        if (comma)
            for (int k = 0; k < n; ++k)
                if (line[k] == '.')
                    line[k] = ',';
        std::fwrite(line, 1, size_t(n), f);
        written += size_t(n);
    }
    std::fclose(f);
    return path;
}

std::string ReadAll(const std::string& path)
{
    std::string bytes;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    char block[1 << 16];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0)
        bytes.append(block, n);
    std::fclose(f);
    return bytes;
}

double FileBytes(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 ? double(st.st_size) : 0.0;
}

void SetRate(benchmark::State& state, double bytes)
{
    state.counters["MB/s"] = benchmark::Counter(double(state.iterations()) * bytes / 1e6, benchmark::Counter::kIsRate);
}

// Reads the three columns; the number of rows.
uint32_t ImportTable(const std::string& path, bool comma, Arry* arrays[3])
{
    AsciiFile reader;
    if (reader.Open(path.c_str(), 0))
        return 0;
    reader.SetDecimalPoint(comma ? ',' : '.');
    // A non-empty result counts as failure. The decimal character has to be set before this call,
    // since the fields are parsed here.
    if (!TextImportSettings::ReadColumns(reader, 1, 2, 2, arrays, nullptr).empty())
        return 0;
    return arrays[0]->IsEmpty() ? 0 : arrays[0]->GetSize1D();
}

// Growth of the peak resident memory during one import, in units of the
// arrays' size (run first, while the process is small).
void BM_PeakMemoryOfOneImport(benchmark::State& state)
{
    const std::string& path = TableFile(false);
    for (auto _ : state) {
        const double before = PeakMegabytes();
        Arry x, y1, y2;
        Arry* arrays[3] = {&x, &y1, &y2};
        const uint32_t rows = ImportTable(path, false, arrays);
        const double grown = PeakMegabytes() - before;
        const double arraysMb = 3.0 * rows * sizeof(double) / (1024.0 * 1024.0);
        state.counters["rows"] = rows;
        state.counters["arrays_MB"] = arraysMb;
        state.counters["peak_growth_MB"] = grown;
        // A failed import gives 0 rows and so a size of 0, which must not become the divisor.
        state.counters["growth_per_array_size"] = arraysMb > 0 ? grown / arraysMb : 0;
    }
}
// Limited to one iteration because a peak stays once it is reached: a second import of the same
// size would show little growth.
BENCHMARK(BM_PeakMemoryOfOneImport)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_TextColumns(benchmark::State& state)
{
    const bool comma = state.range(0) != 0;
    const std::string& path = TableFile(comma);
    const auto bytes = FileBytes(path);
    for (auto _ : state) {
        Arry x, y1, y2;
        Arry* arrays[3] = {&x, &y1, &y2};
        if (ImportTable(path, comma, arrays) == 0) {
            state.SkipWithError("import failed");
            break;
        }
    }
    SetRate(state, bytes);
}
BENCHMARK(BM_TextColumns)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The yardstick: strtod over the same bytes, fields split by hand.
void BM_StrtodLoop(benchmark::State& state)
{
    const std::string& path = TableFile(false);
    for (auto _ : state) {
        // Reading the file is part of the timed pass, as it is for the importer; the string's
        // closing null byte stops both strtod and the loop.
        const std::string text = ReadAll(path);
        const char* p = text.c_str();
        double sum = 0;
        while (*p) {
            char* end = nullptr;
            sum += std::strtod(p, &end);
            // strtod itself skips the tabs and line ends before a number. At the last line end it
            // converts nothing and leaves end at p, so the step of one character is what brings
            // the loop to the null byte.
            p = end == p ? p + 1 : end;
        }
        benchmark::DoNotOptimize(sum);
    }
    SetRate(state, FileBytes(path));
}
BENCHMARK(BM_StrtodLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr uint32_t kBinaryValues = 10000000;

// 10^7 doubles, and as many floats each followed by a 4-byte gap.
const std::string& BinaryFile(bool floatsWithGap)
{
    static std::string paths[2];
    std::string& path = paths[floatsWithGap ? 1 : 0];
    if (!path.empty())
        return path;
    path = "/tmp/orvanex-binary-import-bench-" + std::to_string(::getpid()) + (floatsWithGap ? "-f.bin" : ".bin");
    GeneratedFiles().push_back(path);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // The size is a multiple of 8, so the test for a full block is met exactly after 131,072
    // values.
    std::vector<uint8_t> block(1 << 20);
    size_t at = 0;
    for (uint32_t i = 0; i < kBinaryValues; ++i) {
        if (floatsWithGap) {
            // i stays below 2^24, so float(i) is exact. Value and gap fill 8 bytes like a double,
            // which makes both files 80,000,000 bytes long.
            const float v = float(i) * 0.5f;
            std::memcpy(block.data() + at, &v, 4);
            std::memset(block.data() + at + 4, 0, 4);
        } else {
            const double v = double(i) * 0.25;
            std::memcpy(block.data() + at, &v, 8);
        }
        at += 8;
        if (at == block.size()) {
            std::fwrite(block.data(), 1, at, f);
            at = 0;
        }
    }
    // Writes the remainder: 76 full blocks hold 9,961,472 values and 38,528 are left.
    std::fwrite(block.data(), 1, at, f);
    std::fclose(f);
    return path;
}

// Answers nothing: the binary format is given, no question is asked.
class QuietHost : public ImportHost, public TextImportUi {
public:
    int32_t AskIndex(const char*, const char*, int32_t, int32_t, const char*, bool*) override { return -1; }
    int AskYesNoCancel(const char*, const char*) override { return kAnswerYes; }
    bool AskYesNo(const char*, const char*) override { return true; }
    // Errors are dropped here; BM_ImportBinary learns of a failure through request.Failed() and
    // the element count.
    void ShowError(const char*, const char*) override {}
    void FileError(const char*, const char*, const char*) override {}
    bool RunDialog(TextImportSettings&) override { return true; }
    void ShowMessage(const char*, const char*) override {}
};

void BM_ImportBinary(benchmark::State& state)
{
    const bool floats = state.range(0) != 0;
    const std::string& path = BinaryFile(floats);
    for (auto _ : state) {
        DataSetStore store;
        (void)store.InsertSets(0, 1);
        QuietHost host;
        DataLoader loader(store, host, host);
        int handle = 0;
        if (OpenFileHandle(path.c_str(), 0, &handle)) {
            state.SkipWithError("open failed");
            break;
        }
        BinImportFormat format;
        // The gap of 4 steps over the zero bytes behind each float. The type goes in complemented,
        // so a code n is passed as -n - 1.
        format.elements = {0, floats ? 4 : 0, -1, ~int32_t(floats ? BinFloat : BinDouble)};
        ImportRequest request;
        request.target = 0;
        request.importFlags = kImportOverwrite;
        loader.ImportBinary(handle, request, &format);
        ::close(handle);
        // The count also catches an import that ends early without reporting failure. The handle
        // is already closed here, so leaving the loop doesn't leak it.
        if (request.Failed() || store.GetSet(0)->Y.GetElemCount() != kBinaryValues) {
            state.SkipWithError("import failed");
            break;
        }
    }
    state.counters["values/s"] = benchmark::Counter(double(state.iterations()) * kBinaryValues,
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ImportBinary)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The yardstick: 1 MB blocks read and converted into doubles.
void BM_BlockReadLoop(benchmark::State& state)
{
    const bool floats = state.range(0) != 0;
    const std::string& path = BinaryFile(floats);
    std::vector<uint8_t> block(1 << 20);
    for (auto _ : state) {
        // Allocated anew in each pass, so the yardstick pays for its result memory too, as the
        // importer does with its fresh store.
        std::vector<double> out(kBinaryValues);
        const int fd = ::open(path.c_str(), O_RDONLY);
        size_t n = 0;
        ssize_t got;
        while ((got = ::read(fd, block.data(), block.size())) > 0) {
            for (ssize_t at = 0; at + 8 <= got; at += 8) {
                if (floats) {
                    float v;
                    std::memcpy(&v, block.data() + at, 4);
                    // Widens the float; the 4 bytes after it are the gap and are passed over by
                    // the step of 8.
                    out[n++] = v;
                } else {
                    std::memcpy(&out[n++], block.data() + at, 8);
                }
            }
        }
        ::close(fd);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["values/s"] = benchmark::Counter(double(state.iterations()) * kBinaryValues,
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BlockReadLoop)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
