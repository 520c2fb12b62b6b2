// Stack-job fixtures shared by the dialog tests: lists of seeded texture
// frames written as FITS files (one of them missing on request), the list's
// master image, a stack job prepared as the result window starts it, and the
// accumulator's sums, also of the job run in a plain loop.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "data/UnknownFile.h"
#include "image/FitsWriter.h"
#include "image/ImageFileIter.h"
#include "image/ImageViewParams.h"
#include "imagedoc/StackJob.h"
#include "imagedoc/StackSetup.h"
#include "support/TestEnv.h"
#include "support/ListEntries.h"

constexpr int kTexW = 40, kTexH = 32;

// frames texture frames of quarter-pixel shifts; frame `missing` names a
// file that does not exist.
inline ImageList TextureList(const std::string& stem, int frames, int missing)
{
    ImageList list;
    for (int f = 0; f < frames; ++f) {
        const std::string path = TestTempPath(stem + "_" + std::to_string(f) + ".fits");
        if (f == missing) {
            std::remove(path.c_str());
        } else {
            uint32_t seed = 17u + static_cast<uint32_t>(f);
            const char* error = WriteFitsPlanes(path.c_str(), kTexW, kTexH, 1, false, false, [&](int, void* samples) {
                auto* s = static_cast<uint16_t*>(samples);
                for (int k = 0; k < kTexW * kTexH; ++k) {
                    seed = seed * 1664525u + 1013904223u;
                    s[k] = static_cast<uint16_t>(1000 + (seed >> 20));
                }
            }, nullptr);
            if (error)
                ADD_FAILURE() << path << ": " << error;
        }
        list.SetEntry(f, path);
        ImageListEntry e = MarkedEntry(f);
        e.X = static_cast<float>(64 * (f % 5) - 128);
        e.Y = static_cast<float>(-32 * (f % 3));
        list.PutEntry(f, e);
    }
    list.Master_Index = 0;
    list.StackOptions = kStackOptionsDefault;
    return list;
}

// The master image of the list (frame 0).
inline Arry TextureMaster(const ImageList& list)
{
    ImageFileIter it;
    Arry master;
    if (!it.Open(list.Name(0).c_str(), 0, true, FileKindUnknown) || !it.ReadInto(master))
        master.Free();
    return master;
}

// The job over the list, as the result window starts it (clipping set up
// by the caller before).
inline void PrepareStack(StackJob& job)
{
    job.BuildFrameList();
    job.SetReference(job.list->GetEntry(job.list->Master_Index), false);
    job.accumulator.SetSizeUnit(kTexW, kTexH);
}

inline std::vector<uint32_t> AccumulatorSums(const StackAccumulator& acc)
{
    std::vector<uint32_t> out;
    for (uint32_t y = 0; y < acc.Height(); ++y)
        for (uint32_t x = 0; x < acc.Width(); ++x)
            out.insert(out.end(), acc.Cell(x, y), acc.Cell(x, y) + 4);
    return out;
}

// The sums of a job over list run in a plain loop that pauses once at an
// unreadable frame and then finishes; empty (and a failure) otherwise.
inline std::vector<uint32_t> PlainLoopSums(ImageList& list, const ImageViewParams& view, const Arry& master)
{
    StackJob job(list, view);
    PlainPassEnds ends;
    PrepareStack(job);
    StartStack(job, master, ends);
    if (RunJobLoop(job) != StepPaused || RunJobLoop(job) != StepFinished) {
        ADD_FAILURE() << "the plain loop did not pause once and finish";
        return {};
    }
    return AccumulatorSums(job.accumulator);
}
