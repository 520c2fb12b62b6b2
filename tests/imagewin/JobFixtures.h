// Fixtures of the job-dialog tests: lists of seeded texture frames written as
// FITS files (one of them missing on request), a stack job over such a list
// prepared as the result window starts it, and a window that records the
// messages it receives and answers them from a script.
#pragma once

#include <QWidget>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "data/UnknownFile.h"
#include "image/FitsWriter.h"
#include "image/ImageFileIter.h"
#include "image/ImageViewParams.h"
#include "imagedoc/StackJob.h"
#include "imagewin/AlignMessages.h"
#include "platform/PWindow.h"
#include "shell/PrivateMessages.h"
#include "support/TestEnv.h"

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
                std::fprintf(stderr, "%s: %s\n", path.c_str(), error);
        }
        list.SetEntry(f, path);
        ImageListEntry e = GetDefaultEntry();
        e.Number = f;
        e.Select = ImageListEntry::kMarked;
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

// A window that records its messages and answers from a script (0 when
// nothing is queued).
class RecordingWindow : public QWidget, public PWindow {
public:
    struct Got {
        unsigned msg;
        intptr_t w;
        std::string text;  // UM_ALIGNRESULT 0: the text; 1: the entry's file name
    };
    RecordingWindow() : PWindow(this) {}
    intptr_t HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override
    {
        Got g{msg, static_cast<intptr_t>(wParam), {}};
        if (msg == UM_ALIGNRESULT && wParam == 0 && lParam)
            g.text = *reinterpret_cast<const std::string*>(lParam);
        if (msg == UM_ALIGNRESULT && wParam == 1 && lParam)
            g.text = reinterpret_cast<const AlignEntryNote*>(lParam)->name;
        got.push_back(g);
        if (answers.empty())
            return 0;
        const intptr_t a = answers.front();
        answers.pop_front();
        return a;
    }
    // The w of every message msg received, in order.
    std::vector<intptr_t> Codes(unsigned msg) const
    {
        std::vector<intptr_t> out;
        for (const Got& g : got)
            if (g.msg == msg)
                out.push_back(g.w);
        return out;
    }

    std::vector<Got> got;
    std::deque<intptr_t> answers;
};
