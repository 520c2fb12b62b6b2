// Copies of the masters for a correction that outlives changes of the
// document's masters.
#include "calib/CorrIterCopy.h"

#include "base/ArryDim.h"
#include "image/ImageFileIter.h"

#include <algorithm>

void CopyImageSection(Arry& dst, const Arry& src, const SubFieldRange* section)
{
    if (!section) {
        dst.Assign(src, 0);
        return;
    }
    // The narrowing is done on a sharing view because src is const and must keep its dimensions;
    // dst then receives the values of the cut alone.
    Arry view;
    view.Assign(src, ArryCopyMode::Share);
    view.NarrowDims(section);
    dst.Assign(view, 0);
}

void CorrIterCopy::SetFrame(int kind, const Arry* image, const SubFieldRange* section)
{
    if (!image || image->IsEmpty())
        return;
    Arry& copy = kind == 1 ? flatCopy : darkCopy.image;
    // The copy is already cut to the section, so the cursor is set over all of it and section is
    // not applied twice.
    CopyImageSection(copy, *image, section);
    (kind == 1 ? flatIter : darkIter).Init(&copy);
}

void CorrIterCopy::SetFlatTable(const float* table)
{
    flatTable = table;
    if (!table)
        return;
    // The copy is finished before the swap, so a table that points into tableCopy itself is still
    // read intact.
    std::vector<float> fresh(table, table + 65536);
    tableCopy.swap(fresh);
    flatTable = tableCopy.data();
}

void CorrIterCopy::SetRawCorrection(ImageFileIter& iter)
{
    // The iterator receives pointers to members of this object, which must therefore outlive its
    // use of them.
    iter.rawDark = darkCopy.scaled.IsEmpty() && darkCopy.image.IsEmpty() ? nullptr : &darkCopy;
    iter.SetBadPixelMap(badPixelCopy.IsEmpty() ? nullptr : &badPixelCopy);
}

void CorrIterCopy::CopyRawDark(const DarkMaster& master, bool scaledDark, const SubFieldRange* section)
{
    if (scaledDark) {
        CopyImageSection(darkCopy.scaled, master.scaled, section);
        darkCopy.scaleFactor = master.scaleFactor;
        darkCopy.threshold = master.threshold;
        // Travels with the scaled values so that AdjustToBlack can still do its one-time
        // adjustment on the copy.
        darkCopy.blackPending = master.blackPending;
        darkCopy.appliedBlack = master.appliedBlack;
    } else {
        CopyImageSection(darkCopy.image, master.image, section);
    }
}
