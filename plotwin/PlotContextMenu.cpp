// The plot window's context menu: the right button or the menu key opens
// it, the object under the point first, then the page's fixed items.
#include <QContextMenuEvent>
#include <QMenu>
#include <string>

#include "diagram/DiagObjRef.h"
#include "diagram/PlotCommands.h"
#include "platform/Commands.h"
#include "platform/Controls.h"
#include "plotwin/PlotWidget.h"

namespace {

// The data point line of a curve: its coordinates copied by 6681.
constexpr int kCopyPointCommand = 6681;

}  // namespace

void PlotWidget::BuildContextMenu(QMenu& menu, QPoint at)
{
    // The frame runs the window's commands; a bare widget takes them itself.
    PWindow* target = dynamic_cast<PWindow*>(parentWidget());
    if (!target)
        target = this;
    const DevPoint p{at.x(), at.y()};
    DiagObjRef ref;
    HitObject(p, &ref, 1);
    view_.Sync();
    std::string name;
    const int number = diagrams.Count() >= 2 ? diagrams.GetCurrentIndex() : -1;
    if (ref.kind != 0 && GetMarkedName(name, -1, number)) {
        QMenu* object = menu.addMenu(ToQ(name));
        std::string line, copy;
        if (ref.kind == DOK_Curve && PointLine(p, line, copy))
            AddCommandItem(object, kCopyPointCommand, line, target);
    }
    for (const PlotMenuItem& item : PlotContextItems(*this)) {
        if (item.id == 0)
            menu.addSeparator();
        else
            AddCommandItem(&menu, item.id, item.text, target);
    }
    RunMenuEnablers(&menu, target);
}

void PlotWidget::ShowContextMenu(QPoint at)
{
    QMenu menu(this);
    BuildContextMenu(menu, at);
    ExecContextMenu(menu, mapToGlobal(at));
}

void PlotWidget::ExecContextMenu(QMenu& menu, QPoint global)
{
    menu.exec(global);
}

void PlotWidget::contextMenuEvent(QContextMenuEvent* event)
{
    // The right button opens the menu on its press; the menu key opens it
    // at the top left corner.
    if (event->reason() == QContextMenuEvent::Mouse)
        return;
    ShowContextMenu(event->reason() == QContextMenuEvent::Keyboard ? QPoint(0, 0) : event->pos());
}
