// The editor's print preview (see EditPreviewFrame.h).
#include "script/win/EditPreviewFrame.h"

// Places the window over the editor's rectangle in global coordinates before maximising it;
// without an editor it is only maximised.
EditPreviewFrame::EditPreviewFrame(QWidget* editor, AppPrinter* printer, Printout& printout, const std::string& title)
    : PreviewFrame(nullptr, printer, printout, editor, title, true)
{
    if (editor)
        setGeometry(QRect(editor->mapToGlobal(QPoint(0, 0)), editor->size()));
    setWindowState(windowState() | Qt::WindowMaximized);
}
