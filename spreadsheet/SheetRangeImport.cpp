/*
 * Runs a loop in which the user marks a range, its cells are read, and its shape decides where
 * they go: a line fills the next of X, Y and Z, a pair fills X and Y, and a block fills Z with its
 * axes. The counter k carries the state between rounds: 0 to 2 is the array due next, 3 or -1 a
 * finished import, -2 a cancelled or failed one. The bits in r record which axes are generated and
 * become the result. The main window is minimised after the session has started, so the earlier
 * returns need not restore it.
 */
#include "spreadsheet/SheetRangeImport.h"

#include <cstdlib>
#include <exception>

#include "base/TextFuncs.h"
#include "data/d2DSet.h"
#include "spreadsheet/SheetAutomationError.h"
#include "spreadsheet/SheetExport.h"
#include "spreadsheet/SheetImport.h"
#include "spreadsheet/SheetValues.h"
#include "spreadsheet/SheetWholeImport.h"
#include "spreadsheet/SpreadSheetApp.h"
#include "spreadsheet/TextSheetLayout.h"
#include "spreadsheet/pSA.h"

const char* const kSheetRangeCaption = "Excel Arbeitsmappe einlesen";
const char* const kSheetMoreValues = "Weitere Werte dieses Datensatzes aus einer Excel-Arbeitsmappe übernehmen?";
const char* const kSheetNoData = "Keine Daten gefunden!";
const char* const kSheetLineExpected = "Eindimensionale Datenstruktur erwartet!";

namespace {

constexpr size_t kPromptRoom = 400;
constexpr size_t kRangeErrorRoom = 199;

bool EmptyOrText(const CellValue* cell)
{
    // A null cell counts as neither, so a missing neighbour is not taken for a label.
    return cell && (cell->IsEmpty() || cell->IsText());
}

void Ramp(Arry& a, int64_t n)
{
    // For n = 3 the array holds 0, 1, 2. The elements must be doubles, since the loop writes them
    // through a double pointer.
    a.Init1D(ArryElemType::Double, static_cast<uint32_t>(n));
    for (uint32_t i = 0; i < static_cast<uint32_t>(n); ++i)
        reinterpret_cast<double*>(a.Elem1D(0))[i] = i;
}

// The labels at the block's edge: the top-left cell and the texts along its
// row or, failing that, down its column. The cursor then stands below the
// label row or right of the label column.
void CollectLabels(pSA& cursor, SheetImport& import)
{
    const int64_t c0 = cursor.Column();
    const int64_t r0 = cursor.Row();
    const CellValue* corner = cursor.CellAt(c0, r0);
    if (!corner)
        return;
    // A number in the corner means the block has no labels. The -1 stays in the record, so later
    // blocks of the same import skip the label search too.
    if (!EmptyOrText(corner)) {
        import.headerState = -1;
        return;
    }
    import.AppendLabelCell(*corner);
    // The right-hand neighbour is tried before the one below, so a row of labels wins where both
    // would do.
    for (int direction = 0; direction < 2; ++direction) {
        const int64_t dc = direction == 0 ? 1 : 0;
        const int64_t dr = direction == 0 ? 0 : 1;
        if (!EmptyOrText(cursor.CellAt(c0 + dc, r0 + dr)))
            continue;
        import.headerDirection = direction;
        const int64_t extent = cursor.Remaining(direction);
        // Starts at 1 because the corner is already the first entry; the first cell that is no
        // label ends the run.
        for (int64_t i = 1; i < extent; ++i) {
            const CellValue* cell = cursor.CellAt(c0 + i * dc, r0 + i * dr);
            if (!cell || import.AppendLabelCell(*cell) != 1)
                break;
        }
        // The steps are swapped on purpose: labels along a row (dc 1, dr 0) move the cursor to
        // (c0, r0 + 1), labels down a column to (c0 + 1, r0).
        cursor.SetPosition(c0 + dr, r0 + dc);
        return;
    }
}

}  // namespace

std::string SheetRangePrompt(int mode)
{
    std::string s;
    if (mode == 1) {
        s = "Bitte den gewünschten Datenbereich in einem Arbeitsblatt markieren, dann bestätigen.";
    } else {
        s = "Bitte den ersten/nächsten gewünschten Datenbereich in einem Arbeitsblatt markieren, dann bestätigen.\n\n";
        if (mode == 512) {
            s += "Erlaubte Bereichsformen sind 2 einzelne Zeilen oder Spalten und ein 2D-Bereich\n"
                 "oder ein 2D-Bereich unter einer X-Zeile und rechts einer Y-Spalte.";
        } else {
            s += "Erlaubte Bereichsformen sind einzelne Zeilen oder Spalten oder Paare davon";
            s += mode == 256 ? "."
                             : " und 2D-Bereiche\n"
                               "mit oder ohne X-Zeile und Y-Spalte sowie sinnvolle Kombinationen (X vor Y und 1D- vor "
                               "2D-Bereichen).";
        }
    }
    // The limit counts bytes, at most 399, and the cut falls on a UTF-8 boundary so that no umlaut
    // is split.
    return s.size() < kPromptRoom ? s : s.substr(0, Utf8PrefixLength(s.data(), kPromptRoom - 1));
}

namespace {

// The import starts with no error and no notice. A file the office would
// not read whole is refused before the office is asked to show it, as the
// whole-sheet import refuses it.
bool RefusedBeforeTheOffice(const std::string& path, int format, SheetImport& import, std::string& error)
{
    error.clear();
    import.notice.clear();
    const std::string refusal = SheetFileRefusal(path, format);
    if (!refusal.empty())
        error = SheetReasonText(kSheetNoSuitableData, refusal.c_str());
    return !refusal.empty();
}

} // namespace

int ImportSheetRange(SpreadSheetApp& application, SheetRangeDialogs& dialogs, const std::string& path,
                     SheetImport& import, int mode, std::string& error)
{
    SheetValuePolicies& policies = SheetPolicies();
    policies.invalidValuePolicy = 0;
    // Makes the date policy zero or negative whatever its sign was: 2 and -2 both become -2.
    policies.datePolicy = -std::abs(policies.datePolicy);
    const int format = SheetFormatCode(path.c_str());
    if (RefusedBeforeTheOffice(path, format, import, error))
        return -1;

    // Declared outside the try block so that the session lives until the function returns; app
    // below refers to the application it holds.
    SpreadSheetSession session(application);
    try {
        if (!session.Start(path, format, SheetStartVisible | SheetStartReadOnly)) {
            error = session.ErrorText();
            return -1;
        }
    } catch (const std::exception& e) {
        // The office runs but cannot load the file as a workbook.
        error = SheetReasonText(kSheetCannotImport, e.what());
        return -1;
    }
    SpreadSheetApp& app = *session.App();
    d3DSet scratch;
    // Without a target the arrays go to a local set and are dropped at the end, while the labels
    // and the sheet name still reach the record.
    d3DSet& set = import.target ? *import.target : scratch;
    dialogs.MinimiseMain();
    int k = 0;
    int r = 0;
    try {
        while (k >= 0 && k <= 2 && error.empty()) {
            if (!dialogs.AskForRange(SheetRangePrompt(mode))) {
                k = -2;
                break;
            }
            // Assumes failure until a branch proves otherwise. A pair that cannot be read keeps
            // this text, so each successful branch has to clear or replace it.
            error = kSheetNoData;
            SheetCells value;
            std::string tooLarge;
            try {
                // The selection has to be bound before the read, which works on what the user has
                // just marked.
                app.BindSelection(2);
                app.ReadCells(value, 100000);
            } catch (const SheetRangeTooLarge& e) {
                tooLarge = e.what();
            } catch (const std::exception&) {
            }
            if (!tooLarge.empty()) {
                // Nothing was read: the user may mark a smaller range.
                error.clear();
                if (!dialogs.ShowRangeError(SheetCutText(tooLarge, kRangeErrorRoom)))
                    k = -2;
                // k is unchanged, so the next range is meant for the same array; after a refusal
                // the -2 ends the loop at its condition.
                continue;
            }
            pSA cursor(value, policies);
            const int64_t columns = cursor.Remaining(0);
            const int64_t rows = cursor.Remaining(1);
            // A single cell satisfies both tests and is read as a row.
            if (rows == 1 || columns == 1) {
                // One line: X, then Y, then Z.
                const int direction = rows == 1 ? 0 : 1;
                // Set for X and Y and taken back below when the third line goes to Z.
                set.Set2D(true);
                Arry& line = k == 0 ? set.X : k == 1 ? set.Y : set.Z;
                if (k == 2)
                    set.Set2D(false);
                if (cursor.Read1D(line, direction, 0)) {
                    error.clear();
                    // Advances only after a successful read; a rejected line leaves k alone, and
                    // the next marking fills the same array again.
                    ++k;
                } else {
                    error = kSheetLineExpected;
                }
            } else if ((columns == 2 || rows == 2) && k == 0 && mode != 1) {
                // A pair of columns (or rows): X and Y.
                const int direction = columns == 2 ? 1 : 0;
                if (cursor.Read1D(set.X, direction, 0)) {
                    cursor.SetPosition(cursor.Column() + (direction == 1 ? 1 : 0),
                                       cursor.Row() + (direction == 0 ? 1 : 0));
                    if (cursor.Read1D(set.Y, direction, 0)) {
                        error.clear();
                        set.Set2D(true);
                        // Ends the loop without asking for more values.
                        k = -1;
                    }
                }
            } else {
                // A block: Z, with its axes read or generated.
                bool corner = false;
                if (mode != 1) {
                    if (k == 0) {
                        const CellValue* first = cursor.CellAt(cursor.Column(), cursor.Row());
                        // An empty top-left cell marks a block with an X row above and a Y column
                        // on the left. This is tested on the first range only, as later ones
                        // already have at least an X.
                        corner = first && (first->IsEmpty() || (first->IsText() && first->text.empty()));
                        // Both axes count as generated until a read below clears their bits.
                        r = SheetRangeXGenerated | SheetRangeYGenerated;
                    } else if (k == 1) {
                        // X came from an earlier line, so Y alone is missing; with k at 2 both
                        // axes are there.
                        r |= SheetRangeYGenerated;
                    }
                }
                set.Set2D(false);
                bool generate = true;
                if (corner) {
                    import.headerState = -1;
                    generate = false;
                    if (cursor.Read1D(set.X, 0, 1)) {
                        r &= ~SheetRangeXGenerated;
                        // With the corner at (0, 0), X comes from row 0, Y from column 0 starting
                        // at row 1, and Z starts at (1, 1). Each read depends on the cursor step
                        // before it.
                        cursor.SetPosition(cursor.Column(), cursor.Row() + 1);
                        if (cursor.Read1D(set.Y, 1, 0)) {
                            cursor.SetPosition(cursor.Column() + 1, cursor.Row());
                            r &= ~SheetRangeYGenerated;
                            generate = true;
                        }
                    }
                } else if (import.headerState != -1) {
                    CollectLabels(cursor, import);
                }
                if (generate) {
                    if (r & SheetRangeXGenerated)
                        Ramp(set.X, columns);
                    if (r & SheetRangeYGenerated)
                        Ramp(set.Y, rows);
                }
                // Read2D gives null on success and otherwise the text to show. It reads from the
                // cursor, so the axis and label steps must come first.
                const char* failure = cursor.Read2D(set.Z);
                error = failure ? failure : "";
                if (!failure)
                    k = -1;
            }
            // A missing sheet name does not spoil the numbers already read.
            try {
                import.SetSourceName(app.SheetName());
            } catch (const std::exception&) {
            }
            if (!error.empty()) {
                const bool again = dialogs.ShowRangeError(error);
                // Cleared so that the loop can go on. If the user declines, k = -2 with an empty
                // error reads as a cancel to the caller.
                error.clear();
                if (!again)
                    k = -2;
            } else if (mode == 1) {
                // k stays at 0 or above or at -1 here, never -2, so the single range counts as a
                // success.
                break;
            } else if (k == 1 || k == 2) {
                const int more = dialogs.AskForMore();
                // Yes keeps k for the next array, no finishes with what was read, and cancel
                // discards the import. After a third line k is 3 and no question is needed.
                k = more < 0 ? -2 : more == 0 ? -1 : k;
            }
        }
    } catch (const std::exception& e) {
        error = SheetCutText(e.what(), kRangeErrorRoom);
        k = -2;
    }
    // The workbook shown for the marking goes with the import, also after a
    // failure.
    try {
        // A failure to close is swallowed so that it cannot replace the result, and the main
        // window is restored after it.
        app.Close();
    } catch (const std::exception&) {
    }
    dialogs.RestoreMain();
    if (!error.empty() || k == -2)
        return -1;
    // How a text file was read, where its commas read as decimal commas too.
    if (IsTextSheetFormat(SheetFormatCode(path.c_str())))
        import.notice = DetectTextSheetLayout(path).notice;
    return r;
}
