// The side work of the chunked loops (see ParallelChunks.h).
#include "base/ParallelChunks.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

// The offer of each thread; only the thread that made it takes it.
thread_local SideWork* offered = nullptr;
// The loops of the side work this thread runs.
thread_local SideLoops* sideLoops = nullptr;

// The processor a member of a loop's team was kept to, so that it is not
// asked again at each loop (-1: none, or the thread's own set).
thread_local int keptCpu = -1;

// A member already asked for short turns (its turns stay short: the team's
// threads serve only the program's loops).
thread_local bool shortTurns = false;

// The kernel's scheduling attributes (sched_setattr(2)); glibc has no
// wrapper.
struct SchedAttr {
    uint32_t size;
    uint32_t policy;
    uint64_t flags;
    int32_t nice;
    uint32_t priority;
    uint64_t runtime, deadline, period;
    uint32_t utilMin, utilMax;
};

bool GetAttr(SchedAttr& a)
{
    a = SchedAttr{};
#ifdef SYS_sched_getattr
    return syscall(SYS_sched_getattr, 0, &a, unsigned(sizeof a), 0u) == 0;
#else
    return false;
#endif
}

// Sets the turn of the calling thread, whose attributes are a.
bool SetTurn(SchedAttr a, uint64_t ns)
{
#ifdef SYS_sched_setattr
    if (a.policy != SCHED_OTHER)
        return false;
    a.size = sizeof a;
    a.flags = 0; // the nice value is kept, no utilisation limit is set
    a.runtime = ns;
    return syscall(SYS_sched_setattr, 0, &a, 0u) == 0;
#else
    (void)a;
    (void)ns;
    return false;
#endif
}

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

MemberCpus::MemberCpus()
{
    CPU_ZERO(&own_);
    if (sched_getaffinity(0, sizeof own_, &own_) == 0)
        count_ = CPU_COUNT(&own_);
}

int64_t ThreadTurnNs()
{
    SchedAttr a;
    return GetAttr(a) ? int64_t(a.runtime) : -1;
}

bool SetThreadTurnNs(uint64_t ns)
{
    SchedAttr a;
    return GetAttr(a) && SetTurn(a, ns);
}

MemberCpus::~MemberCpus()
{
    if (turnSet_)
        SetThreadTurnNs(ownTurn_);
    if (!moved_)
        return;
    pthread_setaffinity_np(pthread_self(), sizeof own_, &own_);
    keptCpu = -1;
}

int MemberCpus::CpuOf(int slot, int members) const
{
    if (count_ < 2 || members < count_ || slot < 0)
        return -1;
    int k = slot % count_;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &own_) && k-- == 0)
            return c;
    return -1;
}

void MemberCpus::Keep(int slot, int members)
{
    const int cpu = CpuOf(slot, members);
    if (cpu < 0) {
        // A member kept by an earlier loop runs where the caller may again.
        if (slot > 0 && keptCpu >= 0 && count_ > 0 &&
            pthread_setaffinity_np(pthread_self(), sizeof own_, &own_) == 0)
            keptCpu = -1;
        return;
    }
    if (slot == 0) {
        if (SchedAttr a; GetAttr(a) && a.runtime != kTurnNs && SetTurn(a, kTurnNs)) {
            turnSet_ = true;
            ownTurn_ = a.runtime;
        }
    } else if (!shortTurns) {
        shortTurns = true;
        SetThreadTurnNs(kTurnNs);
    }
    if (slot > 0 && cpu == keptCpu)
        return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    if (pthread_setaffinity_np(pthread_self(), sizeof one, &one) != 0)
        return;
    keptCpu = cpu;
    if (slot == 0)
        moved_ = true;
}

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

void SideWork::RunInTeam(SideLoops& loops)
{
    // Regions of the work run on this member alone: a team nested below it
    // would start threads of its own for each one. Its chunked loops go to
    // the members done with theirs.
    omp_set_num_threads(1);
    sideLoops = &loops;
    start_ = Now();
    try {
        work_();
    } catch (...) {
        failure_ = std::current_exception();
    }
    end_ = Now();
    sideLoops = nullptr;
    ran_ = true;
    loops.Finish();
}

struct SideLoops::Loop {
    int64_t count = 0;
    const std::function<uint64_t(int64_t)>* run = nullptr;
    std::atomic<int64_t> next{0}, finished{0};
    std::atomic<uint64_t> total{0};
    std::atomic<bool> failed{false};
    std::exception_ptr failure;
};

SideLoops* SideLoops::OfThisThread()
{
    return sideLoops;
}

void SideLoops::RunChunks(Loop& loop)
{
    for (int64_t i; (i = loop.next.fetch_add(1)) < loop.count;) {
        try {
            loop.total.fetch_add((*loop.run)(i), std::memory_order_relaxed);
        } catch (...) {
            if (!loop.failed.exchange(true))
                loop.failure = std::current_exception();
        }
        loop.finished.fetch_add(1, std::memory_order_release);
    }
}

uint64_t SideLoops::Share(int64_t count, const std::function<uint64_t(int64_t)>& run)
{
    Loop loop;
    loop.count = count;
    loop.run = &run;
    loop_.store(&loop);
    epoch_.fetch_add(1);
    epoch_.notify_all();
    // The chunks here do not share loops of their own again.
    sideLoops = nullptr;
    RunChunks(loop);
    sideLoops = this;
    while (loop.finished.load(std::memory_order_acquire) < count)
        std::this_thread::yield();
    // Withdrawn: a member counted as joining may still look at it.
    loop_.store(nullptr);
    while (joiners_.load() != 0)
        std::this_thread::yield();
    if (loop.failure)
        std::rethrow_exception(loop.failure);
    return loop.total.load(std::memory_order_relaxed);
}

void SideLoops::Help()
{
    for (;;) {
        const uint32_t epoch = epoch_.load();
        if (done_.load())
            return;
        joiners_.fetch_add(1);
        if (Loop* loop = loop_.load())
            RunChunks(*loop);
        joiners_.fetch_sub(1);
        // Until the next loop or the end of the work.
        epoch_.wait(epoch);
    }
}

void SideLoops::Finish()
{
    done_.store(true);
    epoch_.fetch_add(1);
    epoch_.notify_all();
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
