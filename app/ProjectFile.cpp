/*
 * Saves a workspace as a run of records in an xdfile and rebuilds it from them. Saving gathers the
 * header first, because its counts and flags tell the reader which records follow. Loading checks
 * that header before it touches the workspace and then hands over to ProjectReader, whose steps
 * share one file cursor and therefore depend on running in the order of writing. Errors travel as
 * text pointers with null for success; a window's error is only collected, while an error in most
 * other steps ends the load.
 */
#include "app/ProjectFile.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/LeBytes.h"
#include "base/MemChain.h"
#include "base/NewMem.h"
#include "data/DataFileError.h"
#include "data/DataImporter.h"
#include "data/DataSetStore.h"
#include "data/QuelmoData.h"
#include "data/SetListCommands.h"
#include "data/SetRecord.h"
#include "data/UserButtonSet.h"
#include "data/XdfEntryType.h"
#include "data/xdfile.h"
#include "script/TextBlock.h"
#include "settings/Edition.h"
#include "settings/RecentProfile.h"

const char kNoProjectText[] = "Die Datei enthält kein Quelmo-Projekt!";
const char kWindowCountText[] = "Interner Fehler: geöffnete Fenster konnten nicht gespeichert werden!";
const char kLoadingText[] = "Projekt wird geladen ";
const char kSavingText[] = "Projekt wird gespeichert";

namespace {

// List i takes two neighbouring keys, files first and directories next: list 1 gets 17702 and
// 17703.
constexpr uint16_t kRecentFilesKey = 17700;
// The file stores the plot target relative to this id, so target 15304 is written as 2. It must
// equal the plot entry of kIdBases.
constexpr int32_t kPlotBase = 15302;
constexpr int kPlotCounter = 1;

// Fills only what the state and the set list supply; WriteProject adds the content flags, the
// window counts and the button count afterwards.
ProjectHeader HeaderOf(const ProjectState& state, const std::vector<int32_t>& sets)
{
    ProjectHeader h;
    h.setCount = static_cast<int32_t>(sets.size());
    // 0 stands for an empty list as well as for set 0 being the last; setCount tells the two
    // apart.
    h.lastSet = sets.empty() ? 0 : sets.back();
    for (int i = 0; i < kProjectCounters; ++i) {
        const auto k = static_cast<size_t>(i);
        // The subtraction is unsigned so that an extreme counter wraps instead of overflowing a
        // signed value.
        h.counters[k] = static_cast<int32_t>(static_cast<uint32_t>(state.counters[k]) -
                                             static_cast<uint32_t>(kProjectCounterBases[k]));
    }
    h.activeSet = state.activeSet;
    // A negative target survives the round trip: -5 is stored as -15307, and the addition in
    // ReadSets gives -5 again.
    h.plotTarget = static_cast<int32_t>(static_cast<uint32_t>(state.plotTarget) - kPlotBase);
    h.managerPosition = state.managerPosition;
    h.palette = state.palette;
    h.importCursor = state.importCursor;
    h.layerNamesFlag = state.layerNamesCustomised ? ProjectHeader::kLayerNamesFlag : 0;
    h.currentLayer = state.currentLayer;
    return h;
}

const char* WriteDescription(xdfile& f, const TextBlock& block)
{
    MemChain chain;
    WriteTextBlock(chain, block);
    return f.WriteChain(XdfRtf, chain, 0);
}

// Asks the workspace for the windows again instead of keeping those counted for the header. If the
// number differs by now, the header already in the file would be wrong, so the save ends before a
// record of this group is written.
const char* WriteWindowGroup(xdfile& f, ProjectWorkspace& ws, int kind, uint16_t count)
{
    const std::vector<ProjectWindowOut> windows = ws.WindowsOfKind(kind);
    if (windows.size() != count)
        return kWindowCountText;
    for (const ProjectWindowOut& w : windows) {
        ws.BusyText(kSavingText);
        uint8_t bytes[ProjectWindowRecord::kBytes];
        w.record.Write(bytes);
        if (const char* error = f.WriteFixedRecord(XdfView, bytes, sizeof bytes, static_cast<uint16_t>(kind)))
            return error;
        // A window's own records must directly follow its window record, because ReadWindow steps
        // to the next entry when the content flag is set.
        if (w.record.contentFlag && w.writeData)
            if (const char* error = w.writeData(f))
                return error;
    }
    return nullptr;
}

// A flag bit is set by WriteProject only when the files list exists and is attached, which is why
// RecentFiles(i) is used here without a null check. Each flagged list yields exactly two records,
// and ReadRecentLists steps over two in turn.
const char* WriteRecentLists(xdfile& f, ProjectWorkspace& ws, uint32_t flags)
{
    for (int i = 0; i < ProjectHeader::kRecentLists; ++i) {
        if (!((flags >> (ProjectHeader::kRecentShift + i)) & 1u))
            continue;
        const auto key = static_cast<uint16_t>(kRecentFilesKey + 2 * i);
        if (const char* error = ws.RecentFiles(i)->WriteToProject(f, key))
            return error;
        RecentProfile* dirs = ws.RecentDirs(i);
        const char* error = nullptr;
        if (dirs && dirs->Attached()) {
            error = dirs->WriteToProject(f, static_cast<uint16_t>(key + 1));
        } else {
            // A list without directories still keeps the record's place.
            RecentProfile none;
            error = none.WriteToProject(f, static_cast<uint16_t>(key + 1));
        }
        if (error)
            return error;
    }
    return nullptr;
}

}  // namespace

// The first error ends the save and leaves the records written so far in f. setsOut is filled only
// when the whole save succeeded, so a caller must not rely on it after an error.
const char* WriteProject(xdfile& f, ProjectWorkspace& ws, bool withRecent, std::vector<int32_t>* setsOut)
{
    f.SetKind(kProjectFileKind);
    DataSetStore& store = ws.Sets();
    std::vector<int32_t> sets;
    // Sets without data are left out but the others keep their numbers. With data in sets 0 and 3
    // the list is 0, 3, and on loading the gap at 1 and 2 is filled with emptied sets.
    for (uint32_t n = 0; n < store.SetCount(); ++n)
        if (const QuelmoData* set = store.GetSet(n); set && SetHoldsData(*set))
            sets.push_back(static_cast<int32_t>(n));
    const ProjectState state = ws.State();
    ProjectHeader h = HeaderOf(state, sets);
    const TextBlock* description = ws.Description();
    if (description)
        h.contentFlags |= ProjectHeader::kDescription;
    if (withRecent)
        for (int i = 0; i < ProjectHeader::kRecentLists; ++i)
            if (RecentProfile* files = ws.RecentFiles(i); files && files->Attached())
                h.contentFlags |= 1u << (ProjectHeader::kRecentShift + i);
    // The counts have to be known before the header is written; WriteWindowGroup later compares
    // them with the windows it gets.
    for (int j = 0; j < kProjectGroups; ++j) {
        const int kind = kProjectGroupKinds[static_cast<size_t>(j)];
        if (h.HasKind(kind))
            h.groupCounts[static_cast<size_t>(j)] = static_cast<uint16_t>(ws.WindowsOfKind(kind).size());
    }
    h.buttonCount = static_cast<uint16_t>(ws.Buttons().Entries().size());

    uint8_t bytes[ProjectHeader::kBytes];
    h.Write(bytes);
    if (const char* error = f.WriteFixedRecord(XdfProject, bytes, sizeof bytes, 0))
        return error;
    if (description)
        if (const char* error = WriteDescription(f, *description))
            return error;
    for (int32_t n : sets)
        if (const char* error = WriteSetRecord(f, store, n))
            return error;
    ws.BusyText(nullptr);
    for (int j = 0; j < kProjectGroups; ++j) {
        const uint16_t count = h.groupCounts[static_cast<size_t>(j)];
        if (count != 0)
            if (const char* error = WriteWindowGroup(f, ws, kProjectGroupKinds[static_cast<size_t>(j)], count))
                return error;
    }
    std::string warning;
    if (const char* error = ws.WriteVariables(f, &warning))
        return error;
    if (const char* error = WriteRecentLists(f, ws, h.contentFlags))
        return error;
    if (const char* error = ws.Buttons().WriteToProject(f))
        return error;
    // The reader tests the same flag, so leaving this last record out needs no placeholder.
    if (h.layerNamesFlag == ProjectHeader::kLayerNamesFlag)
        if (const char* error =
                f.WriteBlock(XdfLayerNames, state.layerNames.data(), ProjectHeader::kLayerNamesBytes, 0))
            return error;
    if (setsOut)
        *setsOut = std::move(sets);
    return nullptr;
}

namespace {

// Lies above the highest window kind, so a record left with it is never used to index a table.
constexpr uint16_t kUnreadKind = 0xFFFF;
// First ids by record kind 0 to 8. A window's id is its base plus the stored offset: kind 1 with
// offset 2 becomes 15304.
constexpr int32_t kIdBases[9] = {100, 15302, 5102, 5202, 5302, 10302, 5099, 5101, 20302};

// Steps of a load after the header: each returns the error that ends it.
class ProjectReader {
public:
    // Keeps references only, so the file, the workspace and the header must outlive the reader.
    ProjectReader(xdfile& f, ProjectWorkspace& ws, const ProjectHeader& h) : f_(f), ws_(ws), h_(h) {}

    // An error skips the reading steps after it, yet SetLoading and RestoreStacking are still
    // called. ReadWindows returns nothing, so failed windows never stop the variables, lists or
    // buttons from being read.
    const char* Run()
    {
        ws_.Clear();
        RestoreCounters();
        const char* error = ReadDescription();
        if (!error)
            error = ReadSets();
        ws_.SetLoading(true);
        if (!error)
            ReadWindows();
        ws_.RestoreStacking();
        if (!error)
            error = ReadVariables();
        if (!error)
            error = ReadRecentLists();
        const char* buttons = error ? nullptr : ReadButtons();
        // Depends on the header's count and not on success, so the main window is also told after
        // a read that failed partway.
        if (h_.buttonCount != 0)
            ws_.ButtonsChanged();
        if (!error)
            error = buttons;
        if (!error)
            error = ReadLayerNames();
        return error;
    }

    // The texts of the windows that did not come back, each once.
    std::vector<std::string> TakeWindowErrors() { return std::move(windowErrors_); }

private:
    // The cursor on the next record of a type that no window's own records
    // use (a window record, the variables): window readers leave the cursor
    // on their last entry, some on the entry after it, and a reader may
    // leave records of its window unread.
    void SkipTo(uint16_t type)
    {
        // mark_ is the entry the last search ended on, or the first record of the last window's
        // content. Take content at entries 6 and 7 and the next window record at 8: a reader that
        // stops on 7 is moved on to 8, while one already on 8 stays there. Without the comparison
        // with mark_, a record just read could be found a second time.
        if (!(f_.Cursor() > mark_ && f_.CurrentType() == type))
            f_.NextEntry();
        // The search also stops at a free entry or past the last one, so a caller cannot assume
        // that the type was found.
        while (f_.Cursor() <= f_.LastEntry() && f_.CurrentType() != type && f_.CurrentType() != XdfFree)
            f_.NextEntry();
        mark_ = f_.Cursor();
    }

    // The header holds counters as offsets from their bases, and RestoredCounter turns them back
    // into values. Kinds the header does not cover keep the counter they have. The plot counter
    // then goes through the same function once more, so its present value is first reduced to an
    // offset.
    void RestoreCounters()
    {
        for (int i = 0; i < kProjectCounters; ++i)
            if (h_.HasKind(kProjectCounterKinds[static_cast<size_t>(i)]))
                ws_.SetCounter(i, RestoredCounter(i, h_.counters[static_cast<size_t>(i)]));
        // A plot counter out of its range, restored or not, starts anew.
        ws_.SetCounter(kPlotCounter,
                       RestoredCounter(kPlotCounter, ws_.Counter(kPlotCounter) - kProjectCounterBases[kPlotCounter]));
    }

    const char* ReadDescription()
    {
        // The cursor may move only when the flag promises a record; otherwise the step would use
        // up the first set record.
        if (!(h_.contentFlags & ProjectHeader::kDescription))
            return nullptr;
        f_.NextEntry();
        NewMem<char> buffer;
        uint32_t size = 0;
        if (const char* error = f_.ReadBlockInto(-1, XdfRtf, buffer, nullptr, &size))
            return error;
        // The text is parsed completely before the workspace gets it, so a malformed block leaves
        // no partial description there.
        TextBlock block;
        if (!ReadTextBlock(reinterpret_cast<const uint8_t*>(buffer.Data()), size, block))
            return DataFileErrorText(DFE_BadObjectSize);
        ws_.SetDescription(block);
        return nullptr;
    }

    // The header's count and a record's set number are taken only as far
    // as the file backs them: no more records than it holds set records, no
    // record read twice, and no set number beyond the room a read may open
    // past the sets the file holds (the header's last set number is not
    // read: other writers leave it 0).
    const char* ReadSets()
    {
        // The limit keeps the conversion to a signed number from turning negative. A header that
        // claims 5 sets in a file with 3 set records gives 3 reads, and a negative claim gives
        // none.
        const auto held = static_cast<int32_t>(std::min<uint32_t>(f_.CountEntries(XdfStoreSet), INT32_MAX));
        const int32_t records = std::clamp(h_.setCount, 0, held);
        // Without this bound a single record with a huge set number would send the loop that fills
        // gaps through every number below it.
        const int32_t lastAllowed = records + DataImporter::kNewSetRoom;
        int32_t highest = -1;
        // Wider than the cursor and signed, so that -1 lies below entry 0 and the first record
        // passes the test.
        int64_t previous = -1;
        const char* error = nullptr;
        for (int32_t i = 0; i < records && !error; ++i) {
            f_.NextEntry();
            if (static_cast<int64_t>(f_.Cursor()) <= previous) {
                error = DataFileErrorText(DFE_UnknownObject);
                break;
            }
            previous = f_.Cursor();
            // An unreadable head yields -1, which passes here and leaves the verdict to
            // ReadSetRecord.
            if (f_.CurrentType() == XdfStoreSet && StoredSetNumber() > lastAllowed) {
                error = kSetRecordNoTarget;
                break;
            }
            // ReadSetRecord puts the number of the set it filled here; a value still negative ends
            // the loop even without an error.
            int32_t index = -2;
            error = ReadSetRecord(ws_.Importer(), f_, -1, index, false);
            if (error || index < 0)
                break;
            // After sets 0 and 3 this empties 1 and 2, so that nothing from before the load stays
            // between the loaded sets.
            for (int32_t n = highest + 1; n < index; ++n)
                ws_.EmptySet(n);
            // Records need not ascend: if set 1 follows set 3, the highest stays 3 and the gap
            // loop does not run again, so no loaded set is emptied.
            highest = std::max(highest, index);
        }
        // At least set 0 remains after a load, even when no record could be read. This and the
        // steps below also run after an error, so the sets read so far stay with a matching state.
        if (highest < 0) {
            ws_.EmptySet(0);
            highest = 0;
        }
        ws_.DeleteSetsAfter(highest);
        ProjectState state;
        state.activeSet = h_.activeSet;
        state.importCursor = h_.importCursor;
        state.plotTarget = static_cast<int32_t>(static_cast<uint32_t>(h_.plotTarget) + kPlotBase);
        state.currentLayer = h_.currentLayer;
        state.palette = h_.palette;
        // A header of version 0 restores everything in state except the palette.
        ws_.ApplyState(state, h_.version != 0);
        return error;
    }

    // The set number the store record at the cursor names (-1 when its head
    // cannot be read); the cursor stays.
    int32_t StoredSetNumber()
    {
        // Reading the head may move the cursor, and ReadSetRecord has to start on this same
        // record.
        const uint32_t at = f_.Cursor();
        uint8_t head[kStoreSetHeadSize];
        // The number is a signed little-endian value in bytes 4 to 7 of the head.
        const int32_t n = f_.ReadStoreSetHead(-1, head) ? -1 : GetI32LE(head + 4);
        f_.SetCursor(at);
        return n;
    }

    // A window that does not come back is noted and the next one is read:
    // the window records are found by their type, whatever a failed window
    // left unread, so one bad window costs no other. Only a file that holds
    // no further window record ends the windows.
    void ReadWindows()
    {
        for (int j = 0; j < kProjectGroups; ++j) {
            ws_.BusyText(nullptr);
            for (uint16_t k = 0; k < h_.groupCounts[static_cast<size_t>(j)]; ++k) {
                SkipTo(XdfView);
                // Noted before ReadWindow, which moves the cursor. If no window record was found,
                // ReadWindow is still tried once so that its error is noted, and then the return
                // leaves all remaining groups as well.
                const bool held = f_.Cursor() <= f_.LastEntry() && f_.CurrentType() == XdfView;
                ProjectWindowRecord r;
                int32_t id = 0;
                if (const char* error = ReadWindow(r, id))
                    NoteWindowError(r, id, error);
                if (!held)
                    return;
                ws_.BusyText(kLoadingText);
            }
        }
    }

    // The record read (its kind stays 0xFFFF when it could not be) and the
    // window's id; null or the error text.
    const char* ReadWindow(ProjectWindowRecord& r, int32_t& id)
    {
        // Set first, so that both early returns leave the marker; r takes the real kind only after
        // the tag has proved right.
        r.kind = kUnreadKind;
        uint8_t bytes[ProjectWindowRecord::kBytes];
        if (const char* error = f_.ReadSizedBlock(-1, XdfView, bytes, sizeof bytes, 0))
            return error;
        const ProjectWindowRecord read = ProjectWindowRecord::Read(bytes);
        if (read.tag != ProjectWindowRecord::kTag)
            return DataFileErrorText(DFE_UnknownDataType);
        r = read;
        // The test keeps a kind from the file inside the table. Higher kinds go on with id 0 and
        // are turned away in LoadWindow.
        if (r.kind <= 8)
            id = kIdBases[r.kind] + r.idOffset;
        if (r.contentFlag) {
            f_.NextEntry();
            // Moved to the first content record, so that SkipTo accepts a window record the reader
            // has already stepped on to.
            mark_ = f_.Cursor();
        }
        // The window is built hidden; RestoreStacking shows the windows together once all are
        // loaded.
        r.placement.style &= ~kStyleVisible;
        return LoadWindow(r, id);
    }

    // The error led by the name of the window (a record that could not be
    // read names no window).
    void NoteWindowError(const ProjectWindowRecord& r, int32_t id, const char* error)
    {
        std::string text = error;
        if (r.kind != kUnreadKind)
            text = ws_.WindowName(r, id) + ": " + text;
        // Several unreadable records give the same unnamed text, which would otherwise fill the
        // message with repeated lines.
        if (std::find(windowErrors_.begin(), windowErrors_.end(), text) == windowErrors_.end())
            windowErrors_.push_back(std::move(text));
    }

    // Kind 4 and kinds above 8 are answered here without asking the workspace. Records such a
    // window owns stay unread, and the next SkipTo passes over them.
    const char* LoadWindow(const ProjectWindowRecord& r, int32_t id)
    {
        if (r.kind == 4)
            return GetOpticsUnavailableText();
        if (r.kind > 8)
            return DataFileErrorText(DFE_UnknownDataType);
        return ws_.LoadWindow(r, f_, id);
    }

    const char* ReadVariables()
    {
        if (h_.contentFlags & ProjectHeader::kVariables) {
            // Searched by type, since the last window may have left the cursor anywhere among its
            // records.
            SkipTo(XdfCmdVariable);
            std::string report;
            if (const char* error = ws_.ReadVariables(f_, &report))
                return error;
            if (!report.empty())
                ws_.ShowVariablesReport(report);
        }
        // Does not depend on the variables flag, but an error while reading the variables returns
        // before the manager is opened.
        if (h_.managerPosition != ProjectHeader::kManagerClosed)
            ws_.OpenManagerAt(h_.managerPosition);
        return nullptr;
    }

    // Both records of a flagged list are always consumed. A list the workspace lacks is read into
    // scratch, since skipping it would put the cursor on the wrong record for the buttons. An
    // error in the files record ends the load, one in the directories record does not.
    const char* ReadRecentLists()
    {
        for (int i = 0; i < ProjectHeader::kRecentLists; ++i) {
            if (!h_.HasRecentList(i))
                continue;
            f_.NextEntry();
            RecentProfile* files = ws_.RecentFiles(i);
            RecentProfile scratch;
            if (const char* error = (files ? files : &scratch)->ReadFromProject(f_, -1))
                return error;
            f_.NextEntry();
            RecentProfile* dirs = ws_.RecentDirs(i);
            (void)(dirs ? dirs : &scratch)->ReadFromProject(f_, -1);
        }
        return nullptr;
    }

    const char* ReadButtons()
    {
        // From version 2 on the button set reads its own records; older files hold one string
        // record per button, counted by the header.
        if (h_.version >= 2)
            return ws_.Buttons().ReadFromProject(f_, h_.buttonCount);
        for (uint16_t i = 0; i < h_.buttonCount; ++i) {
            f_.NextEntry();
            NewMem<char> buffer;
            uint32_t size = 0;
            if (const char* error = f_.ReadBlockInto(-1, XdfStrings, buffer, nullptr, &size))
                return error;
            ws_.Buttons().LoadRecord(reinterpret_cast<const uint8_t*>(buffer.Data()), size);
        }
        return nullptr;
    }

    const char* ReadLayerNames()
    {
        // Both conditions must hold before the cursor moves, as older files have no such record.
        if (h_.version < 2 || h_.layerNamesFlag != ProjectHeader::kLayerNamesFlag)
            return nullptr;
        f_.NextEntry();
        uint8_t names[ProjectHeader::kLayerNamesBytes];
        if (const char* error = f_.ReadBlock(-1, XdfLayerNames, names, sizeof names, nullptr))
            return error;
        ws_.SetLayerNames(names);
        return nullptr;
    }

    xdfile& f_;
    ProjectWorkspace& ws_;
    const ProjectHeader& h_;
    // Entry number SkipTo has to get beyond before it may accept the current record without
    // moving.
    uint32_t mark_ = 0;
    std::vector<std::string> windowErrors_;
};

}  // namespace

// Each return before Run leaves the workspace as it was, because clearing it is the first thing
// Run does. A new check of the file therefore belongs ahead of the reader.
ProjectReadResult ReadProject(xdfile& f, ProjectWorkspace& ws)
{
    ProjectReadResult result;
    if (f.FindEntry(0, XdfProject) < 0) {
        result.error = kNoProjectText;
        result.notProject = true;
        return result;
    }
    uint8_t bytes[ProjectHeader::kBytes];
    if (const char* error = f.ReadSizedBlock(0, XdfProject, bytes, sizeof bytes, 0)) {
        result.error = error;
        return result;
    }
    const ProjectHeader h = ProjectHeader::Read(bytes);
    if (!h.TagValid()) {
        result.error = DataFileErrorText(DFE_UnknownDataType);
        return result;
    }
    const uint32_t kind = f.GetKind();
    // The question comes only for kinds above the present one up to kProjectKindNewest; other
    // kinds go on without it.
    if (kind > kProjectFileKind && kind <= kProjectKindNewest && !ws.ConfirmNewerVersion()) {
        result.declined = true;
        return result;
    }
    ProjectReader reader(f, ws, h);
    result.error = reader.Run();
    // Taken even when Run failed, so windows noted before the ending error are still reported.
    result.windowErrors = reader.TakeWindowErrors();
    return result;
}

std::string ProjectWindowName(const ProjectWindowRecord& record)
{
    // As the windows' titles and the program's menus call them.
    static const char* const kNames[9] = {"Datenansicht", "Plotfenster",  "Dateneingabe",
                                          "Editor",       "Optikauswertung", "Kurvenfit",
                                          "Befehlszeile", "Projektbeschreibung", "Bildfenster"};
    // Guards the table of nine names: kind 12 gives "Fenster der Art 12".
    if (record.kind > 8)
        return "Fenster der Art " + std::to_string(record.kind);
    std::string name = kNames[record.kind];
    if (record.kind != 6 && record.kind != 7)
        name += " " + std::to_string(record.idOffset);
    return name;
}

// The id is ignored, because the number shown is the record's offset.
std::string ProjectWorkspace::WindowName(const ProjectWindowRecord& record, int32_t)
{
    return ProjectWindowName(record);
}

std::string ProjectReadResult::Text() const
{
    std::string text;
    // The line break goes in front of a text only when something precedes it, so a single message
    // has no blank line around it.
    for (const std::string& e : windowErrors)
        text += (text.empty() ? "" : "\n") + e;
    if (error)
        text += (text.empty() ? "" : "\n") + std::string(error);
    return text;
}
