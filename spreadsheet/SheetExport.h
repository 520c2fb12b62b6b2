// Data sets written into a workbook through the spreadsheet application: one
// sheet per set, named by the set's first text entry, the texts down the
// first column and the values as one block below them, stored in the format
// the file name's extension selects. A new file takes the target's place
// only once it is whole. The office writes numbers into the workbook
// formats (xlsx, ods, xls) with 15 significant digits, whatever a cell's
// number format, and -0 as 0; the text formats (csv, txt), which the
// program writes itself in the office's layout, keep every bit.
#pragma once

#include <cstddef>
#include <string>

class SheetImport;
class SpreadSheetApp;

// The workbook format code of a target file's extension: csv 6, txt and asc
// 20, xlsx 51, ods 60, html and htm 44, anything else 39.
int SheetFormatCode(const char* path);
// Codes 6 and 20 store one sheet as plain text.
inline bool IsTextSheetFormat(int code)
{
    return code == 6 || code == 20;
}

extern const char* const kSheetTextFileOneSet;     // "Excel/Calc kann nur immer ein Arbeitsblatt ..."
extern const char* const kSheetTargetNotReplaced;  // "Die vorhandene Zieldatei konnte nicht gelöscht werden! ..."
extern const char* const kSheetFieldTooLarge;      // "Die installierte Tabellenkalkulation kann kein Feld ..." (columns, rows)
extern const char* const kSheetFolderNotWritable;  // "In das Verzeichnis der Zieldatei kann nicht geschrieben werden!"
extern const char* const kSheetTargetIsFolder;     // "Die Zieldatei ist ein Verzeichnis und kann nicht ersetzt werden!"
extern const char* const kSheetTargetHeld;         // "Das Dokument ist schreibgeschützt."
extern const char* const kSheetStructureProtected;  // "Die Arbeitsmappe ist geschützt."
extern const char* const kSheetNoWorkbookToAppend;  // "Die Zieldatei ist keine Arbeitsmappe im Format %s; ..."
extern const char* const kSheetTextNotWritten;  // "Die Textdatei konnte nicht geschrieben werden!"
extern const char* const kSheetTextTooLong;  // "Ein Text von %u Zeichen passt nicht in eine Zelle im Format %s; ..."

// Writes the count items (each: the text entries and the target set) into
// the workbook at path; with append the sheets follow those of the existing
// workbook, which must be a workbook of the format its name selects. Sets
// that do not fit a sheet of the format (xls: 65536 rows of 256 columns,
// texts included), and texts longer than a cell of the format holds (xls,
// xlsx: 32767 characters), are refused before anything is written. False
// with the message in error (at most 199 bytes of an application's text) on
// failure, with an empty error when the user cancelled the application's
// start; the old file is then as it was.
bool ExportToSpreadsheet(SpreadSheetApp& application, const std::string& path, bool append, const SheetImport* items,
                         size_t count, std::string& error);
