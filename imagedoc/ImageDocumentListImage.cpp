// List entries as the image in force: a frame opened with the window's
// settings, read and its facts taken over (format word, Bayer phase, raw
// size), browsing the list entry by entry (the preview) and back to the
// window's own source, and the default description of the shown image.
#include "imagedoc/ImageDocument.h"

#include "base/NewStr.h"
#include "image/ImageDataFormat.h"
#include "image/ImageFileIter.h"
#include "image/RawDecodeParams.h"
#include "imagedoc/ImageDocumentObserver.h"
#include "stack/ImageList.h"
#include "stack/ImageListEntryTrans.h"

namespace {

constexpr int32_t kFromReader = 0x20000; // format word built from the reader's Bayer code

// Cuts at the last slash of either kind, so "a/b\c.fit" gives "c.fit". A name without a separator
// comes back whole, one ending in a separator comes back empty.
std::string LastPathPart(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What the note of a file gives the description: a FITS header its OBJECT
// value (or nothing; the header's cards stay in the image information),
// another file's note the note itself.
std::string DescriptionOfNote(const std::string& note)
{
    if (note.compare(0, 6, "SIMPLE") != 0 && note.compare(0, 8, "XTENSION") != 0)
        return note;
    size_t at = 0;
    while (at < note.size()) {
        size_t end = note.find('\n', at);
        if (end == std::string::npos)
            end = note.size();
        const std::string card = note.substr(at, end - at);
        at = end + 1;
        // The keyword is compared with its padding blanks, so a longer keyword that merely begins
        // with OBJECT does not match. The length test comes before card[8] is read and keeps the
        // quote search from 9 inside the card.
        if (card.compare(0, 8, "OBJECT  ") != 0 || card.size() < 10 || card[8] != '=')
            continue;
        // A string value: between quotes, a doubled quote standing for one.
        size_t q = card.find('\'', 9);
        // The first OBJECT card decides. Without a quoted value the result is empty, and later
        // cards are not looked at.
        if (q == std::string::npos)
            return {};
        std::string value;
        for (size_t i = q + 1; i < card.size(); ++i) {
            if (card[i] == '\'') {
                // Two quotes in a row add one quote and skip the second, a single quote ends the
                // value: 'Barnard''s Star  ' becomes Barnard's Star once the trailing blanks are
                // cut. A value whose closing quote is missing runs to the end of the card.
                if (i + 1 < card.size() && card[i + 1] == '\'') {
                    value += '\'';
                    ++i;
                    continue;
                }
                break;
            }
            value += card[i];
        }
        while (!value.empty() && value.back() == ' ')
            value.pop_back();
        return value;
    }
    return {};
}

} // namespace

// Opens one frame of a list entry with the parameters in force and puts the size the reader found
// into the caller's entry. That entry is a copy in LoadListImage, which has to store it back. The
// file name is also passed as the report name, so OpenFrame's messages name the file.
bool ImageDocument::OpenListEntryFrame(ImageFileIter& iter, ImageListEntry& entry, const std::string& name,
                                       int kind, bool rawDark)
{
    UpdateImageState();
    iter.raw.InitFrom(view_.currentParams);
    // The raw dark is set only when the parameters ask for it and IsRawDarkActive agrees; it
    // receives the opposite of rawDark. If setting it fails, the open ends before the bad-pixel
    // map and the file are touched.
    if ((iter.raw.rawFlags & kRawDarkIsRaw) && masters_.IsRawDarkActive(!rawDark) && !masters_.SetRawDark(iter, false))
        return false;
    masters_.SetBadPixelMap(iter);
    if (!OpenFrame(iter, name.c_str(), static_cast<int32_t>(entry.Frameindex), true, kind, name.c_str()))
        return false;
    entry.Width = static_cast<uint16_t>(iter.width);
    entry.Height = static_cast<uint16_t>(iter.height);
    return true;
}

// Makes list entry p the image in force. Position, open and read are checked first, and the shown
// image and its facts change only after the pixels were read, so a failed load leaves the previous
// image showing. False means nothing new is shown.
bool ImageDocument::LoadListImage(int32_t p, int kind, bool rawDark)
{
    if (p < 0 || p >= List().Count())
        return false;
    ImageListEntry entry = List().GetEntry(p);
    const std::string name = List().Name(p);
    ImageFileIter iter(view_.currentParams);
    NewStr info;
    // Bit 0 of the request asks for the file's note and counts only when the master entry is
    // loaded. Bit 1 holds back part of the format takeover further down. Loading another entry
    // leaves the request waiting.
    const bool noteLoad = p == List().Master_Index && (source_.masterNoteRequest & 1);
    if (noteLoad)
        iter.infoText = &info;
    if (!OpenListEntryFrame(iter, entry, name, kind, rawDark))
        return false;
    // The entry goes back with its new size before the pixels are read, so the list keeps the size
    // even if the read fails.
    List().PutEntry(p, entry);
    Arry image;
    if (!iter.ReadInto(image)) {
        ReportOpenFailure(name.c_str(), iter.ErrorText());
        return false;
    }
    // Must be taken before the assignments below overwrite the shown state. -1 stands for no list
    // frame having been shown.
    const int32_t old = ListFrameShown() ? source_.shownFormatCode : -1;
    source_.listImage = std::move(image);
    source_.listImageShown = true;
    source_.shownListPos = p;
    source_.shownPreamp = entry.Preamp;
    int32_t format = entry.Format;
    if (iter.pattern != -1) {
        // The reader names the pattern from the bottom row; an even height
        // moves the top row's phase.
        int32_t pattern = iter.pattern & 3;
        // With pattern 1, a height of 3000 gives 1 ^ 2 = 3, while a height of 3001 leaves 1.
        if (!(entry.Height & 1))
            pattern ^= 2;
        // The pattern's two bits go to bits 5 and 6: pattern 3 on an entry format of 0 gives 0x60,
        // and 0x20060 with the reader mark. A pattern of -1 skips this block, and the entry's own
        // format stands.
        format = (entry.Format & ~static_cast<int32_t>(kFormatPatternMask)) | (pattern << 5) | kFromReader;
        if (!(iter.pattern & 0x100))
            format |= kFormatBayer;
        // The window follows the new Bayer phase only if a list frame was shown before, and then
        // if the format changed or bit 1 of the request is clear. Only the pattern bits are
        // exchanged.
        if (noteLoad && old != -1 && (old != format || !(source_.masterNoteRequest & 2)))
            view_.ownParams.format = static_cast<uint16_t>((view_.ownParams.format & ~kFormatPatternMask) |
                                                     (format & kFormatPatternMask));
    }
    source_.shownFormatCode = format;
    source_.listFrame.Take(iter, name.c_str(), static_cast<int32_t>(entry.Frameindex));
    if (noteLoad) {
        if (!(source_.masterNoteRequest & 2))
            view_.ownParams.format = static_cast<uint16_t>((view_.ownParams.format & ~kFormatBayer) | (format & kFormatBayer));
        // An odd entry format replaces the window's whole word. The cast to 16 bits drops the
        // reader mark 0x20000, which lives on only in shownFormatCode.
        if (entry.Format & 1)
            view_.ownParams.format = static_cast<uint16_t>(format);
        // The request is used up by one successful load of the master. A load that failed has
        // returned earlier and leaves it standing for the next attempt.
        source_.masterNoteRequest = 0;
        source_.masterNote = info.Text() ? info.Text() : "";
    }
    // Comes after the format takeovers above, so whatever kind bits they brought in, the window
    // ends on RGB16. UpdateImageState follows because it has to see the finished word.
    view_.ownParams.format = static_cast<uint16_t>((view_.ownParams.format & ~kFormatKindMask) | kKindRGB16);
    UpdateImageState();
    Redraw(true);
    return true;
}

// Reads the browsed entry again, or the master of an active list when no entry is browsed
// (shownEntry -1 or -2). The note is requested first because LoadListImage looks for the request
// while it runs.
bool ImageDocument::ReloadListImage(bool keepFormat)
{
    RequestMasterNote(keepFormat);
    int32_t p = browser_.shownEntry;
    if (p < 0)
        p = List().Is_Active && List().HasMaster() ? List().Master_Index : -1;
    return p >= 0 && LoadListImage(p, 1, false);
}

// Steps the browsing to another entry. shownEntry holds the state: -1 is not browsing, -2 is
// browsing with the window's own source shown, 0 and up is the entry on show. Returns true without
// loading when nothing would change.
bool ImageDocument::ShowListImage(int32_t n, uint32_t flags)
{
    SubFieldRange* active = sections_.ActiveNumber() >= 0 ? sections_.Ranges(sections_.Active()) : nullptr;
    // Section and format are saved only on the step out of -1. Later steps must not save again, or
    // EndListImage would restore values that belong to a browsed entry.
    if (browser_.shownEntry == -1) {
        if (active) {
            browser_.saved.section[0] = active[0];
            browser_.saved.section[1] = active[1];
        } else {
            ::ResetSection(browser_.saved.section);
        }
        browser_.saved.format = view_.ownParams.format;
    }
    if (!(flags & ShowByPosition))
        n = List().FindByNumber(n);
    // Outside browsing the master counts as the entry already shown.
    const bool same = n == browser_.shownEntry || (browser_.shownEntry < 0 && n == List().Master_Index);
    if (flags & ShowOnlyReload) {
        if (!same)
            return true;
    } else {
        // The section cases come before the test for a change, so a section that has to be reset
        // or restored leads to a new load even when the entry stays the same. ShowResetSection
        // spares section 2, ShowWithoutSection does not.
        const bool change = !same || (flags & ShowAlways);
        const bool restricts = sections_.HasActiveSubField();
        if (active && restricts && sections_.Active() != 2 && (flags & ShowResetSection)) {
            ::ResetSection(active);
        } else if (active && restricts && (flags & ShowWithoutSection)) {
            ::ResetSection(active);
        } else if (active && !restricts && !(flags & ShowWithoutSection)) {
            // An active section that restricts nothing gets back the saved ranges, unless the
            // caller wants to see the image without a section.
            active[0] = browser_.saved.section[0];
            active[1] = browser_.saved.section[1];
        } else if (!change) {
            return true;
        }
    }
    if (flags & ShowFollowImage)
        view_.viewFlags = static_cast<uint16_t>(ShowFollowImage);
    if (n >= 0) {
        browser_.shownEntry = n;
        return PreviewListEntry(n, (flags & ShowShiftSection) != 0);
    }
    // -2 rather than -1 keeps the browsing open: the saved section and format stay valid, and
    // EndListImage still has something to restore.
    browser_.shownEntry = -2;
    return ShowSourceImage();
}

bool ImageDocument::PreviewListEntry(int32_t p, bool shiftSection)
{
    if (p < 0 || p >= List().Count())
        return false;
    const ImageListEntry entry = List().GetEntry(p);
    if (shiftSection && sections_.HasActiveSubField()) {
        SubFieldRange* active = sections_.Ranges(sections_.Active());
        // If a list frame is already showing, the section may carry that entry's shift. Starting
        // again from the saved ranges keeps the shifts from adding up from entry to entry.
        if (ListFrameShown() && source_.shownListPos >= 0) {
            active[0] = browser_.saved.section[0];
            active[1] = browser_.saved.section[1];
        }
        ShiftSection(entry, active);
    }
    if (!LoadListImage(p, 1, false))
        return false;
    // Entry numbers count from 0 and are shown from 1: number 4 reads "5: name [Vorschau]".
    browser_.previewCaption = std::to_string(entry.Number + 1) + ": " + LastPathPart(List().Name(p)) + " [Vorschau]";
    if (observer_)
        observer_->TitleChanged();
    return true;
}

// Picks the window's own source in a fixed order: local image, then data set image, then the
// list's master. The last goes through PreviewListEntry, which rejects an index outside the list
// and otherwise sets the preview caption.
bool ImageDocument::ShowSourceImage()
{
    if (!localImage_.IsEmpty()) {
        ShowLocalImage();
        Redraw(true);
        return true;
    }
    if (source_.dataSetImage) {
        source_.listImageShown = false;
        UpdateImageState();
        Redraw(true);
        return true;
    }
    return PreviewListEntry(List().Master_Index, false);
}

// Ends the browsing that ShowListImage began and restores what it saved. Returns false when no
// browsing is under way. If the master is already the entry on show, nothing is loaded and the
// format word stays as it is.
bool ImageDocument::EndListImage()
{
    if (browser_.shownEntry == -1)
        return false;
    if (sections_.ActiveNumber() >= 0)
        sections_.Set(sections_.Active(), browser_.saved.section);
    if (browser_.shownEntry != List().Master_Index) {
        if (!localImage_.IsEmpty() || source_.dataSetImage) {
            ShowSourceImage();
        } else if (List().HasMaster()) {
            LoadListImage(List().Master_Index, 1, false);
        }
        // Has to follow the load, because LoadListImage writes the kind bits into this same word.
        view_.ownParams.format = browser_.saved.format;
    }
    browser_.shownEntry = -1;
    browser_.previewCaption.clear();
    if (observer_)
        observer_->TitleChanged();
    return true;
}

// Builds the text from the first source that fits: data set, list master, then the file of the
// local image. WriteProcessing stores the result when the description is empty. A data set index
// of 2 with the name "Mond" gives "D3: Mond", without a name "Datensatz 3".
std::string ImageDocument::BuildDefaultDescription() const
{
    std::string text;
    if (source_.dataSetIndex >= 0 && source_.dataSetImage) {
        const int32_t number = source_.dataSetIndex + 1;
        text = source_.dataSetName.empty() ? "Datensatz " + std::to_string(number)
                                   : "D" + std::to_string(number) + ": " + source_.dataSetName;
    } else if (List().Is_Active && List().HasMaster() &&
               !List().Name(List().Master_Index).empty()) {
        const ImageListEntry master = List().GetEntry(List().Master_Index);
        text = LastPathPart(List().Name(List().Master_Index));
        // Frame 0 is left unnamed, since a file with a single image has no other frame.
        if (master.Frameindex != 0)
            text += ", Frame " + std::to_string(master.Frameindex) + ": ";
    } else if (!ListFrameShown() && file_.fromFile && !localImage_.IsEmpty() && !file_.name.empty()) {
        // A picture opened by its name alone (from the command line, a
        // drop): its file's name.
        text = LastPathPart(file_.name);
        if (file_.frameIndex != 0)
            text += ", Frame " + std::to_string(file_.frameIndex);
    }
    if (const std::string note = DescriptionOfNote(source_.masterNote); !note.empty())
        text += "\r\n" + note;
    return text;
}
