// Any-factor scaling of an image array: the frame is added once, with the
// identity placement and no calibration, to an accumulator of the scaled
// size, whose mean is the result.
#include "stack/ArrayResample.h"

#include "base/Arry.h"
#include "base/Errors.h"
#include "calib/CorrIter.h"
#include "image/ImageFileIter.h"
#include "image/ImageGeometry.h"
#include "stack/ImageListEntry.h"
#include "stack/StackAccumulator.h"

#include <new>

const char* ResampleImageArray(const Arry& src, Arry& dst, double factor)
{
    if (!(factor > 0.0))
        return kScaleFailed;
    try {
        ImageFileIter frame;
        if (!frame.SetArray(&src) || frame.Columns() == 0 || frame.Rows() == 0)
            return kScaleFailed;
        StackAccumulator acc;
        // The nudge keeps a product such as 0.75 x 4 from falling just short
        // of a whole pixel.
        acc.SetSize(frame.Columns(), frame.Rows(), factor + 1e-10);
        if (acc.Width() == 0 || acc.Height() == 0)
            return kScaleFailed;
        acc.Clear(false);
        CorrIter corr;
        corr.Reset();
        if (!acc.AddFrame(frame, ImageListEntry{}, &corr, 0, nullptr))
            return kScaleFailed;
        Arry out;
        if (acc.GetResult(0, 1.0, out) == 0)
            return kScaleFailed;
        dst.Swap(out);
        return nullptr;
    } catch (const std::bad_alloc&) {
        return kScaleFailed;
    } catch (const AnyError&) {
        return kScaleFailed;
    }
}
