#include "spreadsheet/SheetExport.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <vector>

#include "base/TextEncoding.h"
#include "base/TextFuncs.h"
#include "data/DataFileError.h"
#include "data/FileNames.h"
#include "data/FileReplacement.h"
#include "data/d2DSet.h"
#include "spreadsheet/SheetAutomationError.h"
#include "spreadsheet/SheetImport.h"
#include "spreadsheet/SpreadSheetApp.h"
#include "spreadsheet/WorkbookSignature.h"

const char* const kSheetTextFileOneSet =
    "Excel/Calc kann nur immer ein Arbeitsblatt (bzw. Datensatz) in eine Textdatei exportieren!\n"
    "Bitte für mehrere Datensätze pro Textdatei den Export als Textformat wählen.";
const char* const kSheetTargetNotReplaced =
    "Die vorhandene Zieldatei konnte nicht gelöscht werden!\n"
    "Bitte in der Tabellenkalkulation einen neuen Namen wählen.";
const char* const kSheetFieldTooLarge = "Die installierte Tabellenkalkulation kann kein Feld der Größe %u x %u aufnehmen!";
const char* const kSheetFolderNotWritable = "In das Verzeichnis der Zieldatei kann nicht geschrieben werden!";
const char* const kSheetTargetIsFolder = "Die Zieldatei ist ein Verzeichnis und kann nicht ersetzt werden!";
const char* const kSheetNoWorkbookToAppend =
    "Die Zieldatei ist keine Arbeitsmappe im Format %s;\n"
    "die Datensätze können nicht angehängt werden!";

namespace {

// The export's message room holds 199 bytes of an application's text.
constexpr size_t kErrorRoom = 199;

std::string CutMessage(const char* text)
{
    const std::string s = text ? text : "";
    if (s.size() <= kErrorRoom)
        return s;
    return s.substr(0, Utf8PrefixLength(s.data(), kErrorRoom));
}

std::string Entry(const SheetImport& item, size_t n)
{
    std::string out;
    item.GetText(n, out);
    return out;
}

// The set's values from row t: a grid as X across, Y down and Z beside Y;
// anything else as its arrays side by side, lines as columns. Writer is the
// application, or SheetArea measuring what would be written.
template <class Writer>
void WriteSetValues(Writer& app, const d3DSet& set, int t)
{
    const Arry* z = set.Is2D() ? nullptr : &set.Z;
    const uint32_t shape = GetSetShape(&set.X, &set.Y, z);
    if (shape & DSS_Grid) {
        app.WriteLine(set.X, 1, t, false);
        app.WriteLine(set.Y, 0, t + 1, true);
        app.WriteMatrix(set.Z, 1, t + 1);
        return;
    }
    int c = 0;
    if (shape & DSS_X1D) {
        app.WriteLine(set.X, c, t, true);
        c = 1;
    } else if (shape & DSS_X) {
        c = app.WriteMatrix(set.X, 0, t);
    }
    if (shape & DSS_Y1D) {
        app.WriteLine(set.Y, c, t, true);
        c += 1;
    } else if (shape & DSS_Y) {
        c += app.WriteMatrix(set.Y, c, t);
    }
    if (shape & DSS_Z1D)
        app.WriteLine(set.Z, c, t, true);
    else if (shape & DSS_Z2D)
        app.WriteMatrix(set.Z, c, t);
}

// The cells the values of a set take: the columns and rows from A1 up to
// the last cell written, measured by the calls the export makes.
struct SheetArea {
    uint64_t columns = 0;
    uint64_t rows = 0;

    void Take(uint64_t column, uint64_t row)
    {
        columns = std::max(columns, column);
        rows = std::max(rows, row);
    }
    void WriteLine(const Arry& values, int column, int row, bool asColumn)
    {
        const uint64_t n = values.Rank() == 1 ? values.GetSize1D() : 0;
        if (n > 0)
            Take(uint64_t(column) + (asColumn ? 1 : n), uint64_t(row) + (asColumn ? n : 1));
    }
    int WriteMatrix(const Arry& values, int column, int row)
    {
        if (values.Rank() != 2)
            return 0;
        const uint64_t d0 = values.GetDimSize(0);
        const uint64_t d1 = values.GetDimSize(1);
        if (d0 > 0 && d1 > 0)
            Take(uint64_t(column) + d0, uint64_t(row) + d1);
        return static_cast<int>(d0);
    }
};

// The sheet size of a workbook format: the binary format's 65536 rows of
// 256 columns, every other one the office's sheet of 1048576 rows of 16384
// columns.
SheetArea FormatLimit(int code)
{
    return code == 39 ? SheetArea{256, 65536} : SheetArea{16384, 1048576};
}

// The message for the first item whose texts and values do not fit a sheet
// of the format: its columns and rows; empty when all fit.
std::string FieldTooLarge(const SheetImport* items, size_t count, int code)
{
    const SheetArea limit = FormatLimit(code);
    for (size_t i = 0; i < count; ++i) {
        const size_t t = items[i].Count();
        SheetArea area;
        if (t > 1)
            area.Take(1, t);
        if (items[i].target)
            WriteSetValues(area, *items[i].target, static_cast<int>(t));
        if (area.columns > limit.columns || area.rows > limit.rows) {
            char text[160];
            std::snprintf(text, sizeof text, kSheetFieldTooLarge, unsigned(std::min<uint64_t>(area.columns, UINT32_MAX)),
                          unsigned(std::min<uint64_t>(area.rows, UINT32_MAX)));
            return text;
        }
    }
    return std::string();
}

const char* FormatName(int code)
{
    switch (code) {
    case 51:
        return "Excel-Arbeitsmappe (*.xlsx)";
    case 60:
        return "OpenDocument-Tabelle (*.ods)";
    case 44:
        return "HTML (*.html)";
    default:
        return "Excel 97-2003 (*.xls)";
    }
}

// The temporary file beside the target that the document is stored into;
// a target that is a folder, or a folder that takes no file, is refused
// before anything is done.
bool BeginTarget(FileReplacement& replacement, const std::string& path, std::string& error)
{
    struct stat st;
    if (::stat(ResolveLinkTarget(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        error = kSheetTargetIsFolder;
        return false;
    }
    if (const int32_t code = replacement.BeginNamed(path.c_str(), true)) {
        const char* reason = DataFileErrorText(code);
        error = std::string(kSheetFolderNotWritable) + "\n(" + (reason ? reason : "") + ")";
        return false;
    }
    return true;
}

// The name a new sheet gets: the wanted one, or when another sheet has it,
// the wanted one followed by " (2)", " (3)" ... whichever is free first.
std::string FreeSheetName(SpreadSheetApp& app, const std::string& wanted)
{
    if (wanted.empty())
        return wanted;
    std::vector<std::string> names;
    const int n = app.SheetCount();
    for (int i = 0; i < n; ++i) {
        app.SheetByIndex(i);
        names.push_back(app.SheetName());
    }
    std::string candidate = wanted;
    for (int k = 2;; ++k) {
        bool taken = false;
        for (const std::string& name : names)
            taken = taken || NamesEqualNoCase(name, candidate);
        if (!taken)
            return candidate;
        candidate = wanted + " (" + std::to_string(k) + ")";
    }
}

void WriteItem(SpreadSheetApp& app, const SheetImport& item, int d)
{
    const size_t t = item.Count();
    bool existed = true;
    if (d >= app.SheetCount()) {
        app.InsertSheet(d, FreeSheetName(app, t > 0 ? Entry(item, 0) : std::string()));
        existed = false;
    }
    app.SheetByIndex(d);
    if (t > 1)
        for (size_t i = 0; i < t; ++i)
            app.SetCellText(0, static_cast<int>(i), Entry(item, i));
    if (existed && t > 0) {
        // A name another sheet already carries keeps the old one.
        try {
            app.RenameSheet(Entry(item, 0));
        } catch (const SheetAutomationError&) {
        }
    }
    if (item.target)
        WriteSetValues(app, *item.target, static_cast<int>(t));
}

// Stores the document into the temporary file beside the target (with the
// target's extension, so that the format fits) and puts it in the target's
// place once whole.
void StoreInPlace(SpreadSheetApp& app, FileReplacement& replacement, int code, std::string& error)
{
    try {
        app.SaveAs(replacement.TempPath(), code);
    } catch (...) {
        replacement.AbortNamed();
        throw;
    }
    if (replacement.CommitNamed() != 0)
        error = kSheetTargetNotReplaced;
}

}  // namespace

int SheetFormatCode(const char* path)
{
    static const char* const textTypes[] = {"csv", "txt", "asc", nullptr};
    if (HasExtension(path, "csv"))
        return 6;
    if (HasExtensionInList(path, textTypes))
        return 20;
    if (HasExtension(path, "xlsx"))
        return 51;
    if (HasExtension(path, "ods"))
        return 60;
    if (HasExtension(path, "html") || HasExtension(path, "htm"))
        return 44;
    return 39;
}

bool ExportToSpreadsheet(SpreadSheetApp& application, const std::string& path, bool append, const SheetImport* items,
                         size_t count, std::string& error)
{
    error.clear();
    const int code = SheetFormatCode(path.c_str());
    if (IsTextSheetFormat(code) && (count > 1 || append)) {
        error = kSheetTextFileOneSet;
        return false;
    }
    // Nothing is started or written for sets the format cannot hold, nor
    // for a file to append to that is no workbook of its format.
    error = FieldTooLarge(items, count, code);
    if (!error.empty())
        return false;
    if (append && !IsWorkbookOfFormat(path, code)) {
        char text[200];
        std::snprintf(text, sizeof text, kSheetNoWorkbookToAppend, FormatName(code));
        error = text;
        return false;
    }
    FileReplacement replacement;
    if (!BeginTarget(replacement, path, error))
        return false;
    SpreadSheetSession session(application);
    try {
        if (!session.Start(append ? path : std::string(), code, 0)) {
            error = session.ErrorText();
            return false;
        }
    } catch (const std::exception& e) {
        // The office could not load the workbook: its reason.
        error = CutMessage(e.what());
        return false;
    }
    SpreadSheetApp& app = *session.App();
    int d = 0;
    try {
        const int m = app.BindSheets();
        if (!append) {
            try {
                app.DeleteSurplusSheets(static_cast<int>(count));
            } catch (const SheetAutomationError&) {
            }
        }
        d = append ? m : 0;
    } catch (const std::exception& e) {
        error = CutMessage(e.what());
    } catch (...) {
        error = kSheetAppNotStarted;
    }
    if (error.empty()) {
        try {
            for (size_t i = 0; i < count; ++i, ++d)
                WriteItem(app, items[i], d);
            StoreInPlace(app, replacement, code, error);
        } catch (const std::exception& e) {
            error = CutMessage(e.what());
        } catch (...) {
        }
    }
    // The document opened for the transfer is closed in any case; the old
    // file stays untouched by a failure.
    try {
        app.Close();
    } catch (const std::exception& e) {
        if (error.empty())
            error = CutMessage(e.what());
    }
    return error.empty();
}
