// The drag-list model's record of changes (see DragListData.h).
#include "ui/DragListData.h"

#include "base/RowChanges.h"

int32_t DragListData::PriorIndex(int32_t n) const
{
    return RowBeforeChanges(results_, n);
}
