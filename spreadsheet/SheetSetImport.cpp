// Workbook data into data sets (see SheetSetImport.h).
#include "spreadsheet/SheetSetImport.h"

#include <exception>
#include <new>

#include "data/DataLoader.h"
#include "data/DataSetStore.h"
#include "data/FileNames.h"
#include "data/QuelmoData.h"
#include "data/d2DSet.h"
#include "spreadsheet/SheetImport.h"
#include "spreadsheet/SheetRequest.h"
#include "spreadsheet/SheetWholeImport.h"
#include "spreadsheet/SpreadSheetApp.h"

const char* const kSheetSetNoMemory = "Nicht ausreichend Speicher verfügbar!";

namespace {

// Every range form may be marked.
constexpr int kAnyRange = 0;

// The sets of a split by rows or columns: X for the first set, or for each
// with its own abscissa; the later sets otherwise share the first one's.
void StoreLines(DataImporter& importer, ImportRequest& request, const SheetImport& sheet, int result, bool byRows,
                const SheetFieldOptions& options, const char* detail)
{
    // The plan names the lines from first up to but not including end, with one title for each,
    // hence the index j - plan.first below.
    const SheetSplit plan = PlanSheetSplit(sheet, result, byRows, options.firstAsX, false);
    const SheetField field(sheet.target->Z);
    int32_t firstTarget = -1;
    for (uint32_t j = plan.first; j < plan.end; ++j) {
        uint32_t mode = DataImporter::kTakeArrays;
        Arry x;
        Arry* givenX = nullptr;
        // x is a fresh copy in each round, so plan.x stays available for later sets whatever
        // becomes of the array handed over.
        if (firstTarget < 0 || options.ownX) {
            if (plan.hasX) {
                x.AssignCopy(plan.x, 0);
                givenX = &x;
            }
        } else {
            // Refers to the first set's abscissa. The added 2 keeps set 0 distinct from no
            // reference: set 0 gives 2, set 3 gives 8.
            mode |= static_cast<uint32_t>(2 * firstTarget + 2);
        }
        Arry y;
        field.Line(byRows, j, y);
        // A failure stops the split, but the sets stored in earlier rounds remain.
        if (!importer.AssignArrays(request, givenX, &y, nullptr, mode, false, true, &request.importFlags))
            break;
        // AssignArrays reports the chosen set in request.target, so the number can be taken only
        // after the call.
        if (firstTarget < 0)
            firstTarget = request.target;
        importer.FinishReadSet(request, plan.titles[j - plan.first].c_str(), detail, options.fileComment);
        if (request.target < 0)
            break;
    }
}

// One set of the arrays (Z only when it holds values), titled by the texts.
void StoreArrays(DataImporter& importer, ImportRequest& request, const SheetImport& sheet, Arry& x, Arry& y,
                 Arry& z, const char* detail)
{
    Arry* givenZ = z.IsEmpty() ? nullptr : &z;
    if (!importer.AssignArrays(request, &x, &y, givenZ, DataImporter::kTakeArrays, false, true, &request.importFlags))
        return;
    std::string title;
    // Entries are joined last first, so the labels "Time" and "Force" give "Force vs. Time". The
    // fixed title serves when there is no entry at all.
    if (sheet.JoinTexts(title, " vs. ", true) == 0)
        title = "Excel-Import";
    importer.FinishReadSet(request, title.c_str(), detail, true);
}

}  // namespace

SheetFieldOptions& SheetSetOptions()
{
    static SheetFieldOptions options{true, false, true, true};
    return options;
}

void ImportSheetIntoSets(DataImporter& importer, ImportRequest& request, SheetSetImportUi& ui)
{
    // A null file name becomes an empty path, as a std::string must not be built from null.
    const std::string path = request.fileName ? request.fileName : "";
    try {
        d3DSet values;
        SheetImport sheet(&values);
        std::string error;
        const int result = ui.ImportRange(path, sheet, kAnyRange, error);
        if (result < 0) {
            // Covers both a cancel and a failure; the error passed on is empty for a cancel.
            request.target = -2;
            request.Fail(error);
            return;
        }
        importer.Host().AddRecentDataFile(path.c_str());
        if (!sheet.notice.empty())
            importer.Host().FileNotice(path.c_str(), sheet.notice.c_str(), "Excel-Import");
        std::string sheetName;
        sheet.CopySourceName(sheetName);
        int answer = SFA_FIELD;
        // At least one axis was generated, so how to use the field is open and the user is asked.
        // With 0 the arrays are stored as read.
        if (result > 0) {
            // A reference to the shared options: the dialog's changes reach StoreLines below and
            // are the starting point of the next import.
            SheetFieldOptions& options = SheetSetOptions();
            answer = ui.AskField(options, result, SheetFieldLine3DAllowed(sheet, result));
            if (answer == SFA_CANCEL)
                return;
            if (!options.sheetComment)
                sheetName.clear();
        }
        // Points into sheetName, which must stay unchanged from here on.
        const char* detail = sheetName.empty() ? nullptr : sheetName.c_str();
        if (answer == SFA_ROWS || answer == SFA_COLUMNS) {
            StoreLines(importer, request, sheet, result, answer == SFA_ROWS, SheetSetOptions(), detail);
        } else if (answer == SFA_LINE3D) {
            const SheetField field(values.Z);
            const int axis = field.Line3DAxis();
            if (axis < 0)
                return;
            Arry xyz[3];
            // The first three lines of the field become X, Y and Z, taken as rows when the axis is
            // 1 and as columns otherwise.
            for (uint32_t k = 0; k < 3; ++k)
                field.Line(axis == 1, k, xyz[k]);
            StoreArrays(importer, request, sheet, xyz[0], xyz[1], xyz[2], detail);
        } else {
            StoreArrays(importer, request, sheet, values.X, values.Y, values.Z, detail);
        }
    } catch (...) {
        request.Fail(kSheetSetNoMemory);
    }
}

bool ImportSheetIntoSet(DataLoader& loader, SpreadSheetApp* application, SheetSetImportUi& ui, const char* name,
                        int32_t n, const SheetRequest& options)
{
    DataSetStore& store = loader.Store();
    // n must name an existing set even when the result goes to an array only.
    if (n < 0 || n >= static_cast<int32_t>(store.SetCount()))
        return false;
    // Only the sign of targetSet matters here; the set that is filled is n.
    const bool storing = options.targetSet >= 0;
    std::string chosen = name ? name : "";
    if (storing && chosen.empty()) {
        const char* comment = store.GetSet(static_cast<uint32_t>(n))->Comment();
        if (comment && !HasExtension(comment, "xls") && !HasExtension(comment, "xlsx"))
            chosen = comment;
    }
    std::string path;
    if (!loader.ChooseImportFile(chosen.c_str(), 4, "Excel-Datei importieren", path))
        return false;
    if (storing)
        loader.ClearImportMarks();

    std::string error;
    d3DSet values;
    // Header rows are found and skipped alike; their texts go only to a
    // given text chain.
    SheetImport sheet(&values);
    // Stays -1 until a read succeeds, so a cancel with no error text is still told apart from
    // success at the end.
    int read = -1;
    if (!application) {
        error = kSheetAppNotStarted;
    } else {
        try {
            // The callback lets the whole-sheet import hand over to a marked range, which fills
            // the same record and therefore the same arrays.
            read = ImportWholeSheet(*application, path, sheet, error, options,
                                    [&](int mode, std::string& e) { return ui.ImportRange(path, sheet, mode, e); });
        } catch (const std::bad_alloc&) {
            // Caught ahead of std::exception, its base class, which would otherwise take it and
            // show the general import text.
            error = kSheetSetNoMemory;
            read = -1;
        } catch (const std::exception& e) {
            // Any other failure is told as it is, never as a lack of memory.
            error = SheetReasonText(kSheetCannotImport, e.what());
            read = -1;
        } catch (...) {
            error = kSheetSetNoMemory;
            read = -1;
        }
    }
    if (read >= 0 && error.empty()) {
        constexpr uint32_t kArrayFlags = SheetFillX | SheetFillY | SheetFillZ;
        if (!storing) {
            if (options.targetArray) {
                // Takes the highest array that holds values: Z, else Y, else X. The name hides the
                // outer result inside this block; the return below uses the outer one.
                Arry& read = !values.Z.IsEmpty() ? values.Z : !values.Y.IsEmpty() ? values.Y : values.X;
                // The caller's former content moves into the local set and goes away with it.
                options.targetArray->Swap(read);
            }
        } else {
            ImportRequest request;
            request.fileName = path.c_str();
            // The target is fixed to set n with overwriting, so this path replaces a set where the
            // marked-range import may choose one.
            request.target = n;
            request.importFlags = kImportOverwrite;
            bool stored = false;
            // Without any array flag the set keeps its arrays and just gets the path as its
            // comment, as it does when AssignArrays refuses.
            if (options.flags & kArrayFlags) {
                Arry* z = values.Z.IsEmpty() ? nullptr : &values.Z;
                stored = loader.AssignArrays(request, &values.X, &values.Y, z, DataImporter::kTakeArrays, false, false,
                                             &request.importFlags);
                if (stored)
                    loader.FinishReadSet(request, "", sheet.SourceName().c_str(), true);
            }
            if (!stored)
                store.GetSet(static_cast<uint32_t>(n))->SetComment(path.c_str());
        }
        // The texts are delivered apart from the arrays, so a request with no array flag can still
        // collect them; the sheet name leads unless its flag leaves it out.
        if (options.textOutput)
            sheet.CopyTextsToChain(*options.textOutput, !(options.flags & SheetOmitSheetName));
        store.NotifyDataChanged(false);
        loader.Host().ShowInDataView(kImportOverwrite);
    }
    // A cancelled read has neither an error nor a result of 0 or more, so nothing is shown and
    // false is returned.
    if (!error.empty())
        loader.Host().FileError(path.c_str(), error.c_str(), "Excel-Import");
    else if (read >= 0 && !sheet.notice.empty())
        loader.Host().FileNotice(path.c_str(), sheet.notice.c_str(), "Excel-Import");
    return read >= 0 && error.empty();
}
