// The image mapped through a transform vector by the stacking accumulator.
#include "stack/ImageMapping.h"

#include <new>

#include "align/StarTableMatch.h"
#include "base/Arry.h"
#include "calib/CorrIter.h"
#include "image/ImageFileIter.h"
#include "stack/ImageListEntry.h"
#include "stack/ImageListEntryTrans.h"
#include "stack/StackAccumulator.h"

namespace {

// The placement a full transform vector (pixels to pixels) gives an entry,
// whose transform counts from the image centre.
bool CentreTransform(ImageListEntry& entry, double cx, double cy)
{
    TRANS t = entry.Trans;
    if (!TransMoveOrigin(t, cx, cy))
        return false;
    entry.Trans = ImageListEntry::ZeroTrans();
    StoreTrans(entry, t);
    return true;
}

} // namespace

int32_t MapImageArray(Arry& result, const Arry& image, const Arry& transform, int32_t options)
{
    if (image.Rank() != 2)
        return kMapNoImage;
    ImageFileIter frame;
    if (!frame.SetArray(&image) || frame.Columns() == 0 || frame.Rows() == 0)
        return kMapNoImage;
    const uint32_t w = frame.Columns(), h = frame.Rows();
    ImageListEntry entry = GetDefaultEntry();
    if (!LoadTrans(entry, transform, (options & kMapInvert) != 0))
        return kMapRefused;
    if (transform.GetElemCount() != 4 && !CentreTransform(entry, double(w / 2), double(h / 2)))
        return kMapRefused;
    int32_t size[2] = {int32_t(w), int32_t(h)};
    // A margin of twice the shift keeps a frame moved off the centre inside
    // a result centred on the image's centre.
    if (!(options & kMapKeepSize) && !TransformedSize(entry, size, 2.0))
        return kMapRefused;
    if (size[0] <= 0 || size[1] <= 0)
        return kMapRefused;
    try {
        StackAccumulator acc;
        acc.SetSize(uint32_t(size[0]), uint32_t(size[1]), 1.0);
        acc.Clear(false);
        CorrIter corr;
        corr.Reset();
        if (!acc.AddFrame(frame, entry, &corr, 0, nullptr))
            return kMapRefused;
        Arry out;
        if (acc.GetResult(0, 1.0, out) == 0)
            return kMapRefused;
        result.Swap(out);
    } catch (const std::bad_alloc&) {
        return kMapRefused;
    }
    return kMapDone;
}
