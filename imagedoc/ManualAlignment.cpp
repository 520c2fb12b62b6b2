// The manual alignment dialog's document: stepping through the list,
// showing a frame, taking its alignment over, the limit runs, star
// matching and the list box's notifications.
#include "imagedoc/ManualAlignment.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "align/MatchToMaster.h"
#include "align/StarList.h"
#include "image/ImageDataFormat.h"
#include "image/ImageViewParams.h"
#include "imagedoc/ImageDocument.h"
#include "imagedoc/ImageQuestions.h"
#include "stack/ImageList.h"
#include "stack/ImageListEntryTrans.h"
#include "stack/ImageListRows.h"

namespace {

// Where a section lies against an image of w x h: 0 inside, 1 partly and
// 2 wholly outside.
int SectionPlace(const SubFieldRange* s, uint32_t w, uint32_t h)
{
    // A section that is not set counts as inside, so it causes no message.
    if (!s)
        return 0;
    if (h < s[1].start || static_cast<int64_t>(w) - s[0].start <= 0)
        return 2;
    // s[0] runs along the width and s[1] along the height. A count of 0xFFFFFFFF is open-ended and
    // cannot reach beyond the edge. The sum is taken in 64 bits so that it cannot wrap: start 100
    // with count 200 ends at 300, beyond a width of 250.
    const auto beyond = [](const SubFieldRange& r, uint32_t size) {
        return r.count != 0xFFFFFFFFu && static_cast<uint64_t>(r.start) + r.count > size;
    };
    return beyond(s[0], w) || beyond(s[1], h) ? 1 : 0;
}

} // namespace

// Copies the document's master stars into the master's list entry. With a local image in the
// window the list's master is not what those stars belong to, so nothing is stored and the result
// is false.
bool StoreMasterStarProperties(ImageDocument& doc)
{
    ImageList& list = doc.List();
    if (!doc.LocalImage().IsEmpty() || !list.HasMaster())
        return false;
    ImageListEntry master = list.GetEntry(list.Master_Index);
    SetStarProperties(master, doc.Alignment().masterStars);
    list.PutEntry(list.Master_Index, master);
    return true;
}

ManualAlignment::ManualAlignment(ImageDocument& doc, ImageQuestions& questions, ManualAlignHost& host)
    : settings(ManualAlignSettings::FromState(doc.Alignment().manualAlignState)), doc_(doc), questions_(questions),
      host_(host), cmp_(settings)
{
    // The handler holds this object's address, so the object must stay where it is while cmp_ can
    // report errors.
    cmp_.onError = [this](const std::string& text) { questions_.Error(text, "Fehler:"); };
}

ImageList& ManualAlignment::List()
{
    return doc_.List();
}

void ManualAlignment::SaveSettings()
{
    settings.ToState(doc_.Alignment().manualAlignState);
}

// --- The command's checks. ---

std::string ManualAlignment::SectionMessage(const ImageDocument& doc, bool& wholly)
{
    wholly = false;
    int32_t w = 0, h = 0;
    const Arry* image = doc.GetImageArray();
    int32_t ext[8] = {0};
    // Width and height are the last two extents, whatever comes before them; with fewer than two
    // there is nothing to compare.
    const int rank = image ? image->GetExtents(ext) : 0;
    if (rank < 2)
        return {};
    w = ext[rank - 2];
    h = ext[rank - 1];
    const int p1 = SectionPlace(doc.Sections().Get(0), static_cast<uint32_t>(w), static_cast<uint32_t>(h));
    const int p2 = SectionPlace(doc.Sections().Get(1), static_cast<uint32_t>(w), static_cast<uint32_t>(h));
    if (p1 == 0 && p2 == 0)
        return {};
    std::string text = "Achtung: Ausschnitt ";
    if (p1)
        text += "1 ";
    if (p1 && p2)
        text += "+ ";
    if (p2)
        text += "2 ";
    text += p1 && p2 ? "liegen" : "liegt";
    // The wording covers both sections together: one partly outside gives "liegt teilweise", one
    // wholly and one partly outside give "liegen ganz oder teilweise", and wholly outside alone
    // adds no word.
    const bool anyWholly = p1 == 2 || p2 == 2;
    const bool anyPartly = p1 == 1 || p2 == 1;
    if (!anyWholly)
        text += " teilweise";
    else if (anyPartly)
        text += " ganz oder teilweise";
    text += " außerhalb des Masters!";
    wholly = anyWholly;
    return text;
}

// Without a first section the user may go on after a question, a section wholly outside refuses
// the command, and one partly outside needs an OK. A missing second section is no obstacle.
bool ManualAlignment::CheckSections(ImageDocument& doc, ImageQuestions& questions)
{
    if (!doc.Sections().Get(0))
        return questions.Ask(kNoSectionText, kCommandCaption, ImageQuestions::YesNo) == ImageQuestions::Yes;
    bool wholly = false;
    const std::string text = SectionMessage(doc, wholly);
    if (text.empty())
        return true;
    if (wholly) {
        questions.Inform(text, kCommandCaption);
        return false;
    }
    return questions.Ask(text, kCommandCaption, ImageQuestions::OkCancelNote) == ImageQuestions::Yes;
}

void ManualAlignment::PresetLevels(ManualAlignSettings& s, const ImageViewParams& params, uint16_t formatWord)
{
    // Red at 0xFFFF marks settings that were not filled yet; levels that were set before are left
    // alone.
    if (s.levels[0] != 0xFFFF)
        return;
    const bool mosaic = (formatWord & kFormatBayer) != 0;
    for (int c = 0; c < 3; ++c) {
        // Gains round up from a fraction of 0.8 and down below it, with 1 as the least: 2.85 gives
        // 3, 2.5 gives 2 and 0.3 gives 1.
        const double level = std::clamp(std::floor(params.ChannelGain(c) + 0.2), 1.0, 65535.0);
        // A mosaic image uses the green level alone; red and blue become 0.
        s.levels[c] = c == 1 || !mosaic ? static_cast<uint16_t>(level) : 0;
        const int32_t offset = params.ChannelOffset(c);
        // The background is the offset's high byte: 0x1200 gives 18. 0x80FF gives 128, and larger
        // offsets stay at that value.
        s.backgrounds[c] = static_cast<int16_t>(offset < 0x8100 ? offset >> 8 : 128);
    }
}

// --- The dialog. ---

BayerPhase ManualAlignment::MosaicPhase() const
{
    const uint16_t format = doc_.EffectiveFormat();
    // Flag 0x20 in the view's corrections switches the mosaic phase off even when the format has a
    // pattern.
    if (!(format & kFormatBayer) || (doc_.View().currentParams->correctionFlags & 0x20))
        return BayerPhase{BayerPhase::kNone, 0};
    return BayerPhase::FromPattern((format & kFormatPatternMask) >> 5);
}

// False means the dialog cannot run: no image, no frame besides the master, or no copy of the
// master. True may also come back without a frame shown, when the options or the list leave none
// to step to.
bool ManualAlignment::Start()
{
    if (!doc_.GetImageArray() || List().CountWithoutMaster() == 0)
        return false;
    if (!doc_.CopyCurrentImage(master_, true, false))
        return false;
    const ImageListEntry masterEntry = List().GetMaster().value_or(GetDefaultEntry());
    cmp_.Setup(master_, doc_.Sections().Get(0), doc_.Sections().Get(1), masterEntry.Preamp, MosaicPhase());
    if (cmp_.PixelSize() > 256)
        settings.resolution = 0;
    // Serves as the bound for the question in CanClose until a limit run sets another one.
    reference_ = settings.limit;
    // CanClose stored the order number before the frame last shown, so the step below arrives at
    // that frame again.
    listPos_ = List().AlignPosition;
    if (settings.Has(ManualAlignSettings::kLockMarked) && settings.Has(ManualAlignSettings::kMarkedOnly)) {
        questions_.Error(kBothOptionsText, kWarningCaption);
        listPos_ = -1;
        return true;
    }
    if (!StepToNext()) {
        // Nothing is left after the stored position, so the search starts over from the first
        // order number.
        listPos_ = -1;
        if (!StepToNext())
            return true;
    }
    ShowEntry(ShowFirst, true);
    return true;
}

// listPos_ is an order number and entry_ the matching position in the list; they change together,
// and only when a frame is found. The master is passed over.
bool ManualAlignment::StepToNext()
{
    // Together the two options shut out marked and unmarked frames alike, so no step could
    // succeed.
    if (settings.Has(ManualAlignSettings::kLockMarked) && settings.Has(ManualAlignSettings::kMarkedOnly)) {
        questions_.Error(kBothOptionsText, kWarningCaption);
        return false;
    }
    ImageList& list = List();
    // The master's -2 is raised to -1 here, so stepping on from the master begins at order number
    // 0.
    for (int32_t n = std::max(listPos_, -1) + 1; n < list.Count(); ++n) {
        const int32_t p = list.FindByNumber(n);
        if (p < 0 || (list.HasMaster() && p == list.Master_Index))
            continue;
        const ImageListEntry e = list.GetEntry(p);
        if (settings.Has(ManualAlignSettings::kMarkedOnly) && !e.IsMarked())
            continue;
        if (settings.Has(ManualAlignSettings::kLockMarked) && e.IsMarked()) {
            // The next frame starts where this one was aligned.
            cmp_.LoadEntry(e);
            for (int a = 0; a < cmp_.WindowCount(); ++a)
                std::copy(cmp_.Window(a).stored, cmp_.Window(a).stored + 2, cmp_.Window(a).current);
            continue;
        }
        listPos_ = n;
        entry_ = p;
        return true;
    }
    return false;
}

bool ManualAlignment::ShowEntry(int mode, bool redraw)
{
    ImageList& list = List();
    // listPos_ -2 stands for the master being shown; entry_ does not count then.
    const int32_t p = listPos_ == -2 ? list.Master_Index : entry_;
    if (p < 0 || p >= list.Count())
        return false;
    for (int a = 0; a < cmp_.WindowCount(); ++a)
        cmp_.Window(a).wholeView = false;
    cmp_.moved = false;
    ImageListEntry e = list.GetEntry(p);
    gain_ = e.Preamp;

    Arry frame;
    std::string error;
    // A load that fails without an error text ends quietly.
    if (!host_.LoadFrame(p, frame, error)) {
        if (!error.empty())
            questions_.Error(list.Name(p) + "\n" + error, "Dateifehler:");
        return false;
    }
    e = list.GetEntry(p); // the frame's format words may have been taken
    AlignPreview preview;
    int32_t ext[8] = {0};
    const int rank = frame.GetExtents(ext);
    // The same bound of 256 makes Start set the resolution to 0; at or below it the preview is
    // built without a mosaic phase.
    const BayerPhase phase = cmp_.PixelSize() > 256 ? MosaicPhase() : BayerPhase{BayerPhase::kNone, 0};
    if (rank >= 2)
        BuildPreview(frame, 0, 0, ext[rank - 2], ext[rank - 1],
                     PreviewMapping(settings.levels, settings.backgrounds, e.Preamp), phase, preview);
    cmp_.SetFrame(std::move(preview));
    cmp_.LoadEntry(e);

    // X and Y both from 0 to 255 are taken to mean that the entry holds no alignment yet.
    const bool unaligned = e.X >= 0.0f && e.X <= 255.0f && e.Y >= 0.0f && e.Y <= 255.0f;
    const bool autoAdjust = settings.Has(ManualAlignSettings::kAutoAdjust);
    // Decides where the frame starts: at its own stored position, or where the windows were left
    // by the frame before. When stepping without kFromOwnPosition the old position carries on,
    // which suits frames that drift slowly.
    if ((mode == ShowFirst || e.IsMarked() || mode > ShowStepped || !autoAdjust || !unaligned) &&
        (settings.Has(ManualAlignSettings::kFromOwnPosition) || mode != ShowStepped)) {
        for (int a = 0; a < cmp_.WindowCount(); ++a) {
            AlignWindow& w = cmp_.Window(a);
            // The current position has to be saved before it is overwritten, since KeepUnchanged
            // goes back to previous.
            std::copy(w.current, w.current + 2, w.previous);
            std::copy(w.stored, w.stored + 2, w.current);
        }
    }
    // The size of n is the search count and its sign tells MoveBy which search is meant; positive
    // stands for kAlwaysCentroid. The default settings have auto-adjust without that option and a
    // count of 3, so n is -3.
    int n = 0;
    if (mode == ShowRefresh)
        n = autoAdjust ? -1 : 0;
    else if ((mode == ShowFirst || mode == ShowStepped) && autoAdjust)
        n = settings.Has(ManualAlignSettings::kAlwaysCentroid) ? settings.searchCount : -settings.searchCount;
    cmp_.MoveBy(-1, 0, 0, n, redraw);
    // A search may have shifted the windows, so CanClose has to compare the position with the
    // stored one.
    cmp_.moved = n != 0;

    UpdateTitle(p);
    UpdatePreview(false);
    return true;
}

void ManualAlignment::UpdateTitle(int32_t p)
{
    ImageList& list = List();
    char head[64];
    // Number counts from 0: the entry numbered 4 in a list of 12 shows as "(5/12)". The name is
    // added outside the buffer, so its length does not matter.
    std::snprintf(head, sizeof head, "Ausrichten (%d/%d) - ", list.GetEntry(p).Number + 1, list.Count());
    title_ = head + list.Name(p);
}

void ManualAlignment::UpdatePreview(bool redraw)
{
    const int32_t p = listPos_ == -2 ? List().Master_Index : entry_;
    // Value 8 asks for the whole frame and 16 for a redraw. During a run no frame is sent; EndRun
    // catches up once the run is off.
    if (preview && runState_ == RunOff && p >= 0)
        host_.ShowListFrame(p, redraw ? (previewWhole ? 24u : 16u) : (previewWhole ? 8u : 0u));
    else if (!preview && doc_.Source().listImageShown)
        host_.EndListFrame();
}

// Stores the windows' position in the shown entry and goes on to the next frame. False means that
// no frame follows or that it could not be loaded, which ends a limit run. The master itself is
// not changed.
bool ManualAlignment::TakeOver(bool mark)
{
    ImageList& list = List();
    if (EntryShown() && listPos_ != -2) {
        ImageListEntry e = list.GetEntry(entry_);
        cmp_.StoreEntry(e);
        // Kept in steps of 1/256: a comparison of 2.5 is stored as 640, and values from 256 up are
        // held at 65535.
        e.Mismatch = static_cast<uint16_t>(std::clamp(cmp_.TotalComparison() * 256.0, 0.0, 65535.0));
        e.Select &= static_cast<uint16_t>(~ImageListEntry::kMatched);
        // The accepted position becomes the one that KeepUnchanged returns to if the next frame is
        // rejected.
        for (int a = 0; a < cmp_.WindowCount(); ++a)
            std::copy(cmp_.Window(a).current, cmp_.Window(a).current + 2, cmp_.Window(a).previous);
        e.Preamp = static_cast<float>(gain_);
        e.Select = static_cast<uint16_t>((e.Select & ~ImageListEntry::kMarked) | (mark ? ImageListEntry::kMarked : 0));
        // The entry is a copy: the transformation is renewed after the position has changed, and
        // PutEntry then stores the finished result.
        e.UpdateTrans();
        list.PutEntry(entry_, e);
        host_.RowChanged(entry_);
    }
    cmp_.moved = false;
    if (StepToNext())
        return ShowEntry(ShowStepped, true);
    return false;
}

void ManualAlignment::KeepUnchanged()
{
    // During a run this command just stops it and leaves the shown entry as it is.
    if (runState_ != RunOff) {
        StopRun();
        return;
    }
    if (EntryShown() && listPos_ != -2) {
        ImageListEntry e = List().GetEntry(entry_);
        e.Select &= static_cast<uint16_t>(~ImageListEntry::kMarked);
        List().PutEntry(entry_, e);
        host_.RowChanged(entry_);
    }
    // Drops the moves made on this frame, so the next one starts from the position held before.
    for (int a = 0; a < cmp_.WindowCount(); ++a)
        std::copy(cmp_.Window(a).previous, cmp_.Window(a).previous + 2, cmp_.Window(a).current);
    cmp_.moved = false;
    if (StepToNext())
        ShowEntry(ShowStepped, true);
}

void ManualAlignment::StarFieldMatch()
{
    if (!EntryShown() || !host_.AutoMatchSetup(false, 1))
        return;
    ImageList& list = List();
    const int32_t p = listPos_ == -2 ? list.Master_Index : entry_;
    Arry frame;
    std::string error;
    if (!host_.LoadFrame(p, frame, error) || frame.IsEmpty()) {
        questions_.Error(list.Name(p) + "\n" + (error.empty() ? "Enthält kein Bild!" : error), "Dateifehler:");
        return;
    }
    ImageListEntry e = list.GetEntry(p);
    StarList stars;
    stars.settings = doc_.Alignment().matchSettings.detection;
    // The match works on its own copy of the settings, so its result does not end up in the
    // document's settings.
    MatchSettings match = doc_.Alignment().matchSettings;
    std::string message;
    const int32_t format = GetImageDataFormat(*doc_.View().currentParams, e.Format);
    if (AlignImageToMaster(frame, format, match, doc_.Alignment().masterStars, stars, message) != 0) {
        questions_.Error(message, kWarningCaption);
        return;
    }
    if (match.result.trans.nr < 2) {
        questions_.Error(kTooFewStarsText, kWarningCaption);
        return;
    }
    StoreMatchResult(stars, e, match, e.Select, e.Mismatch);
    // Stored before the master's stars are written: when p is the master, that call reads the
    // entry from the list and adds to it.
    list.PutEntry(p, e);
    StoreMasterStarProperties(doc_);
    host_.RowChanged(p);
    // The match becomes the current position; "&u" goes back.
    cmp_.LoadEntry(e);
    cmp_.SwapPositions(true);
    cmp_.moved = true;
}

void ManualAlignment::StartAutoLimit()
{
    if (runState_ != RunOff) {
        StopRun();
        return;
    }
    // The shown frame sets the bound, so the first step accepts it. With 1.8 here, later frames up
    // to 1.8 are taken over and marked, and one at 1.9 ends the run.
    reference_ = cmp_.TotalComparison();
    runState_ = RunAutoLimit;
    LimitStep();
}

void ManualAlignment::StartLimitRun()
{
    if (runState_ != RunOff) {
        StopRun();
        return;
    }
    // A limit of 0 means none was chosen; the shown frame's value is then kept in the settings as
    // the limit.
    if (settings.limit == 0.0)
        settings.limit = cmp_.TotalComparison();
    reference_ = settings.limit;
    // The first state skips the stop test, so the frame shown at the start is taken over whatever
    // its value.
    runState_ = RunToLimitFirst;
    LimitStep();
}

// Handles one frame and asks the host for a timer to come back for the next. The comparison is
// read first, because TakeOver already loads the following frame.
void ManualAlignment::LimitStep()
{
    const double t = cmp_.TotalComparison();
    switch (runState_) {
    case RunAutoLimit:
        if (t <= reference_ && TakeOver(true))
            host_.StartTimer();
        else
            EndRun(true);
        return;
    case RunToLimit: {
        // stopAbove, when set, replaces the limit as the point to stop, and frames between the two
        // are taken over unmarked. With limit 2 and stopAbove 5, a frame at 1.5 is marked, one at
        // 3 is not, and one at 6 ends the run.
        const double stop = settings.stopAbove != 0 ? settings.stopAbove : settings.limit;
        if (t > stop) {
            EndRun(true);
            return;
        }
        [[fallthrough]];
    }
    case RunToLimitFirst:
        runState_ = RunToLimit;
        if (TakeOver(t <= reference_))
            host_.StartTimer();
        else
            EndRun(true);
        return;
    case RunStopRequested:
        EndRun(false);
        return;
    default:
        return;
    }
}

void ManualAlignment::EndRun(bool sound)
{
    if (sound)
        host_.Beep();
    // Has to come before UpdatePreview, which sends no frame while a run is on.
    runState_ = RunOff;
    UpdatePreview(true);
    cmp_.picturesChanged = true;
}

// A running limit run is stopped instead of closing, so the user has to close again. Otherwise a
// moved position may be offered for storing, and the place in the list and the settings are saved.
bool ManualAlignment::CanClose()
{
    if (runState_ != RunOff) {
        StopRun();
        return false;
    }
    ImageList& list = List();
    if (cmp_.moved && resultCode_ == 0 && EntryShown() && listPos_ != -2) {
        const ImageListEntry stored = list.GetEntry(entry_);
        ImageListEntry now = stored;
        // The current position goes into a copy of the entry, so both sides are compared in the
        // form the list stores.
        cmp_.StoreEntry(now);
        const bool differs = now.X != stored.X || now.Y != stored.Y || now.Angle != stored.Angle ||
                             now.Scaling != stored.Scaling;
        // A fit worse than the reference is dropped without a question.
        if (differs && cmp_.TotalComparison() <= reference_) {
            const ImageQuestions::Answer a = questions_.Ask(kCloseText, kCloseCaption, ImageQuestions::YesNoCancel);
            if (a == ImageQuestions::Cancel)
                return false;
            if (a == ImageQuestions::Yes) {
                // TakeOver steps on to the next frame, so the order number is put back and the
                // dialog reopens at this one.
                const int32_t keep = listPos_;
                TakeOver(true);
                listPos_ = keep;
            }
        }
    }
    const int32_t order = listPos_ == -2 ? list.GetMasterNumber() : listPos_;
    // One less, because Start steps forward from here: frame 7 is stored as 6 and found again as
    // 7.
    list.AlignPosition = order - 1;
    SaveSettings();
    return true;
}

void ManualAlignment::Refresh()
{
    cmp_.UpdateMasterPreview();
    ShowEntry(ShowRefresh, true);
}

void ManualAlignment::SetGain(double gain)
{
    gain_ = gain;
    if (EntryShown()) {
        const int32_t p = listPos_ == -2 ? List().Master_Index : entry_;
        ImageListEntry e = List().GetEntry(p);
        // The entry must hold the new gain before Refresh, since ShowEntry reads gain_ back from
        // it.
        e.Preamp = static_cast<float>(gain);
        List().PutEntry(p, e);
    }
    Refresh();
}

void ManualAlignment::RestartFromMaster()
{
    const ImageListEntry masterEntry = List().GetMaster().value_or(GetDefaultEntry());
    cmp_.Reinit(master_, masterEntry.Preamp);
}

// Code 1 makes the entry the master, 2 removes its mark and 3 sets it. Codes 2 to 5 then show the
// entry.
void ManualAlignment::ListNotify(int code, int32_t p)
{
    ImageList& list = List();
    if (p < 0 || p >= list.Count())
        return;
    if (code == 1) {
        int32_t w0 = 0, h0 = 0, w1 = 0, h1 = 0;
        doc_.GetImageSize(w0, h0);
        const bool wasShown = p == entry_;
        if (!doc_.ChooseMaster(p))
            return;
        doc_.GetImageSize(w1, h1);
        Arry copy;
        // The comparison is set up for one image size. If the new master has another, or cannot be
        // copied, the dialog asks to be closed, and the set resultCode_ keeps CanClose from
        // offering to store a position.
        if (w0 != w1 || h0 != h1 || !doc_.CopyCurrentImage(copy, true, false)) {
            resultCode_ = 2;
            closeRequested = true;
            return;
        }
        master_ = std::move(copy);
        ImageListEntry m = list.GetEntry(list.Master_Index);
        m.Select &= static_cast<uint16_t>(~ImageListEntry::kMarked);
        list.PutEntry(list.Master_Index, m);
        RestartFromMaster();
        // The shown frame has become the master and cannot be aligned to itself. If none follows,
        // the search restarts near the end: with 10 entries listPos_ becomes 7 and order numbers 8
        // and 9 are tried.
        if (wasShown && !StepToNext()) {
            listPos_ = std::max(-1, list.Count() - 3);
            StepToNext();
        }
        ShowEntry(ShowPicked, true);
        return;
    }
    if (code == 2 || code == 3) {
        ImageListEntry e = list.GetEntry(p);
        e.Select = static_cast<uint16_t>((e.Select & ~ImageListEntry::kMarked) | (code == 3 ? ImageListEntry::kMarked : 0));
        list.PutEntry(p, e);
    }
    if (code >= 2 && code <= 5) {
        const bool isMaster = list.HasMaster() && p == list.Master_Index;
        // The frame is shown already; loading it again would discard moves not yet taken over.
        if ((isMaster && listPos_ == -2) || (!isMaster && p == entry_ && listPos_ != -2))
            return;
        listPos_ = isMaster ? -2 : list.GetEntry(p).Number;
        entry_ = p;
        ShowEntry(ShowPicked, true);
    }
}

void ManualAlignment::ReorderRows(const std::vector<ListRowChange>& moves)
{
    ImageList& list = List();
    // An order the list does not accept leaves number and title as they were.
    if (!list.ApplyRowOrder(moves))
        return;
    // The entries keep their positions; the shown one has a new number.
    if (listPos_ >= 0 && entry_ >= 0 && entry_ < list.Count()) {
        listPos_ = list.GetEntry(entry_).Number;
        UpdateTitle(entry_);
    } else if (listPos_ == -2 && list.HasMaster()) {
        UpdateTitle(list.Master_Index);
    }
}
