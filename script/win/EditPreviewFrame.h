// The editor's print preview: the program's preview frame over the editor's
// own rectangle, maximised, showing the pages of the editor's printout.
#pragma once

#include "plotwin/PreviewFrame.h"

class EditPreviewFrame : public PreviewFrame {
public:
    EditPreviewFrame(QWidget* editor, AppPrinter* printer, Printout& printout, const std::string& title);
};
