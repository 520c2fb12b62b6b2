// The data-set list and the programs' set operations over the client's
// store, loader and exports.
#include "script/CmdStoreDataSets.h"

#include <algorithm>
#include <new>

#include "base/Arry.h"
#include "base/Errors.h"
#include "data/DataLoader.h"
#include "data/DataSetStore.h"
#include "data/QuelmoData.h"
#include "data/SetExports.h"
#include "script/CmdFileOps.h"

namespace {

// Serves the command language's requests on data sets by checking the set number and passing the
// work to the store, the loader or the exports. CmdStoreDataSets hands out the columns and marks
// changes, while CmdStoreSets creates, moves, copies, names, loads and saves sets. Failures of a
// creation or a copy go through the ShowFailure hook, and most other requests for a missing set
// answer 0, false or an empty text. A set's file name is kept in its comment, which links
// SetFileName, FileName and AssignSet.
const char kTooManyText[] = "Zu viele Datensätze!";
const char kNoMemoryText[] = "Nicht genug Speicher für alle Datensätze vorhanden!";

// Inserts n sets at `at`; the failure's text when they cannot be made.
const char* Insert(DataSetStore& store, uint32_t at, int64_t n)
{
    // Both ways of running out of memory, a refusal by the store and an exception, end in the same
    // text, so the caller has one result to test. Null means success.
    try {
        if (!store.InsertSets(at, static_cast<int>(n)))
            return kNoMemoryText;
    } catch (const std::bad_alloc&) {
        return kNoMemoryText;
    }
    return nullptr;
}

QuelmoData* SetAt(DataSetStore& store, int64_t index)
{
    // The sign is tested before the cast, as a negative index would otherwise turn into a large
    // unsigned one.
    return index >= 0 && index < store.SetCount() ? store.GetSet(static_cast<uint32_t>(index)) : nullptr;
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
    // The pointer leads into the set itself, so the column belongs to the set and the caller must
    // not delete it.
    return axis == 0 ? &data->X : axis == 1 ? &data->Y : &data->Z;
}

void CmdStoreDataSets::SetChangedMark(int32_t set, bool on)
{
    QuelmoData* data = set >= 0 ? store_.GetSet(static_cast<uint32_t>(set)) : nullptr;
    if (!data)
        return;
    // Taking the changed mark away leaves the mark for unsaved changes alone; only setting it
    // touches both.
    data->SetFlags(on ? 1 : 0, CSF_Changed);
    // A set a program changed has unsaved changes, as after a menu command.
    if (on)
        (void)store_.MarkSetQuiet(set, true);
}

int32_t CmdStoreSets::CreateSets(int32_t index, int32_t count)
{
    // No request makes the store hold more than the limit.
    const int64_t have = store_.SetCount();
    // A negative index means behind the last set. The sums below are formed in 64 bits, so a large
    // index plus a large count cannot overflow before the limit is tested.
    const int64_t at = index < 0 ? have : index;
    // At least one set is reckoned with, so a count of 0 behind the end still creates the set at
    // the index. Inside the list a count of 0 inserts nothing and the index is answered. With 3
    // sets, index 5 and count 2, 5 + 2 - 3 = 4 sets are appended, numbers 3 to 6, and the answer
    // is 5.
    const int64_t n = std::max<int64_t>(count, 1);
    const char* failure = nullptr;
    if (n + std::max(at, have) > kCmdMaxDataSets)
        failure = kTooManyText;
    else if (at >= have)
        // Sets are appended up to the last one asked for.
        failure = Insert(store_, static_cast<uint32_t>(have), at + n - have);
    else if (count > 0)
        failure = Insert(store_, static_cast<uint32_t>(at), count);
    if (failure) {
        ShowFailure(failure);
        return -1;
    }
    return static_cast<int32_t>(at);
}

int32_t CmdStoreSets::ClearSet(int32_t index)
{
    QuelmoData* set = SetAt(store_, index);
    if (!set)
        return 0;
    set->ClearArrays();
    store_.MarkChangedAndNotify(index, false);
    return 1;
}

int32_t CmdStoreSets::RemoveSets(int32_t index, int32_t count)
{
    const int64_t have = store_.SetCount();
    if (index < 0 || index >= have || count <= 0)
        return 0;
    return store_.DeleteSets(static_cast<unsigned>(index), static_cast<unsigned>(count));
}

int32_t CmdStoreSets::MoveSets(int32_t index, int32_t count, int32_t target)
{
    const int64_t have = store_.SetCount();
    // The target may equal the number of sets, the place behind the last one, whereas the index
    // must name an existing set.
    if (index < 0 || index >= have || target < 0 || target > have || count <= 0)
        return 0;
    // A block moved onto its own place stays and nothing moved.
    if (target == index)
        return 0;
    return store_.MoveSets(index, target, static_cast<unsigned>(count));
}

void CmdStoreSets::AssignSet(int32_t target, int32_t source, uint32_t copyMode)
{
    QuelmoData* dest = SetAt(store_, target);
    QuelmoData* from = SetAt(store_, source);
    if (!dest)
        return;
    // A set copied onto itself, or from a source that does not exist, skips the copying and is
    // only shown.
    if (from && from != dest) {
        try {
            dest->X.Assign(from->X, copyMode);
            dest->Y.Assign(from->Y, copyMode);
            dest->Z.Assign(from->Z, copyMode);
            store_.SetSetName(target, from->Title());
            // A source without a comment gives the target an empty one, so no file name of an
            // earlier content stays behind.
            const std::string comment = from->Comment() ? from->Comment() : "";
            dest->SetComment(comment.c_str());
        } catch (const std::bad_alloc&) {
            ShowFailure(kNoMemoryText);
        } catch (const AnyError& e) {
            ShowFailure(e.Message());
        }
    }
    // Reached after a reported failure as well, so the target is shown whatever became of the
    // copy.
    store_.ShowSet(target, false);
}

int32_t CmdStoreSets::SelectActiveSet(int32_t set)
{
    // The former active set is the answer even when the number is invalid and the selection stays,
    // so a caller can restore it later.
    const int32_t before = store_.ActiveSet();
    if (SetAt(store_, set))
        store_.SelectActiveSet(static_cast<unsigned>(set));
    return before;
}

int32_t CmdStoreSets::ActiveSet()
{
    return store_.ActiveSet();
}

std::string CmdStoreSets::Title(int32_t set)
{
    const QuelmoData* data = SetAt(store_, set);
    return data ? data->Title() : std::string();
}

int32_t CmdStoreSets::Rename(int32_t set, const std::string& name)
{
    return SetAt(store_, set) && store_.SetSetName(set, name.c_str()) ? 1 : 0;
}

int32_t CmdStoreSets::MarkModified(int32_t set, bool on)
{
    QuelmoData* data = SetAt(store_, set);
    if (!data)
        return 0;
    // No notice, and the store's own modified flag stays.
    const int32_t before = (data->flags & CSF_Modified) ? 1 : 0;
    data->SetFlags(on ? 1 : 0, CSF_Modified);
    return before;
}

int32_t CmdStoreSets::IsModified(int32_t set)
{
    const QuelmoData* data = SetAt(store_, set);
    return data && (data->flags & CSF_Modified) ? 1 : 0;
}

bool CmdStoreSets::FileName(int32_t set, std::string& name)
{
    const QuelmoData* data = SetAt(store_, set);
    if (!data) {
        name.clear();
        return false;
    }
    // True is answered only for a name of the set's own. False comes with the import name for an
    // existing set and with an empty name for a missing one.
    if (data->Comment() && *data->Comment()) {
        name = data->Comment();
        return true;
    }
    name = ImportName();
    return false;
}

int32_t CmdStoreSets::SetFileName(int32_t set, const std::string& name)
{
    QuelmoData* data = SetAt(store_, set);
    if (!data)
        return 0;
    data->SetComment(name.c_str());
    store_.SetFlagsOfAllSets(0, 0x26);
    // Raised after the call over all sets, so that call cannot undo it, and before the windows are
    // told of the new name.
    data->flags |= CSF_NameChanged;
    store_.NotifyWindows(CSF_NameChanged);
    return 1;
}

int32_t CmdStoreSets::Open(int32_t set, const std::string& file, int32_t record)
{
    // The loader's number is passed on as it is, whereas OpenBinary and OpenSheet reduce their
    // result to 1 or 0.
    return loader_.LoadIntoSet(file.c_str(), set, record);
}

int32_t CmdStoreSets::OpenText(int32_t set, const std::string& file, TextImportSettings* settings)
{
    return loader_.ImportTextIntoSet(file.c_str(), set, settings);
}

int32_t CmdStoreSets::OpenBinary(int32_t set, const std::string& file, const BinImportFormat* format)
{
    return loader_.ImportBinaryIntoSet(file.c_str(), set, format) ? 1 : 0;
}

int32_t CmdStoreSets::OpenSheet(int32_t set, const std::string& file, const SheetRequest& sheet)
{
    // Goes through the virtual ReadSheet, so a client that overrides it supplies the import; the
    // version here only shows the loader's message and fails.
    return ReadSheet(set, file, sheet) ? 1 : 0;
}

bool CmdStoreSets::ReadSheet(int32_t, const std::string&, const SheetRequest&)
{
    loader_.Host().ShowError(kLoadNoSpreadsheets, nullptr);
    return false;
}

int32_t CmdStoreSets::OpenImage(int32_t set, const std::string& file, int32_t mode)
{
    return loader_.ImportImageIntoSet(file.c_str(), set, static_cast<uint32_t>(mode));
}

bool CmdStoreSets::Save(int32_t set, const std::string* file, uint32_t mode)
{
    // The low byte of the mode is passed on as a number and the next byte as a yes or no: 0x0102
    // gives 2 and true, 0x0003 gives 3 and false. Higher bits are ignored. A null file is reported
    // to the exports as no name given.
    return exports_.SaveSetXdf(set, file != nullptr, file ? file->c_str() : nullptr, int32_t(mode & 0xFF),
                               (mode & 0xFF00) != 0);
}

bool CmdStoreSets::SaveText(int32_t set, const CmdTextExportNames& names, int32_t arrangement, uint32_t flags,
                            int32_t mode)
{
    TextFrame frame;
    // The three separators are taken by position: between the fields, at the start of a line, at
    // its end.
    frame.separator = names.separators[0];
    frame.lineStart = names.separators[1];
    frame.lineEnd = names.separators[2];
    return exports_.ExportSetText(set, names.name, arrangement, flags, mode, frame);
}

bool CmdStoreSets::SaveImage(int32_t set, const std::string& file, int32_t mode)
{
    return exports_.ExportSetImage(set, file.c_str(), mode);
}

bool CmdStoreSets::SaveSheet(int32_t set, const std::string& file, int32_t mode)
{
    return exports_.ExportSetSpreadsheet(set, file.c_str(), mode);
}
