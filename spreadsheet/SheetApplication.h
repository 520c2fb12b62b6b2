// The spreadsheet application of the program, installed by the program while
// it runs (the office's Calc); none without it, and the transfers then fail
// as with an application that cannot start.
#pragma once

class SpreadSheetApp;

void SetSheetApplication(SpreadSheetApp* application);
SpreadSheetApp* SheetApplication();
