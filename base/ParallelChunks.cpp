// The side work of the chunked loops (see ParallelChunks.h).
#include "base/ParallelChunks.h"

#include <chrono>

namespace {

// The offer of each thread; only the thread that made it takes it.
thread_local SideWork* offered = nullptr;

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

SideWork::SideWork(std::function<void()> work) : work_(std::move(work))
{
    if (!offered)
        offered = this;
}

SideWork::~SideWork()
{
    if (offered == this)
        offered = nullptr;
}

SideWork* SideWork::Take()
{
    SideWork* side = offered;
    offered = nullptr;
    return side;
}

void SideWork::RunInTeam()
{
    // Loops of the work run on this member alone: a team nested below it
    // would start threads of its own for each loop.
    omp_set_num_threads(1);
    start_ = Now();
    try {
        work_();
    } catch (...) {
        failure_ = std::current_exception();
    }
    end_ = Now();
    ran_ = true;
}

void SideWork::NoteChunksDone()
{
    const int64_t t = int64_t(Now() * 1e9);
    int64_t seen = chunksDone_.load(std::memory_order_relaxed);
    while (t > seen && !chunksDone_.compare_exchange_weak(seen, t, std::memory_order_relaxed))
        ;
}

void SideWork::NoteLoopEnd()
{
    loopEnd_ = Now();
}

double SideWork::HeldSeconds() const
{
    const int64_t done = chunksDone_.load(std::memory_order_relaxed);
    if (!ran_ || done == 0)
        return 0.0;
    const double held = loopEnd_ - double(done) * 1e-9;
    return held > 0.0 ? held : 0.0;
}

void SideWork::Settle()
{
    if (offered == this)
        offered = nullptr;
    if (!ran_) {
        ran_ = true;
        start_ = end_ = Now();
        work_();
        end_ = Now();
        return;
    }
    if (failure_)
        std::rethrow_exception(failure_);
}
