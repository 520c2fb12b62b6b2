// The document's three sections (which one restricts the image, showing,
// deleting, scaling and shifting them) and its region list against the
// current image, copied to and pasted from the clipboard as a 4-row table.
#include "imagedoc/ImageSections.h"

#include "base/Arry.h"
#include "imagedoc/ImageDocument.h"
#include "imagedoc/ImageSection.h"

#include "data/ClipFormat.h"
#include "data/XdfEntryType.h"
#include "data/XtdClipbdFile.h"
#include "imagedoc/ImageDocumentObserver.h"

#include <memory>
#include <utility>

namespace {

// Applies the stored sections and regions to the document's current image, so the same section may
// restrict one image and not the next. CutToSection does the work for the other cutting methods.
// ShowSection and deleting the active section redraw the document, while changes to other marks or
// to the region list notify its observer; copying, scaling and shifting themselves do neither. The
// clipboard methods use the same table conversions and return null or a text to show.
constexpr uint16_t kArrayClipKey = 11201;

// Width and height of a 2-D image, or null without one.
const uint32_t* ImageSize(const Arry* image, uint32_t size[2])
{
    if (!image || image->Rank() != 2)
        return nullptr;
    size[0] = image->GetDimSize(0);
    size[1] = image->GetDimSize(1);
    return size;
}

// A UTF-8 text of more than limit characters cut to its first keep
// characters and "...".
std::string CutName(const std::string& text, size_t limit, size_t keep)
{
    // cut ends as the byte offset of the character after the first keep ones, so no multi-byte
    // character is split. With limit 80 and keep 76, a text of 81 characters becomes 79 including
    // the dots, while one of exactly 80 stays whole.
    size_t chars = 0, cut = text.size();
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            continue;
        if (chars == keep)
            cut = i;
        ++chars;
    }
    return chars > limit ? text.substr(0, cut) + "..." : text;
}

} // namespace

void ImageSections::CopyFrom(const ImageSections& other)
{
    CopyRangesFrom(other);
    // The list goes through a temporary table, so a failed copy leaves an empty list, not old
    // regions beside the new sections.
    Arry regionCopy;
    if (other.regions_.CopyTo(regionCopy))
        regions_ = std::move(regionCopy);
    else
        regions_.Clear();
}

void ImageSections::MarksChanged() const
{
    if (doc_.observer_)
        doc_.observer_->MarksChanged();
}

const SubFieldRange* ImageSections::GetActiveSubField() const
{
    return ActiveIn(doc_.GetImageArray());
}

const SubFieldRange* ImageSections::GetMasterSection(bool useSection) const
{
    return useSection && doc_.GetImageArray() ? GetActiveSubField() : nullptr;
}

bool ImageSections::CutToSection(Arry& out, const Arry& array) const
{
    // Whether a section applies is decided by the document's image, but its ranges are then laid
    // on array, so array should have that image's size.
    const SubFieldRange* section = GetActiveSubField();
    if (!section || array.Rank() != 2 || section[0].count == 0 || section[1].count == 0)
        return false;
    // The view shares array's data, so narrowing it copies no pixels; the last Assign then copies
    // out just the section.
    Arry view;
    view.Assign(array, ArryCopyMode::Share);
    view.NarrowDims(section);
    out.Assign(view, 0);
    return true;
}

bool ImageSections::SectionRestricts(int n) const
{
    return ::SectionRestricts(Get(n), doc_.GetImageArray());
}

int32_t ImageSections::SectionOrigin(const SubFieldRange* s, int axis) const
{
    return ::SectionOrigin(s, axis, doc_.GetImageArray());
}

void ImageSections::ScaleSections(double f)
{
    if (f == 1.0)
        return;
    Scale(f);
    regions_.Scale(f);
}

void ImageSections::ShiftSections(int32_t dx, int32_t dy)
{
    Shift(dx, dy);
    regions_.Shift(dx, dy);
}

void ImageSections::ShiftToSection(const SubFieldRange* s)
{
    // The origin of s becomes the new 0: with s starting at x 40, a section starting at 100 moves
    // to 60.
    if (s)
        ShiftSections(static_cast<int32_t>(s[0].start), static_cast<int32_t>(s[1].start));
}

bool ImageSections::CutToActiveSection(Arry& a) const
{
    Arry cut;
    if (!CutToSection(cut, a))
        return false;
    a = std::move(cut);
    return true;
}

bool ImageSections::GetSectionImage(Arry& dst, const Arry& src, bool copyAlways) const
{
    if (CutToSection(dst, src))
        return true;
    // CutToSection also fails for an array that is not 2-D or a section with an empty range, so
    // copyAlways gives the whole src then too.
    if (!copyAlways)
        return false;
    dst.Assign(src, 0);
    return true;
}

bool ImageSections::ShowSection(int n)
{
    if (n == Active() && HasActiveSubField())
        ClearActive();
    else if (SectionRestricts(n))
        SetActive(n);
    else
        return false;
    doc_.Redraw(true);
    doc_.MarkModified();
    return true;
}

void ImageSections::DeleteSection(int n)
{
    if (n < 0 || n > 2)
        return;
    // Read before Reset, so the choice below does not depend on what Reset does. Losing the active
    // section changes the visible area and needs a redraw; for another one only the marks change.
    const bool active = n == Active();
    Reset(n);
    if (active) {
        ClearActive();
        doc_.Redraw(true);
    } else {
        MarksChanged();
    }
}

// --- The region list. ---

bool ImageSections::RegionListToTable(Arry& table) const
{
    uint32_t size[2];
    return regions_.ToTable(table, ImageSize(doc_.GetImageArray(), size));
}

bool ImageSections::SetRegionsFromTable(const Arry& table, bool append)
{
    uint32_t size[2];
    // ImageSize has to come first, as it fills size; without a 2-D image the table is not
    // converted.
    if (!ImageSize(doc_.GetImageArray(), size) || !regions_.SetFromTable(table, append, size[0], size[1]))
        return false;
    MarksChanged();
    return true;
}

bool ImageSections::AddRegionArray(const Arry& a, bool append)
{
    uint32_t size[2];
    if (!regions_.AddCommandArray(a, append, ImageSize(doc_.GetImageArray(), size)))
        return false;
    MarksChanged();
    return true;
}

void ImageSections::FormatRegionList(std::string& out, const char* separator) const
{
    uint32_t size[2];
    if (ImageSize(doc_.GetImageArray(), size))
        regions_.Format(out, separator, size[0], size[1]);
}

bool ImageSections::CopyRegionList(Arry& table, std::string& name) const
{
    if (!RegionListToTable(table))
        return false;
    std::string description;
    doc_.GetDescriptionText(description);
    name = CutName("Bereichsliste " + description, 80, 76);
    return true;
}

const char* ImageSections::CopyRegionListTo(ClipboardPort& port) const
{
    Arry table;
    std::string name;
    // An empty list also returns null, so null does not prove that the clipboard was written.
    if (!CopyRegionList(table, name))
        return nullptr;
    XtdClipbdFile file;
    if (const char* error = file.WriteArray(table, 0, kArrayClipKey))
        return error;
    return file.PutOnClipboard(port, name.c_str(), ClipArray);
}

const char* ImageSections::PasteRegionList(ClipboardPort& port)
{
    const int32_t format = GetPastableClipFormat(port);
    if (format < 0)
        return nullptr;
    std::unique_ptr<Arry> table;
    {
        // The inner block ends the clipboard file's life before the question below waits for the
        // user; the table outlives it in its own pointer.
        XtdClipbdFile file(port, format);
        if (const char* busy = file.CheckOpen())
            return busy;
        const uint32_t n = file.CountEntries(XdfArray);
        for (uint32_t i = 0; i < n && !table; ++i) {
            Arry* read = nullptr;
            if (const char* error = file.ReadArray(static_cast<int32_t>(i), read, 0, -1))
                return error;
            std::unique_ptr<Arry> owned(read);
            if (owned && owned->Rank() == 2 && owned->GetDimSize(0) == 4)
                table = std::move(owned);
        }
    }
    if (!table)
        return "Die Zwischenablage enthält keine Bereichsliste!";
    bool append = true;
    if (regions_.Count() > 0) {
        const MasterQuestions::Answer answer =
            doc_.questions_.Ask("Soll die Bereichsliste erweitert statt ersetzt werden?", "Bereichsliste einfügen:",
                           MasterQuestions::YesNoCancel);
        if (answer == MasterQuestions::Cancel)
            return nullptr;
        append = answer == MasterQuestions::Yes;
    }
    // A table that is refused here gives no text; the document is then just not marked as
    // modified.
    if (SetRegionsFromTable(*table, append))
        doc_.MarkModified();
    return nullptr;
}
