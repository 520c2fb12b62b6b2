// Plane and window of the running filters, and the split of a plane into
// bands of lines that are filtered side by side.
#include "base/RunWindowFilter.h"

#include <algorithm>
#include <utility>

#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "base/Errors.h"

#ifdef _OPENMP
#include <omp.h>
#endif

namespace runfilter {

int BandCount(const Plane& p)
{
#ifdef _OPENMP
    // Small planes are not worth the threads.
    if (static_cast<uint64_t>(p.width) * p.lines < 65536)
        return 1;
    const int threads = omp_get_max_threads();
    // At least 16 lines go to a band: 100 lines with 8 threads give min(8, 6) = 6 bands, and fewer
    // than 16 lines give 0, raised to 1.
    return std::max(1, std::min<int>(threads, static_cast<int>(p.lines / 16)));
#else
    (void)p;
    return 1;
#endif
}

}  // namespace runfilter

void RunWindowFilter::SetWindow(uint32_t width, uint32_t height)
{
    // The limits are read from plane_, so the plane must be set first; setting another plane later
    // does not adjust the window.
    width_ = std::min(width, plane_.width);
    height_ = std::min(height, plane_.lines);
    area_ = width_ * height_;
    replicateEdges_ = true;
}

void RunWindowFilter::SetPlane(const Arr2DIter& cursor, int64_t offset)
{
    plane_ = runfilter::Plane{};
    if (!cursor.Ptr() || cursor.Lane(0).count == 0)
        return;
    plane_.ptr = cursor.Ptr() + offset;
    plane_.width = cursor.Lane(0).count;
    plane_.step0 = cursor.Lane(0).byteStep;
    plane_.lines = std::max<uint32_t>(cursor.Lane(1).count, 1);
    plane_.step1 = cursor.Lane(1).byteStep;
}

void RunWindowFilter::SetPlaneOf(const Arry& array, int64_t offset)
{
    Arr2DIter cursor;
    cursor.Init(&array);
    SetPlane(cursor, offset);
}

RunWindowFilter::Walk RunWindowFilter::Walked() const
{
    Walk walk{plane_, width_, height_};
    const auto magnitude = [](int64_t v) { return v < 0 ? -v : v; };
    // Steps can be negative, so magnitudes are compared. With step0 = 4000 and step1 = 2 the lanes
    // trade places and a 5 x 3 window becomes 3 x 5. A single line is left alone, since swapping
    // would make many one-element lines.
    if (walk.plane.lines > 1 && magnitude(walk.plane.step1) < magnitude(walk.plane.step0)) {
        std::swap(walk.plane.width, walk.plane.lines);
        std::swap(walk.plane.step0, walk.plane.step1);
        std::swap(walk.width, walk.height);
    }
    return walk;
}

bool RunWindowFilter::CanRun() const
{
    return plane_.ptr && area_ >= 3;
}

void RunWindowFilter::RequireChannel(const Arry& array, int channel)
{
    // Word c fills bytes 2c and 2c + 1, so channel 1 needs 4 bytes. The sign is tested separately
    // because -1 as unsigned would wrap the sum to 0 and pass.
    if (channel < 0 || 2 * static_cast<uint32_t>(channel) + 2 > array.ElemSize())
        throw ArryError(ArryErrorCode::BadType, &array, channel);
}

void RunWindowFilter::RequireDouble(const Arry& array)
{
    if (array.ElemType() != ArryElemType::Double)
        throw ArryError(ArryErrorCode::BadType, &array, static_cast<int32_t>(array.ElemType()));
}
