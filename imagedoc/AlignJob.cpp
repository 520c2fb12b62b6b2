// The alignment job (see AlignJob.h): the frame walk, the log lines and the
// read-error choice; the alignment of a frame is the window's.
#include "imagedoc/AlignJob.h"

#include "base/ProgressInfo.h"
#include "data/UnknownFile.h"
#include "image/FilePrefetch.h"
#include "image/RawDecodeParams.h"
#include "imagedoc/JobQuestions.h"
#include "stack/ImageListEntryTrans.h"

#include <cstdio>

namespace {

// The file name part of a path (either separator).
std::string FilePart(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FormatInt(const char* format, int32_t n)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, n);
    return buffer;
}

} // namespace

AlignJob::AlignJob(const ImageViewParams& view, const ImageList& imageList)
    : ListFrameJob(imageList, view, OwnCopy{})
{
    params.Assign(view);
}

void AlignJob::LogHead(const ImageListEntry& e, const std::string& name, int32_t n)
{
    log = FormatInt("%d: ", n + 1) + FilePart(name);
    if (e.Frameindex != 0)
        log += FormatInt(", %d", static_cast<int32_t>(e.Frameindex));
    log += ": ";
}

void AlignJob::OnPrepare()
{
    // Stars are found in one plane: grey frames need not become packed
    // pixels, and the plane is searched row by row, so a file's rows need
    // not be turned into columns either.
    readAhead_.SetGreyFrames(kGreyRows);
    list->GetRange(first_, end);
    cursor = first_;
    toAlign_ = 0;
    for (int32_t n = first_; n < end; ++n)
        if (list->SelectForAlign(n, settings.flags) >= 0)
            ++toAlign_;
    ProgressLog& out = Log();
    out.mode = 0;
    if (toAlign_ == 0) {
        out.text = kNoFrameText;
        // Frames left out only because they are marked: the user learns
        // which setting to untick.
        if (settings.flags & MatchFlagSkipMarked)
            for (int32_t n = first_; n < end; ++n)
                if (list->SelectForAlign(n, settings.flags & ~uint32_t{MatchFlagSkipMarked}) >= 0) {
                    out.text += kMarkedSkippedText;
                    break;
                }
        return;
    }
    if (progress_)
        progress_->SetCountText(kProgressTemplate, toAlign_);
    log.clear();
    if (list->HasMaster())
        LogHead(list->GetEntry(list->Master_Index), list->Name(list->Master_Index), list->Master_Index);
    const int32_t stars = masterStars.Count();
    log += FormatInt("< MASTER (%d", stars);
    if (stars > 0 && (settings.flags & MatchFlagSection)) {
        const int32_t inside = masterStars.sectionCount >= 0 ? masterStars.sectionCount : stars;
        if (inside > 0)
            log += FormatInt(" [%d]", inside);
    }
    log += ") >, ";
    masterStars.AppendShapeText(log, false);
    log += "\r\n";
    out.text += log;
}

int32_t AlignJob::NextToAlign()
{
    while (cursor < end) {
        const int32_t p = list->SelectForAlign(cursor++, settings.flags);
        if (p >= 0)
            return p;
    }
    return -1;
}

StepResult AlignJob::Step()
{
    index = NextToAlign();
    if (index < 0)
        return StepFinished;
    const ImageListEntry entry = list->GetEntry(index);
    const std::string name = list->Name(index);
    LogHead(entry, name, cursor - 1);
    // The next frame is read in the other reader while this one is
    // aligned; the one after it is read into the system's cache meanwhile.
    int32_t next = -1;
    for (int32_t c = cursor; c < end; ++c)
        if (const int32_t p = list->SelectForAlign(c, settings.flags); p >= 0) {
            if (next >= 0) {
                PrefetchFile(list->Name(p));
                break;
            }
            next = p;
        }
    Frame().raw.InitFrom(&params);
    if (readAhead_.Open(name, static_cast<int32_t>(entry.Frameindex), calibration)) {
        int answer = AlignReceiver::AlignNothing;
        const std::string nextName = next >= 0 ? list->Name(next) : std::string();
        const int32_t nextFrame = next >= 0 ? static_cast<int32_t>(list->GetEntry(next).Frameindex) : 0;
        readAhead_.RunBeside([&] { answer = window ? window->AlignFrame(*this) : AlignReceiver::AlignNothing; },
                             nextName, nextFrame, calibration);
        if (answer == AlignReceiver::AlignNothing)
            return StepFinished;
        if (answer == AlignReceiver::AlignStop)
            return StepFailed;
        ++aligned_;
    } else {
        const std::string error = Frame().ErrorText();
        log += error;
        const JobQuestions::ReadChoice choice =
            questions ? questions->AskReadError(name + ":\n\n" + error, kReadErrorCaption) : JobQuestions::ReadIgnore;
        if (choice == JobQuestions::ReadAbort) {
            // The line stays in the log, so the run shows where it stopped.
            log += "\r\n";
            Log().text += log;
            return StepFailed;
        }
        if (choice == JobQuestions::ReadRetry)
            --cursor;
    }
    log += "\r\n";
    Log().text += log;
    return aligned_;
}

void AlignJob::OnFinish(int endCode)
{
    ListFrameJob::OnFinish(endCode);
    readAhead_.Drop();
    if (!window)
        return;
    if (list->HasMaster()) {
        ImageListEntry master = list->GetEntry(list->Master_Index);
        SetStarProperties(master, masterStars);
        window->TakeMasterStars(master, list->Name(list->Master_Index));
    }
    ProgressLog& out = Log();
    std::string text = std::move(out.text);
    out.text.clear();
    window->ShowAlignResult(text);
}
