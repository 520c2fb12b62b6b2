// The data-set list and the data-set requests over the client's store.
#include "script/CmdStoreDataSets.h"

#include <algorithm>
#include <new>

#include "base/Arry.h"
#include "base/Errors.h"
#include "data/DataSetStore.h"
#include "data/QuelmoData.h"
#include "script/CmdRequest.h"

namespace {

const char kTooManyText[] = "Zu viele Datensätze!";
const char kNoMemoryText[] = "Nicht genug Speicher für alle Datensätze vorhanden!";

enum : int32_t { kStoreSlotCreate = 0, kSlotClear = 1, kStoreSlotRemove = 2, kStoreSlotMove = 3 };
enum : int32_t {
    kSetMark = 1013,
    kGetTitle = 1014,
    kSetName = 1015,
    kGetMark = 1027,
    kGetFileName = 1031,
    kStoreSetComment = 1032,
    kStoreSetActive = 1060,
    kStoreGetActive = 1061,
};

// Inserts n sets at `at`; -1 with the message when they cannot be made.
int32_t Insert(DataSetStore& store, uint32_t at, int64_t n, std::string* message)
{
    const char* failure = nullptr;
    try {
        if (!store.InsertSets(at, static_cast<int>(n)))
            failure = kNoMemoryText;
    } catch (const std::bad_alloc&) {
        failure = kNoMemoryText;
    }
    if (failure) {
        if (message)
            *message = failure;
        return -1;
    }
    return static_cast<int32_t>(at);
}

// index below 0 appends count sets (at least one); an index at or past the
// end makes sets up to index + count - 1; an index inside the list inserts
// count sets before it. No request makes the store hold more than the limit.
int32_t CreateSlots(DataSetStore& store, int64_t index, int64_t count, std::string* message)
{
    const int64_t have = store.SetCount();
    const int64_t at = index < 0 ? have : index;
    const int64_t n = std::max<int64_t>(count, 1);
    if (n + std::max(at, have) > kCmdMaxDataSets) {
        if (message)
            *message = kTooManyText;
        return -1;
    }
    if (at >= have) {
        // Sets are appended up to the last one asked for.
        const int32_t first = Insert(store, static_cast<uint32_t>(have), at + n - have, message);
        return first < 0 ? -1 : static_cast<int32_t>(at);
    }
    if (count <= 0)
        return static_cast<int32_t>(at);
    return Insert(store, static_cast<uint32_t>(at), count, message);
}

int32_t ServeSlot(DataSetStore& store, const CmdRequest& request, std::string* message)
{
    const int64_t index = request.argA.value;
    const int64_t count = request.argB.value;
    switch (request.status) {
    case kStoreSlotCreate:
        return CreateSlots(store, index, count, message);
    case kSlotClear: {
        QuelmoData* set = index >= 0 && index < store.SetCount() ? store.GetSet(static_cast<uint32_t>(index)) : nullptr;
        if (!set)
            return 0;
        set->ClearArrays();
        store.MarkChangedAndNotify(static_cast<int>(index), false);
        return 1;
    }
    case kStoreSlotRemove:
        if (index < 0 || index >= store.SetCount() || count <= 0)
            return 0;
        return store.DeleteSets(static_cast<unsigned>(index), static_cast<unsigned>(std::min<int64_t>(count, UINT32_MAX)));
    case kStoreSlotMove: {
        const int64_t target = request.argC.value;
        if (index < 0 || index >= store.SetCount() || target < 0 || target > store.SetCount() || count <= 0)
            return 0;
        // A block moved onto its own place stays and nothing moved.
        if (target == index)
            return 0;
        return store.MoveSets(static_cast<int>(index), static_cast<int>(target),
                              static_cast<unsigned>(std::min<int64_t>(count, UINT32_MAX)));
    }
    default:
        return 0;
    }
}

QuelmoData* SetAt(DataSetStore& store, int64_t index)
{
    return index >= 0 && index < store.SetCount() ? store.GetSet(static_cast<uint32_t>(index)) : nullptr;
}

// Set argB's arrays, name and comment copied into set argA with the copy
// mode argC (0 a copy, 4 a view on the source's arrays); the set is shown
// changed in every case.
int32_t AssignSet(DataSetStore& store, const CmdRequest& request, std::string* message)
{
    const int64_t target = request.argA.value;
    QuelmoData* dest = SetAt(store, target);
    QuelmoData* source = SetAt(store, request.argB.value);
    if (!dest)
        return 1;
    if (source && source != dest) {
        const uint32_t mode = static_cast<uint32_t>(request.argC.value);
        try {
            dest->X.Assign(source->X, mode);
            dest->Y.Assign(source->Y, mode);
            dest->Z.Assign(source->Z, mode);
            store.SetSetName(static_cast<int>(target), source->Title());
            const std::string comment = source->Comment() ? source->Comment() : "";
            dest->SetComment(comment.c_str());
        } catch (const std::bad_alloc&) {
            if (message)
                *message = kNoMemoryText;
        } catch (const AnyError& e) {
            if (message)
                *message = e.Message();
        }
    }
    store.ShowSet(static_cast<int>(target), false);
    return 1;
}

// The per-set operations of CRQ_DATASET other than the active set; false for
// an operation the store does not serve. argA is the set; argB the text or
// value (1013: the new mark, 1014: a std::string* that receives the name,
// 1015 and 1032: the text); 1031 answers the set's file name (its comment)
// in argA.ref, or the import name with status 0.
bool ServeSetOperation(DataSetStore& store, CmdRequest& request, const char* importName)
{
    const int32_t op = request.status;
    if (op != kSetMark && op != kGetTitle && op != kSetName && op != kGetMark && op != kGetFileName &&
        op != kStoreSetComment)
        return false;
    QuelmoData* set = SetAt(store, request.argA.value);
    if (!set) {
        request.status = 0;
        return true;
    }
    const int n = static_cast<int>(request.argA.value);
    const char* text = request.argB.Ref<const char>();
    request.status = 1;
    switch (op) {
    case kSetMark:
        // No notice, and the store's own modified flag stays.
        request.status = (set->flags & CSF_Modified) ? 1 : 0;
        set->SetFlags(static_cast<int32_t>(request.argB.value) != 0 ? 1 : 0, CSF_Modified);
        break;
    case kGetMark: request.status = (set->flags & CSF_Modified) ? 1 : 0; break;
    case kGetTitle:
        // GETCMNT reads what SETCMNT and SETLEGEND write: the set's name.
        if (auto* out = request.argB.Ref<std::string>())
            *out = set->Title();
        break;
    case kSetName: request.status = store.SetSetName(n, text) ? 1 : 0; break;
    case kGetFileName:
        if (set->Comment() && *set->Comment()) {
            request.argA.ref = set->Comment();
        } else {
            request.status = 0;
            request.argA.ref = importName ? importName : "";
        }
        break;
    case kStoreSetComment:
        set->SetComment(text);
        store.SetFlagsOfAllSets(0, 0x26);
        set->flags |= CSF_NameChanged;
        store.NotifyWindows(CSF_NameChanged);
        break;
    default: break;
    }
    return true;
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
    QuelmoData* data = set >= 0 ? store_.GetSet(static_cast<uint32_t>(set)) : nullptr;
    if (!data)
        return;
    data->SetFlags(on ? 1 : 0, CSF_Changed);
    // A set a program changed has unsaved changes, as after a menu command.
    if (on)
        (void)store_.MarkSetQuiet(set, true);
}

bool CmdServeStoreRequest(DataSetStore& store, CmdRequest& request, std::string* message, const char* importName)
{
    if (request.type == CRQ_DATASLOT) {
        request.status = ServeSlot(store, request, message);
        return true;
    }
    if (request.type == CRQ_SETASSIGN) {
        request.status = AssignSet(store, request, message);
        return true;
    }
    if (request.type == CRQ_DATASET && (request.status == kStoreSetActive || request.status == kStoreGetActive)) {
        const int32_t before = store.ActiveSet();
        if (request.status == kStoreSetActive && request.argA.value >= 0 && request.argA.value < store.SetCount())
            store.SelectActiveSet(static_cast<unsigned>(request.argA.value));
        request.status = before;
        return true;
    }
    return request.type == CRQ_DATASET && ServeSetOperation(store, request, importName);
}
