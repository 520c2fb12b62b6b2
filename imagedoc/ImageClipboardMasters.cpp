// Pasting masters from the clipboard, whole or into the active section (see
// ImageClipboard.h).
#include "imagedoc/ImageClipboard.h"

#include <algorithm>

#include "data/FileNames.h"
#include "calib/MasterFrame.h"
#include "calib/MasterSet.h"
#include "image/dRGB16Pixel.h"
#include "imagedoc/ImageDocument.h"
#include "imagedoc/ImageQuestions.h"

namespace {

constexpr uint64_t kWhiteBits = 0xBF8DFFFFFFFFFFFFull;

// Copies the 8-byte pattern into each element. The elements are typed as double but hold packed
// pixels, so the bits are copied and no number is converted.
void Fill(Arry& image, uint64_t bits)
{
    const PixelGrid g = GridOf(image);
    for (uint32_t y = 0; y < g.count1; ++y)
        for (uint32_t x = 0; x < g.count0; ++x)
            __builtin_memcpy(g.base + y * g.step1 + x * g.step0, &bits, sizeof bits);
}

} // namespace

// Replaces the section's pixels in the master of this kind. The size is checked before anything
// changes, so a refusal leaves the master as it was.
bool ImageClipboard::PasteMasterSection(int kind, const SubFieldRange& section, const Arry& source)
{
    const Arry* current = doc_.GetImageArray();
    if (!current)
        return false;
    // section must be the first of two adjacent ranges, one for each dimension; a single range is
    // not enough.
    const SubFieldRange ranges[2] = {(&section)[0], (&section)[1]};
    // The size is measured on the displayed image, since the master may not be usable yet.
    const PixelGrid wanted = GridOf(*current, ranges);
    const PixelGrid from = GridOf(source);
    if (!from.base || wanted.count0 != from.count0 || wanted.count1 != from.count1) {
        questions_.Error("Das einzufügende Bild passt nicht zum aktuellen Ausschnitt!", kPasteErrorCaption);
        return false;
    }
    MasterFrame& master = doc_.Masters().GetMaster(kind);
    // Without a usable master a new one is made in the size of the current image, white for a flat
    // and black for the other kinds, so the pixels outside the section have a defined value.
    if (doc_.Masters().CheckMaster(kind, true) < 1) {
        Arry blank;
        blank.InitCopy(*current, ArryElemType::Double, ArryCopyMode::Reset);
        Fill(blank, kind == MasterKind::Flat ? kWhiteBits : dRGB16Pixel::kBlackBits);
        master.image = std::move(blank);
        if (kind == MasterKind::Flat)
            master.flags &= ~MasterFrame::kRawMark;
    }
    // Must come before GridOf, whose pointers would otherwise refer to storage that is still
    // shared.
    master.image.MakeUnique();
    const PixelGrid into = GridOf(master.image, ranges);
    for (uint32_t y = 0; y < into.count1; ++y)
        for (uint32_t x = 0; x < into.count0; ++x)
            __builtin_memcpy(into.base + y * into.step1 + x * into.step0, from.base + y * from.step1 + x * from.step0,
                             sizeof(uint64_t));
    return true;
}

bool ImageClipboard::PasteMaster(int kind, bool intoSection)
{
    Arry clip;
    std::string name;
    if (!GetClipboardImage(clip, false, name))
        return false;
    MasterFrame& master = doc_.Masters().GetMaster(kind);
    const SubFieldRange* active = doc_.Sections().GetActiveSubField();
    // A request for the section without an active one replaces the whole master.
    if (intoSection && active) {
        if (!PasteMasterSection(kind, *active, clip))
            return false;
    } else {
        master.image = std::move(clip);
    }
    master.description = name.empty() ? MasterKindText(kind, "Master-%s aus Zwischenablage") : name;
    master.weight = 0;
    // A description that merely repeats the file name is dropped. The test needs the file flag,
    // which is therefore cleared only further down.
    if ((master.flags & MasterFrame::kFileBacked) && master.description == FileNamePart(master.path.c_str()))
        master.description.clear();
    // A flat never keeps the raw mark. For the other kinds the pixels decide: a diagonal grey
    // count of at least 1 marks the master as raw and grey.
    if (kind == MasterKind::Flat)
        master.flags &= ~MasterFrame::kRawMark;
    else if (DiagonalGreyCount(master.image) >= 1)
        master.flags |= MasterFrame::kRawMark | MasterFrame::kGrey;
    else
        master.flags &= ~MasterFrame::kRawMark;
    master.flags &= ~MasterFrame::kFileBacked;
    // Comes last, when image, description and flags are complete.
    doc_.Masters().InstallMaster(kind, false, 1);
    return true;
}
