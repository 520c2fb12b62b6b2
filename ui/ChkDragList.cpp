// The checked drag list (see ChkDragList.h): its row painting, checks and the
// special row, keys and commands.
#include "ui/ChkDragList.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "ui/DragListData.h"

namespace {

// Paints and operates a list whose rows carry a check bit and a special bit in their item data.
// The delegate draws each row from these bits, while mouse, keys and commands lead to the same
// methods for marking, choosing the special row and deleting. A command goes to the model first,
// and the list acts on it only when the model has not handled it. Changes set changed_, and with
// an immediate model they are also reported at once.
struct CommandText {
    int id;
    const char* text;
};

// The part after the tab names the key or mouse action for the same command, so it has to agree
// with keyPressEvent and the double-click connection.
const CommandText kCommandTexts[] = {
    {CM_DL_SPECIAL, "Bild als Master &wählen\tDoppelklick"},
    {CM_DL_MARK, "Eintrag &markieren/demarkieren\tLeerzeichen"},
    {CM_DL_MARKALL, "Alle Einträge markieren"},
    {CM_DL_INVERT, "Auswahl &umkehren"},
    {CM_DL_CLEARALL, "Alle Einträge abschalten"},
    {CM_DL_DELETE, "Eintrag l&öschen\tDel"},
    {CM_DL_DELETE_TO_BIN, "Eintrag löschen, Bilddatei in den Papierkorb\tStrg+Del"},
    {CM_DL_DELETE_FILE, "Eintrag und Bilddatei löschen\tStrg+Shift+Del"},
    {CM_DL_REMOVE_UNMARKED, "&Nicht markierte Einträge entfernen"},
    {CM_DL_REMOVE_ALL, "Alle Einträge entfernen"},
    {CM_DL_PREVIEW, "&Vorschau"},
    {CM_DL_EDIT, "Eintrag &bearbeiten"},
};

// The special row's colours (not selected, selected).
const QColor kSpecialBack(0xC0, 0xC0, 0xC0), kSpecialText(0x5C, 0x00, 0x5C);
const QColor kSpecialBackSel(0x5C, 0x00, 0x5C), kSpecialTextSel(0x00, 0xFF, 0x00);
// Shared by painting, size hint and the check area's hit test, which must agree on where the box
// lies.
constexpr int kBorder = 1;

// Paints a row: background by state and special bit, the check box with its
// tick, then the text with tabs expanded.
class ChkRowDelegate : public QStyledItemDelegate {
public:
    explicit ChkRowDelegate(ChkDragList* list) : QStyledItemDelegate(list), list_(list) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int data = index.data(Qt::UserRole).toInt();
        const bool selected = option.state & QStyle::State_Selected;
        QColor back, text;
        // The special colours replace the palette's, so a special row looks the same under any
        // palette.
        if (data & DLR_SPECIAL) {
            back = selected ? kSpecialBackSel : kSpecialBack;
            text = selected ? kSpecialTextSel : kSpecialText;
        } else {
            const QPalette& pal = option.palette;
            back = selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base);
            text = selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text);
        }
        const QRect r = option.rect;
        p->save();
        p->fillRect(r, back);
        int x = r.left() + kBorder;
        const int w = list_->CheckWidth();
        if (w >= 1) {
            // The box is centred in the row: with a row of 16 pixels and a box of 12 it starts 2
            // pixels down.
            const QRect box(r.left() + 2 * kBorder, r.top() + (r.height() - w) / 2, w, w);
            p->setPen(QPen(text, 1));
            p->setBrush(Qt::NoBrush);
            // A one-pixel pen draws the right and bottom edges one pixel outside the rectangle,
            // hence the smaller size.
            p->drawRect(box.adjusted(0, 0, -1, -1));
            if (data & DLR_CHECKED) {
                const QRect in = box.adjusted(1, 1, -1, -1);
                const int mid = in.top() + in.height() / 2;
                // The last point repeats the first, and the two neighbouring points at the bottom
                // give the tick its thickness. In a box of 12 it runs from (2, 6) down to (4, 8)
                // and up to (9, 2), counted from the box's corner.
                const QPoint tick[] = {{in.left() + 1, mid},
                                       {in.left() + in.width() / 3, in.bottom() - 2},
                                       {in.right() - 1, in.top() + 1},
                                       {in.left() + in.width() / 3 + 1, in.bottom() - 2},
                                       {in.left() + 1, mid}};
                p->setBrush(text);
                p->drawPolygon(tick, 5);
            }
            // With a box of 12 the text starts at 16, two pixels after the box ends.
            x = r.left() + w + 4 * kBorder;
        }
        p->setPen(text);
        const QString s = index.data(Qt::DisplayRole).toString();
        p->drawText(QRect(x, r.top(), r.right() - x, r.height()), Qt::AlignVCenter | Qt::TextExpandTabs, s);
        if ((option.state & QStyle::State_HasFocus) && index.isValid()) {
            p->setPen(QPen(text, 1, Qt::DotLine));
            p->setBrush(Qt::NoBrush);
            p->drawRect(r.adjusted(0, 0, -1, -1));
        }
        p->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QFontMetrics fm(option.font);
        const QString s = index.data(Qt::DisplayRole).toString();
        const int w = list_->CheckWidth();
        // The row is drawn with its tabs expanded: measured the same way.
        const int text = fm.size(Qt::TextExpandTabs, s).width();
        // The last part is the same text offset that paint uses. A text of 100 pixels with a box
        // of 12 gives 100 + 42 + 16 = 158.
        return QSize(text + 42 + (w >= 1 ? w + 4 * kBorder : kBorder), fm.height());
    }

private:
    ChkDragList* list_;
};

} // namespace

// Returns null for an id that has no text in the table.
const char* DragListCommandText(int id)
{
    for (const CommandText& c : kCommandTexts)
        if (c.id == id)
            return c.text;
    return nullptr;
}

ChkDragList::ChkDragList(QWidget* parent, int ctrlId, uint32_t flags, DragListData* model)
    : HDragList(parent, ctrlId, model)
{
    // Without a model all flags are off, so the list shows no check boxes.
    flags_ = model ? flags : 0;
    // The view does not take ownership of a delegate; the list deletes it as its parent.
    setItemDelegate(new ChkRowDelegate(this));
    connect(this, &QListWidget::itemDoubleClicked, this, [this] { ToggleSpecial(currentRow()); });
    connect(this, &QListWidget::currentRowChanged, this, [this] { PreviewSelection(false); });
}

int ChkDragList::CheckWidth() const
{
    if (!(flags_ & DLF_CHECKBOXES))
        return 0;
    const int h = fontMetrics().height();
    // Three quarters of the font height, rounded up: 16 gives 12 and 17 gives 13. The 0 above
    // tells callers that there are no boxes.
    return h - h / 4;
}

bool ChkDragList::IsOnCheckArea(QPoint point) const
{
    const int w = CheckWidth();
    // The margin left of the box counts as part of it: for a width of 12, x from 0 to 13 hits.
    // Only x is tested, so the caller must know the row.
    return w >= 1 && point.x() < 2 * kBorder + w;
}

int ChkDragList::AddString(const std::string& text) { return AddStringData(text, DLR_CHECKED); }

int ChkDragList::InsertString(const std::string& text, int index)
{
    return InsertStringData(text, index, DLR_CHECKED);
}

int ChkDragList::AddStringData(const std::string& text, int data)
{
    return InsertStringData(text, -1, data);
}

int ChkDragList::InsertStringData(const std::string& text, int index, int data)
{
    // Any index outside the list appends, which is how AddStringData uses -1. The row really used
    // is returned.
    if (index < 0 || index > count())
        index = count();
    auto* it = new QListWidgetItem(ToQ(text));
    it->setData(Qt::UserRole, data);
    insertItem(index, it);
    return index;
}

// With a text the row is replaced and data is stored as given. With a null text only the data
// changes, and -1 then leaves the row as it is. False means that there is no such row.
bool ChkDragList::SetItem(const char* text, int index, int data)
{
    if (index < 0 || index >= count())
        return false;
    if (text) {
        // Noted before the item is taken out, because removing the current row moves the selection
        // to another one.
        const bool current = currentRow() == index;
        // takeItem hands the item over to the caller, so it must be deleted here.
        delete takeItem(index);
        InsertStringData(text, index, data);
        if (current)
            setCurrentRow(index);
    } else if (data != -1) {
        SetRowData(index, data);
        RedrawRow(index);
    }
    return true;
}

void ChkDragList::RedrawRow(int row)
{
    if (QListWidgetItem* it = item(row))
        viewport()->update(visualItemRect(it));
}

void ChkDragList::ToggleMark(int row)
{
    if (row < 0 || row >= count())
        return;
    const int data = RowData(row);
    if (data & DLR_CHECKED) {
        // With this flag a checked row cannot be unchecked by toggling; SetMarks does not look at
        // the flag.
        if (flags_ & DLF_CHECK_FIXED)
            return;
    } else if (flags_ & DLF_ONE_CHECKED) {
        // The row is known to be unchecked here, so clearing every row and then flipping this one
        // leaves exactly one check.
        for (int r = 0; r < count(); ++r)
            SetRowData(r, RowData(r) & ~DLR_CHECKED);
        viewport()->update();
    }
    SetRowData(row, RowData(row) ^ DLR_CHECKED);
    changed_ = true;
    RedrawRow(row);
    NotifyIfImmediate();
}

// Mode 0 clears, 1 sets and any other value inverts; a negative row means all rows. The model is
// not notified here, so HandleCommand does that afterwards.
void ChkDragList::SetMarks(int row, int mode)
{
    auto apply = [this, mode](int r) {
        const int d = RowData(r);
        SetRowData(r, mode == 0 ? d & ~DLR_CHECKED : mode == 1 ? d | DLR_CHECKED : d ^ DLR_CHECKED);
    };
    if (row < 0) {
        for (int r = 0; r < count(); ++r)
            apply(r);
        viewport()->update();
    } else if (row < count()) {
        apply(row);
        RedrawRow(row);
    }
    changed_ = true;
}

// Returns the row, -1 when there is no such row, or -2 when the flags forbid the change: a fixed
// special row cannot be given up, and an unchecked row may be barred from becoming special.
int ChkDragList::ToggleSpecial(int row)
{
    if (row < 0 || row >= count())
        return -1;
    const int data = RowData(row);
    if ((data & DLR_SPECIAL) && (flags_ & DLF_SPECIAL_FIXED))
        return -2;
    if (!(data & DLR_CHECKED) && (flags_ & DLF_SPECIAL_CHECKED))
        return -2;
    // Clears the others only when this row is about to become special; the flip below then sets
    // its bit alone.
    if ((flags_ & DLF_ONE_SPECIAL) && !(data & DLR_SPECIAL)) {
        for (int r = 0; r < count(); ++r)
            SetRowData(r, RowData(r) & ~DLR_SPECIAL);
        viewport()->update();
    }
    SetRowData(row, RowData(row) ^ DLR_SPECIAL);
    changed_ = true;
    if (model_ && (model_->flags & DragListData::Immediate)) {
        // The model hears of the change before the list is refilled from it, and the row is made
        // current again afterwards.
        model_->Notify(this);
        Refill();
    } else {
        RedrawRow(row);
    }
    setCurrentRow(row);
    return row;
}

void ChkDragList::Dropped(int row, QPoint point, bool overList)
{
    // A drop on the row where the drag began is treated as a plain click: it toggles the mark if
    // it hit the check area and moves nothing. Lists without boxes leave this case to the base
    // class.
    if (CheckWidth() >= 1 && overList && row >= 0 && row == source_) {
        SetMark(-1);
        if (IsOnCheckArea(point))
            ToggleMark(row);
        source_ = -1;
        return;
    }
    HDragList::Dropped(row, point, overList);
}

void ChkDragList::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Escape:
        // Escape is used up only while a drag or a drop mark is active; otherwise the base class
        // gets it.
        if (mark_ >= 0 || dragging_) {
            CancelDrag();
            return;
        }
        break;
    case Qt::Key_Space:
        ToggleMark(currentRow());
        return;
    case Qt::Key_Delete: {
        const auto mods = e->modifiers();
        // The modifiers add up to the delete mode: none 0, Ctrl 1, Shift 2, both 3. The delete
        // commands in HandleCommand pass the same 0, 1 and 3.
        DeleteItem(((mods & Qt::ControlModifier) ? 1 : 0) + ((mods & Qt::ShiftModifier) ? 2 : 0), currentRow());
        return;
    }
    default:
        break;
    }
    HDragList::keyPressEvent(e);
}

void ChkDragList::HandleCommand(int id, int code, QObject* sender)
{
    if (model_) {
        CommandAnswer a = model_->Command(*this, id);
        if (a == CommandAnswer::HandledRefill) {
            Refill();
            return;
        }
        if (a == CommandAnswer::Handled)
            return;
    }
    // Read only after the model has declined the command, so it is the row current at that moment.
    const int row = CurrentRow();
    switch (id) {
    case CM_DL_SPECIAL:
        ToggleSpecial(row);
        return;
    case CM_DL_MARK:
        ToggleMark(row);
        return;
    case CM_DL_MARKALL:
    case CM_DL_INVERT:
    case CM_DL_CLEARALL:
        SetMarks(-1, id == CM_DL_MARKALL ? 1 : id == CM_DL_CLEARALL ? 0 : 2);
        NotifyIfImmediate();
        return;
    case CM_DL_DELETE:
        DeleteItem(0, row);
        return;
    case CM_DL_DELETE_TO_BIN:
        DeleteItem(1, row);
        return;
    case CM_DL_DELETE_FILE:
        DeleteItem(3, row);
        return;
    case CM_DL_REMOVE_UNMARKED:
    case CM_DL_REMOVE_ALL:
        // -1 stands for all rows and -2 for the unmarked ones.
        RemoveItem(id == CM_DL_REMOVE_ALL ? -1 : -2);
        NotifyIfImmediate();
        return;
    case CM_DL_NOTHING:
        return;
    case CM_DL_PREVIEW:
        flags_ ^= DLF_NO_PREVIEW;
        return;
    case CM_DL_EDIT:
        if (row >= 0 && row < count()) {
            changed_ = true;
            // Writing back the row's own data changes nothing but gets the row repainted. The list
            // is refilled only if EditRow returns true.
            SetItem(nullptr, row, RowData(row));
            if (model_ && model_->EditRow(*this, row))
                Refill();
        }
        return;
    case CM_DL_HELP:
        // Help is left to the parent, which receives this list's control id.
        SendMessageTo(parentWidget(), WM_HELP, static_cast<uintptr_t>(CtrlId(this)), 0);
        return;
    default:
        HDragList::HandleCommand(id, code, sender);
    }
}

void ChkDragList::EnableCommand(CommandEnabler& ce)
{
    const int row = CurrentRow();
    if (ce.id >= CM_DL_VIEW_FIRST && ce.id <= CM_DL_VIEW_LAST) {
        // The view commands map in order to consecutive model flags from 0x10 on, so the third one
        // tests 0x40. Without a model none is checked.
        ce.SetCheck(model_ && (model_->flags & (0x10u << (ce.id - CM_DL_VIEW_FIRST))));
        return;
    }
    switch (ce.id) {
    case CM_DL_PREVIEW:
        // The flag is negative, so the item is checked while the flag is off.
        ce.SetCheck(!(flags_ & DLF_NO_PREVIEW));
        return;
    case CM_DL_DELETE:
        // The delete this runs asks for both flags (see DeleteItem), so the
        // item is open only when it can act.
        ce.Enable((flags_ & DLF_DELETE) && (flags_ & DLF_DELETE_FILE) && CanRemove(row));
        return;
    case CM_DL_DELETE_TO_BIN:
    case CM_DL_DELETE_FILE:
        ce.Enable((flags_ & DLF_DELETE_FILE) && CanRemove(row));
        return;
    default:
        return;
    }
}
