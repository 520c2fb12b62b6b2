// DataImporter: the target set of an import, the storing of the read arrays
// with the question before fields are lost, and the naming of the set.
#include "data/DataImporter.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "base/Arry.h"
#include "base/Errors.h"
#include "data/DataSetStore.h"

namespace {

const char kCaption[] = "Datensatzauswahl";
const char kOverwriteText[] =
    "&Vorhandene Daten überschreiben (statt Datensatz einzufügen)\n  Achtung: Ersetzt auch referenzierte Daten!";
const char kSequenceText[] = "Weitere Datensätze in der bisherigen Abfolge (statt aufeinanderfolgend)";
const char kCannotCreate[] = "Kann Datensatz nicht erzeugen!";

// Null and empty count alike here: neither is stored, and neither protects a field of the set from
// being reported as lost.
bool Given(const Arry* a)
{
    return a && !a->IsEmpty();
}

}  // namespace

// One value for the whole program, zero at the start. The two choosers write the user's overwrite
// choice into it, and a new ImportRequest starts from it, so the box keeps its state from one
// import to the next.
uint32_t& LastImportFlags()
{
    static uint32_t flags = 0;
    return flags;
}

ImportRequest::ImportRequest() : importFlags(LastImportFlags()) {}

// Returns a pointer into the given path, not a copy, so it lives only as long as the path.
// "a/b\c.txt" gives "c.txt", a path ending in a separator gives an empty string, and null gives
// null.
const char* FileNamePartOf(const char* path)
{
    if (!path)
        return nullptr;
    const char* part = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\')
            part = p + 1;
    return part;
}

DataImporter::DataImporter(DataSetStore& store, ImportHost& host) : store_(store), host_(host) {}

int32_t DataImporter::LastReadIndex() const
{
    return store_.InsertPosition();
}

void DataImporter::ReportCreationFailure()
{
    host_.ShowError(kCannotCreate, nullptr);
}

void DataImporter::ReportSetCreationError(const char* text)
{
    host_.ShowError(text ? text : "Nicht ausreichend Speicher verfügbar!",
                    "Fehler bei der Erzeugung eines Datensatzes:");
}

void DataImporter::ClearImportMarks()
{
    store_.SetFlagsOfAllSets(0, kImportMarks);
}

// A usable index is settled without a question; a negative one leads to the dialog. The loop
// starts again only if the chosen set still does not exist after the attempt to create it.
int32_t DataImporter::ChooseReadTarget(int32_t t, uint32_t* importFlags)
{
    for (;;) {
        auto count = static_cast<int32_t>(store_.SetCount());
        if (t >= count) {
            if (!store_.EnsureSet(t)) {
                ReportCreationFailure();
                return -2;
            }
        } else if (t > 0 && importFlags && !(*importFlags & kImportOverwrite)) {
            if (!store_.FreeSlot(t)) {
                ReportCreationFailure();
                return -2;
            }
        }
        // The count is read again because EnsureSet or FreeSlot may just have changed it.
        count = static_cast<int32_t>(store_.SetCount());
        if (t >= 0 && t < count)
            return t;
        int32_t proposal = t > count ? 0 : LastReadIndex();
        if (proposal < 0)
            proposal = store_.ActiveSet();
        bool overwrite = importFlags && (*importFlags & kImportOverwrite);
        t = host_.AskIndex(kCaption, "Zieldatensatz für die Leseoperation:", count + kNewSetRoom, proposal,
                           kOverwriteText, &overwrite);
        // Stored before the cancel test below, so the state of the box is kept even when the
        // dialog is cancelled. ChooseTargetSet differs: a cancel there leaves the flags alone.
        if (importFlags) {
            *importFlags = overwrite ? (*importFlags | kImportOverwrite) : (*importFlags & ~kImportOverwrite);
            LastImportFlags() = *importFlags;
        }
        if (t < 0)
            return -2;
        if (!overwrite && t < count && !store_.FreeSlot(t)) {
            ReportCreationFailure();
            return -2;
        }
        if (t >= static_cast<int32_t>(store_.SetCount()) && !store_.EnsureSet(t)) {
            ReportCreationFailure();
            return -2;
        }
        if (t < static_cast<int32_t>(store_.SetCount()))
            return t;
    }
}

// Unlike ChooseReadTarget, this one asks in every case. When no box is shown, or when it is worded
// as the sequence choice, no slot is freed and an existing set is returned as it stands.
int32_t DataImporter::ChooseTargetSet(const char* prompt, int32_t proposal, uint32_t flags, uint32_t* importFlags)
{
    const auto count = static_cast<int32_t>(store_.SetCount());
    const bool box = importFlags || (flags & 2);
    int32_t highest = count;
    if (flags & 1) {
        // With 5 sets the limit is 3005. A proposal beyond the count falls back to 0, a negative
        // one to the insert position or, if that is negative too, to the active set.
        highest = count + kNewSetRoom;
        if (proposal > count)
            proposal = 0;
        else if (proposal < 0)
            proposal = LastReadIndex() >= 0 ? LastReadIndex() : store_.ActiveSet();
    } else if (proposal == -1) {
        proposal = store_.ActiveSet();
    }
    bool checked = importFlags && (*importFlags & kImportOverwrite);
    int32_t choice = host_.AskIndex(kCaption, prompt, highest, proposal,
                                    box ? ((flags & 4) ? kSequenceText : kOverwriteText) : nullptr, &checked);
    if (choice < 0)
        return -1;
    if (box) {
        if (importFlags)
            *importFlags = checked ? (*importFlags | kImportOverwrite) : (*importFlags & ~kImportOverwrite);
        // The sequence choice only travels back through importFlags. It must not reach
        // LastImportFlags, where the same bit means overwriting.
        if (!(flags & 4)) {
            if (importFlags)
                LastImportFlags() = *importFlags;
            if (!checked) {
                const bool ok = choice < count ? store_.FreeSlot(choice) : store_.EnsureSet(choice);
                if (!ok) {
                    ReportCreationFailure();
                    return -1;
                }
            }
        }
    }
    if (choice >= static_cast<int32_t>(store_.SetCount()) && !store_.EnsureSet(choice)) {
        ReportCreationFailure();
        return -1;
    }
    return choice;
}

// Works in three stages: settle the target and ask about lost fields, build the new arrays in
// locals, then swap them into the set. Whatever can fail while building happens before the set's
// fields are touched.
bool DataImporter::AssignArrays(ImportRequest& request, Arry* x, Arry* y, Arry* z, uint32_t mode, bool modified,
                                bool confirm, uint32_t* importFlags)
{
    const int32_t t = ChooseReadTarget(request.target, importFlags);
    // Written back before any later exit, so the caller sees the settled index, or -2, even when
    // nothing is stored.
    request.target = t;
    if (t < 0 || t >= static_cast<int32_t>(store_.SetCount()))
        return false;
    QuelmoData* set = store_.GetSet(static_cast<uint32_t>(t));
    // Mode 5, for example, has template code 4, which selects set 4 / 2 - 1 = 1, while its bit 0
    // asks for a whole copy. The mask keeps kTakeArrays out of the index.
    const uint32_t templateCode = mode & kTemplateMask;
    const QuelmoData* tmpl = templateCode >= 2 ? store_.GetSet(templateCode / 2 - 1) : nullptr;
    // The template steps in only for a null pointer; an empty array passed for X or Y does not
    // call for it.
    const bool xFromTemplate = !x && (y || z) && tmpl;
    const bool yFromTemplate = !y && z && tmpl;
    // A field is lost when the set has data in it and neither an array nor the template replaces
    // it.
    bool lost[3] = {
        !Given(x) && !set->X.IsEmpty() && !xFromTemplate,
        !Given(y) && !set->Y.IsEmpty() && !yFromTemplate,
        !Given(z) && !set->Z.IsEmpty(),
    };
    bool drop = false;
    if (confirm && (lost[0] || lost[1] || lost[2])) {
        std::string text;
        int fields = 0;
        // With X and Z lost in set index 2 the text becomes "Das X- und das Z-Feld von Datensatz 3
        // sind ...".
        for (int i = 0; i < 3; ++i) {
            if (!lost[i])
                continue;
            text += fields++ == 0 ? "Das " : "- und das ";
            text += static_cast<char>('X' + i);
        }
        char rest[160];
        std::snprintf(rest, sizeof rest, "-Feld von Datensatz %d %s", t + 1,
                      fields == 1 ? "ist im neuen Datensatz nicht vorhanden!\nSoll dieses Feld gelöscht werden?"
                                  : "sind im neuen Datensatz nicht vorhanden!\nSollen diese Felder gelöscht werden?");
        text += rest;
        const int answer = host_.AskYesNoCancel(text.c_str(), "Datensatz zuweisen:");
        if (answer == kAnswerCancel)
            return false;
        // No still stores the new arrays but keeps the old fields beside them, as happens without
        // confirm.
        drop = answer == kAnswerYes;
    }
    host_.AnnounceSetChange(t);
    // Every new array is built before the set changes.
    const uint32_t kind = (mode & 1) ? uint32_t(ArryCopyMode::Whole) : 0u;
    Arry* given[3] = {x, y, z};
    const Arry* fromTemplate[3] = {xFromTemplate ? &tmpl->X : nullptr, yFromTemplate ? &tmpl->Y : nullptr, nullptr};
    Arry built[3];
    bool replace[3] = {};
    bool taken[3] = {};
    bool failed = false;
    try {
        for (int i = 0; i < 3; ++i) {
            if (buildHook_)
                buildHook_(i);
            if (Given(given[i])) {
                if (mode & kTakeArrays) {
                    // The swap leaves the caller's array empty; taken records it so that a later
                    // failure can hand the data back.
                    built[i].Swap(*given[i]);
                    taken[i] = true;
                } else {
                    built[i].Assign(*given[i], kind);
                }
                replace[i] = true;
            } else if (fromTemplate[i]) {
                built[i].Assign(*fromTemplate[i], ArryCopyMode::Share);
                replace[i] = true;
            }
        }
    } catch (const AnyError&) {
        failed = true;
    } catch (const std::bad_alloc&) {
        failed = true;
    }
    if (failed) {
        // Only the arrays moved in need undoing, since copies left the caller's data alone.
        for (int i = 0; i < 3; ++i)
            if (taken[i])
                given[i]->Swap(built[i]);
        ReportSetCreationError(nullptr);
        // The change was announced above, so the closing notice is sent on failure too.
        host_.AnnounceSetData(t);
        return false;
    }
    Arry* fields[3] = {&set->X, &set->Y, &set->Z};
    for (int i = 0; i < 3; ++i) {
        if (replace[i])
            fields[i]->Swap(built[i]);
        else if (drop && lost[i])
            fields[i]->Free();
    }
    // Decided after the swaps, because a Z kept from before still counts.
    set->Set2D(set->Z.IsEmpty());
    if (drop || modified)
        store_.MarkSetQuiet(t, modified);
    store_.SetModified(true);
    host_.AnnounceSetData(t);
    return true;
}

// True means the caller may go on: Z was empty, was deleted, or stays because the answer was No. A
// cancel or a missing set gives false.
bool DataImporter::AskDropZ(int32_t n, bool modified)
{
    QuelmoData* set = store_.GetSet(static_cast<uint32_t>(n));
    if (!set)
        return false;
    if (set->Z.IsEmpty()) {
        store_.MarkSetQuiet(n, modified);
        return true;
    }
    char text[96];
    std::snprintf(text, sizeof text, "Bestehendes Z-Array von Datensatz %d löschen?", n + 1);
    const int answer = host_.AskYesNoCancel(text, "Datensatz zuweisen:");
    if (answer == kAnswerYes) {
        set->Z.Free();
        set->Set2D(true);
        store_.MarkSetQuiet(n, modified);
        return true;
    }
    if (modified)
        store_.MarkSetQuiet(n, true);
    return answer == kAnswerNo;
}

void DataImporter::RegisterReadSet(ImportRequest& request, const char* title, const char* fileName)
{
    if (QuelmoData* set = store_.GetSet(static_cast<uint32_t>(request.target))) {
        set->SetFlags(1, 6);
        if (title) {
            set->SetTitle(title);
            set->SetFlags(1, 32);
        }
        if (fileName)
            set->SetComment(fileName);
    }
    // Moves on to the next index, so a file with several sets fills consecutive ones: after set 4,
    // target and insert position are both 5.
    ++request.target;
    ++request.setsRead;
    store_.SetInsertPosition(request.target);
}

// Base "Kurve", file "a.dat" and detail "2" give "Kurve (a.dat, 2)"; without name and detail the
// brackets are dropped. The set's comment receives the full path, whatever withFileName says.
void DataImporter::FinishReadSet(ImportRequest& request, const char* base, const char* detail, bool withFileName)
{
    std::string title = base ? base : "";
    const char* name = withFileName ? FileNamePartOf(request.fileName) : nullptr;
    if (name || detail) {
        title += " (";
        if (name)
            title += name;
        if (name && detail)
            title += ", ";
        if (detail)
            title += detail;
        title += ")";
    }
    RegisterReadSet(request, title.c_str(), request.fileName);
}
