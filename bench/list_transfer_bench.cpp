// Moving a list's files between file systems: the transfer job (with the
// rename forced to fail as across devices, so that every file is copied
// through its flushed temporary file and then deleted) against a plain read,
// write and fsync of the same files in the same run. Files of 20 MB under
// $TMPDIR (or /tmp); the argument is their number.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/SteppedJob.h"
#include "imagedoc/FileTransferJob.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kFileBytes = 20u << 20;

std::string Root()
{
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/orvanex-transfer-bench-" + std::to_string(::getpid());
}

// n files of 20 MB in <root>/src; <root>/dst empty.
std::vector<std::string> MakeSources(const std::string& root, int n)
{
    fs::remove_all(root);
    fs::create_directories(root + "/src");
    fs::create_directories(root + "/dst");
    std::vector<char> block(kFileBytes);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<char>(i * 131);
    std::vector<std::string> files;
    for (int k = 0; k < n; ++k) {
        files.push_back(root + "/src/frame" + std::to_string(k) + ".fits");
        const int fd = ::open(files.back().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size()))
            std::abort();
        ::close(fd);
    }
    return files;
}

// The reference: read each file, write it to the target folder, fsync.
void PlainCopy(const std::vector<std::string>& files, const std::string& dst)
{
    std::vector<char> buffer(8u << 20);
    for (const std::string& f : files) {
        const int in = ::open(f.c_str(), O_RDONLY);
        const std::string target = dst + "/" + fs::path(f).filename().string();
        const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        for (ssize_t got; (got = ::read(in, buffer.data(), buffer.size())) > 0;)
            if (::write(out, buffer.data(), static_cast<size_t>(got)) != got)
                std::abort();
        ::fsync(out);
        ::close(out);
        ::close(in);
    }
}

void BM_PlainReadWriteFsync(benchmark::State& state)
{
    const std::string root = Root();
    const std::vector<std::string> files = MakeSources(root, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        PlainCopy(files, root + "/dst");
        state.PauseTiming();
        fs::remove_all(root + "/dst");
        fs::create_directories(root + "/dst");
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0) * kFileBytes);
    fs::remove_all(root);
}
BENCHMARK(BM_PlainReadWriteFsync)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MoveAcrossDevices(benchmark::State& state)
{
    const std::string root = Root();
    for (auto _ : state) {
        state.PauseTiming();
        const std::vector<std::string> files = MakeSources(root, static_cast<int>(state.range(0)));
        FileTransferJob job(files, root + "/dst", true, nullptr);
        job.ForceCrossDevice(true);
        state.ResumeTiming();
        if (RunJobLoop(job) != StepFinished || job.Done().size() != files.size())
            state.SkipWithError("transfer failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0) * kFileBytes);
    fs::remove_all(root);
}
BENCHMARK(BM_MoveAcrossDevices)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
