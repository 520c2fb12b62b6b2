// The marks of exported data sets (see ExportMarks.h).
#include "data/ExportMarks.h"

#include "base/IndexList.h"
#include "data/DataSetStore.h"
#include "data/QuelmoData.h"

namespace {

// Records the export file as a set's comment and then has the store clear the modified marks. A
// set that is not found, an empty path or an unmodified set with a comment makes the first step do
// nothing.
void TakeExportFile(DataSetStore& store, int32_t n, const char* path, const RecentFileSink& recent)
{
    QuelmoData* set = n >= 0 ? store.GetSet(uint32_t(n)) : nullptr;
    if (!set || !path || !*path || (set->Comment() && !(set->flags & CSF_Modified)))
        return;
    set->SetComment(path);
    if (recent)
        recent(path);
}

}  // namespace

void MarkSetExported(DataSetStore& store, int32_t n, const char* path, const RecentFileSink& recent)
{
    // Has to come before MarkSet, since it tests the modified flag that MarkSet clears.
    TakeExportFile(store, n, path, recent);
    (void)store.MarkSet(n, false);
}

void MarkSetsExported(DataSetStore& store, const IndexList& sets, const char* path, const RecentFileSink& recent)
{
    for (int32_t n : sets.Items())
        TakeExportFile(store, n, path, recent);
    (void)store.MarkSets(sets, false);
}
