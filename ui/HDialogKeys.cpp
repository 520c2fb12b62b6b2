// The dialog base's keyboard and sizing: Alt+digit row selection of the
// attached list, Alt hotkeys, Ctrl shortcuts passed on to the parent, F1 help,
// the resize table and anchored controls (see HDialog.h).
#include <QApplication>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QResizeEvent>
#include <algorithm>

#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "ui/ControlFuncs.h"
#include "ui/HDialog.h"
#include "ui/HListBox.h"

namespace {

// Key presses become dialog commands, and a new dialog size becomes new control geometry.
// PreProcessKey tries help, then Alt hotkeys, then the Alt keys of the attached list, then Ctrl
// shortcuts for the parent, and hands the result to HandleCommand. SelectListRow decodes the
// command numbers AltListCommand builds, so the two must agree on their range. On a resize,
// resizeEvent runs the one-time setup first, then shifts the table's controls by the change in
// size and places the anchored ones last.
int AltListCommand(int key)
{
    // Key 1 gives offset 0 and key 9 offset 8, so SelectListRow can use the offset as a zero-based
    // row; key 0 follows as the tenth.
    if (key >= Qt::Key_1 && key <= Qt::Key_9)
        return CM_ALTDIGIT_FIRST + (key - Qt::Key_1);
    if (key == Qt::Key_0)
        return CM_ALTDIGIT_FIRST + 9;
    if (key == Qt::Key_Minus)
        return CM_ALTMINUS;
    if (key == Qt::Key_Plus)
        return CM_ALTPLUS;
    return 0;
}

bool IsForwardedKey(int key)
{
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return true;
    // Ctrl+C, Ctrl+V and Ctrl+X are never forwarded, wherever the focus is.
    return key >= Qt::Key_A && key <= Qt::Key_Z && key != Qt::Key_C && key != Qt::Key_V &&
           key != Qt::Key_X;
}

int TopRowOf(const QAbstractItemView* view)
{
    // Probes one pixel inside the view's corner; an empty view has no row there and counts as row
    // 0.
    QModelIndex idx = view->indexAt(QPoint(1, 1));
    return idx.isValid() ? idx.row() : 0;
}

int RowCountOf(const QWidget* list)
{
    if (auto* cb = qobject_cast<const QComboBox*>(list))
        return cb->count();
    if (auto* lw = qobject_cast<const QListWidget*>(list))
        return lw->count();
    return 0;
}

} // namespace

bool IsTextFieldKey(const QKeyEvent& e)
{
    if (!e.matches(QKeySequence::SelectAll) && !e.matches(QKeySequence::Undo) && !e.matches(QKeySequence::Redo))
        return false;
    const QWidget* f = QApplication::focusWidget();
    if (!f)
        return false;
    // A combo box that is not editable has no text to select or undo, so its shortcut may go to
    // the parent.
    if (auto* cb = qobject_cast<const QComboBox*>(f))
        return cb->isEditable();
    return qobject_cast<const QLineEdit*>(f) || qobject_cast<const QAbstractSpinBox*>(f) ||
           qobject_cast<const QPlainTextEdit*>(f) || qobject_cast<const QTextEdit*>(f);
}

bool HDialog::PreProcessKey(QKeyEvent& e)
{
    int key = e.key();
    Qt::KeyboardModifiers mods = e.modifiers();
    bool ctrl = mods & Qt::ControlModifier;
    bool alt = mods & Qt::AltModifier;
    if (key == Qt::Key_F1) {
        if (ctrl)
            ContextHelpKey();
        else
            ShowDialogHelp();
        return true;
    }
    // Ctrl+Alt enters neither this branch nor the forwarding one, so AltGr characters on Windows
    // are still typed. Registered hotkeys come before the list keys: a dialog that registers a
    // digit takes it away from the list.
    if (alt && !ctrl) {
        auto it = hotkeys_.find(key);
        if (it != hotkeys_.end()) {
            HandleCommand(it->second, 1, nullptr);
            return true;
        }
        if (selectionList_) {
            if (int cmd = AltListCommand(key)) {
                HandleCommand(cmd, 1, nullptr);
                return true;
            }
        }
    }
    if (ctrl && !alt && !(mods & Qt::ShiftModifier) && parentWidget() && IsForwardedKey(key) &&
        PassesShortcut(e)) {
        // The key code travels inside the command number: Ctrl+A arrives as CM_FORWARD_BASE +
        // 0x41.
        HandleCommand(CM_FORWARD_BASE + key, 1, nullptr);
        return true;
    }
    return false;
}

bool HDialog::PassesShortcut(const QKeyEvent& e) const
{
    // While a modal dialog waits, nothing may change the window behind it or
    // open a dialog over it; the key stays here.
    if (windowModality() != Qt::NonModal)
        return false;
    return !IsTextFieldKey(e);
}

void HDialog::ForwardKey(int key, Qt::KeyboardModifiers mods)
{
    // Only Ctrl shortcuts are forwarded; the parent sees them as such, so its
    // own Ctrl shortcut runs rather than a plain letter. A modal dialog
    // forwards nothing.
    if (windowModality() != Qt::NonModal)
        return;
    // postEvent takes ownership of the event, which must therefore be on the heap and is not
    // deleted here; the parent sees it later, from the event loop.
    if (QWidget* p = parentWidget())
        QCoreApplication::postEvent(p, new QKeyEvent(QEvent::KeyPress, key, mods));
}

void HDialog::SetSelectionList(QWidget* list, bool createButtons)
{
    // Alt+digit keys are read directly from the key presses, so no hidden
    // mnemonic buttons are needed whatever createButtons asks.
    (void)createButtons;
    // Null detaches the list and so turns off the Alt digit, minus and plus keys.
    selectionList_ = list;
}

void HDialog::SetAltDigitLabel(int ctrlId)
{
    if (!selectionList_)
        return;
    int n = RowCountOf(selectionList_);
    std::string text;
    if (n > 1) {
        static const std::string legend = "&1 &2 &3 &4 &5 &6 &7 &8 &9 &0";
        // Each key takes three characters with its blank, less the last blank: 3 rows give 8
        // characters, "&1 &2 &3", then " &+". From 10 rows on the whole legend is used. With one
        // row or none the label is emptied.
        text = legend.substr(0, std::min<size_t>(legend.size(), static_cast<size_t>(3 * n - 1))) + " &+";
    }
    if (QWidget* w = Item(ctrlId))
        SetCtrlText(w, text);
}

int HDialog::AddHotkeys(const std::string& chars)
{
    int first = nextHotkeyId_;
    // Upper case matches Qt's key codes for letters. Each character uses up an id, even a repeated
    // one, whose later id replaces the earlier, so the character at position i has id first + i.
    for (QChar ch : ToQ(chars))
        hotkeys_[ch.toUpper().unicode()] = nextHotkeyId_++;
    return first;
}

void HDialog::SelectListRow(int command)
{
    QWidget* list = selectionList_;
    if (!list)
        return;
    int k = 0, step = 0;
    // Relies on CM_ALTMINUS lying above the ten digit commands.
    if (command >= CM_ALTDIGIT_FIRST && command < CM_ALTMINUS)
        k = command - CM_ALTDIGIT_FIRST;
    else if (command == CM_ALTMINUS)
        step = -1;
    else if (command == CM_ALTPLUS)
        step = 1;
    else
        return;

    int code = LBN_SELCHANGE;
    int target;
    if (auto* cb = qobject_cast<QComboBox*>(list)) {
        if (step == 0) {
            bool dropped = cb->view() && cb->view()->isVisible();
            // On a closed combo box digits count from the first entry; on an open one they count
            // from the top visible row, as in a list box.
            if (!dropped) {
                target = k;
                code = CBN_SELENDOK;
            } else {
                target = TopRowOf(cb->view()) + k;
            }
        } else {
            int start = cb->currentIndex();
            // With nothing selected, -step + step gives row 0 for either key. Minus on row 0 stays
            // there through the max.
            target = std::max(0, (start < 0 ? -step : start) + step);
        }
        if (target >= cb->count())
            return;
        cb->setCurrentIndex(target);
    } else if (auto* lw = qobject_cast<QListWidget*>(list)) {
        bool multi = IsMultiSelectList(lw);
        if (step == 0) {
            target = TopRowOf(lw) + k;
        } else {
            int start = -1;
            if (multi) {
                // selectedRows has no promised order, so the minimum finds the topmost selected
                // row to step from.
                for (const QModelIndex& idx : lw->selectionModel()->selectedRows())
                    start = start < 0 ? idx.row() : std::min(start, idx.row());
            } else {
                start = lw->currentRow();
            }
            target = std::max(0, (start < 0 ? -step : start) + step);
        }
        if (target >= lw->count())
            return;
        // Selecting a row in a multi-selection list only adds to it, so the old selection must go
        // first unless Ctrl is held.
        if (multi && !(QApplication::keyboardModifiers() & Qt::ControlModifier))
            lw->clearSelection();
        // HListBox has no Q_OBJECT macro, so qobject_cast cannot recognize it.
        if (auto* hl = dynamic_cast<HListBox*>(lw))
            hl->SetSel(target);
        else if (multi)
            lw->item(target)->setSelected(true);
        else
            lw->setCurrentRow(target);
    } else {
        return;
    }
    // Reports the choice under the list's own control id. This also happens when the row was
    // already current, but not when the target lies past the end.
    HandleCommand(CtrlId(list), code, list);
}

void HDialog::SetCtrlLayout(int id, int xMode, int yMode, int wMode, int hMode)
{
    if (QWidget* w = Item(id))
        SetChildLayout(w, xMode, yMode, wMode, hMode);
}

void HDialog::SetChildLayout(QWidget* child, int xMode, int yMode, int wMode, int hMode)
{
    // The anchor starts from the child's geometry and the dialog's size at this moment, so both
    // must be settled before the call. A second call for the same child replaces its anchor.
    ChildAnchor anchor(child->geometry(), width(), height(), xMode, yMode, wMode, hMode);
    for (auto& [w, a] : anchors_)
        if (w == child) {
            a = anchor;
            return;
        }
    anchors_.emplace_back(child, anchor);
}

void HDialog::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    QSize s = e->size();
    if (s.width() <= 0 || s.height() <= 0)
        return;
    if (!layoutDone_) {
        // The first size is the smallest the user may make the dialog.
        minTrack_ = s;
        setMinimumSize(s);
        // Runs once, at the first non-empty size, and before Relayout and the anchors, so that
        // what it sets up already applies to this size.
        SetupLayout();
        layoutDone_ = true;
        update();
    }
    Relayout(s);
    // Anchors get the full new size, whereas the table works with differences.
    for (auto& [w, a] : anchors_)
        if (w)
            w->setGeometry(a.Apply(s.width(), s.height()));
}

void HDialog::Relayout(const QSize& size)
{
    if (!layoutTable_ || !remembered_.isValid())
        return;
    int dx = size.width() - remembered_.width();
    int dy = size.height() - remembered_.height();
    const LayoutEntry* row = layoutTable_;
    // A first row without flags holds no control but a minimum size, width in the high 16 bits and
    // height in the low: 0x012C00C8 means 300 by 200. Below it, that direction is left as it is.
    if (row->ctrlId != 0 && row->flags == 0) {
        if (size.width() < static_cast<int>(row->ctrlId >> 16))
            dx = 0;
        if (size.height() < static_cast<int>(row->ctrlId & 0xFFFF))
            dy = 0;
    }
    if (dx != 0 || dy != 0) {
        // Only the applied part is added, so remembered_ stays the size the controls are laid out
        // for and the next difference starts from there.
        remembered_ += QSize(dx, dy);
        for (; row->ctrlId != 0; ++row) {
            if (row->flags == 0)
                continue;
            if (QWidget* w = Item(static_cast<int>(row->ctrlId)))
                w->setGeometry(ApplyLayoutFlags(w->geometry(), row->flags, dx, dy));
        }
    }
    update();
}
