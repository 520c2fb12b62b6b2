// The star functions of the command language on a document (see
// StarFunctions.h).
#include "imagedoc/StarFunctions.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "align/StarDetectSettings.h"
#include "align/StarTable.h"
#include "align/StarTableMatch.h"
#include "base/Arr2DIter.h"
#include "base/ArryDim.h"
#include "image/ImageDataFormat.h"
#include "imagedoc/ImageDocument.h"
#include "stack/ImageMapping.h"

namespace {

// The colours bits 8-10 of the alignment flags carry.
constexpr uint32_t kColourShift = 8;

// Converts a script number to an integer by cutting the fraction: -2.7 gives -2. NaN becomes 0 and
// must be caught first, since clamping would let it through. Larger values stop at the int32
// limits, so 3e10 gives 2147483647; casting them directly would be undefined.
int32_t StarIntOf(double v)
{
    if (std::isnan(v))
        return 0;
    return static_cast<int32_t>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
}

// The table with its positions moved to a section's origin.
Arry MovedTable(const Arry& table, const SubFieldRange* section)
{
    Arry moved;
    moved.AssignCopy(table, ArryCopyMode::Reset);
    // Without a section, or for a table without two position columns, the copy goes back
    // unshifted.
    if (!section || moved.Rank() != 2 || moved.GetDimSize(0) < 2)
        return moved;
    for (uint32_t r = 0; r < moved.GetDimSize(1); ++r) {
        for (uint32_t axis = 0; axis < 2; ++axis) {
            // Dimension 0 is the column and dimension 1 the star. The elements are accessed as
            // doubles, so the table must hold doubles. With a section starting at 100, a position
            // of 130 becomes 30.
            const uint32_t index[2] = {axis, r};
            *reinterpret_cast<double*>(moved.ElemAddress(index, 1)) -= double(section[axis].start);
        }
    }
    return moved;
}

} // namespace

int32_t StarFunctions::FindStars(Arry& table, const double params[8], const std::function<bool()>& editSettings)
{
    FindStarsParams p;
    // Exactly eight values are read, so the caller's array must not be shorter.
    std::copy(params, params + 8, p.value);
    const int32_t mode = StarIntOf(p.value[0]);
    Arry image;
    const bool stored = (mode & 0x80) != 0;
    if (stored ? !doc_.CopyCurrentImage(image, true, true) : !doc_.ComputeImage(&image, 0))
        return -1;

    StarDetectSettings settings;
    // Without 0x40 or 0x20 the search gets a null settings pointer and has only p to go by; the
    // settings filled in below are then unused.
    const bool given = (mode & 0x60) != 0;
    if (mode & 0x40) {
        settings = doc_.Alignment().matchSettings.detection;
    } else {
        settings.fitRadius = StarIntOf(p.value[3]);
        settings.medianRadius = StarIntOf(p.value[2]);
        settings.threshold = p.value[4];
        settings.maxStars = StarIntOf(p.value[1]);
        // No colour bit means all three: mode 0x20 gives 7, mode 0x22 gives 2.
        settings.planeMask = (mode & 7) ? (mode & 7) : 7;
    }
    if (mode & 0x20) {
        MatchSettings edited = doc_.Alignment().matchSettings;
        edited.detection = settings;
        // The plane choice also lives in bits 8-10 of the flags, so it is copied there for the
        // dialog: a mask of 5 becomes 0x500.
        edited.flags = (edited.flags & ~MatchFlagPlanes) | ((uint32_t(settings.planeMask) & 7) << kColourShift);
        // Kept so that a refusal, or a missing callback, puts the document's settings back.
        // Accepted changes stay in the document for later alignments.
        const MatchSettings before = doc_.Alignment().matchSettings;
        doc_.Alignment().matchSettings = edited;
        if (!editSettings || !editSettings()) {
            doc_.Alignment().matchSettings = before;
            return -2;
        }
        // Read back from the document, because the callback edits the settings there and not the
        // local copy; the plane mask is rebuilt from the flags.
        settings = doc_.Alignment().matchSettings.detection;
        settings.planeMask = int32_t((doc_.Alignment().matchSettings.flags & MatchFlagPlanes) >> kColourShift);
    }

    // A mosaic the display interpolates is no mosaic once computed.
    uint16_t format = doc_.EffectiveFormat();
    // Clears the mosaic bit in the local value only, so the document's format stays as it is.
    if (!stored && (format & kFormatBayer) && !(format & kFormatRawMosaic))
        format = static_cast<uint16_t>(format & ~kFormatBayer);
    return FindStarsInArray(table, image, p, given ? &settings : nullptr, format);
}

bool StarFunctions::AddStars(const Arry& table, const double params[3])
{
    ImageDocument::LocalEditState state;
    if (!doc_.BeginLocalEdit(state, false))
        return false;
    // Stars are painted into 16-bit channels.
    if (state.hadLocal && ((state.format & kFormatKindMask) != 1 || (state.format & kFormatBayer))) {
        Arry copy;
        if (!doc_.CopyCurrentImage(copy, true, false))
            return false;
        // The converted copy replaces the local image before the cursor is set up, so painting
        // goes into the new pixels.
        doc_.localImage_ = std::move(copy);
        state.hadLocal = false;
    }
    Arr2DIter cursor;
    doc_.InitFrameIter(cursor, &doc_.LocalImageForEdit(), true);
    // The cursor covers the active section, so star positions, given in image pixels, are first
    // made relative to its origin. The caller's table is not changed.
    PaintStars(cursor, MovedTable(table, doc_.Sections().GetActiveSubField()), params);
    doc_.EndLocalEdit(state, false);
    return true;
}

int32_t StarFunctions::MatchStarsToMaster(Arry& result, const Arry& table, int32_t colours, int32_t options,
                                          double radius)
{
    if (doc_.Alignment().masterStars.Count() <= 0)
        return -1;
    // The master's stars are converted to pixels first, because the table's positions are in
    // pixels and both lists must share one unit.
    const StarList master = StarListInPixels(doc_.Alignment().masterStars);
    StarList image;
    image.FromTable(table, colours);
    return MatchStarLists(result, master, image, StarMatchOptions{options, radius});
}

int32_t StarFunctions::MapImage(Arry& result, const Arry& transform, int32_t mode, int32_t options)
{
    Arry image;
    // Any bit above the low seven selects the stored copy, so negative modes do too. FindStars
    // tests bit 0x80 alone: mode 0x100 means the stored copy here but the computed image there.
    const bool stored = (uint32_t(mode) & ~0x7Fu) != 0;
    if (stored ? !doc_.CopyCurrentImage(image, true, true) : !doc_.ComputeImage(&image, 0))
        return kMapNoImage;
    return MapImageArray(result, image, transform, options);
}
