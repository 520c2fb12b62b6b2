// The plot window's context menu: the right button or the menu key opens
// it, the object under the point first, then the page's fixed items.
#include <QContextMenuEvent>
#include <QMenu>
#include <string>
#include <vector>

#include "diagram/DiagObjRef.h"
#include "diagram/MenuTextLines.h"
#include "plot/PlotCommands.h"
#include "platform/Commands.h"
#include "platform/Controls.h"
#include "plotwin/PlotMenu.h"
#include "plotwin/PlotWidget.h"

namespace {

// The items of an object's popup (menu 6600).
constexpr int kObjectItems[] = {6671, 6672, 6673, 6674};
// The lines of the object's description open its dialog.
constexpr int kDescriptionCommand = 6676;
// The lines of a curve's data point edit its data; 6681 copies its values.
constexpr int kPointDataCommand = 6680;
constexpr int kCopyPointCommand = 6681;

// Lines of one command after a separator.
void AddLines(QMenu* menu, const std::vector<std::string>& lines, int id, PWindow* target)
{
    if (lines.empty())
        return;
    menu->addSeparator();
    for (const std::string& line : lines)
        AddCommandItem(menu, id, line, target);
}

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
        for (int id : kObjectItems)
            AddCommandItem(object, id, FindPlotMenuRow(id)->text, target);
        AddLines(object, MenuTextLines(GetMarkedText().c_str()), kDescriptionCommand, target);
        if (ref.kind == DOK_Curve) {
            const std::vector<std::string> lines = PointMenuLines(p);
            AddLines(object, lines, kPointDataCommand, target);
            if (!lines.empty())
                AddCommandItem(object, kCopyPointCommand, "... Koordinaten kopieren", target);
        }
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
