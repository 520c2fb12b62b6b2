// The alignment job (see AlignJob.h): the frame walk, the log lines and the
// read-error choice; the alignment of a frame is the window's.
#include "imagedoc/AlignJob.h"

#include "base/ProgressInfo.h"
#include "data/UnknownFile.h"
#include "image/ColourPlaneIter.h"
#include "image/FilePrefetch.h"
#include "image/ImageDataFormat.h"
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
    foundAhead_ = 0;
    inHand_ = Opened();
    next_ = Opened();
    stars_.reset();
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

int32_t AlignJob::Upcoming(int32_t from, int32_t n, int32_t* positions, int32_t* orders) const
{
    int32_t found = 0;
    for (int32_t c = from; c < end && found < n; ++c)
        if (const int32_t p = list->SelectForAlign(c, settings.flags); p >= 0) {
            positions[found] = p;
            orders[found] = c;
            ++found;
        }
    return found;
}

StepResult AlignJob::Step()
{
    index = NextToAlign();
    inHand_ = Opened();
    stars_.reset();
    if (index < 0) {
        next_ = Opened();
        return StepFinished;
    }
    // The step before may have opened this frame (and found its stars).
    if (next_.position == index && next_.order == cursor - 1)
        inHand_ = std::move(next_);
    next_ = Opened();
    const ImageListEntry entry = list->GetEntry(index);
    const std::string name = list->Name(index);
    LogHead(entry, name, cursor - 1);
    bool opened = inHand_.position >= 0;
    if (!opened) {
        Frame().raw.InitFrom(&params);
        opened = readAhead_.Open(name, static_cast<int32_t>(entry.Frameindex), calibration);
    }
    if (opened) {
        const int answer = window ? window->AlignFrame(*this) : AlignReceiver::AlignNothing;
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

StarList& AlignJob::FindStars(const PlaneSource& image, int32_t formatWord, int32_t& found)
{
    if (inHand_.stars) {
        stars_ = std::move(inHand_.stars);
        found = inHand_.found;
        return *stars_;
    }
    stars_ = std::make_unique<StarList>();
    stars_->settings = settings.detection;
    StarList& stars = *stars_;
    // The next frame is read in the other reader meanwhile; the one after
    // it is read into the system's cache.
    int32_t positions[2], orders[2];
    const int32_t coming = Upcoming(cursor, 2, positions, orders);
    auto search = [&] { found = stars.DetectInImage(image, formatWord, nullptr, false); };
    if (coming == 0) {
        search();
        return stars;
    }
    const std::string nextName = list->Name(positions[0]);
    const int32_t nextFrame = static_cast<int32_t>(list->GetEntry(positions[0]).Frameindex);
    if (readAhead_.HoldsAhead(nextName, nextFrame)) {
        search();
        return stars;
    }
    if (coming > 1)
        PrefetchFile(list->Name(positions[1]));
    readAhead_.RunBeside(search, nextName, nextFrame, calibration);
    return stars;
}

void AlignJob::MatchBeside(const std::function<void()>& match)
{
    next_ = Opened();
    int32_t positions[3], orders[3];
    const int32_t coming = Upcoming(cursor, 3, positions, orders);
    if (coming == 0) {
        match();
        return;
    }
    const ImageListEntry entry = list->GetEntry(positions[0]);
    const std::string name = list->Name(positions[0]);
    const int32_t frame = static_cast<int32_t>(entry.Frameindex);
    // Only a frame the other reader holds, opened, is searched beside: the
    // frame's own step meets a frame that failed to open.
    if (!readAhead_.HoldsAhead(name, frame) || !readAhead_.Open(name, frame, calibration)) {
        match();
        return;
    }
    next_.position = positions[0];
    next_.order = orders[0];
    const std::optional<PlaneSource> image = PlaneSource::OfFrame(Frame());
    if (!image) {
        match();
        return;
    }
    // The frame in hand's stars were found; its pixels are read over by the
    // frame after the next one.
    auto stars = std::make_unique<StarList>();
    stars->settings = settings.detection;
    const int32_t formatWord = GetImageDataFormat(params, entry.Format);
    std::string afterName;
    int32_t afterFrame = 0;
    if (coming > 1) {
        afterName = list->Name(positions[1]);
        afterFrame = static_cast<int32_t>(list->GetEntry(positions[1]).Frameindex);
    }
    if (coming > 2)
        PrefetchFile(list->Name(positions[2]));
    int32_t found = 0;
    bool searched = false;
    // What the match throws, the read-ahead throws again once both sides
    // are done.
    readAhead_.RunBeside(
        [&] {
            // A search that throws is done again by the frame's own step,
            // which then meets the error.
            try {
                found = stars->DetectInImage(*image, formatWord, nullptr, false);
                searched = true;
            } catch (...) {
            }
        },
        afterName, afterFrame, calibration, match);
    if (searched) {
        next_.stars = std::move(stars);
        next_.found = found;
        ++foundAhead_;
    }
}

void AlignJob::OnFinish(int endCode)
{
    ListFrameJob::OnFinish(endCode);
    inHand_ = Opened();
    next_ = Opened();
    stars_.reset();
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
