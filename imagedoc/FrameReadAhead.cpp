// The two readers of a frame walk (see FrameReadAhead.h).
#include "imagedoc/FrameReadAhead.h"

#include "calib/CorrIterCopy.h"
#include "base/ParallelChunks.h"
#include "data/UnknownFile.h"

#include <omp.h>

#include <algorithm>
#include <chrono>
#include <exception>

namespace {

double Seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The shortest time seen (below 0: none yet): a step slowed by the machine's
// other work leaves the choice as it was.
void Shortest(double& kept, double seconds)
{
    if (kept < 0.0 || seconds < kept)
        kept = seconds;
}

} // namespace

FrameReadAhead::FrameReadAhead(ImageFileIter& first) : readers_{&first, &second_} {}

void FrameReadAhead::PrepareOther(CorrIterCopy& calibration)
{
    ImageFileIter& other = Other();
    other.raw = Current().raw;
    other.infoText = nullptr;
    calibration.SetRawCorrection(other);
}

void FrameReadAhead::ForgetAhead()
{
    if (hasAhead_)
        Other().CloseSource();
    hasAhead_ = false;
    aheadOk_ = false;
    aheadName_.clear();
    aheadFrame_ = -1;
}

bool FrameReadAhead::Open(const std::string& name, int32_t frameIndex, CorrIterCopy& calibration)
{
    if (hasAhead_ && aheadName_ == name && aheadFrame_ == frameIndex) {
        const bool ok = aheadOk_;
        hasAhead_ = false;
        // The frame before stays in its reader, whose next read refills
        // its array.
        current_ = 1 - current_;
        currentName_ = name;
        return ok;
    }
    ForgetAhead();
    currentName_ = name;
    ImageFileIter& reader = Current();
    calibration.SetRawCorrection(reader);
    return reader.Open(name.c_str(), frameIndex, true, FileKindUnknown);
}

bool FrameReadAhead::ReadFirst() const
{
    if (order_ != ReadOrder::kChosen)
        return order_ == ReadOrder::kFirst;
    if (besideSeconds_ < 0.0 || workSeconds_ < 0.0)
        return false;
    if (firstSeconds_ < 0.0)
        return besideSeconds_ > workSeconds_;
    return firstSeconds_ + workSeconds_ < std::max(besideSeconds_, workSeconds_);
}

int FrameReadAhead::ReadOther(const std::string& name, int32_t frame)
{
    try {
        return Other().Open(name.c_str(), frame, true, FileKindUnknown) ? 1 : 0;
    } catch (...) {
        return -1;
    }
}

void FrameReadAhead::KeepAhead(int answer, const std::string& name, int32_t frame)
{
    if (answer < 0)
        return;
    hasAhead_ = true;
    aheadOk_ = answer > 0;
    aheadName_ = name;
    aheadFrame_ = frame;
}

void FrameReadAhead::RunBeside(const std::function<void()>& work, const std::string& nextName, int32_t nextFrame,
                               CorrIterCopy& calibration, const std::function<void()>& beside)
{
    ForgetAhead();
    // The side work alone goes to the first chunked loop of work.
    auto withBeside = [&] {
        if (!beside) {
            work();
            return;
        }
        SideWork side(beside);
        std::exception_ptr failure;
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        side.Settle();
        if (failure)
            std::rethrow_exception(failure);
    };
    if (nextName.empty() || nextName == currentName_ || omp_in_parallel() || omp_get_max_threads() < 2) {
        // No frame is read ahead: the other reader's frame before goes.
        Other().CloseSource();
        withBeside();
        return;
    }
    PrepareOther(calibration);
    if (ReadFirst()) {
        // The read on all cores, then the kernels in teams of their own.
        const double start = Seconds();
        KeepAhead(ReadOther(nextName, nextFrame), nextName, nextFrame);
        const double read = Seconds();
        withBeside();
        Shortest(firstSeconds_, read - start);
        Shortest(workSeconds_, Seconds() - read);
        return;
    }
    // The next frame is read beside the first chunked loop of work (one
    // member of that loop's team reads while the others take its chunks);
    // work that starts no such loop reads it after. A first read ahead (or
    // one after the other reader let go of its frame) gets its block here
    // on all cores, not page by page on its one thread.
    Other().ReserveLike(Current());
    int answer = -1;
    std::exception_ptr besideFailure;
    SideWork side([&] {
        if (beside) {
            try {
                beside();
            } catch (...) {
                besideFailure = std::current_exception();
            }
        }
        answer = ReadOther(nextName, nextFrame);
    });
    const double start = Seconds();
    std::exception_ptr failure;
    try {
        work();
    } catch (...) {
        failure = std::current_exception();
    }
    const double workTime = Seconds() - start;
    const bool ranBeside = side.Ran();
    side.Settle();
    KeepAhead(answer, nextName, nextFrame);
    // The work's own time: what a loop held after its last chunk waited
    // for the read (or for members the machine kept away), not for the
    // work. A read after the work took what it would take beside it.
    Shortest(besideSeconds_, side.Seconds());
    Shortest(workSeconds_, ranBeside ? workTime - side.HeldSeconds() : workTime);
    if (failure)
        std::rethrow_exception(failure);
    if (besideFailure)
        std::rethrow_exception(besideFailure);
}

void FrameReadAhead::Drop()
{
    ForgetAhead();
    besideSeconds_ = firstSeconds_ = workSeconds_ = -1.0;
    readers_[0]->CloseSource();
    readers_[1]->CloseSource();
    current_ = 0;
    currentName_.clear();
}
