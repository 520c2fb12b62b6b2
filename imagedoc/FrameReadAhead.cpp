// The two readers of a frame walk (see FrameReadAhead.h).
#include "imagedoc/FrameReadAhead.h"

#include "calib/CorrIterCopy.h"
#include "data/UnknownFile.h"

#include <omp.h>

#include <algorithm>
#include <exception>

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

void FrameReadAhead::RunBeside(const std::function<void()>& work, const std::string& nextName, int32_t nextFrame,
                               CorrIterCopy& calibration)
{
    ForgetAhead();
    if (nextName.empty() || nextName == currentName_ || omp_in_parallel() || omp_get_max_threads() < 2) {
        // No frame is read ahead: the other reader's frame before goes.
        Other().CloseSource();
        work();
        return;
    }
    // The kernels of work spread over the cores in teams nested below this
    // side; the next frame is read beside them on one thread.
    PrepareOther(calibration);
    ImageFileIter& other = Other();
    // A first read ahead (or one after the other reader let go of its frame)
    // gets its block here on all cores, not page by page on its one thread.
    other.ReserveLike(Current());
    const int levels = omp_get_max_active_levels();
    omp_set_max_active_levels(std::max(levels, 2));
    std::exception_ptr failure;
    bool readOk = false, readRan = false, readThrew = false;
#pragma omp parallel num_threads(2)
    {
        if (omp_get_thread_num() == 0) {
            try {
                work();
            } catch (...) {
                failure = std::current_exception();
            }
        } else {
            readRan = true;
            // The read runs on this one thread: a team nested below it would
            // start new threads for each of its loops (nested teams are not
            // kept between regions), and the read is short beside the
            // kernels of the other side.
            omp_set_num_threads(1);
            try {
                readOk = other.Open(nextName.c_str(), nextFrame, true, FileKindUnknown);
            } catch (...) {
                readThrew = true;
            }
        }
    }
    omp_set_max_active_levels(levels);
    if (readRan && !readThrew) {
        hasAhead_ = true;
        aheadOk_ = readOk;
        aheadName_ = nextName;
        aheadFrame_ = nextFrame;
    }
    if (failure)
        std::rethrow_exception(failure);
}

void FrameReadAhead::Drop()
{
    ForgetAhead();
    readers_[0]->CloseSource();
    readers_[1]->CloseSource();
    current_ = 0;
    currentName_.clear();
}
