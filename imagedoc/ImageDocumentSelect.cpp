// The image in force chosen among the list's master, a data set and the
// local image: the bookkeeping every change of source goes through, the
// list's active flag, showing and changing the master (the sections follow
// the new reference), and list records read into the document.
#include "imagedoc/ImageDocument.h"

#include "data/xdfile.h"
#include "image/ImageDataFormat.h"
#include "imagedoc/ImageDocumentObserver.h"
#include "stack/ImageList.h"
#include "stack/ImageListEntryTrans.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

const char kChangeMasterCaption[] = "Master-Bild wechseln";
const char kKeepCaption[] = "Bilder-Liste laden oder einfügen";

// Anything but Yes counts as a refusal.
bool Agrees(ImageQuestions& q, const char* text, const char* caption)
{
    return q.Ask(text, caption, MasterQuestions::YesNo) == MasterQuestions::Yes;
}

// A section that names a part of the image (not the reset value).
bool IsPartial(const SubFieldRange* s)
{
    // One restricted axis is enough: a range of 0 to 500 in the first dimension counts as partial
    // even if the second has its reset value. Null does not.
    return s && !(s[0].start == 0 && s[0].count == 0xFFFFFFFFu && s[1].start == 0 && s[1].count == 0xFFFFFFFFu);
}

// One section carried over to the new reference: by the whole-pixel shift,
// or with the old size by the move of its centre under rotation and scale.
void MoveSection(SubFieldRange* s, const ImageListEntry& record, const int32_t* size)
{
    if (!size) {
        ShiftSection(record, s);
        return;
    }
    int32_t c[2];
    // The offset is in 1/256 pixel and is clamped so that the cast to int32_t stays defined.
    for (int d = 0; d < 2; ++d)
        c[d] = static_cast<int32_t>(
            std::clamp<int64_t>(CenterOffset(s[d], static_cast<uint32_t>(size[d])), INT32_MIN, INT32_MAX));
    // MapPoint changes its arguments, so the unmapped centre stays in c for the difference.
    int32_t m[2] = {c[0], c[1]};
    MapPoint(record, m[0], m[1]);
    for (int d = 0; d < 2; ++d) {
        // A centre moved by 640 shifts the start by 2 pixels, one moved by -640 by -3, as the
        // shift rounds down. The count is not touched, and a start that would fall below 0 becomes
        // 0.
        const int64_t start = static_cast<int64_t>(s[d].start) + ((static_cast<int64_t>(m[d]) - c[d]) >> 8);
        s[d].start = static_cast<uint32_t>(std::max<int64_t>(0, std::min<int64_t>(start, UINT32_MAX)));
    }
}

} // namespace

// To be called once the new source is set up: it drops what belongs to the other sources,
// refreshes the image state and has the masters tested anew.
void ImageDocument::ListChanged(int kind)
{
    const bool listSource = kind == SourceNewList || kind == SourceMasterSwitched;
    List().SetMasterActive(listSource);
    if (kind == SourceLocal) {
        source_.listImageShown = false;
    } else {
        // Only a change to the local image keeps localImage_; each other kind frees it together
        // with the file state.
        localImage_.Free();
        file_ = FileImageState{};
    }
    if (kind != SourceDataSet) {
        // Same negative form as in ShowLocalImage, 3 becoming -5, so an index already put aside is
        // not turned back.
        if (source_.dataSetIndex >= 0)
            source_.dataSetIndex = -(source_.dataSetIndex + 2);
        source_.dataSetImage = nullptr;
    }
    UpdateImageState();
    // Must follow both the reset of file_ and UpdateImageState, since it writes the new image's
    // size into the fresh file state. List sources are left out.
    if (const Arry* image = GetImageArray(); image && !listSource) {
        file_.rawWidth = image->GetDimSize(0);
        file_.rawHeight = image->GetDimSize(1);
        if (image->GetDimSize(1) & 1)
            view_.ownParams.format |= kFormatOddHeight;
        else
            view_.ownParams.format &= static_cast<uint16_t>(~kFormatOddHeight);
    }
    // Answers given for the old image do not count for the new one.
    constexpr uint32_t kTestedBits = MasterFrame::kIgnoreMisfit | MasterFrame::kConfirmed;
    masters_.dark.flags &= ~kTestedBits;
    masters_.flat.flags &= ~kTestedBits;
    // After a master switch the note and stars are not reset here, as MakeEntryMaster has already
    // done so through RequestMasterNote.
    if (kind == SourceMasterSwitched) {
        if (masters_.CheckMasterAuto(0) != 0)
            Redraw(false);
    } else {
        source_.masterNoteRequest = 1;
        source_.masterNote.clear();
        alignment_.masterStars.FreeStars();
    }
    MarkModified();
}

void ImageDocument::SetListMaster(int32_t p)
{
    List().SetMaster(p);
    // Set before ListChanged, which works out the image state from it.
    List().Is_Active = true;
    ListChanged(SourceNewList);
}

void ImageDocument::RequestMasterNote(bool keepFormat)
{
    source_.masterNoteRequest = keepFormat ? 3 : 1;
    source_.masterNote.clear();
    alignment_.masterStars.FreeStars();
}

// True means the list was active until now. The user is told only if it has entries.
bool ImageDocument::DeactivateList()
{
    if (!List().Is_Active)
        return false;
    if (List().Count() > 0)
        questions_.Inform("Achtung: Die Bilderliste wurde deaktiviert!", "Bearbeitetes Bild lokal verwenden");
    List().Is_Active = false;
    return true;
}

bool ImageDocument::ToggleListActive()
{
    // An empty list cannot be switched on, but an active one can be switched off even when empty.
    if (!List().Is_Active && List().Count() == 0)
        return false;
    List().Is_Active = !List().Is_Active;
    if (observer_)
        observer_->TitleChanged();
    return true;
}

// Makes entry 0 the master. ListChanged frees the local image on the way, so that image is gone
// even if the master then fails to load.
bool ImageDocument::UseListAgain()
{
    SetListMaster(0);
    description_.clear();
    return ShowMasterImage(true);
}

void ImageDocument::ActivateList()
{
    // With an image in force only the flag changes; without one the list starts again from its
    // first entry.
    if (GetImageArray()) {
        List().Is_Active = true;
        if (observer_)
            observer_->TitleChanged();
    } else {
        UseListAgain();
    }
    MarkModified();
}

bool ImageDocument::ShowMasterImage(bool rawDark)
{
    // Without a master, -1 is passed on as the position.
    const int32_t master = List().HasMaster() ? List().Master_Index : -1;
    if (!ShowListEntry(master, 1, rawDark))
        return false;
    // A raw mosaic of a file that is no camera RAW file is read again
    // without the raw dark.
    if (rawDark && IsRawDataImage() && !IsCameraRawFile())
        return ShowListEntry(master, 1, false);
    return true;
}

bool ImageDocument::ShowListEntry(int32_t p, int kind, bool rawDark)
{
    if (!LoadListImage(p, kind, rawDark)) {
        // A failed load also removes the previous list image, so that no old picture stands for
        // the wrong entry.
        source_.listImage.Free();
        source_.listImageShown = false;
        source_.shownListPos = -1;
        UpdateImageState();
        Redraw(true);
        return false;
    }
    Redraw(true);
    return true;
}

// The local image comes first, then the data set, then the master's recorded size, for which no
// file is read. In the last case width and height are written even when the result is false.
bool ImageDocument::GetImageSize(int32_t& width, int32_t& height) const
{
    const Arry* image = !localImage_.IsEmpty() ? &localImage_ : source_.dataSetImage;
    if (image && image->Rank() == 2) {
        width = static_cast<int32_t>(image->GetDimSize(0));
        height = static_cast<int32_t>(image->GetDimSize(1));
        return true;
    }
    if (!List().Is_Active || !List().HasMaster())
        return false;
    const ImageListEntry master = List().GetEntry(List().Master_Index);
    width = master.Width;
    height = master.Height;
    return width != 0 && height != 0;
}

// All questions come before SwitchMaster, so a refusal leaves the list unchanged. After it the
// order is fixed: load the new master, move the sections by the record, then report the change
// through ListChanged.
bool ImageDocument::MakeEntryMaster(int32_t p)
{
    ImageList& list = List();
    const int32_t change = list.CheckMasterChange(p);
    if (change == 0) {
        if (!Agrees(questions_,
                    "Das ausgewählte Bild ist noch nicht justiert.\nWenn es als Master-Bild gewählt wird, gehen alle "
                    "Justierungen verloren!\nTrotzdem fortfahren?",
                    kChangeMasterCaption))
            return false;
    } else {
        bool distortion = false;
        bool anisotropic = false;
        bool thirdOrderAsked = false;
        for (int32_t q = list.Count() - 1; q >= 0; --q) {
            const TRANS& t = list.GetEntry(q).Trans;
            if (q == list.Master_Index) {
                // The present master is only checked for order 4 and takes no part in the tests
                // below.
                distortion = distortion || t.order == 4;
                continue;
            }
            if (t.order < 1 || t.nr <= 2)
                continue;
            // Asked once, however many entries have order 3.
            if (t.order == 3 && !thirdOrderAsked) {
                thirdOrderAsked = true;
                if (!Agrees(questions_,
                            "Die Bilderliste enthält Transformationen 3. Ordnung, die bei einem Masterwechsel nicht "
                            "korrekt angepasst werden können!\nTrotzdem fortfahren?",
                            kChangeMasterCaption))
                    return false;
            } else if (t.order == 1 && !TransIsSimilarity(t)) {
                anisotropic = true;
            }
        }
        if (distortion && !Agrees(questions_,
                                  "Der neue Master besitzt Daten zur Verzeichnungskorrektur, die eventuell noch "
                                  "angepasst werden müssen!\nTrotzdem fortfahren?",
                                  kChangeMasterCaption))
            return false;
        // Left out if the distortion question was asked, so at most one of these two appears.
        if (!distortion && anisotropic &&
            !Agrees(questions_,
                    "Die Bilderliste enthält anisotrope Transformationen, die bei einem Masterwechsel nicht korrekt "
                    "angepasst werden können!\nTrotzdem fortfahren?",
                    kChangeMasterCaption))
            return false;
    }
    int32_t oldSize[2] = {0, 0};
    // The size of the old reference must be read before the switch replaces the image.
    const bool sizeKnown = GetImageSize(oldSize[0], oldSize[1]);
    ImageListEntry record = GetDefaultEntry();
    // For a result of 1 no record is requested and the sections stay where they are.
    const bool withRecord = change != 1;
    if (!list.SwitchMaster(p, withRecord ? &record : nullptr))
        return false;
    RequestMasterNote(false);
    if (!ShowMasterImage(true))
        return false;
    const Arry* image = GetImageArray();
    if (withRecord) {
        // The new reference keeps the centre of the old one: half the size
        // difference, in 1/256 pixel.
        if (sizeKnown && image) {
            // Times 128 is half the difference times 256: an old width of 4000 and a new one of
            // 3000 take 128000 from X, which is 500 pixels.
            record.X -= static_cast<float>((oldSize[0] - static_cast<int32_t>(image->GetDimSize(0))) * 128);
            record.Y -= static_cast<float>((oldSize[1] - static_cast<int32_t>(image->GetDimSize(1))) * 128);
        }
        MoveSectionsWithTransform(record, sizeKnown ? oldSize : nullptr);
    }
    list.Is_Active = true;
    ListChanged(SourceMasterSwitched);
    return true;
}

// False means nothing was chosen: the entry is already the master, the user refused or the switch
// failed.
bool ImageDocument::ChooseMaster(int32_t p)
{
    ImageList& list = List();
    if (list.HasMaster() && list.Master_Index == p)
        return false;
    const bool hadMaster = list.HasMaster();
    if (!hadMaster && !Agrees(questions_,
                              "Wenn eine Datei als Master-Bild gewählt wird, geht das aktuelle Bild verloren!\n"
                              "Trotzdem fortfahren?",
                              "Master-Bild auswählen"))
        return false;
    // Noted before the switch, so that the same section can be made active again afterwards.
    const bool restricted = sections_.HasActiveSubField();
    const int active = sections_.Active();
    if (!MakeEntryMaster(p))
        return false;
    if (hadMaster && restricted) {
        sections_.SetActive(active);
        // While the browser shows an entry, the document's section is the one in browser_.saved,
        // which MoveSectionsWithTransform may have moved; it is put back here.
        if (browser_.shownEntry >= 0 && sections_.Get(active))
            sections_.Set(active, browser_.saved.section);
        Redraw(true);
    }
    MarkModified();
    return true;
}

void ImageDocument::MoveSectionsWithTransform(const ImageListEntry& record, const int32_t* size)
{
    // The section saved by the browser has to move too, or it would come back later in the old
    // reference's coordinates.
    if (browser_.shownEntry >= 0 && IsPartial(browser_.saved.section))
        MoveSection(browser_.saved.section, record, size);
    // Sections at their reset value are skipped, since a shifted start would turn them into
    // partial ones.
    for (int n = 0; n < 3; ++n)
        if (IsPartial(sections_.Get(n)))
            MoveSection(sections_.Ranges(n), record, size);
}

// Returns 1 to keep, 0 to drop or if there is nothing to ask about, and -1 on cancel. List entries
// take precedence over a local image.
int ImageDocument::AskKeepImages()
{
    const char* text = nullptr;
    if (List().Count() > 0)
        text = "Sollen die bisher ausgewählten Bilder erhalten bleiben?";
    else if (!localImage_.IsEmpty())
        text = "Soll das lokale Bild erhalten bleiben?";
    if (!text)
        return 0;
    switch (questions_.Ask(text, kKeepCaption, MasterQuestions::YesNoCancel)) {
    case MasterQuestions::Yes: return 1;
    case MasterQuestions::No: return 0;
    default: return -1;
    }
}

const char* ImageDocument::LoadImageListRecord(xdfile& file, int32_t ordinal)
{
    const int keep = AskKeepImages();
    // Cancel leaves before the list is touched.
    if (keep < 0)
        return "";
    if (keep == 0) {
        List().Clear();
        // Reset with the entries, so the HasMaster test below reflects the record just read.
        List().Master_Index = -1;
    }
    const char* error = List().ReadRecord(file, ordinal, nullptr);
    List().Is_Active = true;
    // When the old images are kept, the picture on show is not replaced.
    if (keep == 0 && List().HasMaster())
        ShowMasterImage(true);
    MarkModified();
    return error;
}
