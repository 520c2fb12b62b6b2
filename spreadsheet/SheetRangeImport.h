// Data picked by hand in a workbook: the workbook opens visibly, the program
// steps aside, and each range the user marks and confirms goes into the
// target set of a SheetImport: single rows or columns one after the other as
// X, Y and Z, a pair of them as X and Y, or a block as Z with its X and Y
// read from a row above and a column left of it or generated as 0, 1, 2 ...
#pragma once

#include <string>

class SheetImport;
class SpreadSheetApp;

// The conversation of a range import; ui/ realises it with the program's
// message boxes and main window.
class SheetRangeDialogs {
public:
    virtual ~SheetRangeDialogs() = default;
    // The prompt to mark a range (OK and Cancel, help 7720); true for OK.
    virtual bool AskForRange(const std::string& prompt) = 0;
    // A failed range (OK and Cancel, stop icon); true for OK (ask again).
    virtual bool ShowRangeError(const std::string& text) = 0;
    // "Weitere Werte ...?" (Yes, No, Cancel): 1 yes, 0 no, -1 cancel.
    virtual int AskForMore() = 0;
    // The program's main window out of the way while the user marks, and back.
    virtual void MinimiseMain() = 0;
    virtual void RestoreMain() = 0;
};

extern const char* const kSheetRangeCaption;  // "Excel Arbeitsmappe einlesen"
extern const char* const kSheetMoreValues;    // "Weitere Werte dieses Datensatzes aus einer Excel-Arbeitsmappe übernehmen?"
extern const char* const kSheetNoData;        // "Keine Daten gefunden!"
extern const char* const kSheetLineExpected;  // "Eindimensionale Datenstruktur erwartet!"

// Modes: 1 one range only; 256 rows, columns and pairs; 512 two lines and a
// block; anything else every form. Only mode 1 changes the procedure.
std::string SheetRangePrompt(int mode);

// Result bits: X generated, Y generated.
enum SheetRangeResult : int {
    SheetRangeXGenerated = 0x1,
    SheetRangeYGenerated = 0x2,
};

// -1: cancelled (error empty), the application did not start, or a failure
// ended the import (error holds its text); else the SheetRangeResult bits.
int ImportSheetRange(SpreadSheetApp& application, SheetRangeDialogs& dialogs, const std::string& path,
                     SheetImport& import, int mode, std::string& error);
