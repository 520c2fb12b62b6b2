// The client's workbooks of data sets, written with the program's
// spreadsheet application.
#pragma once

#include "data/SetExports.h"

class WorkbookSetWriter : public SetSheetWriter {
public:
    bool Write(const std::string& path, bool append, const std::vector<SheetSetItem>& items,
               std::string& error) override;
};

// The writer the client's exports use.
SetSheetWriter& WorkbookSheetWriter();
