// The client's data sets as the programs' set built-ins reach them: one
// typed call per operation, in the running session's ports (CmdPorts::sets).
// The client serves it from its store, loader, exports and clipboard; tests
// put a fake in its place. A run whose host hands out no set port answers
// every set operation "Dieser Befehl ist im aktuellen Kontext nicht
// verfügbar!" (see CmdOnSets in CmdHostRequests.h).
//
// Sets are numbered from 0. What a program sees is the answer as each
// built-in passes it on; a failure the client reports (a box) is shown by
// the port itself.
#pragma once

#include <cstdint>
#include <string>

struct BinImportFormat;
struct CmdTextExportNames;
struct SheetRequest;
struct TextImportSettings;

class SetPort {
public:
    virtual ~SetPort() = default;

    // --- The list of sets ---

    // CREATE and a built-in that addresses a missing set: an index below 0
    // appends count sets (at least one); an index at or past the end makes
    // the sets up to index + count - 1; an index inside the list inserts
    // count sets before it. The index of the (first) set, or -1 when the
    // client cannot make them: it has shown "Zu viele Datensätze!" or "Nicht
    // genug Speicher für alle Datensätze vorhanden!" (the program then gets
    // the invalid handle).
    virtual int32_t CreateSets(int32_t index, int32_t count) { return -1; }
    // DIM(set): the set's arrays emptied and the set shown changed; 1, or 0
    // when there is no such set.
    virtual int32_t ClearSet(int32_t index) { return 0; }
    // REMOVE: count sets from index removed; the number removed (0 for an
    // index outside the list or a count below 1).
    virtual int32_t RemoveSets(int32_t index, int32_t count) { return 0; }
    // MOVETO: count sets from index moved before the set at target (the end
    // when target is the count); not 0 when any moved (a block moved onto
    // its own place answers 0).
    virtual int32_t MoveSets(int32_t index, int32_t count, int32_t target) { return 0; }
    // DS(a) = DS(b), ASSIGN and REFER: set source's arrays (copyMode: the
    // ArryCopyMode bits, 0 a copy, Share a view on the source's arrays), name
    // and comment into set target; the target is shown changed in every case.
    // A failure of the copy is shown by the client.
    virtual void AssignSet(int32_t target, int32_t source, uint32_t copyMode) {}
    // SETACTIVE: the set becomes the active one when it exists; the set
    // active before.
    virtual int32_t SelectActiveSet(int32_t set) { return 0; }
    // GETACTIVE: the active set.
    virtual int32_t ActiveSet() { return 0; }

    // --- A set's texts and marks (a set that does not exist answers 0 or an
    // empty text) ---

    // GETCMNT: the set's name (what SETCMNT and SETLEGEND write).
    virtual std::string Title(int32_t set) { return {}; }
    // SETCMNT and SETLEGEND with a text: the set's name; 1 when it changed.
    virtual int32_t Rename(int32_t set, const std::string& name) { return 0; }
    // SETDIRTY: the unsaved mark set or cleared without a notice; the mark
    // before (1 or 0).
    virtual int32_t MarkModified(int32_t set, bool on) { return 0; }
    // ISDIRTY: 1 when the set has the unsaved mark.
    virtual int32_t IsModified(int32_t set) { return 0; }
    // GETFILENAME: true with the set's own file name (its comment); false
    // with the import name (the project file, or empty) when it has none.
    virtual bool FileName(int32_t set, std::string& name)
    {
        name.clear();
        return false;
    }
    // SETFILENAME: the set's file name (its comment), the set alone marked
    // renamed; 1.
    virtual int32_t SetFileName(int32_t set, const std::string& name) { return 0; }

    // --- Loads into a set (OPEN..., no file dialog unless the arguments ask
    // for one) ---

    // OPEN: the xdf record (record - 1; negative: the last one, 0: the
    // record choice) or another kind of file; the number of sets read.
    virtual int32_t Open(int32_t set, const std::string& file, int32_t record) { return 0; }
    // OPENTXT: a text file by the settings (null: the last-used ones and the
    // dialog); the number of sets read.
    virtual int32_t OpenText(int32_t set, const std::string& file, TextImportSettings* settings) { return 0; }
    // OPENBIN: a binary file by the format (null: the client's own with its
    // dialog); 1 when it was read.
    virtual int32_t OpenBinary(int32_t set, const std::string& file, const BinImportFormat* format) { return 0; }
    // OPENXLS: a sheet into the set or the array the request names; 1 when
    // it was read.
    virtual int32_t OpenSheet(int32_t set, const std::string& file, const SheetRequest& sheet) { return 0; }
    // OPENIMG: a picture into the set by the image import with mode as its
    // option flags; the number of sets read.
    virtual int32_t OpenImage(int32_t set, const std::string& file, int32_t mode) { return 0; }

    // --- Saves and exports of a set (true when written; false also for a
    // set beyond the count) ---

    // SAVE and SAVEAS: the set into its own xdf file (file null) or the
    // named one (empty: the dialog); mode's low byte is the mode index, its
    // second byte asks for the comment dialog.
    virtual bool Save(int32_t set, const std::string* file, uint32_t mode) { return false; }
    // SAVETXT: a text export with the names and separators, the arrangement,
    // the export flags and the mode index.
    virtual bool SaveText(int32_t set, const CmdTextExportNames& names, int32_t arrangement, uint32_t flags,
                          int32_t mode) { return false; }
    // SAVEIMG and SAVEXLS: a bitmap or a workbook with the mode index.
    virtual bool SaveImage(int32_t set, const std::string& file, int32_t mode) { return false; }
    virtual bool SaveSheet(int32_t set, const std::string& file, int32_t mode) { return false; }

    // --- The clipboard ---

    // COPY: the set as a set object on the clipboard.
    virtual bool CopySet(int32_t set) { return false; }
    // PASTE: the clipboard into the set, without the layout and labels of a
    // set object and without an error box.
    virtual bool PasteIntoSet(int32_t set) { return false; }

    // --- Plots ---

    // ADDTOPLOT on a set: sets do not plot themselves; the client shows
    // "Dieser Befehl ist im aktuellen Kontext nicht verfügbar!" and answers
    // 0 (no plot).
    virtual int32_t AddToPlot(int32_t set, int32_t plot, int32_t diagram, int32_t curve) { return 0; }
};
