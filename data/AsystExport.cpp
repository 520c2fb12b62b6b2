// ASYST export of data sets.
#include "data/AsystExport.h"

#include <string>
#include <vector>

#include "base/Arry.h"
#include "base/IndexList.h"
#include "data/AsystDataFile.h"
#include "data/DataSetStore.h"
#include "data/FileIo.h"
#include "data/QuelmoData.h"

namespace {

const char kWriteCaption[] = "Fehler beim Schreiben der Datei";
const char kLeftOut[] = "Nicht alle Datensätze konnten geschrieben werden!";
// Stored as the program has always written it.
const char kExportedBy[] = "(Exportiert aus Quelmo/Win)";

}  // namespace

// Runs in one line of steps that stops at the first error: open or create, write the comment
// lines, write each set, close. An error in between skips the remaining writes but still reaches
// the close and the message at the end.
bool ExportSetsAsAsyst(const char* path, bool add, DataSetStore& store, const IndexList& sets, const char* comment,
                       const std::function<void(const char* text, const char* caption)>& showError)
{
    std::string text = comment ? comment : "";
    if (sets.Items().size() == 1)
        (void)store.SetSetName(sets.Items().front(), text.c_str());
    AsystDataFile out;
    const char* error = nullptr;
    // Adding to a path that doesn't exist falls through to creating the file.
    if (add && PathExists(path)) {
        error = out.Open(path, 1);
    } else {
        error = out.Create(path, 1);
        if (!error) {
            out.InitHeader(2);
            error = out.WriteComment(1, kExportedBy);
        }
    }
    // Marked, so that closing after a failure drops a replacement.
    out.SetModified(true);
    if (!error)
        error = out.WriteComment(0, text.c_str());
    std::vector<int32_t> written;
    bool leftOut = false;
    for (size_t k = 0; !error && k < sets.Items().size(); ++k) {
        const int32_t n = sets.Items()[k];
        // The sign is tested before the cast, as a negative number would turn into a huge unsigned
        // index.
        const QuelmoData* set = n >= 0 ? store.GetSet(uint32_t(n)) : nullptr;
        if (!set || set->X.IsEmpty() || set->Y.IsEmpty()) {
            leftOut = true;
            continue;
        }
        const Arry* arrays[3] = {&set->X, &set->Y, &set->Z};
        error = out.WriteDataSets(set->Z.IsEmpty() ? 2 : 3, arrays);
        if (!error)
            written.push_back(n);
    }
    // Only a whole file takes an old one's place.
    const char* closing = out.IsOpen() ? out.Close(error == nullptr) : nullptr;
    if (!error)
        error = closing;
    if (error) {
        showError(error, kWriteCaption);
        return false;
    }
    // The modified marks go only after the close has succeeded; until then the sets still count as
    // unsaved.
    for (int32_t n : written)
        (void)store.MarkSetQuiet(n, false);
    if (leftOut)
        showError(kLeftOut, kWriteCaption);
    return true;
}
