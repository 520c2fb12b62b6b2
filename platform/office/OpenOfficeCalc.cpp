/*
 * Steers LibreOffice Calc through UNO to open, read, fill, store and close one workbook. The
 * methods pass their results on through the slots: Start binds the document, BindSheets the sheet
 * collection, a Sheet method the sheet and a Bind method the range that the read methods use. A
 * step whose slot is still empty mostly fails with code 1 instead of calling a null interface. The
 * member Call puts a step under the watchdog's time limit, and the free Call beneath it turns UNO
 * exceptions into SheetAutomationError with a reason in words. Both ways of reading end in
 * ReadRows, which fetches bounded blocks and hands over finished rows.
 */
#include "platform/office/OpenOfficeCalc.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/container/NoSuchElementException.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/io/IOException.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/IllegalArgumentException.hpp>
#include <com/sun/star/lang/IndexOutOfBoundsException.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/lang/XMultiComponentFactory.hpp>
#include <com/sun/star/sheet/CellFlags.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XCellRangesQuery.hpp>
#include <com/sun/star/sheet/XSheetCellCursor.hpp>
#include <com/sun/star/sheet/XSheetCellRanges.hpp>
#include <com/sun/star/sheet/XSheetCellRange.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XSpreadsheetView.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>
#include <com/sun/star/sheet/XUsedAreaCursor.hpp>
#include <com/sun/star/table/CellRangeAddress.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XProtectable.hpp>
#include <osl/file.hxx>

#include "base/Arry.h"
#include "platform/office/CalcCells.h"
#include "platform/office/OfficeWatchdog.h"
#include "platform/office/UnoContext.h"
#include "platform/office/UnoOffice.h"
#include "spreadsheet/CellValue.h"
#include "spreadsheet/SheetAutomationError.h"
#include "spreadsheet/SheetCells.h"
#include "spreadsheet/SheetRequest.h"
#include "spreadsheet/SheetValues.h"
#include "spreadsheet/TextSheetLayout.h"
#include "spreadsheet/TextSheetSource.h"
#include "spreadsheet/WorkbookEncryption.h"
#include "spreadsheet/WorkbookSignature.h"
#include "spreadsheet/WorkbookWork.h"

using namespace css;
using rtl::OString;
using rtl::OUString;
using uno::Reference;
using uno::UNO_QUERY;
using uno::UNO_QUERY_THROW;

// The six bindings of a transfer, and the connection they came from.
struct CalcSlots {
    Reference<lang::XMultiComponentFactory> serviceManager;
    Reference<frame::XComponentLoader> desktop;
    Reference<lang::XComponent> document;
    // Start empties this slot together with sheet and range, since all three belong to the
    // previous document.
    Reference<sheet::XSpreadsheets> sheets;
    Reference<sheet::XSpreadsheet> sheet;
    // Stays on the sheet it was taken from when another sheet is bound; ReadRows therefore asks
    // the range itself for its sheet.
    Reference<table::XCellRange> range;
    // The connection the references belong to. It is -1 until Start copies the office's number,
    // and again after Release, which resets the whole struct.
    int generation = -1;
};

namespace {

// The office's exceptions carry the place in its sources as their message;
// the user is told the reason in words.
const char* const kOfficeEnded = "Das Office-Programm wurde beendet.";
const char* const kOutsideSheet = "Der Bereich liegt außerhalb des Arbeitsblatts.";
const char* const kNoSuchSheet = "Das Arbeitsblatt ist nicht vorhanden.";
const char* const kReadOnly = "Das Dokument ist schreibgeschützt.";
const char* const kTypeUnknown = "Das Office-Programm kann den Dateityp nicht erkennen.";
const char* const kNoSpreadsheet = "Die Datei ist kein Tabellendokument.";
const char* const kFileMissing = "Die Datei ist nicht vorhanden.";
const char* const kNotRead = "Die Datei kann nicht gelesen werden.";
const char* const kNotStored = "Die Datei kann nicht gespeichert werden.";
const char* const kNotWritten = "Das Arbeitsblatt kann nicht beschrieben werden.";
const char* const kRefused = "Das Office-Programm hat den Zugriff auf die Arbeitsmappe abgelehnt.";

bool IsStoreCall(const char* name)
{
    return std::string(name) == "store" || std::string(name) == "storeAsURL";
}

// What a failed call of that name means to the user when its kind of
// failure tells nothing more.
const char* ReasonOfCall(const char* name)
{
    // The names are matched exactly, case included, against those handed to Call. One that is
    // missing from these lists, such as "getDataArray", ends at kRefused.
    const std::string call = name;
    if (call == "LoadComponentFromURL")
        return kNotRead;
    if (IsStoreCall(name))
        return kNotStored;
    if (call == "setDataArray" || call == "setString" || call == "insertNewByName" || call == "setName" ||
        call == "removeByName")
        return kNotWritten;
    return kRefused;
}

// A failure of the program's own making, its message in words.
SheetAutomationError OwnFailure(const char* call, const std::string& message, int code = 0)
{
    // The message goes in twice, as the failure's detail and as the reason for the user. Code 1
    // marks a missing binding or an array of the wrong shape; the other callers leave it at 0.
    return SheetAutomationError(call, message, code, message);
}

// Runs one call into the office; its failure becomes SheetAutomationError
// naming the call and carrying the office's message (a place in its
// sources), its text the reason in words: by the kind of failure where that
// tells it (noSuchElement: the reason for a missing element, when the call
// has a better one than a missing sheet), else by the call.
template <class F>
auto Call(const char* name, F f, const std::string& noSuchElement = std::string()) -> decltype(f())
{
    // Used only inside the handlers below, while the exception is still being handled, because
    // CaughtMessage is given no argument to learn it from. An empty reason makes the call's name
    // decide.
    auto fail = [&](const std::string& reason) {
        return SheetAutomationError(name, CaughtMessage(), 0, reason.empty() ? ReasonOfCall(name) : reason);
    };
    // The first handler that fits wins, so the particular UNO exceptions must stand before
    // uno::Exception, their common base.
    try {
        return f();
    } catch (const lang::DisposedException&) {
        // The connection broke while the call ran, for instance because the watchdog ended the
        // office. In that case the member Call replaces this text with the watchdog's reason.
        throw fail(kOfficeEnded);
    } catch (const lang::IndexOutOfBoundsException&) {
        // SheetByIndex brings a sentence of its own for an index past the last sheet. Without one,
        // the cause is taken to be a cell position off the sheet.
        throw fail(noSuchElement.empty() ? kOutsideSheet : noSuchElement);
    } catch (const container::NoSuchElementException&) {
        throw fail(noSuchElement.empty() ? kNoSuchSheet : noSuchElement);
    } catch (const lang::IllegalArgumentException&) {
        // Outside loading, an illegal argument tells the user nothing, so the empty reason sends
        // the choice to ReasonOfCall: for "setDataArray" that gives kNotWritten.
        throw fail(std::string(name) == "LoadComponentFromURL" ? kTypeUnknown : std::string());
    } catch (const io::IOException&) {
        throw fail(IsStoreCall(name) ? kNotStored : std::string(name) == "LoadComponentFromURL" ? kNotRead : "");
    } catch (const uno::Exception&) {
        throw fail(std::string());
    }
}

// Hands the filled slot back by reference, or throws before a null interface could be called. The
// text in call only names the step in the error.
template <class T>
const Reference<T>& Bound(const Reference<T>& slot, const char* call)
{
    if (!slot.is())
        throw OwnFailure(call, "Kein Objekt gebunden.", 1);
    return slot;
}

// The name must be plain ASCII. Text from outside, such as a password, goes into value as an
// OUString.
beans::PropertyValue Property(const char* name, const uno::Any& value)
{
    beans::PropertyValue p;
    p.Name = OUString::createFromAscii(name);
    p.Value = value;
    return p;
}

// The path made absolute, backslashes read as separators.
std::string SystemPath(const std::string& path)
{
    std::string p = path;
    // Runs before the test for an absolute path: "data\a.xls" becomes "data/a.xls" and is then put
    // behind the working directory.
    for (char& c : p)
        if (c == '\\')
            c = '/';
    // If getcwd fails, as for a directory path that does not fit into 4096 bytes with its end
    // mark, p stays relative.
    if (p.empty() || p[0] != '/') {
        std::vector<char> cwd(4096);
        if (::getcwd(cwd.data(), cwd.size()))
            p = std::string(cwd.data()) + "/" + p;
    }
    return p;
}

// The file URL of a path, every character that needs it percent-encoded by
// the office's own rules.
OUString UrlOfPath(const std::string& path)
{
    const std::string p = SystemPath(path);
    OUString url;
    // The message shows the path as the caller gave it, not the absolute form that was converted.
    if (osl::FileBase::getFileURLFromSystemPath(ToOUString(p), url) != osl::FileBase::E_None)
        throw OwnFailure("getFileURLFromSystemPath", "Ungültiger Dateiname: " + path);
    return url;
}

// setDataArray takes numbers as double, and texts. A date goes out as its bare number, without a
// cell format. A kind without a case here writes an empty cell, so a new numeric kind needs its
// own case.
uno::Any AnyOfCell(const CellValue& c)
{
    switch (c.kind) {
    case CellKind::R8:
    case CellKind::R4:
    case CellKind::Date:
        return uno::Any(c.real);
    case CellKind::Text:
        return uno::Any(ToOUString(c.text));
    default:
        // An empty text writes an empty cell; Calc does not take a void value.
        return uno::Any(OUString());
    }
}

// An array of rows as the office's nested sequences.
uno::Sequence<uno::Sequence<uno::Any>> RowsOf(const CellValue& holder)
{
    // holder must be an array whose cells are arrays again, one for each row, as BuildNestedArray
    // builds them. Neither level is checked here.
    const auto& rows = holder.array->cells;
    uno::Sequence<uno::Sequence<uno::Any>> out(static_cast<sal_Int32>(rows.size()));
    // getArray first makes sure the sequence is not shared and then gives its memory. Taking the
    // pointer once spares that check for each element; it holds as long as the sequence is neither
    // copied nor resized.
    auto* o = out.getArray();
    for (size_t r = 0; r < rows.size(); ++r) {
        const auto& cells = rows[r].array->cells;
        uno::Sequence<uno::Any> row(static_cast<sal_Int32>(cells.size()));
        auto* w = row.getArray();
        for (size_t c = 0; c < cells.size(); ++c)
            w[c] = AnyOfCell(cells[c]);
        o[r] = row;
    }
    return out;
}

}  // namespace

// Adds the time limit to the free Call. If the watchdog ended the office, the failure that follows
// from it is replaced by the text that says so; other failures pass through unchanged.
template <class F, class... More>
auto OpenOfficeCalc::Call(const char* name, F f, More&&... more) -> decltype(f())
{
    const UnoRemote& remote = office_.Remote();
    // Stands outside the try because the handler still asks it; its destructor disarms the
    // watchdog on both ways out. Without a watchdog, or with a timeout of 0 or less, the call runs
    // unlimited and Expired stays false.
    const OfficeCallLimit limit(remote.watchdog, remote.callTimeoutMs);
    try {
        return ::Call(name, f, std::forward<More>(more)...);
    } catch (const SheetAutomationError&) {
        // This can also be true for an office that was ended just as an earlier call returned
        // successfully. Arm keeps that state until Told, so the first call that fails afterwards
        // reports the reason.
        if (limit.Expired()) {
            const std::string text = OfficeEndedText(*remote.watchdog, remote.callTimeoutMs);
            // Lets the next Arm clear the expired state. Without it, later failures of another
            // kind would be reported as this same timeout.
            remote.watchdog->Told();
            throw OwnFailure(name, text);
        }
        throw;
    }
}

// The names are Calc's own filter names and must match them letter for letter. Codes 6 and 20
// share the text filter. An unknown code gives an empty string, not null, and SaveAsWithPassword
// passes that on as it is.
const char* CalcFilterName(int formatCode)
{
    switch (formatCode) {
    case 6:
    case 20:
        return "Text - txt - csv (StarCalc)";
    case 39:
        return "MS Excel 97";
    case 44:
        return "HTML (StarCalc)";
    case 51:
        return "Calc Office Open XML";
    default:
        return "";
    }
}

// The slots start empty; the office is not contacted before Start.
OpenOfficeCalc::OpenOfficeCalc(UnoOffice& office) : office_(office), slots_(std::make_unique<CalcSlots>()) {}

// Release sends no close to the office, so a workbook that is to be closed there needs Close
// first.
OpenOfficeCalc::~OpenOfficeCalc()
{
    Release();
}

// Opens path, or a new workbook when path is empty. False means the office could not be reached or
// its start was cancelled, which startCancelled_ tells apart; trouble with the file throws
// instead. The document slot is written only at the very end, so a refused file leaves the earlier
// binding in place as long as the office is still the same one.
bool OpenOfficeCalc::Start(const std::string& path, int formatCode, int startFlags)
{
    startCancelled_ = false;
    if (!office_.Ensure()) {
        startCancelled_ = office_.StartCancelled();
        return false;
    }
    UnoRemote& remote = office_.Remote();
    if (slots_->generation != remote.generation) {
        Release();  // objects of an office that has gone
        // Must come after Release, which sets the number back to -1. In the other order each Start
        // would take the office for a new one and drop its references.
        slots_->generation = remote.generation;
    }
    try {
        // Takes the limit directly instead of going through Call, because a failure here is
        // answered with false and not with SheetAutomationError.
        const OfficeCallLimit limit(remote.watchdog, remote.callTimeoutMs);
        if (!slots_->serviceManager.is()) {
            slots_->serviceManager = remote.remote->getServiceManager();
            // A desktop goes with the service manager it was bound with, so both are always
            // fetched together.
            slots_->desktop.clear();
        }
        if (!slots_->desktop.is())
            slots_->desktop.set(frame::Desktop::create(remote.remote), UNO_QUERY);
    } catch (const uno::Exception&) {
        // With this slot empty, the next Start binds the service manager and the desktop again
        // from the beginning.
        slots_->serviceManager.clear();
        return false;
    }
    // UNO_QUERY leaves the slot empty, without an exception, when the desktop does not offer
    // XComponentLoader.
    if (!slots_->desktop.is())
        return false;

    // Only text and HTML are loaded with a named filter. For the other codes the office recognises
    // the file type itself.
    const bool filter = formatCode == 6 || formatCode == 20 || formatCode == 44;
    const bool text = formatCode == 6 || formatCode == 20;
    // A file that the office cannot take in as it is, is refused before it
    // loads: a workbook inflating beyond the read bound, a text file with a
    // field or a number it would cut or change. A text file is read with
    // its own separator, decimal character and character set; a file of
    // blanks whose lines start differently from a copy without the leading
    // blanks, which the office would make a column of its own, and a file
    // with numbers in thousands marks the office does not read from a copy
    // with them written plainly.
    TextSheetLayout layout;
    // Declared at this level so that it lives past the load: when a copy was made, the office
    // reads from its Path.
    TextSheetCopy copy;
    if (!path.empty()) {
        const std::string local = SystemPath(path);
        // These checks read the file on disk without a call into the office. A refusal is a
        // sentence for the user; an empty string means none.
        std::string refusal = WorkbookTooLarge(local);
        if (refusal.empty() && text) {
            layout = DetectTextSheetLayout(local);
            refusal = layout.refusal;
        }
        if (!refusal.empty())
            throw SheetAutomationError("LoadComponentFromURL", path, 0, refusal);
        // The terms are tried from left to right, so a copy is written only for a layout that
        // needs one and only for a read-only start; a workbook opened for writing has to be stored
        // back to its own file. The copy of a UTF-16 file is read as UTF-8, so the character set
        // must change before FilterOptions is built from the layout below.
        if (layout.Copied() && (startFlags & SheetStartReadOnly) && copy.Make(local, layout) &&
            layout.charset == TextSheetCharset::Utf16)
            layout.charset = TextSheetCharset::Utf8;
    }
    std::vector<beans::PropertyValue> props;
    lastProperties_.clear();
    // Fills two lists in step: the properties for the office and their readable form. A workbook
    // with code 51, opened read-only and not visible, leaves "ReadOnly=true;Hidden=true" in
    // lastProperties_.
    auto add = [&](const char* name, const uno::Any& value, const std::string& shown) {
        props.push_back(Property(name, value));
        lastProperties_ += (lastProperties_.empty() ? "" : ";") + std::string(name) + "=" + shown;
    };
    if (filter)
        add("FilterName", uno::Any(OUString::createFromAscii(CalcFilterName(formatCode))), CalcFilterName(formatCode));
    // The layout was detected only for a path that is not empty, so a new document gets no
    // options.
    if (text && !path.empty())
        add("FilterOptions", uno::Any(OUString::createFromAscii(layout.FilterOptions().c_str())),
            layout.FilterOptions());
    if (startFlags & SheetStartReadOnly)
        add("ReadOnly", uno::Any(true), "true");
    if (!(startFlags & SheetStartVisible))
        add("Hidden", uno::Any(true), "true");

    const OUString url = path.empty() ? OUString("private:factory/scalc") : UrlOfPath(path);
    // Names the file that was asked for, even when the office is given a copy of it to load.
    lastUrl_ = ToUtf8(url);
    const OUString loaded = copy.Path().empty() ? url : UrlOfPath(copy.Path());
    struct stat st;
    // stat follows links, so a link that leads nowhere counts as a missing file too.
    if (!path.empty() && ::stat(SystemPath(path).c_str(), &st) != 0)
        throw SheetAutomationError("LoadComponentFromURL", path, 0, kFileMissing);
    const uno::Sequence<beans::PropertyValue> args(props.data(), static_cast<sal_Int32>(props.size()));
    // A file the office cannot load because it is encrypted is told so.
    const auto encrypted = [&] { return !path.empty() && WorkbookEncrypted(SystemPath(path)); };
    Reference<lang::XComponent> doc;
    try {
        doc = Call("LoadComponentFromURL",
                   [&] { return slots_->desktop->loadComponentFromURL(loaded, "_blank", 0, args); });
    } catch (const SheetAutomationError& e) {
        // The file is examined for encryption only after a failed load. When the watchdog ended
        // the office, its text must stand; Expired is still true here although Told has run,
        // because only the next Arm clears it.
        if (!office_.Watchdog().Expired() && encrypted())
            throw SheetAutomationError("LoadComponentFromURL", e.Message(), 0, kWorkbookEncrypted);
        throw;
    }
    if (!Reference<sheet::XSpreadsheetDocument>(doc, UNO_QUERY).is()) {
        // The load can also end without an exception in no document at all, or in one that is not
        // a spreadsheet, such as a text document. The latter is closed here because it is in no
        // slot yet and Close could not reach it later.
        if (doc.is())
            Call("close", [&] { Reference<util::XCloseable>(doc, UNO_QUERY_THROW)->close(true); });
        throw SheetAutomationError("LoadComponentFromURL", "Das Dokument ist keine Tabelle.", 1,
                                   encrypted() ? kWorkbookEncrypted : kNoSpreadsheet);
    }
    // A workbook to be written that the office could only open read-only
    // (another office holds it, or the file takes no writes) is refused
    // before anything is written into it.
    if (!path.empty() && !(startFlags & SheetStartReadOnly)) {
        const bool readOnly =
            Call("isReadonly", [&] { return Reference<frame::XStorable>(doc, UNO_QUERY_THROW)->isReadonly(); });
        if (readOnly) {
            Call("close", [&] { Reference<util::XCloseable>(doc, UNO_QUERY_THROW)->close(true); });
            throw SheetAutomationError("isReadonly", std::string(), 0, kReadOnly);
        }
    }
    slots_->document = doc;
    // Without this, a later step could still work on sheets of the previous document. BindSheets
    // and a Sheet method have to fill the slots anew.
    slots_->sheets.clear();
    slots_->sheet.clear();
    slots_->range.clear();
    return true;
}

// Needed after each Start, since SheetByName, SheetByIndex and SheetCount look into this
// collection.
int OpenOfficeCalc::BindSheets()
{
    slots_->sheets = Call("Sheets", [&] {
        return Reference<sheet::XSpreadsheetDocument>(Bound(slots_->document, "Sheets"), UNO_QUERY_THROW)->getSheets();
    });
    return SheetCount();
}

void OpenOfficeCalc::SheetByName(const std::string& name)
{
    slots_->sheet = Call(
        "GetByName",
        [&] {
            Reference<sheet::XSpreadsheet> s;
            // The extraction leaves s null if the element is not a spreadsheet. The null then goes
            // into the slot, and the next step that uses Bound reports it.
            Bound(slots_->sheets, "GetByName")->getByName(ToOUString(name)) >>= s;
            return s;
        },
        "Die Arbeitsmappe hat kein Arbeitsblatt \"" + name + "\".");
}

// i counts from 0, and a value below 0 takes the sheet active in the view. The message counts from
// 1: a missing i = 4 is reported as "Nr. 5".
void OpenOfficeCalc::SheetByIndex(int i)
{
    if (i < 0) {
        slots_->sheet = Call("getActiveSheet", [&] {
            Reference<frame::XModel> model(Bound(slots_->document, "getCurrentController"), UNO_QUERY_THROW);
            // Needs a controller with a spreadsheet view; a document without one makes the query
            // throw, and the user reads kRefused.
            Reference<sheet::XSpreadsheetView> view(model->getCurrentController(), UNO_QUERY_THROW);
            return view->getActiveSheet();
        });
        return;
    }
    slots_->sheet = Call(
        "GetByIndex",
        [&] {
            Reference<container::XIndexAccess> all(Bound(slots_->sheets, "GetByIndex"), UNO_QUERY_THROW);
            Reference<sheet::XSpreadsheet> s;
            all->getByIndex(i) >>= s;
            return s;
        },
        "Die Arbeitsmappe hat kein Arbeitsblatt Nr. " + std::to_string(i + 1) + ".");
}

// If no sheet is bound, the active one is bound first and stays bound afterwards.
std::string OpenOfficeCalc::SheetName()
{
    if (!slots_->sheet.is())
        SheetByIndex(-1);
    return Call("Name", [&] {
        return ToUtf8(Reference<container::XNamed>(Bound(slots_->sheet, "Name"), UNO_QUERY_THROW)->getName());
    });
}

void OpenOfficeCalc::DeleteSurplusSheets(int n)
{
    // Goes from the last sheet down, so that the indexes of those still to be removed do not
    // shift: with 5 sheets and n = 3, index 4 goes first and then 3. n should leave at least one
    // sheet, as a Calc document cannot be without any.
    for (int i = SheetCount() - 1; i >= n && i >= 0; --i) {
        SheetByIndex(i);
        const std::string name = SheetName();
        // Let go before the sheet disappears. After a removal no sheet is bound, and the caller
        // has to choose one again.
        slots_->sheet.clear();
        // sheets needs no Bound here: SheetCount has already thrown if the slot was empty.
        Call("removeByName", [&] { slots_->sheets->removeByName(ToOUString(name)); });
    }
}

int OpenOfficeCalc::SheetCount()
{
    return Call("Count", [&] {
        return static_cast<int>(
            Reference<container::XIndexAccess>(Bound(slots_->sheets, "Count"), UNO_QUERY_THROW)->getCount());
    });
}

void OpenOfficeCalc::BindUsedRange(const SheetRequest& request)
{
    BindUsedArea(request);
}

// A cursor finds the end of the area, DataEnd pulls it back to the data, and a count above 0
// overrides the end found. With firstRow 2, firstColumn 1, rowCount 10, no column count and data
// down to row 50 and column 6, the range covers rows 2 to 11 and columns 1 to 6.
void OpenOfficeCalc::BindUsedArea(const SheetRequest& request)
{
    const Reference<sheet::XSpreadsheet>& s = Bound(slots_->sheet, "getCellByPosition");
    slots_->range = Call("getCellRangeByPosition", [&] {
        Reference<sheet::XSheetCellRange> first(s->getCellRangeByPosition(0, 0, 0, 0), UNO_QUERY_THROW);
        Reference<sheet::XSheetCellCursor> cursor = s->createCursorByRange(first);
        if (request.flags & SheetWholeSheet) {
            // First the full height of the start column, then the full width of all those rows:
            // together the whole sheet.
            cursor->expandToEntireColumns();
            cursor->expandToEntireRows();
        } else {
            // With false the cursor jumps to the last used cell instead of stretching there from
            // A1, so only the end of its address is used below.
            Reference<sheet::XUsedAreaCursor>(cursor, UNO_QUERY_THROW)->gotoEndOfUsedArea(false);
        }
        table::CellRangeAddress address =
            Reference<sheet::XCellRangeAddressable>(cursor, UNO_QUERY_THROW)->getRangeAddress();
        const sal_Int32 startRow = request.firstRow > 0 ? request.firstRow : 0;
        const sal_Int32 startColumn = request.firstColumn > 0 ? request.firstColumn : 0;
        // Without a count the used area ends with its data: notes and
        // formats widen it with empty cells. (The whole sheet is cut so when
        // it is read.)
        if (!(request.flags & SheetWholeSheet) && startRow <= address.EndRow && startColumn <= address.EndColumn) {
            // The requested start goes in before the cut, so only data from there on counts. A
            // start beyond the used area skips this step, because DataEnd needs a start that does
            // not lie after the end.
            address.StartRow = startRow;
            address.StartColumn = startColumn;
            address = DataEnd(s, address);
        }
        sal_Int32 endRow = address.EndRow;
        sal_Int32 endColumn = address.EndColumn;
        // A count holds even where the data ends earlier, so the range may then include empty
        // cells.
        if (request.columnCount > 0)
            endColumn = startColumn + request.columnCount - 1;
        if (request.rowCount > 0)
            endRow = startRow + request.rowCount - 1;
        return s->getCellRangeByPosition(startColumn, startRow, endColumn, endRow);
    });
}

// Kind 2 binds what is marked in the view, 0 the whole sheet, and another value the used area of
// the bound sheet. Kind 2 leaves the sheet slot untouched, even if the marked cells lie on a
// different sheet.
void OpenOfficeCalc::BindSelection(int kind)
{
    if (kind == 2) {
        // Marked whole rows or columns end with their data.
        slots_->range = Call("getCurrentSelection", [&] {
            Reference<frame::XModel> model(Bound(slots_->document, "getCurrentSelection"), UNO_QUERY_THROW);
            // Throws when the selection is not one single range of cells, for example several
            // ranges marked together or a drawing object.
            Reference<sheet::XSheetCellRange> marked(model->getCurrentSelection(), UNO_QUERY_THROW);
            const Reference<sheet::XSpreadsheet> sheet = marked->getSpreadsheet();
            const table::CellRangeAddress data =
                DataEnd(sheet, Reference<sheet::XCellRangeAddressable>(marked, UNO_QUERY_THROW)->getRangeAddress());
            return sheet->getCellRangeByPosition(data.StartColumn, data.StartRow, data.EndColumn, data.EndRow);
        });
        return;
    }
    SheetRequest all;
    // BindUsedArea heeds only counts above 0, so -1 leaves both ends to the area it finds.
    all.rowCount = -1;
    all.columnCount = -1;
    all.flags = kind == 0 ? uint32_t(SheetWholeSheet) : 0u;
    BindUsedArea(all);
}

// Builds one outer array with an array for each row. If no range is bound, the result is 0 and out
// keeps its old value.
int OpenOfficeCalc::ReadRange(CellValue& out, int cellLimit)
{
    std::vector<CellValue> rows;
    const int result = ReadRows(
        cellLimit, [&](int64_t, int64_t allRows) { rows.reserve(static_cast<size_t>(allRows)); },
        [&](std::vector<CellValue>&& cells) { rows.push_back(CellValue::Array(CellArray::Row(std::move(cells)))); });
    if (result != 0)
        out = CellValue::Array(CellArray::Row(std::move(rows)));
    return result;
}

int OpenOfficeCalc::ReadCells(SheetCells& out, int cellLimit)
{
    // Each row goes into the packed cells as it arrives, and each block of
    // the office's values is let go before the next is fetched.
    std::shared_ptr<PackedCells> packed;
    // ReadRows calls begin once before the first row, so the row callback can use packed without a
    // test.
    const int result = ReadRows(
        cellLimit, [&](int64_t columns, int64_t allRows) { packed = std::make_shared<PackedCells>(columns, allRows); },
        [&](std::vector<CellValue>&& cells) {
            for (CellValue& cell : cells)
                packed->Append(std::move(cell));
        });
    // Reached only after a complete read; a failure in ReadRows leaves out untouched. With no
    // range bound, begin was never called and packed is null.
    out.value = CellValue();
    out.packed = std::move(packed);
    return result;
}

// Calls begin once with the final numbers of columns and rows, then addRow for each row from top
// to bottom. Returns 0 without any callback when no range is bound, 1 for the range as bound, and
// 2 when it had more than cellLimit cells and was cut to its data. The data alone may still exceed
// cellLimit; a limit of 0 or less never cuts.
int OpenOfficeCalc::ReadRows(int cellLimit, const std::function<void(int64_t, int64_t)>& begin,
                             const std::function<void(std::vector<CellValue>&&)>& addRow)
{
    if (!slots_->range.is())
        return 0;
    int result = 1;
    Reference<sheet::XSpreadsheet> sheet;
    table::CellRangeAddress a = Call("getRangeAddress", [&] {
        sheet = Reference<sheet::XSheetCellRange>(slots_->range, UNO_QUERY_THROW)->getSpreadsheet();
        return Reference<sheet::XCellRangeAddressable>(slots_->range, UNO_QUERY_THROW)->getRangeAddress();
    });
    // Counted in 64 bits: a full sheet of 1048576 rows and 16384 columns has over 17 thousand
    // million cells, more than 32 bits can hold.
    const auto cellsOf = [](const table::CellRangeAddress& r) {
        return (int64_t(r.EndColumn) - r.StartColumn + 1) * (int64_t(r.EndRow) - r.StartRow + 1);
    };
    if (cellLimit > 0 && cellsOf(a) > cellLimit) {
        // Beyond its data a range holds only empty cells: it is cut there.
        a = Call("queryContentCells", [&] { return DataEnd(sheet, a); });
        result = 2;
    }
    const int64_t columns = int64_t(a.EndColumn) - a.StartColumn + 1;
    const int64_t allRows = int64_t(a.EndRow) - a.StartRow + 1;
    // Tested after the cut, so that with a cellLimit a whole sheet holding little data is still
    // read.
    if (cellsOf(a) > kSheetReadCellsMax)
        throw SheetRangeTooLarge(a.StartColumn, a.StartRow, columns, allRows, kSheetReadCellsMax);
    // The office hands over at most the cell limit's worth of rows at a
    // time, never more than a million cells and never more than
    // kBlockTextCells cells holding text (a row with more in pieces of
    // columns), so that the memory for the transfer stays small in both
    // processes; the texts the program holds end the read at their bound.
    constexpr int64_t kBlockCells = 1000000;
    const int64_t blockCells = cellLimit > 0 ? std::min<int64_t>(cellLimit, kBlockCells) : kBlockCells;
    // 1000 cells with 300 columns give blocks of 3 rows. With 2000 columns the division gives 0,
    // and without the lower bound of 1 no sensible block size would be left.
    const int64_t blockRows = std::max<int64_t>(1, blockCells / columns);
    // One number for each row, gathered before the first fetch, so that blocks can be planned
    // without transferring any contents.
    const std::vector<int64_t> texts = Call("queryContentCells", [&] { return TextCellsByRow(sheet, a); });
    const auto textsOf = [&](int64_t row) { return texts[size_t(row - a.StartRow)]; };
    uint64_t textBytes = 0;
    begin(columns, allRows);
    // Takes sheet positions with both corners included. Each fetch is a Call of its own, so the
    // time limit starts afresh with each block and does not apply to the whole read.
    const auto fetch = [&](int64_t left, int64_t top, int64_t right, int64_t bottom) {
        return Call("getDataArray", [&] {
            Reference<table::XCellRange> part = sheet->getCellRangeByPosition(
                sal_Int32(left), sal_Int32(top), sal_Int32(right), sal_Int32(bottom));
            return Reference<sheet::XCellRangeData>(part, UNO_QUERY_THROW)->getDataArray();
        });
    };
    // textBytes runs on over the entire read, not just one block, and is tested after each row or
    // piece of a row. The throw lies outside Call, so a watchdog text cannot replace it.
    const auto take = [&](const uno::Sequence<uno::Any>& row, std::vector<CellValue>& cells) {
        for (const auto& cell : row) {
            cells.push_back(CellOfAny(cell));
            textBytes += cells.back().text.size();
        }
        if (textBytes > kWorkbookTextMax)
            throw OwnFailure("getDataArray", TextBeyondBound(textBytes));
    };
    for (int64_t first = a.StartRow; first <= a.EndRow;) {
        // The block starts with one row, whatever that holds, so the loop always moves on. It then
        // grows while it has fewer than blockRows rows and at most kBlockTextCells (256) text
        // cells. With 100 text cells in each row, two rows make 200 and a third would make 300, so
        // the block ends after two.
        int64_t last = first;
        int64_t held = textsOf(first);
        while (last < a.EndRow && last - first + 1 < blockRows && held + textsOf(last + 1) <= kBlockTextCells)
            held += textsOf(++last);
        if (held <= kBlockTextCells) {
            for (const auto& part : fetch(a.StartColumn, first, a.EndColumn, last)) {
                std::vector<CellValue> cells;
                cells.reserve(static_cast<size_t>(part.getLength()));
                take(part, cells);
                addRow(std::move(cells));
            }
        } else {
            // Only a single row that alone exceeds the bound gets here, as no further row could be
            // added to it. Its pieces are joined from left to right into one row: 600 columns from
            // column 0 on arrive as 0 to 255, 256 to 511 and 512 to 599.
            std::vector<CellValue> cells;
            cells.reserve(static_cast<size_t>(columns));
            for (int64_t left = a.StartColumn; left <= a.EndColumn; left += kBlockTextCells)
                for (const auto& part : fetch(left, first, std::min<int64_t>(a.EndColumn, left + kBlockTextCells - 1), first))
                    take(part, cells);
            addRow(std::move(cells));
        }
        first = last + 1;
    }
    return result;
}

// Writes back to where the document was loaded from or last saved to. A new workbook has no such
// place yet and needs SaveAs first.
void OpenOfficeCalc::Save()
{
    Call("store", [&] {
        Reference<frame::XStorable> storable(Bound(slots_->document, "store"), UNO_QUERY_THROW);
        // A document the office opened read-only (another one holds it) is
        // not stored.
        if (storable->isReadonly())
            throw SheetAutomationError("store", "isReadonly", 0, kReadOnly);
        storable->store();
    });
}

void OpenOfficeCalc::SaveAs(const std::string& path, int formatCode)
{
    SaveAsWithPassword(path, formatCode, std::string());
}

void OpenOfficeCalc::SaveAsWithPassword(const std::string& path, int formatCode, const std::string& password)
{
    std::vector<beans::PropertyValue> list = {
        Property("FilterName", uno::Any(OUString::createFromAscii(CalcFilterName(formatCode)))),
        Property("Overwrite", uno::Any(true))};
    // With an empty password the property is left out, and the file is stored without encryption.
    if (!password.empty())
        list.push_back(Property("Password", uno::Any(ToOUString(password))));
    const uno::Sequence<beans::PropertyValue> props(list.data(), static_cast<sal_Int32>(list.size()));
    // An empty path becomes the bare root, a URL that names no file.
    const OUString url = path.empty() ? OUString("file:///") : UrlOfPath(path);
    // From here on the document belongs to the new URL: a following Save writes there, and
    // DocumentUrl reports it.
    Call("storeAsURL", [&] {
        Reference<frame::XStorable>(Bound(slots_->document, "storeAsURL"), UNO_QUERY_THROW)->storeAsURL(url, props);
    });
}

// The document is closed before its reference is dropped; if close throws, the slots stay bound.
// Dropping the desktop and the service manager makes the next Start fetch them again.
void OpenOfficeCalc::Close()
{
    if (slots_->desktop.is()) {
        // The true passes the duty of closing on to a party that objects at this moment, so that
        // the document is closed once that party has finished.
        if (slots_->document.is())
            Call("close", [&] { Reference<util::XCloseable>(slots_->document, UNO_QUERY_THROW)->close(true); });
        slots_->sheet.clear();
        slots_->sheets.clear();
        slots_->document.clear();
        slots_->desktop.clear();
    }
    slots_->serviceManager.clear();
}

// Swallows whatever is thrown while the old references are let go, because the destructor calls it
// and nothing may leave from there.
void OpenOfficeCalc::Release()
{
    // References into an office that has gone are dropped without a call.
    try {
        *slots_ = CalcSlots{};
    } catch (...) {
    }
}

void OpenOfficeCalc::InsertSheet(int n, const std::string& name)
{
    // A position below 0 appends the sheet behind the last one.
    const int p = n < 0 ? SheetCount() : n;
    std::string chosen = name;
    // The office takes no sheet without a name.
    for (int k = p + 1; chosen.empty(); ++k) {
        // The number starts one above the position: at p = 2, "Sheet3" is tried first, and if it
        // is taken, "Sheet4". A name given by the caller skips this loop, and it is left to the
        // office to refuse one already in use.
        const std::string candidate = "Sheet" + std::to_string(k);
        const bool taken = Call("hasByName", [&] {
            return Bound(slots_->sheets, "hasByName")->hasByName(ToOUString(candidate));
        });
        if (!taken)
            chosen = candidate;
    }
    Call("insertNewByName", [&] {
        Bound(slots_->sheets, "insertNewByName")->insertNewByName(ToOUString(chosen), static_cast<sal_Int16>(p));
    });
}

void OpenOfficeCalc::RenameSheet(const std::string& name)
{
    Call("setName", [&] {
        Reference<container::XNamed>(Bound(slots_->sheet, "setName"), UNO_QUERY_THROW)->setName(ToOUString(name));
    });
}

// The slot holds a range, so a cell is bound as a range of one by one. ReadRange then gives one
// row with one value.
void OpenOfficeCalc::BindCell(int column, int row)
{
    slots_->range = Call("getCellByPosition", [&] {
        return Reference<table::XCellRange>(
            Bound(slots_->sheet, "getCellByPosition")->getCellRangeByPosition(column, row, column, row), UNO_QUERY_THROW);
    });
}

// Positions count from 0 and the last ones are included: 0, 0, 1, 2 binds A1:B3.
void OpenOfficeCalc::BindCellRange(int firstColumn, int firstRow, int lastColumn, int lastRow)
{
    slots_->range = Call("getCellRangeByPosition", [&] {
        return Bound(slots_->sheet, "getCellRangeByPosition")
            ->getCellRangeByPosition(firstColumn, firstRow, lastColumn, lastRow);
    });
}

// setString stores the characters as text: "007" keeps its zeros, and "=A1" does not become a
// formula.
void OpenOfficeCalc::SetCellText(int column, int row, const std::string& text)
{
    Call("setString", [&] {
        Reference<table::XCell> cell = Bound(slots_->sheet, "getCellByPosition")->getCellByPosition(column, row);
        Reference<text::XTextRange>(cell, UNO_QUERY_THROW)->setString(ToOUString(text));
    });
}

// Writes the values to the right of the start cell, or downwards with asColumn. Three values at
// column 2, row 5 fill columns 2 to 4, or rows 5 to 7. setDataArray demands a target of exactly
// the shape of the data, so asColumn must steer both the nested array and the corner below.
void OpenOfficeCalc::WriteLine(const Arry& values, int column, int row, bool asColumn)
{
    CellValue rows;
    if (values.Rank() != 1 || !BuildNestedArray(rows, values, asColumn))
        throw OwnFailure("setDataArray", "Das Feld ist nicht eindimensional.", 1);
    const int n = static_cast<int>(values.GetSize1D());
    // Without this, an empty field would give an end one before the start, which is not a valid
    // range.
    if (n == 0)
        return;
    Call("setDataArray", [&] {
        Reference<table::XCellRange> target = Bound(slots_->sheet, "getCellRangeByPosition")
            ->getCellRangeByPosition(column, row, asColumn ? column : column + n - 1, asColumn ? row + n - 1 : row);
        Reference<sheet::XCellRangeData>(target, UNO_QUERY_THROW)->setDataArray(RowsOf(rows));
    });
}

// The first dimension runs across the columns and the second down the rows: a field of 3 by 10
// fills 3 columns and 10 rows. The result is the number of columns.
int OpenOfficeCalc::WriteMatrix(const Arry& values, int column, int row)
{
    CellValue rows;
    if (values.Rank() != 2 || !BuildNestedArray(rows, values, false))
        throw OwnFailure("setDataArray", "Das Feld ist nicht zweidimensional.", 1);
    const int d0 = static_cast<int>(values.GetDimSize(0));
    const int d1 = static_cast<int>(values.GetDimSize(1));
    Call("setDataArray", [&] {
        Reference<table::XCellRange> target = Bound(slots_->sheet, "getCellRangeByPosition")
            ->getCellRangeByPosition(column, row, column + d0 - 1, row + d1 - 1);
        Reference<sheet::XCellRangeData>(target, UNO_QUERY_THROW)->setDataArray(RowsOf(rows));
    });
    return d0;
}

bool OpenOfficeCalc::StructureProtected()
{
    return Call("isProtected", [&] {
        // Plain UNO_QUERY, so a document without this interface counts as unprotected.
        // ProtectStructure uses the throwing form, because there the missing interface must not
        // pass unnoticed.
        Reference<util::XProtectable> protectable(Bound(slots_->document, "isProtected"), UNO_QUERY);
        return protectable.is() && protectable->isProtected();
    });
}

// Changes only the open document; the protection reaches the file with the next Save or SaveAs.
void OpenOfficeCalc::ProtectStructure(const std::string& password)
{
    Call("protect", [&] {
        Reference<util::XProtectable> protectable(Bound(slots_->document, "protect"), UNO_QUERY_THROW);
        protectable->protect(ToOUString(password));
    });
}

// The office's own view of the location: for a text file that was loaded from a copy this is the
// copy, while lastUrl_ keeps the file asked for.
std::string OpenOfficeCalc::DocumentUrl()
{
    return Call("getURL", [&] {
        return ToUtf8(Reference<frame::XModel>(Bound(slots_->document, "getURL"), UNO_QUERY_THROW)->getURL());
    });
}
