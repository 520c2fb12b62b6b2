// The data view widget (see DataWidget.h): painting, the command table, the
// context menu, keys and the conversion into a plot window.
#include "plotwin/DataWidget.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QStatusTipEvent>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/LeBytes.h"
#include "data/ClipFormat.h"
#include "data/QuelmoData.h"
#include "data/SetManagerRules.h"
#include "data/XtdClipbdFile.h"
#include "diagram/Curve.h"
#include "diagram/DiagObjRef.h"
#include "diagram/DiagramDrawing.h"
#include "plot/PlotWindow.h"
#include "platform/Commands.h"
#include "platform/Controls.h"
#include "platform/HelpPort.h"
#include "platform/MessagePayload.h"
#include "platform/Prompts.h"
#include "platform/QtClipboardPort.h"
#include "platform/WinDefs.h"
#include "plotwin/DataViewMenu.h"
#include "plotwin/DiagrDialog.h"
#include "shell/FileDrop.h"
#include "shell/PrivateMessages.h"
#include "ui/CmntDialog.h"
#include "ui/DListBox.h"
#include "ui/DialogMessages.h"
#include "ui/MessageBoxes.h"
#include "ui/WindowServices.h"

namespace {

// Longest caption, counted in std::string chars, given to the section dialog and to a converted
// plot window; both pass through Cut.
constexpr int kMaxTitle = 199;

// At most the first n chars of text. A text of exactly n chars comes back whole, so GetObjectMenu
// can cut a long title into pieces of 40 without losing any between them.
std::string Cut(const std::string& text, size_t n)
{
    return text.size() <= n ? text : text.substr(0, n);
}

}  // namespace

// A range row sends several ids to one handler, which takes its index or case from the id: CmLog
// subtracts 7211, CmCurveStyle 7238, and CmDialogs switches on the id. Changing a range therefore
// means changing its handler and enabler too. 6671, 7234 and 6674 share CmMarkedObject in the same
// way.
const CommandRow<DataWidget> DataWidget::kCommands[] = {
    Command<DataWidget>(7203, &DataWidget::CmSelectData),
    Command<DataWidget>(7204, &DataWidget::CmConvert),
    Commands<DataWidget>(7206, 7209, &DataWidget::CmType, &DataWidget::CeType),
    Commands<DataWidget>(7211, 7214, &DataWidget::CmLog, &DataWidget::CeLog),
    Command<DataWidget>(7215, &DataWidget::CmFit),
    Command<DataWidget>(7216, &DataWidget::CmExact, &DataWidget::CeExact),
    Command<DataWidget>(7217, &DataWidget::CmFixed, &DataWidget::CeFixed),
    Command<DataWidget>(7237, &DataWidget::CmAutoLayout, &DataWidget::CeAutoLayout),
    Command<DataWidget>(7236, &DataWidget::CmLegend, &DataWidget::CeLegend),
    Command<DataWidget>(7218, &DataWidget::CmTitle, &DataWidget::CeTitle),
    Commands<DataWidget>(7229, 7233, &DataWidget::CmDialogs),
    Command<DataWidget>(7235, &DataWidget::CmResetPalette, &DataWidget::CeResetPalette),
    Commands<DataWidget>(7238, 7240, &DataWidget::CmCurveStyle, &DataWidget::CeCurveStyle),
    Command<DataWidget>(7241, &DataWidget::CmOwn, &DataWidget::CeOwn),
    Command<DataWidget>(6671, &DataWidget::CmMarkedObject, &DataWidget::CeMarked),
    Command<DataWidget>(7234, &DataWidget::CmMarkedObject, &DataWidget::CeMarked),
    Command<DataWidget>(6672, &DataWidget::CmCopy, &DataWidget::CeMarked),
    Command<DataWidget>(6673, &DataWidget::CmCut, &DataWidget::CeMarked),
    Command<DataWidget>(6674, &DataWidget::CmMarkedObject, &DataWidget::CeMarked),
    Command<DataWidget>(6675, &DataWidget::CmPaste, &DataWidget::CePaste),
    Command<DataWidget>(6676, &DataWidget::CmSetManager),
    Command<DataWidget>(6680, &DataWidget::CmSetManager),
    Command<DataWidget>(7180, &DataWidget::CmPrint, &DataWidget::CePrint),
    Command<DataWidget>(11702, &DataWidget::CmHelp),
};
const CommandTable<DataWidget> DataWidget::kCommandTable{kCommands};

// client_ is declared before core_ and so is set first: a host call made while core_ is being
// built can already reach the client. The members declared after core_ are not yet initialised at
// that point.
DataWidget::DataWidget(QWidget* parent, DDataHead* store, DataViewClient& client, int32_t mask)
    : DiagPrnWidget(parent, nullptr), client_(client), core_(*this, store, *this, mask)
{
    // Focus by click as well as by Tab, since keyPressEvent only gets the view's keys while the
    // widget has the focus.
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
}

DataWidget::~DataWidget() = default;

// Asks for a row with a handler, where Knows is content with any row. Every row of the present
// table names a handler, so the two differ only once a row without one is added.
bool DataWidget::Handles(int id)
{
    const CommandRow<DataWidget>* row = kCommandTable.Find(id);
    return row && row->handler;
}

bool DataWidget::Knows(int id)
{
    return kCommandTable.Find(id) != nullptr;
}

// Looks in the view's own table only and reports false for a foreign id. A frame passing commands
// down should use this one: HandleCommand would send an unknown id back up to the frame.
bool DataWidget::HandleViewCommand(int id, int code, QObject* sender)
{
    return kCommandTable.Handle(*this, id, code, sender);
}

bool DataWidget::EnableViewCommand(CommandEnabler& ce)
{
    return kCommandTable.Enable(*this, ce);
}

void DataWidget::HandleCommand(int id, int code, QObject* sender)
{
    if (HandleViewCommand(id, code, sender))
        return;
    // The client's commands of the menus go to the frame, which hands them on.
    if (QWidget* frame = parentWidget())
        if (PWindow* w = AsPWindow(frame))
            w->HandleCommand(id, code, sender);
}

void DataWidget::EnableCommand(CommandEnabler& ce)
{
    // The same order as in HandleCommand, own table first and then the frame, so an item is
    // enabled by the side that will run it.
    if (EnableViewCommand(ce))
        return;
    if (QWidget* frame = parentWidget())
        if (PWindow* w = AsPWindow(frame))
            w->EnableCommand(ce);
}

// The whole combination must match, modifiers included: Shift+2 gives 0, and so does the 2 of the
// numeric keypad, which Qt marks with a modifier of its own. event and keyPressEvent both ask
// here, so they agree on which keys belong to the view.
int DataWidget::KeyCommand(int keyCombination)
{
    constexpr int C = Qt::CTRL;
    switch (keyCombination) {
    case C | Qt::Key_U: return 7203;
    case Qt::Key_2: return 7206;
    case Qt::Key_3: return 7207;
    case C | Qt::Key_N: return 7236;
    case Qt::Key_Delete: return 6674;
    default: return 0;
    }
}

bool DataWidget::event(QEvent* e)
{
    // Qt sends this event before it tries shortcuts. Accepting it makes the key arrive in
    // keyPressEvent as a normal key press, even if a menu or window has a shortcut on the same
    // key.
    if (e->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (KeyCommand(key->keyCombination().toCombined()) != 0) {
            e->accept();
            return true;
        }
    }
    return DiagPrnWidget::event(e);
}

void DataWidget::keyPressEvent(QKeyEvent* e)
{
    const int id = KeyCommand(e->keyCombination().toCombined());
    if (id == 0) {
        DiagPrnWidget::keyPressEvent(e);
        return;
    }
    // The enabler is asked first, so a key can't run a command whose menu item would be grey. The
    // key of a disabled command is swallowed, not passed to the base class.
    CommandEnabler ce(id);
    EnableCommand(ce);
    if (ce.enabled)
        HandleCommand(id, 1, nullptr);
}

// ---- DataViewHost

void DataWidget::SetCaption(const std::string& caption)
{
    // The caption belongs to the frame when there is one. Title reads it back from the same place,
    // so both must choose the same widget.
    if (QWidget* frame = parentWidget())
        frame->setWindowTitle(ToQ(caption));
    else
        setWindowTitle(ToQ(caption));
}

void DataWidget::PostCommand(int id)
{
    ::PostCommand(this, id);
}

bool DataWidget::AskYesNo(const std::string& text, const std::string& caption)
{
    // Any answer but Yes counts as no, closing the box included.
    return AppPrompts().MessageBox(this, text, caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// ---- painting

namespace {

// The free space the automatic layout keeps between the window's left edge
// and the widest axis label.
constexpr double kLabelGapPixels = 4;

// How far the last drawing of a 2D diagram's axes reached left of its box:
// the width its Y axes' labels and texts took there (page units); 0 before
// the first drawing.
double RoomLeftOfBox(const Diagram& d)
{
    if (d.Type() != DT_2D)
        return 0;
    // Starting at the box edge keeps the result from going negative. Rectangles without width are
    // passed over, as they hold nothing drawn. With the box at 100 and the widest label starting
    // at 62 the result is 38.
    double left = d.s.boxX;
    for (const DrawnAxis& axis : d.LastDrawing().axes)
        for (const DiagRect& r : {axis.line, axis.text})
            if (r.x1 > r.x0)
                left = std::min(left, r.x0);
    return d.s.boxX - left;
}

// Moves the box right so that room and the gap fit left of it, narrowing
// it by as much: every digit of a long label stays inside the window.
void MakeRoomLeftOfBox(Diagram& d, double room, double gap)
{
    // The missing space. With the box at 30, room 40 and gap 4 it is 14: the box moves to 44, and
    // a width of 300 becomes 286, so the right edge stays at 330.
    const double extra = room + gap - d.s.boxX;
    // Nothing moves without a measured label (first drawing, not 2D) or when the space is there
    // already. A shift of half the box width or more is refused too, so that huge labels can't
    // squeeze the plot away.
    if (room <= 0 || extra <= 0 || extra >= d.s.boxWidth / 2)
        return;
    d.SetPosition(d.s.boxX + extra, d.s.boxY);
    d.SetSize(d.s.boxWidth - extra, d.s.boxHeight, 0);
}

}  // namespace

void DataWidget::DrawPage()
{
    // Set below after a severe error; from then on each paint returns here and draws nothing while
    // the flag stands.
    if (drawingStopped)
        return;
    // Layout by hand switches the automatic one off. While the layout dialog is open, the
    // automatic layout runs only if it hasn't been done yet, so that it doesn't overwrite what is
    // being set in the dialog.
    const bool autoLayout = !(options & DPO_LayoutByHand) && (!Dialog(SDK_Layout) || !(options & DVO_AutoLayoutDone));
    // One screen pixel in page units: at a scale of 2 it is 0.5, and the gap of 4 pixels becomes 2
    // units. The lower bound of 1 prevents a division by zero.
    const double pixel = 1 / std::max(1.0, std::abs(Page().Mapping().ScaleX()));
    // Must be measured before AutoLayout moves the box: the label rectangles date from the last
    // drawing and only fit the box position used there.
    const double room = autoLayout ? RoomLeftOfBox(diagram) : 0;
    if (autoLayout) {
        Page().AutoLayout(diagram, 0, 255);
        MakeRoomLeftOfBox(diagram, room, kLabelGapPixels * pixel);
        options |= DVO_AutoLayoutDone;
        // Repeated with each automatic layout, so while DVO_AutoLegend is set a legend put
        // elsewhere returns here on the next such paint.
        if (options & DVO_AutoLegend)
            diagram.SetLegendPos(0.995, 0.995, 0x50);
    }
    // Cleared before drawing, so that the severity read afterwards comes from this paint and not
    // from an earlier one.
    diagram.error.Clear();
    DiagWindowWidget::DrawPage();
    // Labels wider than the room the layout left them (a first drawing, a
    // new range or font size) get it on the next drawing.
    if (autoLayout) {
        const double needed = RoomLeftOfBox(diagram);
        // The first test asks whether labels stick out of the window, the second whether they grew
        // since the layout measured them. First paint: room 0, labels 48, box at 30, so it paints
        // again; then room is 48, the box stands at 52 and it ends. Without the second test,
        // labels too wide for MakeRoomLeftOfBox would repaint forever.
        if (needed > diagram.s.boxX && needed > room + pixel / 2)
            update();
    }
    const int severity = diagram.error.Severity();
    // While a box is waiting or open, further paints may hit the same error; errorShown_ keeps
    // them from queuing one box each.
    if (severity <= 0 || errorShown_)
        return;
    // The box comes after the paint, never inside it.
    const std::string text = diagram.error.GetText();
    // Set now and not in the timer, so that paints arriving before or behind the box no longer
    // draw.
    if (severity > 2)
        drawingStopped = true;
    errorShown_ = true;
    // The text is captured as a copy because the next paint clears diagram.error. With this as
    // context, Qt drops the call if the widget is gone before it runs.
    QTimer::singleShot(0, this, [this, text, severity] {
        if (severity > 2)
            ErrorBoxCaption(this, text.c_str(), "Fehler: Datenanzeige gestoppt!");
        else
            AppPrompts().MessageBox(this, text, "Fehler bei der Datenanzeige:", MB_OK | MB_ICONWARNING);
        // Only after the box has closed, so a lasting warning can be shown again by a later paint
        // but never twice at once.
        errorShown_ = false;
    });
}

void DataWidget::DiagramChanged(DiagChange* change)
{
    core_.DiagramChanged(change);
    DiagPrnWidget::DiagramChanged(change);
}

// ---- mouse: zoom by rectangle

void DataWidget::EndMouseAction(uint32_t keys, int state)
{
    DiagPrnWidget::EndMouseAction(keys, state);
    // Only state 2 leads to a zoom or a section; with any other state the base class has already
    // done all there is to do.
    if (state != 2)
        return;
    MarkModified();
    // Tested before Shift, so Ctrl+Shift also opens the section dialog and leaves the zoom as it
    // is.
    if (keys & TK_Control) {
        SectionFromRectangle();
        return;
    }
    core_.ZoomToSelection((keys & TK_Shift) != 0);
    Invalidate(true);
}

void DataWidget::SectionFromRectangle()
{
    // X lower and upper first, then Y lower and upper. For a 2D diagram the Y pair stays 0, since
    // only the X range is asked for.
    double limits[4] = {0, 0, 0, 0};
    DiagWindow& w = core_.Printable().Window();
    const bool twoD = diagram.Type() == DT_2D;
    // A rectangle without extent on the axis would give an empty section, so no dialog opens. The
    // Y range below is held to the same rule.
    if (!w.SelectionToAxisRange(0, limits) || limits[0] == limits[1])
        return;
    if (!twoD && (!w.SelectionToAxisRange(1, limits + 2) || limits[2] == limits[3]))
        return;
    // 2D with one curve or none gives 1, 2D with three curves gives 2, and any other diagram type
    // gives 3 whatever its curve count.
    const int kind = twoD ? (diagram.CurveCount() < 2 ? 1 : 2) : 3;
    client_.OpenSectionDialog(core_, kind, Cut("Ausschnitt in " + Caption(), kMaxTitle), limits);
}

void DataWidget::CmSelectData(int, int, QObject*)
{
    (void)RunDisplaySelection(this, core_, client_.ViewPalette());
    // The keys return to the view the dialog was for.
    window()->activateWindow();
    setFocus();
}

void DataWidget::CmSetManager(int id, int, QObject*)
{
    const int32_t set = core_.FindMarkedCurveSet();
    // The item with the point's values (6680) opens page 3, the title lines (6676) page 0. Without
    // a marked curve's set neither does anything.
    if (set >= 0)
        client_.OpenSetManager(PackStart(set, id == 6680 ? 3 : 0));
}

// ---- context menu

QMenu* DataWidget::GetObjectMenu(QWidget* parent)
{
    QMenu* popup = BuildObjectPopup(parent, this);
    if (!popup)
        return nullptr;
    const std::string name = FromQ(popup->title());
    const int32_t set = core_.FindMarkedCurveSet();
    // The popup is recognised as a curve's by its visible title, here and again in
    // BuildContextMenu. Renaming that title would silently drop the curve items in both places.
    if (name.rfind("Kurve", 0) != 0 || set < 0)
        return popup;
    popup->addSeparator();
    AddCommandItem(popup, 7238, "K&urvenlinie", this);
    AddCommandItem(popup, 7239, "&Symbole", this);
    AddCommandItem(popup, 7240, "&Datenpunktbeschriftung", this);
    AddCommandItem(popup, 7241, "&Eigene Einstellungen", this);
    // The set's title in lines of at most 40 characters, at most 10 lines.
    core_.MoveTo(set);
    std::string title = core_.Current() ? core_.Current()->Title() : "";
    // Sets count from 0 but are shown from 1: set 0 without a title appears as "D1".
    if (title.empty())
        title = "D" + std::to_string(set + 1);
    // A title of 95 chars gives lines of 40, 40 and 15; whatever lies beyond 400 is left out. Each
    // line carries 6676, so a click on any of them opens the set manager.
    for (int line = 0; line < 10 && !title.empty(); ++line) {
        AddCommandItem(popup, 6676, Cut(title, 40), this);
        title = title.size() > 40 ? title.substr(40) : std::string();
    }
    AddCommandItem(popup, 6676, "... bearbeiten", this);
    return popup;
}

void DataWidget::InsertObjectMenu(QMenu* menu)
{
    // Right after 7204: the anchor 7203, one place further on.
    constexpr uint32_t kPlace = 0x100 | 1;
    // Takes out the popup of the previous opening and tells where the new one goes. This must come
    // before building the new one, or old popups would pile up in the frame menu.
    const int place = objectMenu_.Remove(menu, 7203, kPlace);
    // insertedMenu_ is a QPointer and turns null by itself if the menu was destroyed with its
    // parent, so a dead popup is never touched.
    if (insertedMenu_)
        insertedMenu_->deleteLater();
    if (place < 0)
        return;
    QMenu* popup = GetObjectMenu(menu);
    if (!popup)
        return;
    insertedMenu_ = popup;
    QObject::connect(popup, &QMenu::aboutToShow, popup, [this, popup] { RunMenuEnablers(popup, this); });
    InsertPopupMenu(objectMenu_, menu, place, popup, FromQ(popup->title()), kPlace);
}

QMenu* DataWidget::BuildContextMenu(QPoint at)
{
    auto* menu = new QMenu(this);
    BuildDataViewContextMenu(menu, this);
    if (QMenu* object = GetObjectMenu(menu)) {
        // Without a first item the pointer is null, and Qt then appends the popup instead of
        // inserting it.
        QAction* first = menu->actions().isEmpty() ? nullptr : menu->actions().first();
        menu->insertMenu(first, object);
        if (object->title().startsWith("Kurve")) {
            // Looked up by command id, so the new item lands directly before the copy item
            // wherever that stands; if there is none, it goes to the end.
            QAction* copy = nullptr;
            for (QAction* a : object->actions())
                if (ActionCommandId(a) == 6672)
                    copy = a;
            auto* asCurve = new QAction(QString::fromUtf8("K&opieren als Kurve"), object);
            BindCommand(asCurve, 7234, this);
            object->insertAction(copy, asCurve);
            std::string line, text;
            // Needs both a marked curve with a set and a point that PointLine finds at the click;
            // otherwise the item with the point's values is missing.
            if (core_.FindMarkedCurveSet() >= 0 && PointLine(DevPoint{at.x(), at.y()}, line, text)) {
                object->addSeparator();
                AddCommandItem(object, 6680, line, this);
            }
        }
    }
    // Every item of the view's commands, the marked object's among them,
    // shows the view's hint in the main window's status bar while it is
    // highlighted (a popup of its own keeps a status tip to itself).
    QList<QMenu*> menus = menu->findChildren<QMenu*>();
    // findChildren returns only the submenus, so the menu itself has to be added for its own items
    // to get hints.
    menus.prepend(menu);
    for (QMenu* sub : menus) {
        for (QAction* a : sub->actions())
            if (const char* hint = DataViewHint(ActionCommandId(a)); hint && a->statusTip().isEmpty())
                a->setStatusTip(QString::fromUtf8(hint));
        // Sent to the view, from where Qt passes a status tip up through the parents. An item
        // without a hint sends an empty tip, which clears the previous item's text.
        QObject::connect(sub, &QMenu::hovered, this, [this](QAction* a) {
            QStatusTipEvent tip(a->statusTip());
            QCoreApplication::sendEvent(this, &tip);
        });
    }
    // CeType sets its check mark by comparing with core_.typeCommand, so this has to be brought up
    // to date before the enablers run.
    core_.UpdateTypeCommand();
    RunMenuEnablers(menu, this);
    for (QMenu* sub : menu->findChildren<QMenu*>())
        RunMenuEnablers(sub, this);
    return menu;
}

void DataWidget::ShowContextMenu(QPoint at)
{
    QMenu* menu = BuildContextMenu(at);
    // popup returns at once while the menu is still open, so the menu has to delete itself on
    // closing. Callers of BuildContextMenu alone get a menu that lives until they or the view
    // delete it.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(mapToGlobal(at));
}

void DataWidget::contextMenuEvent(QContextMenuEvent* e)
{
    // A keyboard request opens the menu at the top left corner.
    ShowContextMenu(e->reason() == QContextMenuEvent::Keyboard ? QPoint(0, 0) : e->pos());
}

// ---- conversion

PlotWindow* DataWidget::ConvertToPlotWindow()
{
    PlotWindow* plot = client_.NewPlotWindow(Cut("Plot von " + ParentCaption(), kMaxTitle));
    if (!plot)
        return nullptr;
    Diagram* copy = CopyToPlot(plot, true);
    // The new window is returned even without a diagram in it, so a result other than null doesn't
    // prove that the copy worked.
    if (!copy)
        return plot;
    // Relies on the copy holding its curves in the view's order: curve i of the copy gets the
    // title of the set behind curve i here. The first curve without a set ends the renaming.
    for (int i = 0; Curve* c = copy->GetCurve(i); ++i) {
        const int32_t set = core_.SetOfCurve(i);
        if (set < 0)
            break;
        core_.MoveTo(set);
        const std::string title = core_.Current() ? core_.Current()->Title() : "";
        c->SetLegendText(title, 3);
        c->SetTexts(title);
    }
    copy->SetTextColor(-5);
    double x = 0.1, y = 0.9;
    uint16_t anchor = 0;
    // x, y and anchor are filled in for the copy when the view's legend position can be carried
    // over; otherwise the legend is switched on at a fixed place.
    if (core_.ConvertedLegendPos(*copy, x, y, anchor)) {
        copy->SetLegendPos(x, y, anchor);
    } else {
        copy->ShowLegend(1);
        copy->SetLegendPos(0.1, 0.9, 0);
    }
    plot->Invalidate(true);
    return plot;
}

// ---- clipboard and drops

void DataWidget::Paste(ClipboardPort& port)
{
    const int32_t format = GetPastableClipFormat(port);
    // A format the view refuses brings a message and changes nothing. What remains is either a
    // data set, shown through core_, or an object pasted into the diagram.
    if (const char* refusal = DataWindow::PasteRefusal(format)) {
        ErrorBox(this, refusal);
        return;
    }
    if (format != ClipStoreSet) {
        PasteIntoDiagram(port, true);
        return;
    }
    // The set object's head names the set.
    XtdClipbdFile stream(port, format);
    uint8_t head[44] = {};
    // The set number is the little-endian 32-bit value at offset 4 of the head. If the head can't
    // be read, -1 goes to PasteSet in its place.
    const int32_t n = stream.ReadStoreSetHead(0, head) ? -1 : GetI32LE(head + 4);
    if (const char* error = core_.PasteSet(n))
        ErrorBox(this, error);
}

void DataWidget::DropFiles(const std::vector<std::string>& files)
{
    core_.UpdateTypeCommand();
    FileDropRecord record{files};
    // Loading may take a while and open dialogs; until it is done the view takes no second drop.
    setAcceptDrops(false);
    // The record lies on this stack frame and is only lent, so the main window has to finish with
    // it before SendToMainWindow returns. Posting the message instead would leave it with a dead
    // record.
    const LentPayload<const FileDropRecord> lent(record);
    SendToMainWindow(this, UM_LOADDROPPEDFILES, lent.WordId(), 1, STM_CLIENT);
    setAcceptDrops(true);
    core_.ShowImportedSets();
}

void DataWidget::dragEnterEvent(QDragEnterEvent* e)
{
    // Any URL is let in here; dropEvent sorts out what names a file and ignores the drop if
    // nothing is left.
    if (e->mimeData()->hasUrls())
        e->acceptProposedAction();
}

void DataWidget::dropEvent(QDropEvent* e)
{
    const std::vector<std::string> files = DroppedFileNames(e->mimeData()->urls());
    if (files.empty())
        return;
    DropFiles(files);
    e->acceptProposedAction();
}

// ---- cursor

void DataWidget::ShowBusyCursor()
{
    setCursor(client_.Busy() ? Qt::WaitCursor : Qt::ArrowCursor);
}

void DataWidget::mouseMoveEvent(QMouseEvent* e)
{
    // The arrow first, unless a drag holds the mouse: the tracker may put
    // its own shape over it.
    if (e->buttons() == Qt::NoButton)
        ShowBusyCursor();
    DiagPrnWidget::mouseMoveEvent(e);
    // The base class may have set a shape of its own just now; while the client is busy the wait
    // cursor wins over it, during a drag too.
    if (client_.Busy())
        setCursor(Qt::WaitCursor);
}

void DataWidget::enterEvent(QEnterEvent* e)
{
    ShowBusyCursor();
    DiagPrnWidget::enterEvent(e);
}

intptr_t DataWidget::HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    if (msg != UM_DROPSETS)
        return DiagPrnWidget::HandleMessage(msg, wParam, lParam);
    // Code 0 is answered with 2 without looking at the record, and codes other than 0 and 1 with
    // 8. Code 1 answers 1 even if DropSets returned an error, which the user sees in a box.
    if (wParam == 0)
        return 2;
    if (wParam != 1)
        return 8;
    if (const auto* record = MessagePayload<const SetDragRecord>(lParam))
        if (const char* error = core_.DropSets(record->keys.Items()))
            ErrorBox(this, error);
    return 1;
}

// ---- handlers

void DataWidget::CmPaste(int, int, QObject*)
{
    QtClipboardPort port(this);
    Paste(port);
}

void DataWidget::CePaste(CommandEnabler& ce)
{
    QtClipboardPort port(this);
    const int32_t format = GetPastableClipFormat(port);
    // Whole plots and polynomials are ruled out for the view even where the diagram itself could
    // paste them.
    ce.Enable(format != ClipPlot && format != ClipPolynomial && CanPaste(port));
}

void DataWidget::CmConvert(int, int, QObject*)
{
    ConvertToPlotWindow();
    setFocus();
    // The frame closes once the command has ended.
    if (QWidget* frame = parentWidget())
        QTimer::singleShot(0, frame, [frame] { frame->close(); });
}

void DataWidget::CmType(int id, int, QObject*)
{
    core_.SetTypeCommand(id);
}

void DataWidget::CeType(CommandEnabler& ce)
{
    ce.SetCheck(core_.typeCommand == ce.id ? 1 : 0);
}

void DataWidget::CmLog(int id, int, QObject*)
{
    // 7211 to 7214 become axis 0 to 3; CeLog must count the same way, or the check marks would
    // stand at the wrong axis.
    ToggleLogAxis(id - 7211);
}

void DataWidget::CeLog(CommandEnabler& ce)
{
    const ItemState s = EnableLogAxis(ce.id - 7211);
    ce.Enable(s.enabled);
    ce.SetCheck(s.checked ? 1 : 0);
}

void DataWidget::CmFit(int, int, QObject*)
{
    FitAxes(true);
    Invalidate(true);
}

void DataWidget::CmExact(int, int, QObject*)
{
    ToggleExactLimits();
    Invalidate(true);
}

void DataWidget::CeExact(CommandEnabler& ce)
{
    ce.SetCheck(ExactLimitsChecked() ? 1 : 0);
}

void DataWidget::CmFixed(int, int, QObject*)
{
    ToggleFixedLimits();
}

void DataWidget::CeFixed(CommandEnabler& ce)
{
    ce.SetCheck(FixedLimitsChecked() ? 1 : 0);
}

void DataWidget::CmAutoLayout(int, int, QObject*)
{
    ToggleAutoLayout();
    Invalidate(true);
}

void DataWidget::CeAutoLayout(CommandEnabler& ce)
{
    ce.SetCheck(AutoLayoutChecked() ? 1 : 0);
}

void DataWidget::CmLegend(int, int, QObject*)
{
    core_.ToggleLegend();
}

void DataWidget::CeLegend(CommandEnabler& ce)
{
    // -1 only asks for the state here, whereas ConvertToPlotWindow passes 1 to switch the legend
    // on.
    ce.SetCheck(diagram.ShowLegend(-1) ? 1 : 0);
}

void DataWidget::CmTitle(int, int, QObject*)
{
    char title[DataWindow::kOwnTitleSize] = {};
    // Only a title the user gave is offered for editing; with an automatic one the dialog starts
    // empty.
    const std::string own = (options & DVO_OwnTitle) ? core_.OwnTitle() : std::string();
    // The buffer starts zeroed and its last byte is never written, so even a cut title stays
    // terminated.
    std::strncpy(title, own.c_str(), sizeof title - 1);
    auto dialog = CmntDialog::ForTitle(this, title, nullptr,
                                       "Titel für Datenansicht vorgeben (leer für automatische Titelerzeugung)");
    dialog->SetSkipButton(true, "&Automatischer Titel");
    const int result = dialog->Execute();
    // Skipping stores an empty title, which means automatic titles again, as does OK with an empty
    // field. Any other result leaves the title alone.
    if (result == IDOK)
        core_.SetTitle(title);
    else if (result == CommentDialogPort::kSkip)
        core_.SetTitle("");
}

void DataWidget::CeTitle(CommandEnabler& ce)
{
    ce.SetCheck((options & DVO_OwnTitle) ? 1 : 0);
}

void DataWidget::CmDialogs(int id, int, QObject*)
{
    switch (id) {
    case 7229: ShowLayoutDialog(true); return;
    case 7230: ShowAxisScalingDialog(true, 0, false); return;
    case 7231: ShowCurveStyleDialog(true, 0, 0); return;
    case 7232: ShowLegendDialog(true, -2); return;
    // Reached by 7233, the last id of the table's range.
    default: ShowPolynomDialog(true, 0); return;
    }
}

void DataWidget::CmResetPalette(int, int, QObject*)
{
    client_.ResetViewPalette();
}

void DataWidget::CeResetPalette(CommandEnabler& ce)
{
    ce.Enable(true);
}

void DataWidget::CmCurveStyle(int id, int, QObject*)
{
    // Indexed by id, 7238 to 7240. CeCurveStyle has its own copy of this list, and the two must
    // stay in the same order.
    static const uint32_t kBits[] = {PSW_Line, PSW_Symbols, PSW_DataLabels};
    core_.ToggleCurveStyle(kBits[id - 7238]);
}

void DataWidget::CeCurveStyle(CommandEnabler& ce)
{
    static const uint32_t kBits[] = {PSW_Line, PSW_Symbols, PSW_DataLabels};
    ce.Enable(core_.FindMarkedCurveSet() >= 0);
    ce.SetCheck(core_.CurveStyleChecked(kBits[ce.id - 7238]) ? 1 : 0);
}

void DataWidget::CmOwn(int, int, QObject*)
{
    core_.ToggleOwnSettings();
}

void DataWidget::CeOwn(CommandEnabler& ce)
{
    ce.SetCheck(core_.Own() ? 1 : 0);
}

void DataWidget::CmMarkedObject(int id, int, QObject*)
{
    if (id == 6671)
        EditMarked();
    else if (id == 7234)
        CopyMarkedWithMessage();
    else
        core_.DeleteMarked();
}

void DataWidget::CmCopy(int, int, QObject*)
{
    const DiagObjRef* marked = GetMarkedObject();
    if (!marked)
        return;
    // A curve stands for its data set, which goes to the clipboard as the
    // client copies sets; other objects are copied as the diagram copies them.
    if (marked->kind != DOK_Curve) {
        CopyMarkedWithMessage();
        return;
    }
    // A marked curve without a set ends in the same message as a failed copy.
    const int32_t set = core_.FindMarkedCurveSet();
    if (set < 0 || !client_.CopySetToClipboard(set))
        ErrorBox(this, "Fehler beim Kopieren des Datensatzes!");
}

void DataWidget::CmCut(int, int, QObject*)
{
    // What could not be copied stays.
    QtClipboardPort port(this);
    // Copies the object as the diagram does, a curve as a curve, whereas CmCopy puts a curve's
    // data set on the clipboard.
    if (const char* error = CopyMarkedObject(port)) {
        ErrorBox(this, error);
        return;
    }
    core_.DeleteMarked();
}

void DataWidget::CeMarked(CommandEnabler& ce)
{
    ce.Enable(GetMarkedObject() != nullptr);
}

void DataWidget::CmPrint(int, int, QObject*)
{
    // 1 prints the view itself, 2 makes a plot window of it and, unlike CmConvert, keeps the view
    // open. Any other answer does nothing.
    const int answer = AskPrintMode();
    if (answer == 1)
        Print();
    else if (answer == 2)
        ConvertToPlotWindow();
}

void DataWidget::CePrint(CommandEnabler& ce)
{
    // Also off once a severe error has stopped the drawing, since DrawPage would then leave the
    // page empty.
    ce.Enable(!drawingStopped && diagram.CurveCount() > 0);
}

void DataWidget::CmHelp(int, int, QObject*)
{
    ShowHelpTopic(this, GetMarkedObject() ? 7686 : 7685);
}

// ---- the client's window requests

void DataWidget::SetShownSets(const int32_t* list, int32_t count, int32_t code)
{
    core_.SetShownSets(list, count, code);
}

std::string DataWidget::Title() const
{
    // An own title comes first; otherwise the caption is taken from where SetCaption put it, the
    // frame or the view itself.
    if (!core_.OwnTitle().empty())
        return core_.OwnTitle();
    const QWidget* frame = parentWidget() ? parentWidget() : this;
    return frame->windowTitle().toStdString();
}

void DataWidget::SetTitle(const std::string& text)
{
    core_.SetTitle(text);
}

bool DataWidget::ShowsFlaggedSets(uint32_t bits) const
{
    // Exactly those sets: the flagged ones shown, no other shown.
    return const_cast<DataWindow&>(core_).ShowsFlaggedSets(bits, 2);
}
