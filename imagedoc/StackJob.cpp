// The stack job (see StackJob.h): cursor, frame list, master start and the
// stack step with its deferred second round and its count of discarded frames.
#include "imagedoc/StackJob.h"

#include "align/MatchToMaster.h"
#include "align/StarReports.h"
#include "base/ProgressInfo.h"
#include "data/UnknownFile.h"
#include "image/FilePrefetch.h"
#include "image/ImageViewParams.h"
#include "image/RawDecodeParams.h"
#include "stack/ImageListEntryTrans.h"
#include "stack/StackOptions.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// Adds the frames of an image list to an accumulator, one per step, together with a master image
// that may start the sums, wait until the end or serve only as a template. OnPrepare puts the
// cursor on the first frame; Step processes the frame at index and moves on, and a negative index
// marks the end of a round. There Step may begin a second round for deferred RGB frames, or ask
// passEnds whether to finish or restart. Reading overlaps with adding: while one frame is added,
// the next is read beside it, so code that looks ahead must restore the cursor state.
std::string Format2(const char* format, int a, int b)
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, a, b);
    return buffer;
}

// Entry format code bits: a code is present, the frame is a Bayer mosaic
// (its column and row phase in the next two bits), the frame is calibrated.
constexpr int32_t kCodePresent = 0x1, kCodeBayer = 0x2, kCodeColPhase = 0x4, kCodeRowPhase = 0x8,
                  kCodeCalibrate = 0x10;
// The data-format bit of a frame of odd height.
constexpr int kJobFormatOddHeight = 0x100;

} // namespace

int PlainPassEnds::PassDone(StackJob& job)
{
    // Only pass 0 of a type 2 combination asks for another pass; in other cases the stack ends
    // here.
    if (job.combine.passIndex == 0 && job.combine.type == 2) {
        job.combine.Finish();
        job.combine.NextPass();
        return PassAgain;
    }
    return PassFinish;
}

bool PlainPassEnds::AskConstantWeight(const std::string&, int32_t&)
{
    // Agreeing without touching the weight makes ProcessFrame go on with the last one used.
    return true;
}

void PlainPassEnds::FrameAligned(const ImageListEntry&, const std::string& fileName)
{
    alignedFiles.push_back(fileName);
}

void PlainPassEnds::FileError(const std::string& fileName, const std::string& text)
{
    lastFileError = fileName + " :\n\n" + text;
}

StackJob::StackJob(ImageList& source, const ImageViewParams& view) : ListFrameJob(source, view)
{
    viewFormat = GetImageDataFormat(view, 0);
    accumulator.InitDebayer(&view, false);
}

// Static, so the last weight given is offered again for the next frame without an alpha channel,
// even in a later job.
int32_t StackJob::lastConstantWeight = 1;

bool StackJob::NextFrame(bool excludeMaster)
{
    alignNow = false;
    for (;;) {
        if (++cursor >= end) {
            // The cursor stays on the last position, so further calls at the end keep reporting
            // the end instead of running on.
            --cursor;
            index = -1;
            return false;
        }
        if (masterStars.HasStars()) {
            index = list->FindByNumber(cursor);
            if (index < 0)
                return false;
            const ImageListEntry e = list->GetEntry(index);
            // With master stars loaded, an entry that has no alignment yet is taken here, before
            // SelectForStack can judge it, and alignNow tells AddOpenedFrame to align it first.
            if (index != list->Master_Index && e.Mismatch == 0 && e.IsIdentity()) {
                alignNow = true;
                return true;
            }
        }
        index = list->SelectForStack(cursor, backgroundLimit, excludeMaster);
        if (index >= 0)
            return true;
    }
}

bool StackJob::Weighted() const
{
    // A weightMode of -1 follows the option bit; another value overrides it.
    return weightMode == -1 ? (Options() & StackOptAlphaWeights) != 0 : weightMode != 0;
}

void StackJob::MarkStacked(int32_t p)
{
    if (p < 0 || p >= list->Count())
        return;
    // The entry is changed as a copy and has to be put back. A negative index, such as a
    // masterIndex of -1, was ignored above.
    ImageListEntry e = list->GetEntry(p);
    e.Select |= ImageListEntry::kStacked;
    list->PutEntry(p, e);
}

bool StackJob::SamplesGreyFrames() const
{
    return !Weighted() && (accumulator.debayer.flags & DebayerIter::kPassThrough) && !calibration.hasDark &&
           !calibration.hasFlat && !masterStars.HasStars();
}

ImageListEntry StackJob::AdoptImage(const Arry& image)
{
    readAhead_.SetGreyFrames(ReaderGreyForm());
    // The reduced grey copy is tried first; otherwise the reader receives a full copy of its own,
    // leaving the caller's image untouched.
    if (!Frame().AdoptGreyCopy(image)) {
        auto copy = std::make_unique<Arry>();
        copy->Assign(image, 0);
        Frame().AdoptArray(std::move(copy));
    }
    return ImageEntry();
}

ImageListEntry StackJob::ImageEntry() const
{
    // Works on a copy of the reference entry and changes only its transformation, so the other
    // settings of the reference also apply to the master.
    ImageListEntry e = reference;
    if (e.Trans.order == 4) {
        e.Trans = ImageListEntry::ZeroTrans();
        e.Trans.order = 1;
        e.Trans.B = e.Trans.K = 1.0;
    } else {
        e.Trans.order = 0;
    }
    return e;
}

bool StackJob::AddImage(const Arry& image)
{
    if (image.IsEmpty())
        return false;
    return AddAdopted(AdoptImage(image));
}

bool StackJob::AddAdopted(const ImageListEntry& e)
{
    if (!Weighted())
        return AddEntryFrame(e, 0);
    const bool ok = accumulator.AddWeightedFrame(Frame(), e);
    if (ok)
        Frame().SetError(nullptr);
    return ok;
}

// With an external start the sums are not cleared here, and the master is added to them unless it
// is only a template. Otherwise the sums start empty, directly from the master, or cleared with
// the master added as a frame. A master that cannot be added yet is remembered in masterPending.
void StackJob::PrepareMaster(const Arry& master, bool externalStart)
{
    masterPending = false;
    bool heldMaster = false;
    const uint32_t options = Options();
    if (externalStart) {
        if (options & StackOptMasterTemplate)
            return;
        KeepMaster(master, false);
        if (!master.IsEmpty()) {
            if (AddKeptMaster())
                MarkStacked(masterIndex);
            else
                masterPending = true;
        }
        return;
    }
    if ((options & (StackOptMasterTemplate | StackOptCombineMaster)) || master.IsEmpty()) {
        accumulator.Clear(false);
    } else if (DirectStart() && StartFromImage(master)) {
        MarkStacked(masterIndex);
    } else {
        accumulator.Clear(false);
        // The reader takes the master before the first frame's read starts
        // beside its add.
        const ImageListEntry e = AdoptImage(master);
        bool added = false;
        RunBesideFirstRead([&] { added = AddAdopted(e); });
        if (added)
            MarkStacked(masterIndex);
        else
            masterPending = true;
        // The reader keeps the master's samples it was added from.
        heldMaster = IsGreySource(Frame().SourceKind());
    }
    // The master is needed again for combining, for a late add and for RestartPass. Grey samples
    // suffice only for the last of these; the other two keep the full pixels.
    if (!master.IsEmpty() &&
        ((options & StackOptCombineMaster) || masterPending ||
         (combine.passIndex >= 0 && !(options & StackOptMasterTemplate))))
        KeepMaster(master, !(options & StackOptCombineMaster) && !masterPending, heldMaster);
}

void StackJob::KeepMaster(const Arry& master, bool samples, bool heldByReader)
{
    // Both stores are emptied first, so that at most one holds the master afterwards and
    // AdoptKeptMaster cannot pick up a stale one.
    masterCopy.Free();
    masterGrey_.CloseSource();
    masterGrey_.greyFrames = true;
    // The reader's samples are copied as they are, not found again in the
    // master's pixels.
    if (samples && SamplesGreyFrames() &&
        ((heldByReader && masterGrey_.AdoptGreyCopy(Frame())) || masterGrey_.AdoptGreyCopy(master)))
        return;
    masterCopy.Assign(master, 0);
}

bool StackJob::HasKeptMaster() const
{
    Arr2DIter grey;
    return !masterCopy.IsEmpty() || masterGrey_.InitGreyIter(grey);
}

bool StackJob::AdoptKeptMaster(ImageListEntry& e)
{
    if (!masterCopy.IsEmpty()) {
        e = AdoptImage(masterCopy);
        return true;
    }
    readAhead_.SetGreyFrames(ReaderGreyForm());
    if (!Frame().AdoptGreyCopy(masterGrey_))
        return false;
    e = ImageEntry();
    return true;
}

bool StackJob::AddKeptMaster()
{
    ImageListEntry e;
    return AdoptKeptMaster(e) && AddAdopted(e);
}

// The master may become the starting sums only if adding it would need no cropping, enlarging,
// scaling, weighting, colour buffer or further pass. One failed condition sends PrepareMaster to
// the ordinary add.
bool StackJob::DirectStart() const
{
    return !(Options() & (StackOptCurrentSection | StackOptFullArea)) && accumulator.unitScale &&
           !(reference.Format & kCodePresent) && reference.Preamp == 1.0f && reference.Trans.order != 4 &&
           !accumulator.colourMode && !Weighted() && combine.passIndex < 0;
}

bool StackJob::StartFromImage(const Arry& image)
{
    auto copy = std::make_unique<Arry>();
    copy->Assign(image, 0);
    Frame().AdoptArray(std::move(copy));
    RewindCalibration();
    if (!accumulator.SetFromFrame(Frame(), &calibration))
        return false;
    // The direct start bypasses the normal add, so the drizzle coverage of the master is entered
    // here, at offset zero.
    if (accumulator.IsBayerDrizzle())
        accumulator.debayer.AddCoverage(0.0, 0.0);
    return true;
}

// The dark and flat iterators are shared by successive frames, so they go back to their start
// before each add.
void StackJob::RewindCalibration()
{
    if (calibration.hasDark)
        calibration.darkIter.Rewind();
    if (calibration.hasFlat)
        calibration.flatIter.Rewind();
}

bool StackJob::AddPendingMaster(bool value)
{
    // The argument names the state in which nothing happens: Step passes false, so a master that
    // is not pending is not added twice.
    if (masterPending == value || !HasKeptMaster() || !AddKeptMaster())
        return false;
    masterPending = false;
    MarkStacked(masterIndex);
    return true;
}

bool StackJob::AddEntryFrame(const ImageListEntry& e, uint16_t limit)
{
    ImageFileIter& current = Frame();
    RewindCalibration();
    DebayerIter& bayer = accumulator.debayer;
    // The phases and the pass-through setting below are meant for this frame alone. The saved mode
    // is put back after the add, otherwise the next frame would inherit them.
    const uint32_t bayerMode = bayer.GetMode();
    int calibrationMode = -1;
    if (e.Format & kCodePresent) {
        if (e.Format & kCodeBayer) {
            // The frame's own pattern; it is interpolated, or sampled by
            // colour while the mosaic is drizzled.
            bayer.colPhase = uint8_t((e.Format & kCodeColPhase) ? 1 : 0);
            bayer.rowPhase = uint8_t((e.Format & kCodeRowPhase) ? 1 : 0);
            bayer.SetPassThrough(true);
        } else if (accumulator.IsBayerDrizzle() && phase != 2) {
            // An RGB frame waits until the colours of the mosaics are balanced.
            phase = 1;
            // Phase 1 makes Step start a second round at the end of the list, and deferred_ stops
            // it from counting this frame as discarded. Returning false keeps AddOpenedFrame from
            // marking it as stacked.
            deferred_ = true;
            current.SetError(nullptr);
            return false;
        } else {
            bayer.SetPassThrough(false);
        }
        if (!(e.Format & kCodeCalibrate))
            calibrationMode = calibration.SetMode(-1);
    } else if (((current.Rows() & 1) != 0) != ((viewFormat & kJobFormatOddHeight) != 0)) {
        // The pattern is named from the top row; rows count from the bottom.
        bayer.rowPhase ^= 1;
    }
    if (accumulator.AddFrame(current, e, &calibration, limit, combine.passIndex >= 0 ? &combine : nullptr))
        current.SetError(nullptr);
    bayer.SetMode(bayerMode);
    if (calibrationMode >= 0)
        calibration.SetMode(calibrationMode);
    // True means only that the frame was not deferred. Whether the sums took it shows in
    // frameCount, which AddOpenedFrame compares.
    return true;
}

// Aligns the opened frame against the master's stars and stores the result in the list. The entry
// is also updated in place, so AddOpenedFrame adds the frame with the alignment just found.
bool StackJob::AlignOnTheFly(ImageListEntry& e, const std::string& name)
{
    const size_t slash = name.find_last_of("/\\");
    alignLog += slash == std::string::npos ? name : name.substr(slash + 1);
    if (e.Frameindex != 0)
        alignLog += ", " + std::to_string(e.Frameindex);
    alignLog += ": ";
    bool ok = false;
    const Arry* image = Frame().GetArray();
    if (image) {
        alignSettings.result.trans.CopyDistortion(e.Trans, true);
        StarList imageStars;
        std::string message;
        const int rc = AlignImageToMaster(*image, viewFormat, alignSettings, masterStars, imageStars, message);
        // The report comes first in the chain so that a failed match is logged too; the result is
        // stored only after rc has been checked.
        if (AppendMatchReport(alignLog, alignSettings, rc == 0 ? nullptr : message.c_str()) && rc == 0 &&
            StoreMatchResult(imageStars, e, alignSettings, e.Select, e.Mismatch)) {
            list->PutEntry(index, e);
            AppendSelectMark(alignLog, e.IsMarked());
            imageStars.AppendShapeText(alignLog, false);
            if (passEnds)
                passEnds->FrameAligned(e, name);
            ok = true;
        } else if (alignSettings.flags & MatchFlagUnselectBad) {
            // A frame that could not be matched loses its mark, and with it its place in the stack
            // unless unmarked frames are accepted.
            e.Select &= static_cast<uint16_t>(~ImageListEntry::kMarked);
            list->PutEntry(index, e);
        }
    }
    alignLog += "\r\n";
    return ok;
}

bool StackJob::ProcessFrame()
{
    ImageListEntry e = list->GetEntry(index);
    const std::string name = list->Name(index);
    if (!readAhead_.Open(name, static_cast<int32_t>(e.Frameindex), calibration))
        return false;
    ImageFileIter& current = Frame();
    if (Weighted() && !current.hasAlpha) {
        int32_t weight = lastConstantWeight;
        if (!passEnds || !passEnds->AskConstantWeight(name, weight))
            return false;
        // The weight must fit 16 bits and may not be 0. It is remembered after clamping, so an
        // entry of 0 is offered as 1 next time.
        lastConstantWeight = weight = std::clamp(weight, 1, 65535);
        if (!current.SetConstantWeight(static_cast<uint16_t>(weight)))
            return false;
    }
    // The second round takes only a few frames: nothing is read ahead. The
    // last frame of a clipping stack's first pass has the next pass's first
    // frame read beside it (the pass end answers with another pass), which
    // the master's add at the restart then finds read.
    int32_t next = phase == 2 ? -1 : PeekNextFrame();
    firstAhead_ = -1;
    if (next < 0 && phase == 0 && combine.passIndex == 0 && !masterStars.HasStars())
        next = firstAhead_ = FirstFrameOfPass();
    const std::string nextName = next >= 0 ? list->Name(next) : std::string();
    const int32_t nextFrame = next >= 0 ? static_cast<int32_t>(list->GetEntry(next).Frameindex) : 0;
    // The frame is added while the next file is read. With next at -1 the name is empty and there
    // is no frame to read ahead.
    readAhead_.RunBeside([&] { AddOpenedFrame(e, name); }, nextName, nextFrame, calibration);
    return true;
}

void StackJob::AddOpenedFrame(ImageListEntry& e, const std::string& name)
{
    ImageFileIter& current = Frame();
    // The count before the add is the only sign of a rejected frame, as the add itself may return
    // without an error.
    const uint32_t before = accumulator.frameCount;
    if (Weighted()) {
        if (accumulator.AddWeightedFrame(current, e))
            current.SetError(nullptr);
    } else {
        if (masterStars.HasStars() && alignNow) {
            const uint32_t options = Options();
            const bool ok = e.Mismatch != 0 || !e.IsIdentity() || AlignOnTheFly(e, name);
            // A frame whose alignment failed is still added if the options accept both unmarked
            // and unaligned frames.
            const bool takeFailed = (options & StackOptUnmarked) && (options & StackOptUnaligned);
            if ((!ok && !takeFailed) || (!e.IsMarked() && !(options & StackOptUnmarked)))
                return;
        }
        if (!AddEntryFrame(e, backgroundLimit))
            return;
    }
    // A frame the sums rejected (or that reached no output pixel) is
    // discarded, not stacked.
    if (accumulator.frameCount == before)
        return;
    // MarkStacked fetches the entry from the list again, so the alignment stored there by
    // AlignOnTheFly is preserved.
    MarkStacked(index);
    if (backgroundLimit != 0)
        ++backgroundCount;
}

int32_t StackJob::PeekNextFrame()
{
    // The cursor is moved on and put back as it was.
    const int32_t keptCursor = cursor, keptIndex = index;
    // NextFrame changes the alignment flag and the background limit as well as the position, and
    // AddOpenedFrame still needs the current frame's values after the look ahead.
    const bool keptAlign = alignNow;
    const uint16_t keptLimit = backgroundLimit;
    const int32_t next = NextFrame(true) ? index : -1;
    cursor = keptCursor, index = keptIndex;
    alignNow = keptAlign;
    backgroundLimit = keptLimit;
    return next;
}

void StackJob::PrefetchNextFrame()
{
    if (const int32_t next = PeekNextFrame(); next >= 0)
        PrefetchFile(list->Name(next));
}

void StackJob::OnFinish(int endCode)
{
    ListFrameJob::OnFinish(endCode);
    readAhead_.Drop();
}

void StackJob::RestartPass()
{
    // Without the master's stars NextFrame aligns nothing in the later passes and leaves the
    // choice of frames to SelectForStack.
    masterStars.FreeStars();
    phase = 0;
    backgroundCount = 0;
    Rewind();
    NextFrame(true);
    // A pending master is not added at the start of the pass; Step does that at the end through
    // AddPendingMaster.
    if (masterPending || !HasKeptMaster())
        return;
    ImageListEntry e;
    bool added = AdoptKeptMaster(e);
    if (added)
        RunBesideFirstRead([&] { added = AddAdopted(e); });
    if (added)
        MarkStacked(masterIndex);
}

int32_t StackJob::FirstFrameOfPass()
{
    // The cursor is moved to the start and put back as it was.
    const int32_t keptCursor = cursor, keptIndex = index;
    Rewind();
    const int32_t first = PeekNextFrame();
    // PeekNextFrame restored only the rewound position, so the caller's position has to be put
    // back separately.
    cursor = keptCursor, index = keptIndex;
    return first;
}

void StackJob::RunBesideFirstRead(const std::function<void()>& work)
{
    const int32_t first = FirstFrameOfPass();
    // The last step of the pass before read it already.
    const bool readBefore = first >= 0 && first == firstAhead_ && readAhead_.HasAhead();
    firstAhead_ = -1;
    if (first < 0 || readBefore) {
        work();
        return;
    }
    readAhead_.SetGreyFrames(ReaderGreyForm());
    readAhead_.RunBeside(work, list->Name(first), static_cast<int32_t>(list->GetEntry(first).Frameindex),
                         calibration);
}

std::string StackJob::PassCaption() const
{
    if (combine.passIndex < 0)
        return "Bildaddition wird ausgeführt:";
    const int pass = combine.passIndex + 1;
    // The total is at least 2 and grows with the pass: the first pass shows 1 of 2, the third 3 of
    // 3.
    return Format2("Bildaddition wird ausgeführt (Durchgang %d von %d):", pass, pass > 2 ? pass : 2);
}

void StackJob::OnPrepare()
{
    readAhead_.SetGreyFrames(ReaderGreyForm());
    total_ = CountFrames();
    discarded_ = 0;
    phase = 0;
    if (progress_)
        progress_->SetCountText(kProgressTemplate, total_);
    Rewind();
    NextFrame(true);
}

// At the end of a round, phase 1 leads into the second round, and only when no frame is left does
// passEnds decide. In all other cases one frame is processed and the cursor moves on, even after a
// file error, so a resumed run does not meet the same frame again.
StepResult StackJob::Step()
{
    if (index < 0) {
        if (phase == 1) {
            phase = 2;
            accumulator.ApplyColourFactors();
            Rewind();
            NextFrame(true);
        }
        if (index < 0) {
            // Outside Bayer drizzling a master that could not be added at the start gets its
            // second chance here, before the pass is closed.
            if (!accumulator.IsBayerDrizzle())
                AddPendingMaster(false);
            const int r = passEnds ? passEnds->PassDone(*this) : StackPassEnds::PassFinish;
            if (r == StackPassEnds::PassAgain) {
                RestartPass();
                return 1;
            }
            return r == StackPassEnds::PassDiscard ? StepFailed : StepFinished;
        }
    }
    if (phase == 2) {
        const ImageListEntry e = list->GetEntry(index);
        // The second round adds only entries with a format code that is not Bayer; the others were
        // handled in the first round and would otherwise be summed twice.
        if (!((e.Format & kCodePresent) && !(e.Format & kCodeBayer))) {
            NextFrame(true);
            return StepContinue;
        }
    }
    const uint32_t before = accumulator.frameCount;
    deferred_ = false;
    PrefetchNextFrame();
    if (!ProcessFrame()) {
        const std::string error = Frame().ErrorText();
        // A failure without text ends the run, while one with text is reported and only pauses it.
        if (error.empty())
            return StepFailed;
        if (passEnds)
            passEnds->FileError(list->Name(index), error);
        // Continuing goes on with the next frame.
        NextFrame(true);
        return StepPaused;
    }
    NextFrame(true);
    // A deferred frame is added in the second round: not discarded.
    if (accumulator.frameCount == before && !deferred_) {
        ++discarded_;
        if (progress_) {
            char format[128];
            std::snprintf(format, sizeof format, kDiscardTemplate, total_, discarded_);
            progress_->SetText(format, 0, total_);
        }
    }
    return static_cast<StepResult>(accumulator.frameCount);
}
