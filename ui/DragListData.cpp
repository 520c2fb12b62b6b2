// The drag-list model's record of changes (see DragListData.h).
#include "ui/DragListData.h"

int32_t DragListData::PriorIndex(int32_t n) const
{
    // The changes undone from the last to the first: a move put the row at
    // `to` and closed its gap at `from`; a removal closed the gap at `from`.
    for (auto it = results_.rbegin(); it != results_.rend(); ++it) {
        if (it->to < 0) {
            if (n >= it->from)
                ++n;
        } else if (n == it->to) {
            n = it->from;
        } else {
            if (n > it->to)
                --n;
            if (n >= it->from)
                ++n;
        }
    }
    return n;
}
