// The crop commands on a document (see CropEdit.h).
#include "imagedoc/CropEdit.h"

#include "base/ArryDim.h"
#include "calib/MasterFrame.h"
#include "calib/MasterSet.h"
#include "data/FileNames.h"
#include "image/BadPixelMap.h"
#include "image/ImageViewParams.h"
#include "imagedoc/ImageDocument.h"
#include "stack/ImageList.h"

namespace {

// Whether a sized, aligned entry is in the list.
bool ListHasAligned(const ImageDocument& doc)
{
    // The short circuit matters: the list is asked for its aligned entries only when the document
    // has one.
    return doc.HasImageList() && doc.List().CountAligned() > 0;
}

// Looks through section slots 0 to 2 and stops at the first that is set. The result only decides
// whether moving and cutting sections is offered.
bool AnySection(const ImageDocument& doc)
{
    for (int n = 0; n < 3; ++n)
        if (doc.Sections().Get(n))
            return true;
    return false;
}

} // namespace

CropMargins CurrentCrop(const ImageDocument& doc)
{
    // The margins are read out of the bad-pixel map each time, so whatever changes the map changes
    // this result too.
    const Arry& map = doc.Masters().badPixels.image;
    return map.IsEmpty() ? CropMargins{} : BadPixelCursor(map).GetCrop();
}

CropMargins CropDialogStart(const ImageDocument& doc, bool fromSection)
{
    const Arry* image = doc.GetImageArray();
    const SubFieldRange* section = fromSection ? doc.Sections().GetActiveSubField() : nullptr;
    // Without an image, without an active section or with fromSection false, the dialog simply
    // starts from the margins in force.
    if (!image || !section)
        return CurrentCrop(doc);
    return CropStartValues(CurrentCrop(doc), section, image->GetDimSize(0), image->GetDimSize(1));
}

CropLimits CropDialogLimits(const ImageDocument& doc)
{
    const Arry* image = doc.GetImageArray();
    const bool listMaster = doc.IsImageListActive() && doc.List().HasMaster();
    const FileImageState& file = doc.FileImage();
    return CropEditLimits(listMaster, file.rawWidth, file.rawHeight, image ? image->GetDimSize(0) : 0,
                          image ? image->GetDimSize(1) : 0);
}

CropAdaptOffer PrepareCropAdaptation(ImageDocument& doc, const CropChange& c)
{
    // With no change the masters stay untouched and a default offer goes back.
    if (c.IsNone())
        return {};
    // With old margins of zero no master can have been cut to them, so there is nothing to widen.
    if (!c.old.IsZero()) {
        MasterSet& m = doc.Masters();
        const uint16_t on = doc.View().currentParams->correctionFlags;
        const FileImageState& file = doc.FileImage();
        // The order of the conditions counts: the dark is widened even while its correction is
        // off, and the kDarkOn test at the end only decides whether derived data is dropped.
        // Testing kDarkOn first would leave a switched-off dark at its cut size.
        if (!(doc.View().currentParams->rawFlags & MasterSet::kRawDark) &&
            WidenCutMaster(m.dark.image, c.old, file.rawWidth, file.rawHeight) && (on & MasterSet::kDarkOn))
            m.InvalidateDerived(MasterKind::Dark);
        // Same pattern as the dark, but the mark is cleared on every widening, whether or not the
        // flat is in use.
        if (WidenCutMaster(m.flat.image, c.old, file.rawWidth, file.rawHeight)) {
            m.flat.flags &= ~MasterFrame::kRawMark;
            if (on & MasterSet::kFlatOn)
                m.InvalidateDerived(MasterKind::Flat);
        }
    }
    return OfferCropAdaptation(c, AnySection(doc), ListHasAligned(doc));
}

void FinishCropAdaptation(ImageDocument& doc, const CropChange& c, const CropAdaptOffer& offer,
                          const CropAdaptChoices& choices)
{
    if (c.IsNone())
        return;
    // The list is adapted in any case; its alignments only when that was both offered and chosen.
    if (doc.HasImageList())
        AdaptListToCrop(doc.List(), c, offer.adaptAlignments && choices.adaptAlignments);
    // The picture under the new margins; without a known raw size the
    // current image grows by the change.
    const Arry* image = doc.GetImageArray();
    // Signed 64-bit arithmetic keeps margins larger than the picture from wrapping round. Raw 3000
    // with margins 10 and 20 gives 2970; raw 20 with 15 and 15 gives -10, which becomes 0. The
    // fallback adds the change to the current size, so it counts on an image still read with the
    // old margins.
    auto extent = [&](uint32_t raw, int32_t a, int32_t b, int dim, int32_t d) {
        const int64_t v = raw ? static_cast<int64_t>(raw) - a - b
                              : (image ? static_cast<int64_t>(image->GetDimSize(dim)) + d : 0);
        return static_cast<uint32_t>(v > 0 ? v : 0);
    };
    AdaptSectionsToCrop(doc.Sections(), c, choices.shiftSections, choices.clipSections,
                        extent(doc.FileImage().rawWidth, c.now.left, c.now.right, 0, c.dw),
                        extent(doc.FileImage().rawHeight, c.now.top, c.now.bottom, 1, c.dh));
}

bool ApplyCropMargins(ImageDocument& doc, const CropMargins& now)
{
    // Must be read before SetBadPixelCrop, which writes the new margins into the same map; the
    // format needs both old and new.
    const CropMargins old = CurrentCrop(doc);
    MasterFrame& map = doc.Masters().badPixels;
    if (!SetBadPixelCrop(&now, map.image))
        return false;
    doc.View().ownParams.format = FormatAfterCrop(doc.View().ownParams.format, old, now, doc.IsRawSourceImage());
    doc.MarkModified();
    map.flags &= ~MasterFrame::kFileBacked;
    map.weight = 0;
    map.description = FileNamePart(map.path.c_str());
    map.flags = (map.flags & ~MasterFrame::kPending) | MasterFrame::kRawMark;
    // A reload that returns false still ends in true: the margins are already in the map, and only
    // the redraw is made up for here.
    if (!doc.ReloadImage())
        doc.Redraw(true);
    return true;
}
