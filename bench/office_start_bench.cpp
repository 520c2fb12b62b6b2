// The office's start as the first transfer meets it: on a new profile (the
// office fills it), on the profile kept from an earlier start, and the
// first transfer after the office crashed (a new office started). Each
// starts a headless office on a profile in a temporary folder.
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bench/BenchOffice.h"
#include "platform/QtOfficeProcess.h"

namespace {

// A new workbook opened and closed: the first transfer's first call.
bool OpenBook(OpenOfficeCalc& calc)
{
    if (!calc.Start("", 0, 0))
        return false;
    calc.Close();
    return true;
}

void BM_OfficeStartOnNewProfile(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        BenchOffice bench("start-new-bench");
        state.ResumeTiming();
        if (!bench.calc || !OpenBook(*bench.calc)) {
            state.SkipWithError("the office did not start");
            return;
        }
        state.PauseTiming();
        bench.office->Shutdown();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OfficeStartOnNewProfile)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_OfficeStartOnKeptProfile(benchmark::State& state)
{
    BenchOffice bench("start-kept-bench");
    if (!bench.calc || !OpenBook(*bench.calc)) {
        state.SkipWithError("the office did not start");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        bench.calc->Release();
        bench.office->Shutdown();
        state.ResumeTiming();
        if (!OpenBook(*bench.calc)) {
            state.SkipWithError("the office did not start again");
            return;
        }
    }
}
BENCHMARK(BM_OfficeStartOnKeptProfile)->Unit(benchmark::kMillisecond)->Iterations(3);

// The real office (soffice.bin) of the process group killed without a wait.
void CrashOffice(long long group)
{
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return;
    while (dirent* e = ::readdir(proc)) {
        const std::string name = e->d_name;
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat("/proc/" + name + "/stat");
        std::string text;
        if (!std::getline(stat, text) || text.find("(soffice.bin)") == std::string::npos)
            continue;
        std::istringstream rest(text.substr(text.rfind(')') + 2));
        std::string st;
        long long ppid = 0, pgrp = 0;
        rest >> st >> ppid >> pgrp;
        if (pgrp == group)
            ::kill(static_cast<pid_t>(std::stoll(name)), SIGKILL);
    }
    ::closedir(proc);
}

void BM_FirstTransferAfterACrash(benchmark::State& state)
{
    BenchOffice bench("start-crash-bench");
    if (!bench.calc || !OpenBook(*bench.calc)) {
        state.SkipWithError("the office did not start");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        CrashOffice(bench.office->Process().Group());
        state.ResumeTiming();
        if (!OpenBook(*bench.calc)) {
            state.SkipWithError("no office after the crash");
            return;
        }
    }
}
BENCHMARK(BM_FirstTransferAfterACrash)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
