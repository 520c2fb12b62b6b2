// The client's exports of data sets with their file names: the text export
// of the export menu (the choices of its dialog, the set check before the
// file dialog, the file-name prompt) and the single-set saves and exports
// that programs ask for. The window layer answers the questions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/TextExport.h"

class DataSetStore;
class IndexList;
class d2DSet;
class d3DSet;
class XFileData;

// What the text-export dialog's choices mean: radio button index 0 to 4
// (rows, columns, matrix with X and Y, matrix, coordinate list) and the
// bits of its four check boxes (decimal comma, comma separator, tab, file
// name as comment line).
struct TextExportChoice {
    int32_t arrangement = TextArrangeColumns;
    uint32_t flags = 0;
    std::string separator;
};
TextExportChoice TextExportFromDialog(int radioIndex, uint32_t checkBits);

// The save mode of a request's mode index: 0 ask when the file exists, 1
// replace, 2 add, 3 and more ask; with numbered names (bitmaps) 0 ask, 1
// replace, 2 add, 3 and more number the names.
uint32_t SaveModeOfIndex(int32_t index, bool numbered);

// The questions of the exports.
class SetExportHost {
public:
    virtual ~SetExportHost() = default;
    // A plain error box (caption null: the program's "Fehler:").
    virtual void ShowError(const char* text, const char* caption) = 0;
    // The text export's comment dialog (see TextExportHost).
    virtual bool EditComments(const char* caption, std::string lines[4], bool* tab) = 0;
    // The xdf save's comment dialog (see XdfSaveHost).
    virtual int EditSetComment(const char* caption, std::string& line, bool& visibleOnly, bool offerAllOk) = 0;
    virtual void AddRecentDataFile(const char* path) = 0;
    // The one-line comment dialog of an export (80 bytes) with a note
    // beneath it; false when cancelled.
    virtual bool EditExportComment(const char* caption, std::string& line, const char* note) = 0;
};

// The bitmaps of sets, made and written by the image library.
class SetBitmapWriter {
public:
    virtual ~SetBitmapWriter() = default;
    // Makes the bitmap of the set; false when the set cannot be one.
    virtual bool Make(const d2DSet& set) = 0;
    // Writes the bitmap made last as a file; null or the error text.
    virtual const char* Write(const char* path) = 0;
};

// One data set as a workbook sheet: the set and its texts (the sheet's
// name, the set's title and comment).
struct SheetSetItem {
    d3DSet* set = nullptr;
    std::string texts[3];
};

// The workbooks of sets, written by the spreadsheet exchange.
class SetSheetWriter {
public:
    virtual ~SetSheetWriter() = default;
    // Writes the items into the workbook at path (after its sheets with
    // append); false with the text why.
    virtual bool Write(const std::string& path, bool append, const std::vector<SheetSetItem>& items,
                       std::string& error) = 0;
};

// Texts of the exports this program does not write yet.
extern const char kNoSpreadsheetExport[];
extern const char kNoImageExport[];

class SetExports {
public:
    // setFile names xdf files, importFile the files of the other kinds;
    // their owners answer the file dialogs and show errors with the name.
    SetExports(DataSetStore& store, XFileData& setFile, XFileData& importFile, SetExportHost& host);

    // The sets as text: refused sets are said before the file dialog; the
    // dialog with the save mode; then the export. False when refused,
    // cancelled or failed.
    bool ExportText(uint32_t saveMode, const IndexList& sets, int32_t arrangement, uint32_t flags,
                    const TextFrame& frame);
    // Set n alone as text; a complete name needs no dialog.
    bool ExportSetText(int32_t n, const char* name, int32_t arrangement, uint32_t flags, int32_t modeIndex,
                       const TextFrame& frame);
    // Set n as xdf data-set record: named, the given name (empty: the
    // dialog proposes the set's file); else the set's own xdf file. Mode
    // index 3 and more only clears the set's unsaved mark.
    bool SaveSetXdf(int32_t n, bool named, const char* name, int32_t modeIndex, bool ask);
    // The chosen sets into an xdf file, each after its comment dialog; the
    // dialog proposes the first set's file.
    bool SaveSets(const IndexList& sets);
    // The bitmaps' maker (null: bitmaps are not written).
    void SetBitmaps(SetBitmapWriter* bitmaps) { bitmaps_ = bitmaps; }
    // The sets as bitmap files with numbered names: a given name needs no
    // dialog. Sets that cannot be bitmaps are said once and left out; a
    // failed write ends the export. True when every set was written.
    bool ExportImages(const char* name, uint32_t saveMode, const IndexList& sets);
    // Set n as bitmap by the numbered mode index.
    bool ExportSetImage(int32_t n, const char* name, int32_t modeIndex);
    // The chosen sets into an ASYST file: the name (replace or add), then
    // the comment dialog proposing the first set's title. False when
    // cancelled or failed.
    bool ExportAsyst(const IndexList& sets);
    // The workbook writer (null: workbooks are not written).
    void SetSheets(SetSheetWriter* sheets) { sheets_ = sheets; }
    // The sets into a workbook, one sheet each ("Datensatz%d", title,
    // comment), added to its sheets when the user chose to add. False when
    // cancelled or failed (the error shown).
    bool ExportSpreadsheet(uint32_t saveMode, const IndexList& sets);
    // Set n into a workbook by the mode index; a complete name needs no
    // dialog.
    bool ExportSetSpreadsheet(int32_t n, const char* name, int32_t modeIndex);

private:
    bool HasSet(int32_t n) const;
    // The name settled (display name or dialog), then the sets written.
    bool SaveXdf(const IndexList& sets, uint32_t saveMode, bool ask);
    // A complete name (no pattern) becomes the display name, which stands
    // for the name without dialog; any other is the dialog's proposal.
    void PresetName(XFileData& data, const std::string& name);

    DataSetStore& store_;
    XFileData& setFile_;
    XFileData& importFile_;
    SetExportHost& host_;
    SetBitmapWriter* bitmaps_ = nullptr;
    SetSheetWriter* sheets_ = nullptr;
    std::string display_;
};
