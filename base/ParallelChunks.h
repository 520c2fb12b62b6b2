// Loops of the hot kernels over the program's one team of threads: a loop
// is one top-level parallel region whose members take numbered chunks from a
// shared counter until none are left, so a member held up by the machine's
// other work delays only the chunk it holds, and the threads of the team are
// the same from region to region (only a top-level team is kept by the
// OpenMP runtime between regions; a team nested below another is started
// and ended again each time).
//
// A team with a member for each processor its loop's caller may run on
// keeps each member on a processor of its own. Left to the system, a member
// woken for the next loop tends to wait behind another member on one core
// while another program's thread keeps a core of its own, so on a busy
// machine such a team got less than its share of the cores. A smaller team
// is left to the system, which has idle processors to put it on. The
// members of such a team also ask the system for short turns (0.3 ms): a
// member woken for a loop on a processor where another program's thread
// runs gets its turn at once, not after that thread's turn of about 3 ms,
// and every loop waits for its last member. The caller's own turns are
// short only for the loop's duration.
//
// A job may hand one piece of side work (its next frame's read) to the next
// such loop of its thread: one member of that loop's team runs it first while
// the others start on the chunks. So a frame's kernel and the next frame's
// read share one region. The side work's own chunked loops are open to the
// loop's other members once their chunks are done (SideLoops): a read that
// outlasts the kernel is finished by the whole team, not by one member while
// the others wait.
#pragma once

#include <omp.h>
#include <sched.h>

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <type_traits>

class SideWork;

// The processors of the members of a loop whose team has a member for
// each processor its caller may run on: member k keeps to the k-th of them
// (counted round) from this loop on, the caller itself to the first until
// the loop ends, when it gets its own set back. The members of a smaller
// team run where the caller may.
class MemberCpus {
public:
    // The processors the calling thread may run on now.
    MemberCpus();
    // Gives the caller its set back when it was kept to one processor.
    ~MemberCpus();
    MemberCpus(const MemberCpus&) = delete;
    MemberCpus& operator=(const MemberCpus&) = delete;

    // Puts the calling member of the loop's team (slot of members) where
    // it runs; nothing when the caller may run on one processor only or
    // the system refuses.
    void Keep(int slot, int members);
    // The processor of slot in a team of members (-1: none of its own).
    int CpuOf(int slot, int members) const;

    // The turns a kept member asks for, in nanoseconds.
    static constexpr uint64_t kTurnNs = 300000;

private:
    cpu_set_t own_;
    int count_ = 0;
    bool moved_ = false;
    // The caller's turn before the loop, when the loop shortened it.
    bool turnSet_ = false;
    uint64_t ownTurn_ = 0;
};

// The turn length the system gives the calling thread (nanoseconds), or -1
// where it does not say.
int64_t ThreadTurnNs();
// Asks for turns of ns nanoseconds (0: the system's own) for the calling
// thread, when it runs under the ordinary policy; false where the system
// refuses or has no such request.
bool SetThreadTurnNs(uint64_t ns);

// The chunked loops of a side work running on a member of a loop's team,
// shared with the team's other members.
class SideLoops {
public:
    SideLoops() = default;
    SideLoops(const SideLoops&) = delete;
    SideLoops& operator=(const SideLoops&) = delete;

    // The loops of the side work running on this thread (null elsewhere,
    // and inside a chunk of such a loop).
    static SideLoops* OfThisThread();
    // Runs run(i) for every i in [0, count) here and on the members that
    // join; the sum of what it returns. Rethrows what a chunk threw.
    uint64_t Share(int64_t count, const std::function<uint64_t(int64_t)>& run);
    // Takes chunks of the side work's loops until the work is done.
    void Help();

private:
    friend class SideWork;
    struct Loop;
    void RunChunks(Loop& loop);
    // Marks the side work done and wakes the members waiting in Help.
    void Finish();

    std::atomic<Loop*> loop_{nullptr};
    std::atomic<int> joiners_{0};
    std::atomic<uint32_t> epoch_{0};
    std::atomic<bool> done_{false};
};

class SideWork {
public:
    // Offers work to the next ForChunks this thread starts (replacing no
    // other offer: offers do not nest).
    explicit SideWork(std::function<void()> work);
    ~SideWork();
    SideWork(const SideWork&) = delete;
    SideWork& operator=(const SideWork&) = delete;

    // Runs the work on this thread unless a loop ran it; rethrows what the
    // work threw.
    void Settle();
    bool Ran() const { return ran_; }
    // After a loop ran it: the seconds the work took, and the seconds the
    // loop held its caller after its last chunk was done (waiting for the
    // work, or for members that came late).
    double Seconds() const { return end_ - start_; }
    double HeldSeconds() const;

    // The offer of this thread, withdrawn (null when there is none).
    static SideWork* Take();
    // Runs the work on the calling member with nested regions of one thread;
    // its chunked loops are shared through loops.
    void RunInTeam(SideLoops& loops);
    // Notes the time a member that did chunks found none left, and the end
    // of the loop.
    void NoteChunksDone();
    void NoteLoopEnd();

private:
    std::function<void()> work_;
    std::exception_ptr failure_;
    bool ran_ = false;
    double start_ = 0.0, end_ = 0.0, loopEnd_ = 0.0;
    std::atomic<int64_t> chunksDone_{0}; // nanoseconds, the latest member
};

// The number of slots a loop of ForSlotChunks started on this thread hands
// out: each member of its team has one of its own.
inline int ChunkSlots()
{
    const int threads = omp_get_max_threads();
    return threads > 1 ? threads : 1;
}

// Calls body(i, slot) for every i in [0, count) over the team (on this
// thread alone unless parallel, or when a side work is offered and count >
// 0), each member taking the next index when done with its last; slot is
// the member's own, below ChunkSlots(), so a member may add into a share of
// its own that the caller joins after the loop. The sum of what body
// returns (nothing for a body without a result); each index is done once,
// on some member, so results that each index writes for itself do not
// depend on the number of threads.
template <class Body>
uint64_t ForSlotChunks(int64_t count, bool parallel, Body&& body)
{
    constexpr bool counts = !std::is_void_v<std::invoke_result_t<Body&, int64_t, int>>;
    auto one = [&](int64_t i, int slot) -> uint64_t {
        if constexpr (counts)
            return uint64_t(body(i, slot));
        body(i, slot);
        return 0;
    };
    SideWork* side = count > 0 ? SideWork::Take() : nullptr;
    uint64_t total = 0;
    if (!side && (!parallel || omp_get_max_threads() < 2 || omp_in_parallel())) {
        for (int64_t i = 0; i < count; ++i)
            total += one(i, 0);
        return total;
    }
    std::atomic<int64_t> next{0};
    std::atomic<bool> claimed{false};
    SideLoops sideLoops;
    MemberCpus cpus;
#pragma omp parallel reduction(+ : total)
    {
        // The member that started the region goes to the chunks at once; the
        // first other member to arrive takes the side work, or the first
        // one when it finds no chunk left and nobody took it. Members done
        // with their chunks join the side work's loops.
        auto claim = [&] { return side && !claimed.exchange(true, std::memory_order_relaxed); };
        const int slot = omp_get_thread_num();
        cpus.Keep(slot, omp_get_num_threads());
        const bool first = slot == 0 && omp_get_num_threads() > 1;
        bool mine = !first && claim();
        if (mine)
            side->RunInTeam(sideLoops);
        bool any = false;
        for (int64_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count; any = true)
            total += one(i, slot);
        if (side && any)
            side->NoteChunksDone();
        if (first && claim()) {
            mine = true;
            side->RunInTeam(sideLoops);
        }
        if (side && !mine)
            sideLoops.Help();
    }
    if (side)
        side->NoteLoopEnd();
    return total;
}

// ForSlotChunks with body(i), the member's slot unused. Inside a side work
// the loop is shared with the members of the side's loop.
template <class Body>
uint64_t ForChunks(int64_t count, bool parallel, Body&& body)
{
    if (SideLoops* loops = parallel && count > 1 ? SideLoops::OfThisThread() : nullptr) {
        return loops->Share(count, [&](int64_t i) -> uint64_t {
            if constexpr (std::is_void_v<std::invoke_result_t<Body&, int64_t>>) {
                body(i);
                return 0;
            } else {
                return uint64_t(body(i));
            }
        });
    }
    return ForSlotChunks(count, parallel, [&](int64_t i, int) { return body(i); });
}
