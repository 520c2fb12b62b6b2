// The plot widget's part in loading elements of files: the loading dialog,
// the index questions, and files dropped on the page (data sets dropped from
// the client keep their own message).
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

#include "platform/WinDefs.h"
#include "plot/DiagramAt.h"
#include "plotwin/PlotCurveHost.h"
#include "plotwin/PlotLoadDialog.h"
#include "plotwin/PlotWidget.h"
#include "shell/FileDrop.h"
#include "ui/InputDialogs.h"

bool PlotWidget::RunLoadDialog(PlotLoadOptions& options, const std::string& path)
{
    PlotLoadDialog dialog(this, *this, options, path);
    return dialog.Execute() == IDOK;
}

int32_t PlotWidget::AskFileIndex(const std::string& prompt, const std::string& caption, int32_t count,
                                 int32_t proposal)
{
    return AskIndex(this, proposal, count, prompt.c_str(), caption.c_str(), nullptr);
}

CurveLoadUi* PlotWidget::CurveLoader()
{
    return &PlotCurveHost::Of(*this);
}

void PlotWidget::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void PlotWidget::dropEvent(QDropEvent* event)
{
    const std::vector<std::string> files = DroppedFileNames(event->mimeData()->urls());
    if (files.empty())
        return;
    event->acceptProposedAction();
    const QPoint at = event->position().toPoint();
    const int target = DiagramAtPoint(diagrams, *this, at.x(), at.y(), 0);
    setAcceptDrops(false);
    if (QWidget* top = window())
        top->activateWindow();
    DropFiles(files, target);
    setAcceptDrops(true);
}
