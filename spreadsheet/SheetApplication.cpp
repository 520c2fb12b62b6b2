/*
 * Keeps one unowned pointer that the setter replaces and the getter returns.
 */
#include "spreadsheet/SheetApplication.h"

namespace {

SpreadSheetApp* g_application = nullptr;

}  // namespace

void SetSheetApplication(SpreadSheetApp* application)
{
    g_application = application;
}

SpreadSheetApp* SheetApplication()
{
    return g_application;
}
