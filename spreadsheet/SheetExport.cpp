#include "spreadsheet/SheetExport.h"

#include <exception>
#include <vector>

#include "base/TextEncoding.h"
#include "base/TextFuncs.h"
#include "data/FileNames.h"
#include "data/FileReplacement.h"
#include "data/d2DSet.h"
#include "spreadsheet/SheetAutomationError.h"
#include "spreadsheet/SheetImport.h"
#include "spreadsheet/SpreadSheetApp.h"

const char* const kSheetTextFileOneSet =
    "Excel/Calc kann nur immer ein Arbeitsblatt (bzw. Datensatz) in eine Textdatei exportieren!\n"
    "Bitte für mehrere Datensätze pro Textdatei den Export als Textformat wählen.";
const char* const kSheetTargetNotReplaced =
    "Die vorhandene Zieldatei konnte nicht gelöscht werden!\n"
    "Bitte in der Tabellenkalkulation einen neuen Namen wählen.";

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
// anything else as its arrays side by side, lines as columns.
void WriteSetValues(SpreadSheetApp& app, const d3DSet& set, int t)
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

// Stores the document into a temporary file beside path (with path's
// extension, so that the format fits) and puts it in path's place once whole.
void StoreInPlace(SpreadSheetApp& app, const std::string& path, int code, std::string& error)
{
    FileReplacement replacement;
    if (replacement.BeginNamed(path.c_str(), true) != 0) {
        error = kSheetTargetNotReplaced;
        return;
    }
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
    SpreadSheetSession session(application);
    if (!session.Start(append ? path : std::string(), code, 0)) {
        error = session.ErrorText();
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
            StoreInPlace(app, path, code, error);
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
