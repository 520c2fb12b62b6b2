// The data-set list and the data-set requests over the client's store.
#include "script/CmdStoreDataSets.h"

#include <algorithm>
#include <new>

#include "base/Arry.h"
#include "data/DataSetStore.h"
#include "data/QuelmoData.h"
#include "script/CmdRequest.h"

namespace {

const char kTooManyText[] = "Zu viele Datensätze!";
const char kNoMemoryText[] = "Nicht genug Speicher für alle Datensätze vorhanden!";

enum : int32_t { kSlotCreate = 0, kSlotClear = 1, kSlotRemove = 2, kSlotMove = 3 };
enum : int32_t { kSetActive = 1060, kGetActive = 1061 };

// Inserts n sets at `at`; -1 with the message when the store would hold too
// many or they cannot be made.
int32_t Insert(DataSetStore& store, uint32_t at, int64_t n, std::string* message)
{
    const char* failure = nullptr;
    if (static_cast<int64_t>(store.SetCount()) + n > kCmdMaxDataSets) {
        failure = kTooManyText;
    } else {
        try {
            if (!store.InsertSets(at, static_cast<int>(n)))
                failure = kNoMemoryText;
        } catch (const std::bad_alloc&) {
            failure = kNoMemoryText;
        }
    }
    if (failure) {
        if (message)
            *message = failure;
        return -1;
    }
    return static_cast<int32_t>(at);
}

int32_t CreateSlots(DataSetStore& store, int64_t index, int64_t count, std::string* message)
{
    const int64_t n = std::max<int64_t>(count, 1);
    const int64_t have = store.SetCount();
    if (index < 0)
        return Insert(store, static_cast<uint32_t>(have), n, message);
    if (index >= have) {
        // Sets are appended up to the position, which then exists.
        const int32_t first = Insert(store, static_cast<uint32_t>(have), index + 1 - have, message);
        return first < 0 ? -1 : static_cast<int32_t>(index);
    }
    if (count <= 0)
        return static_cast<int32_t>(index);
    return Insert(store, static_cast<uint32_t>(index), count, message);
}

int32_t ServeSlot(DataSetStore& store, const CmdRequest& request, std::string* message)
{
    const int64_t index = request.argA.value;
    const int64_t count = request.argB.value;
    switch (request.status) {
    case kSlotCreate:
        return CreateSlots(store, index, count, message);
    case kSlotClear: {
        QuelmoData* set = index >= 0 && index < store.SetCount() ? store.GetSet(static_cast<uint32_t>(index)) : nullptr;
        if (!set)
            return 0;
        set->ClearArrays();
        store.MarkChangedAndNotify(static_cast<int>(index), false);
        return 1;
    }
    case kSlotRemove:
        if (index < 0 || index >= store.SetCount() || count <= 0)
            return 0;
        return store.DeleteSets(static_cast<unsigned>(index), static_cast<unsigned>(std::min<int64_t>(count, UINT32_MAX)));
    case kSlotMove: {
        const int64_t target = request.argC.value;
        if (index < 0 || index >= store.SetCount() || target < 0 || target > store.SetCount() || count <= 0)
            return 0;
        // The store deletes a block moved onto its own place: here it stays.
        if (target == index)
            return 1;
        return store.MoveSets(static_cast<int>(index), static_cast<int>(target),
                              static_cast<unsigned>(std::min<int64_t>(count, UINT32_MAX)));
    }
    default:
        return 0;
    }
}

}  // namespace

int32_t CmdStoreDataSets::Count() const
{
    return static_cast<int32_t>(store_.SetCount());
}

Arry* CmdStoreDataSets::Column(int32_t set, int axis) const
{
    QuelmoData* data = set >= 0 ? store_.GetSet(static_cast<uint32_t>(set)) : nullptr;
    if (!data || axis < 0 || axis > 2)
        return nullptr;
    return axis == 0 ? &data->X : axis == 1 ? &data->Y : &data->Z;
}

void CmdStoreDataSets::SetChangedMark(int32_t set, bool on)
{
    if (QuelmoData* data = set >= 0 ? store_.GetSet(static_cast<uint32_t>(set)) : nullptr)
        data->SetFlags(on ? 1 : 0, CSF_Changed);
}

bool CmdServeStoreRequest(DataSetStore& store, CmdRequest& request, std::string* message)
{
    if (request.type == CRQ_DATASLOT) {
        request.status = ServeSlot(store, request, message);
        return true;
    }
    if (request.type == CRQ_DATASET && (request.status == kSetActive || request.status == kGetActive)) {
        const int32_t before = store.ActiveSet();
        if (request.status == kSetActive && request.argA.value >= 0 && request.argA.value < store.SetCount())
            store.SelectActiveSet(static_cast<unsigned>(request.argA.value));
        request.status = before;
        return true;
    }
    return false;
}
