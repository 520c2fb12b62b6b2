// Saving data sets as xdf data-set records.
#include "data/XdfSave.h"

#include <cstdio>
#include <vector>

#include "base/IndexList.h"
#include "data/DataSetStore.h"
#include "data/FileIo.h"
#include "data/QuelmoData.h"
#include "data/XtdDataFile.h"

namespace {

// Writes chosen data sets one after another into a single xdf file, and marks them as saved only
// when that file has closed without error. WriteXdfDataSets asks for the comments, opens the file
// at the first set to be written and collects indexes in written; SetSetsFile then moves the file
// mark to those sets. An error on the way returns false before any file mark changes.
const char kWriteSetCaption[] = "Fehler beim Schreiben des Datensatzes";
const char kCloseCaption[] = "Fehler beim Schließen der Datei";

// Every set loses the file mark; the written ones take the file.
void SetSetsFile(DataSetStore& store, const std::vector<int32_t>& written, const char* path)
{
    for (uint32_t i = 0; i < store.SetCount(); ++i)
        store.GetSet(i)->SetFlags(0, CSF_InSavedFile);
    for (int32_t n : written) {
        // No null check is needed, because an index gets into written only after GetSet has
        // returned a set for it.
        QuelmoData* set = store.GetSet(uint32_t(n));
        set->SetComment(path);
        set->SetFlags(1, CSF_InSavedFile);
        (void)store.MarkSetQuiet(n, false);
    }
    // The notice the marks of sets send.
    store.NotifyWindows(0x20);
}

}  // namespace

bool WriteXdfDataSets(const char* path, bool add, DataSetStore& store, const IndexList& sets, bool ask,
                      XdfSaveHost& host)
{
    XtdDataFile out;
    bool visibleOnly = false;
    std::vector<int32_t> written;
    const bool several = sets.Items().size() > 1;
    for (int32_t n : sets.Items()) {
        // Negative and unknown indexes are skipped without a message.
        QuelmoData* set = n >= 0 ? store.GetSet(uint32_t(n)) : nullptr;
        if (!set)
            continue;
        if (ask) {
            char caption[48];
            std::snprintf(caption, sizeof caption, "Kommentar zu Datensatz %d", n + 1);
            std::string line = set->Title();
            // visibleOnly lives outside the loop, so after kAllOk the last choice holds for the
            // remaining sets.
            const int answer = host.EditSetComment(caption, line, visibleOnly, several);
            if (answer == XdfSaveHost::kCancel)
                break;
            if (answer == XdfSaveHost::kAllOk)
                ask = false;
            (void)store.SetSetName(n, line.c_str());
        }
        // Opening waits for the first set, so an empty list or an immediate cancel touches no file
        // and still returns true.
        if (!out.IsOpen()) {
            // Adding to a path that does not exist creates the file instead.
            const char* error = add && PathExists(path) ? out.Open(path, 1) : out.Create(path, 0, "", 1);
            if (error) {
                host.ShowError(error, kWriteSetCaption);
                return false;
            }
            out.SetModified(true);
        }
        if (const char* error = out.WriteDataSet(*set, 0, visibleOnly ? 1 : 0, set->Title(), 0)) {
            // Closed without its directory: a replaced file stays as it was.
            if (out.IsOpen())
                (void)out.Close(false);
            host.ShowError(error, kWriteSetCaption);
            return false;
        }
        written.push_back(n);
    }
    if (out.IsOpen()) {
        if (const char* error = out.Close(true)) {
            host.ShowError(error, kCloseCaption);
            return false;
        }
    }
    if (!written.empty())
        SetSetsFile(store, written, path);
    return true;
}
