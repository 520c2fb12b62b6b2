// Workbook data into the client's data sets: a range the user marks in a
// workbook, taken as it was read or split by the choice of the field dialog
// 15830 into sets with their abscissa and titles; and a sheet that a
// program reads into set n or into its arrays.
#pragma once

#include <cstdint>
#include <string>

#include "spreadsheet/SheetFieldSplit.h"

class DataImporter;
class DataLoader;
class SheetImport;
class SpreadSheetApp;
struct ImportRequest;
struct SheetRequest;

// The window side of these imports.
class SheetSetImportUi {
public:
    virtual ~SheetSetImportUi() = default;
    // The range import of the workbook in that mode (see ImportSheetRange);
    // error receives its text.
    virtual int ImportRange(const std::string& path, SheetImport& sheet, int mode, std::string& error) = 0;
    // Dialog 15830 on the options: line3D enables "Als &3D-Linie einlesen".
    // An SFA_ answer.
    virtual int AskField(SheetFieldOptions& options, int result, bool line3D) = 0;
};

// The client's choices of dialog 15830, kept for the run (initially the
// first line as abscissa and both comment parts).
SheetFieldOptions& SheetSetOptions();

extern const char* const kSheetSetNoMemory;  // "Nicht ausreichend Speicher verfügbar!"

// The range the user marks in the request's file into sets: the request's
// result holds the error (empty after a cancel, none after success); a
// cancelled or failed range import sets its target to -2.
void ImportSheetIntoSets(DataImporter& importer, ImportRequest& request, SheetSetImportUi& ui);

// A program's sheet read (the OPENXLS record) into set n (options.targetSet
// not below 0) or into the program's array: the file by name, else by the
// dialog "Excel-Datei importieren"; the texts into the record's text chain.
// The error is shown under "Excel-Import". True when the sheet was read.
bool ImportSheetIntoSet(DataLoader& loader, SpreadSheetApp* application, SheetSetImportUi& ui, const char* name,
                        int32_t n, const SheetRequest& options);
