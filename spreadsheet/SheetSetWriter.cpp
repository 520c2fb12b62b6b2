/*
 * Turns each item into one import record, set and texts together, in the order given, and hands
 * the records to the export with the running application. Without an application nothing is
 * exported and the error text gives the cause.
 */
#include "spreadsheet/SheetSetWriter.h"

#include "spreadsheet/SheetApplication.h"
#include "spreadsheet/SheetExport.h"
#include "spreadsheet/SheetImport.h"
#include "spreadsheet/SpreadSheetApp.h"

bool WorkbookSetWriter::Write(const std::string& path, bool append, const std::vector<SheetSetItem>& items,
                              std::string& error)
{
    SpreadSheetApp* application = SheetApplication();
    std::vector<SheetImport> records;
    records.reserve(items.size());
    for (const SheetSetItem& item : items) {
        SheetImport record(item.set);
        for (const std::string& text : item.texts)
            record.AppendText(text);
        records.push_back(std::move(record));
    }
    if (!application) {
        // The text formats are refused before any application is asked for.
        const int code = SheetFormatCode(path.c_str());
        // Two items, or an append, to a text format give kSheetTextFileOneSet; one item without
        // append gives kSheetAppNotStarted, as does a format that is not text.
        error = IsTextSheetFormat(code) && (records.size() > 1 || append) ? kSheetTextFileOneSet : kSheetAppNotStarted;
        return false;
    }
    return ExportToSpreadsheet(*application, path, append, records.data(), records.size(), error);
}

SetSheetWriter& WorkbookSheetWriter()
{
    static WorkbookSetWriter writer;
    return writer;
}
