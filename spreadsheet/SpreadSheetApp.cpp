/*
 * Supplies the default sheet selection and cell read on top of the application's virtual calls,
 * and the session that releases the bindings when a transfer ends.
 */
#include "spreadsheet/SpreadSheetApp.h"

#include "spreadsheet/SheetCells.h"
#include "spreadsheet/SheetRequest.h"

const char* const kSheetAppNotStarted = "Kann Excel oder OpenOffice/Calc nicht aktivieren!";

int SpreadSheetApp::ReadCells(SheetCells& out, int cellLimit)
{
    // Packed cells of an earlier read would otherwise be taken before the new value.
    out.packed.reset();
    return ReadRange(out.value, cellLimit);
}

bool SpreadSheetApp::SelectSheet(const SheetRequest& request)
{
    if (BindSheets() <= 0)
        return true;
    if (request.sheetName.Text() && request.sheetName.Text()[0])
        SheetByName(request.sheetName.Text());
    else
        SheetByIndex(request.sheetNumber - 1);
    return true;
}

SpreadSheetSession::SpreadSheetSession(SpreadSheetApp& application) : application_(application) {}

SpreadSheetSession::~SpreadSheetSession()
{
    application_.Release();
}

bool SpreadSheetSession::Start(const std::string& path, int formatCode, int startFlags)
{
    if (application_.Start(path, formatCode, startFlags)) {
        chosen_ = &application_;
        return true;
    }
    cancelled_ = application_.StartCancelled();
    error_ = cancelled_ ? std::string() : std::string(kSheetAppNotStarted);
    // The destructor releases again, so Release has to bear a second call.
    application_.Release();
    chosen_ = nullptr;
    return false;
}
