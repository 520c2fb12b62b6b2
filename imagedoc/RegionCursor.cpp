// The cursor that skips regions (see RegionCursor.h).
#include "imagedoc/RegionCursor.h"

#include "base/Arr2DIter.h"
#include "imagedoc/RegionList.h"

// Walks a 2D cursor to the next pixel outside a set of regions or one rectangle. Init must run
// first, as it stores the cursor and the section origin that SkipInside uses. Rectangles are
// half-open, and an unset one contains nothing.
void SectionRect::Set(const SubFieldRange* section)
{
    if (!section) {
        *this = SectionRect{};
        return;
    }
    x0 = static_cast<int32_t>(section[0].start);
    width = static_cast<int32_t>(section[0].count);
    x1 = x0 + width;
    y0 = static_cast<int32_t>(section[1].start);
    height = static_cast<int32_t>(section[1].count);
    y1 = y0 + height;
}

void RegionCursor::Init(Arr2DIter* cursor, const RegionList* regions, const SubFieldRange* section)
{
    cursor_ = cursor;
    regions_ = regions;
    origin_[0] = origin_[1] = 0;
    // Without a section the origin stays 0, so cursor positions are compared with the regions as
    // they are.
    if (section && cursor) {
        cursor->NarrowSection(section);
        origin_[0] = static_cast<int32_t>(section[0].start);
        origin_[1] = static_cast<int32_t>(section[1].start);
    }
}

// Does not step off an outside pixel, so the caller must step before calling again.
bool RegionCursor::SkipInside()
{
    if (!cursor_ || cursor_->Done())
        return false;
    for (;;) {
        const int32_t col = cursor_->Lane(0).pos;
        const int32_t row = cursor_->Lane(1).pos;
        const bool inside = regions_ ? regions_->Contains(col + origin_[0], row + origin_[1])
                                     : col >= rect.x0 && col < rect.x1 && row >= rect.y0 && row < rect.y1;
        if (!inside)
            return true;
        if (!cursor_->Step())
            return false;
    }
}
