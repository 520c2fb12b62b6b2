// The printable diagram window: paint, printing and the settings dialogs.
#include "plotwin/DiagPrnWidget.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QStyle>
#include <algorithm>
#include <exception>

#include "diagram/DiagObjRef.h"
#include "platform/Commands.h"
#include "platform/Controls.h"
#include "platform/MessagePayload.h"
#include "platform/WinDefs.h"
#include "plotwin/QtDrawSurface.h"
#include "shell/PrivateMessages.h"
#include "ui/DialogMessages.h"
#include "ui/InputDialogs.h"
#include "ui/MessageBoxes.h"

namespace {

// Connects a printable diagram window to its modeless settings dialogs, the printer and the stored
// dialog positions. Double clicks, Enter and the edit command turn a hit or marked object into a
// Show call, and these meet in ShowDialog, which reuses the dialog in dialogs_ or has the
// installed factory make one. The refresh methods take the same way with show false, so they open
// nothing. The close message empties a dialog's slot. Print hands a DiagPrintout to the program's
// printer, and its begin and end calls set the state that CanClose reads.
SettingsDialogFactory& Factory()
{
    // Built on first use, so a factory can be installed even while other static objects are still
    // being made.
    static SettingsDialogFactory factory;
    return factory;
}

// The show commands of a hidden or minimised frame (hide 0, show
// minimised 2, minimise 6, show minimised without activating 7) hide the
// dialogs.
bool HidesDialogs(int showCommand)
{
    return showCommand == 0 || showCommand == 2 || showCommand == 6 || showCommand == 7;
}

}  // namespace

void DiagPrintout::PrintPage(QPainter& painter, int /*page*/, const QRect& area)
{
    // A painter on a device that is no QPrinter leaves the metrics at their defaults.
    SurfaceMetrics metrics;
    if (auto* printer = dynamic_cast<QPrinter*>(painter.device()))
        metrics = QtDrawSurface::PrinterMetrics(*printer);
    QtDrawSurface surface(painter, SurfaceKind::Printer, metrics);
    // Only the size of area is used; the diagram is drawn from the painter's origin.
    window_.PrintDiagram(surface, {0, 0, area.width(), area.height()}, 0);
    surface.Flush();
}

// From here until EndPrinting, CanClose asks the user first and has a printer to abort.
void DiagPrintout::BeginPrinting()
{
    window_.printing = true;
    window_.SetActivePrinter(&printer_);
}

void DiagPrintout::EndPrinting()
{
    window_.printing = false;
    window_.SetActivePrinter(nullptr);
}

// DiagWindowWidget comes first in the class's list of bases, so it is already built when
// DiagPrnWin takes the reference to it.
DiagPrnWidget::DiagPrnWidget(QWidget* parent, const char* name)
    : DiagWindowWidget(parent, name), PWindow(this), DiagPrnWin(static_cast<DiagWindow&>(*this))
{
    // Nothing is drawn until the derived window has data to show.
    drawingStopped = true;
}

DiagPrnWidget::~DiagPrnWidget()
{
    for (QPointer<QObject>& d : dialogs_) {
        QObject* dialog = d.data();
        // The slot is emptied before the delete. A dialog reports its close from its own
        // destructor, and HandleMessage would otherwise still find it here and call deleteLater on
        // an object that is being destroyed.
        d = nullptr;
        delete dialog;
    }
}

void DiagPrnWidget::SetSettingsDialogFactory(SettingsDialogFactory factory)
{
    Factory() = std::move(factory);
}

void DiagPrnWidget::DrawPage()
{
    if (!drawingStopped)
        DiagWindowWidget::DrawPage();
}

void DiagPrnWidget::ShowError(const std::string& text, const char* caption)
{
    ErrorBoxCaption(this, text.c_str(), caption);
}

void DiagPrnWidget::DiagramChanged(DiagChange* change)
{
    NoteChange(change);
    DiagWindowWidget::DiagramChanged(change);
}

bool DiagPrnWidget::Print()
{
    AppPrinter* printer = GetAppPrinter();
    if (!printer) {
        ErrorBox(this, "Kann Drucker nicht ansprechen!");
        return false;
    }
    // Orientation and document name are set before the job runs, since a QPrinter takes its page
    // settings only until painting starts.
    printer->SetOrientationForAspect(Page().Settings().paperWidth / Page().Settings().paperHeight);
    std::string title = ParentCaption();
    if (title.empty())
        title = Page().Settings().Name();
    printer->Printer().setDocName(AppPrinter::DocNameOfTitle(title));
    // The printout holds references to the window and the printer and lives only until this method
    // returns.
    DiagPrintout printout(*this, *printer);
    printer->Print(this, printout, true);
    // True says only that there was a printer; how the job ended is not looked at.
    return true;
}

int DiagPrnWidget::AskPrintMode()
{
    ButtonDescr descr;
    descr.caption = "Datendiagramm drucken";
    descr.text = "Diagrammansichten besitzen nur eingeschränkte Plot-Optionen.\nWenn eine zusätzliche Formatierung des "
                 "Ausdrucks benötigt wird, kann ein Plotfenster mit den angezeigten Daten geöffnet werden.";
    descr.labels[0] = "&Direkt drucken";
    descr.labels[1] = "&Plotfenster öffnen";
    descr.labels[2] = "&Abbrechen";
    ButtonDialog dialog(this, descr);
    dialog.Execute();
    return descr.result;
}

bool DiagPrnWidget::CanClose()
{
    if (!printing)
        return true;
    if (MessageBoxPadded(this, "Laufenden Ausdruck abbrechen?", "Applikationsdrucker", MB_ICONQUESTION | MB_YESNO) !=
        IDYES)
        return false;
    // The job can end while the box is open, and EndPrinting then sets activePrinter_ to null, so
    // it is tested after the answer.
    if (activePrinter_)
        activePrinter_->SetUserAbort();
    return true;
}

DiagSettingsDialog* DiagPrnWidget::Dialog(int kind) const
{
    // DialogAt indexes the array unchecked, so the range is tested here.
    return kind >= 0 && kind < SDK_Count ? DialogAt(kind) : nullptr;
}

// With show set, a dialog in the slot is brought up and told the object, and an empty slot is
// filled by the factory, which gets index and part in its arguments. With show false only an
// existing dialog is touched: it gets the new caption and, once its window is created, Refresh
// with refreshArg. index and part count only when showing, refreshArg only when refreshing.
DiagSettingsDialog* DiagPrnWidget::ShowDialog(int kind, bool show, int index, int part, int refreshArg)
{
    const std::string caption = SettingsDialogCaption(kind, GetTitle());
    DiagSettingsDialog* d = DialogAt(kind);
    if (show && d) {
        // Brought up before the selection, because this creates a window that is still to be made.
        BringUpDialog(d);
        // A negative index leaves the dialog's selection alone, as when RestoreDialogs shows the
        // legend with -2.
        if (index >= 0 && kind != SDK_Layout)
            d->SelectObject(index, part);
    } else if (show) {
        if (!Factory())
            return nullptr;
        d = Factory()(*this, {kind, index, part, caption});
        // Stored before it is brought up, so a close report during creation finds its slot. If
        // creating the window fails, the dialog stays here and the next request tries again.
        dialogs_[kind] = d;
        if (d)
            BringUpDialog(d);
    } else if (d) {
        d->setWindowTitle(QString::fromStdString(caption));
        if (d->IsCreated())
            d->Refresh(refreshArg);
    }
    return d;
}

DiagSettingsDialog* DiagPrnWidget::ShowLayoutDialog(bool show)
{
    return ShowDialog(SDK_Layout, show, -1, 0, 0);
}

DiagSettingsDialog* DiagPrnWidget::ShowLegendDialog(bool show, int selection)
{
    // The selection is passed twice: as the object when showing and as the refresh argument when
    // not.
    return ShowDialog(SDK_Legend, show, selection, 0, selection);
}

DiagSettingsDialog* DiagPrnWidget::ShowAxisScalingDialog(bool show, int axis, bool labels)
{
    // A refresh ignores axis and labels; its -2 asks the dialog to keep the axis it has.
    return ShowDialog(SDK_AxisScaling, show, axis, labels ? 1 : 0, -2);
}

DiagSettingsDialog* DiagPrnWidget::ShowCurveStyleDialog(bool show, int curve, int part)
{
    // A refresh ignores curve and part; its -1 asks the dialog to keep its curve.
    return ShowDialog(SDK_CurveStyle, show, curve, part, -1);
}

DiagSettingsDialog* DiagPrnWidget::ShowPolynomDialog(bool show, int curve)
{
    return ShowDialog(SDK_Polynom, show, curve, 0, curve);
}

void DiagPrnWidget::BringUpDialog(DiagSettingsDialog* d)
{
    if (!d)
        return;
    if (d->IsCreated()) {
        d->activateWindow();
        d->setFocus();
        return;
    }
    // The dialog base forwards its Ctrl shortcuts (font sizes, open, save)
    // to this window. A dialog with no place of its own opens centred on the
    // main window, as the modal ones do, not over the menu bar.
    if (d->ModeFlags() == 0)
        d->SetModeFlags(kExecuteModeFlags);
    if (CreateSettingsDialog(d))
        d->show();
}

bool DiagPrnWidget::CreateSettingsDialog(DiagSettingsDialog* d)
{
    // A std::exception turns into false, and BringUpDialog then leaves the dialog unshown.
    // Exceptions of other types pass through.
    try {
        return d->Create();
    } catch (const std::exception&) {
        return false;
    }
}

// True means that a dialog object exists, even if its window could not be created. For example,
// kind 0x10 with index 2 opens the axis dialog for axis 2 with part 1, and kind 8 does the same
// with part 0.
bool DiagPrnWidget::OpenDialogOf(int kind, int index, int subIndex)
{
    switch (kind) {
    case 4: return ShowLegendDialog(true, index) != nullptr;
    case 0x10: return ShowAxisScalingDialog(true, index, true) != nullptr;
    case 8: return ShowAxisScalingDialog(true, index, false) != nullptr;
    case 0x20: return ShowCurveStyleDialog(true, index, subIndex) != nullptr;
    case 0x400: return ShowPolynomDialog(true, index) != nullptr;
    // subIndex is replaced by 32, the part number by which SelectObject knows the colour
    // reference.
    case 0x200: return ShowCurveStyleDialog(true, index, 32) != nullptr;
    case 1:
    case 2: return ShowLayoutDialog(true) != nullptr;
    default: return false;
    }
}

QMenu* DiagPrnWidget::BuildObjectPopup(QWidget* parent, PWindow* target)
{
    std::string name;
    if (!GetMarkedObject() || !GetMarkedName(name, -1, -1))
        return nullptr;
    // A given parent owns the menu; with a null parent the caller has to delete it.
    auto* popup = new QMenu(ToQ(name), parent);
    // QMenu shows the part of a text after the tab in its shortcut column.
    static const struct {
        int id;
        const char* text;
        const char* hint;
    } kItems[] = {
        {kEditMarkedCommand, "&Bearbeiten\tEingabe", "Markiertes Objekt bearbeiten"},
        {6672, "&Kopieren\tStrg+C", "Markiertes Objekt in die Zwischenablage kopieren"},
        {6673, "&Ausschneiden\tStrg+X", "Markiertes Objekt in die Zwischenablage verschieben"},
        {6674, "&Löschen\tEntf", "Markiertes Objekt löschen"},
    };
    for (const auto& item : kItems)
        AddCommandItem(popup, item.id, item.text, target)->setStatusTip(QString::fromUtf8(item.hint));
    return popup;
}

void DiagPrnWidget::EditMarked()
{
    const DiagObjRef* marked = GetMarkedObject();
    if (!marked)
        return;
    if (!OpenDialogOf(marked->kind, marked->index, marked->sub))
        ErrorBox(this, "Das ausgewählte Element kann in diesem Ansichtstyp nicht bearbeitet werden!");
}

void DiagPrnWidget::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && event->modifiers() == Qt::NoModifier) {
        // Unlike EditMarked, no error box appears when the object has no dialog.
        if (const DiagObjRef* marked = GetMarkedObject())
            if (OpenDialogOf(marked->kind, marked->index, marked->sub))
                return;
    }
    DiagWindowWidget::keyPressEvent(event);
}

void DiagPrnWidget::RefreshDialogFor(const DiagChange& c)
{
    // A refresh may move the keyboard focus into a settings dialog, so the widget that has it now
    // is remembered and gets it back at the end.
    QWidget* focus = QApplication::focusWidget();
    switch (c.Kind()) {
    case DC_CurveStyles: ShowCurveStyleDialog(false, 0, 0); break;
    case DC_Polynomial: ShowPolynomDialog(false, 0); break;
    case DC_AxisSettings: ShowAxisScalingDialog(false, 0, false); break;
    case DC_Legend: ShowLegendDialog(false, -2); break;
    case DC_Layout: ShowLayoutDialog(false); break;
    default: break;
    }
    if (focus && focus != QApplication::focusWidget())
        focus->setFocus();
}

void DiagPrnWidget::RefreshDialogs()
{
    ShowLayoutDialog(false);
    ShowLegendDialog(false, -2);
    ShowAxisScalingDialog(false, 0, false);
    ShowCurveStyleDialog(false, 0, 0);
    ShowPolynomDialog(false, 0);
}

int DiagPrnWidget::GetDialogPositions(int32_t* out, int n) const
{
    // With n = 3 the first three slots are written. A larger n stops at SDK_Count and leaves the
    // rest of out as it was; a negative n writes nothing and returns 0.
    const int count = std::min(n, static_cast<int>(SDK_Count));
    for (int k = 0; k < count; ++k)
        GetDialogPos(out[k], DialogAt(k), AppMainWindow());
    return count < 0 ? 0 : count;
}

// The positions must be in slot order, as GetDialogPositions writes them. Dialogs stored as closed
// are not opened.
void DiagPrnWidget::RestoreDialogs(const int32_t* positions, int n)
{
    const int count = std::min(n, static_cast<int>(SDK_Count));
    for (int k = 0; k < count; ++k) {
        if (positions[k] == kNoDialogPos)
            continue;
        DiagSettingsDialog* d = nullptr;
        switch (k) {
        case SDK_CurveStyle: d = ShowCurveStyleDialog(true, 0, 0); break;
        case SDK_Layout: d = ShowLayoutDialog(true); break;
        case SDK_Legend: d = ShowLegendDialog(true, -2); break;
        case SDK_AxisScaling: d = ShowAxisScalingDialog(true, 0, false); break;
        default: d = ShowPolynomDialog(true, 0); break;
        }
        // Placed only after it is shown, because SetDialogPos clamps with the width of the
        // window's frame.
        if (d)
            SetDialogPos(d, positions[k], AppMainWindow());
    }
}

void DiagPrnWidget::ShowOwnedDialogs(int showCommand)
{
    const bool hide = HidesDialogs(showCommand);
    for (int k = 0; k < SDK_Count; ++k) {
        DiagSettingsDialog* d = DialogAt(k);
        // Dialogs whose window was never created are left alone, so restoring the frame opens none
        // of them.
        if (!d || !d->IsCreated())
            continue;
        if (hide) {
            d->hide();
        } else {
            // The dialogs reappear with the frame without taking the activation from it.
            d->setAttribute(Qt::WA_ShowWithoutActivating);
            d->show();
        }
    }
}

intptr_t DiagPrnWidget::HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    if (msg == UM_SHOWOWNEDDIALOGS) {
        ShowOwnedDialogs(static_cast<int>(wParam));
        return 1000;
    }
    if (msg == UM_DIALOGCLOSED) {
        // Used only to compare addresses, as the sender may already be partly destroyed.
        const QObject* closed = MessagePayload<QObject>(lParam);
        for (QPointer<QObject>& d : dialogs_) {
            if (!d || d.data() != closed)
                continue;
            // A closed dialog goes with its window: the next request makes
            // a new one.
            QObject* gone = d.data();
            d = nullptr;
            // With bit 2 set the object is left alone, as for wParam 3. Otherwise it is deleted
            // later and not at once, since the dialog may still be in the call that sent this
            // message.
            if (!(wParam & 2))
                gone->deleteLater();
            return 1000;
        }
    }
    // The close of a dialog that is in no slot also ends up here.
    return PWindow::HandleMessage(msg, wParam, lParam);
}

bool GetDialogPos(int32_t& out, const QWidget* dialog, const QWidget* relative)
{
    const auto* d = dynamic_cast<const HDialog*>(dialog);
    // Null, an HDialog not yet created and a widget without a native window all count as closed.
    // The cast above gives null for a null dialog.
    if (!dialog || (d && !d->IsCreated()) || !dialog->testAttribute(Qt::WA_WState_Created)) {
        out = kNoDialogPos;
        return false;
    }
    QPoint p = dialog->pos();
    // With the client area of relative at (100, 80) on the screen, a dialog at (340, 200) is
    // stored as (240, 120).
    if (relative)
        p = relative->mapFromGlobal(p);
    out = PackDialogPos(p.x(), p.y());
    return true;
}

void SetDialogPos(QWidget* window, int32_t packed, const QWidget* relative, const QRect* screen)
{
    if (!window || packed == kNoDialogPos)
        return;
    int32_t x = 0, y = 0;
    UnpackDialogPos(packed, x, y);
    if (relative) {
        // The reverse of GetDialogPos: (240, 120) with the client area at (100, 80) gives (340,
        // 200) again.
        const QPoint origin = relative->mapToGlobal(QPoint(0, 0));
        x += origin.x();
        y += origin.y();
    }
    QRect area;
    if (screen)
        area = *screen;
    else if (QScreen* s = window->screen() ? window->screen() : QGuiApplication::primaryScreen())
        area = s->geometry();
    const int32_t caption = window->style()->pixelMetric(QStyle::PM_TitleBarHeight);
    // The clamping works on a screen that starts at 0, 0. On one whose left edge is at 1920, x =
    // 2000 is clamped as 80, and the move adds the 1920 back.
    x -= area.left();
    y -= area.top();
    ClampDialogPos(x, y, window->frameGeometry().width(), area.width(), area.height(), caption);
    window->move(x + area.left(), y + area.top());
}

void SetDialogPosXY(QWidget* window, int32_t x, int32_t y, const QWidget* relative)
{
    // Both coordinates have to fit the packed 32 bits, and a pair that packs to kNoDialogPos moves
    // nothing.
    SetDialogPos(window, PackDialogPos(x, y), relative);
}

void DiagPrnWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    DiagObjRef ref;
    HitObject(TrackerView::Point(event), &ref, 1);
    // The box has no dialog and goes on to the axis fit below, so the tracker is ended first.
    if (ref.kind == DOK_Box)
        Tracker().End();
    View().Sync();
    // An object with a dialog returns even when that dialog cannot be shown, so the axes are not
    // refitted by such a click.
    switch (ref.kind) {
    case DOK_Legend: ShowLegendDialog(true, ref.index); return;
    case DOK_AxisText: ShowAxisScalingDialog(true, ref.index, true); return;
    case DOK_Axis: ShowAxisScalingDialog(true, ref.index, false); return;
    case DOK_Curve: ShowCurveStyleDialog(true, ref.index, ref.sub); return;
    case DOK_Polynomial: ShowPolynomDialog(true, ref.index); return;
    case DOK_ColorRef: ShowCurveStyleDialog(true, ref.index, 32); return;
    case DOK_Frame: ShowLayoutDialog(true); return;
    default: break;
    }
    FitAxes(true);
    options &= ~DPO_FixedLimits;
}
