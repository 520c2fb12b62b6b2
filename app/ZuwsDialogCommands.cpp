// The data-set manager's commands (see ZuwsDialog.h): its buttons, menus
// and keys, each calling the client's operation on the selected set, the
// current set or the second set.
#include "app/ZuwsDialog.h"

#include <QApplication>
#include <QKeyEvent>

#include "app/ClientCommands.h"
#include "app/ClientMathCommands.h"
#include "app/ClientSetDialogs.h"
#include "app/ClientSetList.h"
#include "app/MainMenu.h"
#include "app/Quelmo.h"
#include "app/WindowPasteHost.h"
#include "data/DataSetStore.h"
#include "data/PlotSelection.h"
#include "data/QuelmoData.h"
#include "data/SetClipboard.h"
#include "data/SetCommandRules.h"
#include "data/SetManagerRules.h"
#include "platform/Commands.h"
#include "platform/MessagePayload.h"
#include "platform/QtClipboardPort.h"
#include "platform/WinDefs.h"
#include "plotwin/DataFrame.h"
#include "plotwin/PlotFrame.h"
#include "shell/DMDIChild.h"
#include "shell/PrivateMessages.h"
#include "ui/DListBox.h"
#include "ui/DialogMessages.h"
#include "ui/MessageBoxes.h"
#include "ui/RadioGroup.h"
#include "ui/grid/DSetGrid.h"
#include "ui/grid/GridMessages.h"

using namespace ZuwsIds;

namespace {

// The keys the manager hands to the client, as the main window's keys.
bool IsOwnerKey(int key)
{
    const int C = Qt::CTRL, S = Qt::SHIFT, A = Qt::ALT;
    // Each entry is a key with its exact modifiers: Ctrl+O matches, Ctrl+Shift+O does not. A key
    // added here does nothing unless MainAccelerators() has the same combination, because
    // PreProcessKey looks the command up there.
    const int keys[] = {C | Qt::Key_O, C | Qt::Key_S, C | Qt::Key_B, C | S | Qt::Key_F, C | S | Qt::Key_E,
                        C | Qt::Key_J, C | S | Qt::Key_T, C | S | Qt::Key_I, A | Qt::Key_P};
    for (int k : keys)
        if (k == key)
            return true;
    // The digit key codes follow one another and leave the modifier bits free, so Ctrl+0 to Ctrl+9
    // can be formed by OR-ing Ctrl onto the counter.
    for (int digit = Qt::Key_0; digit <= Qt::Key_9; ++digit)
        if (key == (C | digit))
            return true;
    return false;
}

}  // namespace

// ---- commands

intptr_t ZuwsDialog::HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    // Id 0 is the message that RequestRefresh posts to the dialog itself, so the refresh runs
    // after the notices that asked for it have returned.
    if (msg == WM_TIMER && wParam == 0) {
        OnRefreshTimer();
        return 1000;
    }
    if (msg == UM_DROPSETS)
        return DropSets(wParam, lParam);
    // The grid's right click opens its own context menu.
    if (msg == UM_GRIDCONTEXTMENU) {
        if (const QPoint* screen = MessagePayload<const QPoint>(lParam))
            grid_->ShowContextMenu(*screen, nullptr);
        return 1000;
    }
    // The grid's first stored cell: the set's windows show it again.
    if (msg == UM_GRIDMODIFIED) {
        if (wParam != 0 && lParam != 0 && Current())
            client_.Sets().ShowSet(current_, true);
        return 1000;
    }
    return HDialog::HandleMessage(msg, wParam, lParam);
}

void ZuwsDialog::HandleTimer(int id)
{
    // The activation timer works as a one-shot: it is stopped before the client is told, otherwise
    // the message would be posted again every 100 ms.
    if (id != kActivationTimer) {
        HDialog::HandleTimer(id);
        return;
    }
    KillTimer(kActivationTimer);
    PostMessageTo(&client_, UM_CLIENTFOCUS, 1, 0);
}

void ZuwsDialog::changeEvent(QEvent* e)
{
    HDialog::changeEvent(e);
    if (e->type() == QEvent::ActivationChange) {
        if (isActiveWindow() && client_.ActiveChild())
            SetTimer(kActivationTimer, kActivationDelay);
        return;
    }
    if (e->type() != QEvent::WindowStateChange)
        return;
    // Neither state is kept. The bit is taken out again and the request turned into folding or
    // unfolding; the state change this causes comes back here with the bit gone.
    const Qt::WindowStates state = windowState();
    if (state & Qt::WindowMinimized) {
        setWindowState(state & ~Qt::WindowMinimized);
        if (Page() != 5)
            SelectPage(5);
    } else if (state & Qt::WindowMaximized) {
        setWindowState(state & ~Qt::WindowMaximized);
        // Maximize on an unfolded dialog returns it to the size it had when last closed. Before
        // the first closing remembered_ is invalid and the size stays as it is.
        if (Folded())
            Unfold();
        else if (remembered_.isValid())
            resize(remembered_);
    }
}

bool ZuwsDialog::PreProcessKey(QKeyEvent& event)
{
    if (event.type() != QEvent::KeyPress)
        return HDialog::PreProcessKey(event);
    // Without the keypad bit, Ctrl with a digit of the numeric keypad equals the combination that
    // IsOwnerKey compares with.
    const int key = event.keyCombination().toCombined() & ~int(Qt::KeypadModifier);
    const int C = Qt::CTRL, S = Qt::SHIFT;
    int id = 0;
    // These keys are tested before the client's keys and the base class. Ctrl+A is left alone in a
    // text field, where it has to select the text.
    if (key == Qt::Key_Escape)
        id = kEsc;
    else if (key == (C | S | Qt::Key_D))
        id = kShowData;
    else if (key == (C | S | Qt::Key_P))
        id = kShowPlot;
    else if (key == (C | S | Qt::Key_G))
        id = kShowInput;
    else if (key == (C | Qt::Key_A) && !IsTextFieldKey(event))
        id = kCtrlA;
    // The key runs as a button click through HandleCommand, so key and button share one path and
    // the same checks.
    if (id) {
        HandleCommand(id, BN_CLICKED, nullptr);
        return true;
    }
    if (IsOwnerKey(key) && PassesShortcut(event))
        for (const Accelerator& a : MainAccelerators())
            if (a.key == key) {
                // Goes straight to the client and not through this dialog's HandleCommand. A key
                // without an entry in the table falls through to the base class.
                client_.HandleCommand(a.command, 0, nullptr);
                return true;
            }
    return HDialog::PreProcessKey(event);
}

// The selected set, the set it is drawn on and the second set of the
// transfer page, as a command finds them before it acts.
struct ZuwsDialog::CommandSets {
    int32_t selected;
    QuelmoData* set;
    int32_t second;
};

void ZuwsDialog::HandleCommand(int id, int code, QObject* sender)
{
    // Selection and second set are read once, before any step runs, because a step may refill the
    // lists. The steps are tried in order and the first that returns true ends the search; an id
    // that none takes goes to the base class.
    const int32_t selected = list_->GetSelKey();
    const CommandSets sets{selected, Set(selected), SecondSet()};
    if (RunMathOnSecondSet(id, sets.second) || FollowListNotice(id, code, sets) || RunClipboardCommand(id, sets)
        || ShowSelectedSet(id, sets) || EditSetList(id, sets) || EditCurrentSet(id, code) || RunTransfer(id))
        return;
    HDialog::HandleCommand(id, code, sender);
}

bool ZuwsDialog::RunMathOnSecondSet(int id, int32_t second)
{
    // Without a second set the command is still reported as taken, so it does not travel on to the
    // base class. The filter range below behaves the same way.
    if (id >= CM_MATH_FIRST && id <= CM_MATH_LAST) {
        if (second >= 0)
            ClientMathCommands(client_, client_).MathCommand(id, second);
        return true;
    }
    if (id >= 7131 && id <= 7157) {
        if (second >= 0)
            ClientMathCommands(client_, client_).FilterCommand(id, second);
        return true;
    }
    return false;
}

bool ZuwsDialog::FollowListNotice(int id, int code, const CommandSets& sets)
{
    DataSetStore& store = client_.Sets();
    const int32_t selected = sets.selected, second = sets.second;
    switch (id) {
    case kSetList:
        // While the dialog fills or selects in the list itself, its notices are swallowed.
        // Otherwise ShowSet, which changes the selection, would be entered again from its own
        // work.
        if (showing_)
            return true;
        // A new selection is shown by way of -1, which makes ShowSet read the list and ask about
        // unapplied entries first. Code 2 makes the selected set the active one.
        if (code == LBN_SELCHANGE)
            ShowSet(-1, false);
        else if (code == 2 && selected >= 0)
            store.SelectActiveSet(static_cast<unsigned>(selected));
        return true;
    case kSecondList:
        if (showing_)
            return true;
        if (code == LBN_SELCHANGE)
            UpdateTransfers();
        else if (code == 2 && second >= 0)
            store.SelectActiveSet(static_cast<unsigned>(second));
        return true;
    default:
        return false;
    }
}

bool ZuwsDialog::RunClipboardCommand(int id, const CommandSets& sets)
{
    DataSetStore& store = client_.Sets();
    const int32_t selected = sets.selected, second = sets.second;
    switch (id) {
    case kCopy:
    case kCopySecond: {
        // One path serves both buttons; the id decides between the set selected on the left and
        // the one in the second list.
        QtClipboardPort port(this);
        (void)CopySetToClipboard(port, store, id == kCopy ? selected : second);
        return true;
    }
    case kPaste:
    case kPasteData:
    case kPasteAll:
    case kPasteSection:
    case kPasteSecond: {
        // Pasting goes into the current set, while kCopy takes the list's selection. Only
        // kPasteSecond uses the second list, and with nothing selected there the command ends
        // without pasting.
        const int32_t target = id == kPasteSecond ? second : current_;
        if (target < 0)
            return true;
        QtClipboardPort port(this);
        WindowPasteHost host(this);
        // kPasteAll passes no restriction and kPasteSection adds kPastePrivate. The other three
        // ids, kPaste, kPasteData and kPasteSecond, share kPasteHeaderOnly, the same flag DropSets
        // uses for a dropped set.
        const uint32_t flags = id == kPasteAll       ? 0
                               : id == kPasteSection ? kPasteHeaderOnly | kPastePrivate
                                                     : kPasteHeaderOnly;
        (void)PasteIntoSet(port, client_.Loader(), target, flags, host);
        return true;
    }
    case kClearSecond:
        if (second >= 0)
            ClientSetList(client_).ClearSet(second);
        return true;
    default:
        return false;
    }
}

bool ZuwsDialog::ShowSelectedSet(int id, const CommandSets& sets)
{
    DataSetStore& store = client_.Sets();
    const int32_t selected = sets.selected;
    const QuelmoData* set = sets.set;
    switch (id) {
    case kShowData:
        // A set of shape kind 0 is treated like no set at all: a beep, and the command counts as
        // done. kShowPlot applies the same test.
        if (!set || set->GetShapeKind() == 0) {
            QApplication::beep();
            return true;
        }
        if (DataFrame* view = client_.ShowSetInDataView(selected, true))
            client_.ActivateChild(view);
        return true;
    case kShowPlot: {
        if (!set || set->GetShapeKind() == 0) {
            QApplication::beep();
            return true;
        }
        // The selection object is moved to the set before its word is changed, since CurrentWord
        // gives the word at the present position. Ctrl held down while the command runs adds one
        // more bit.
        PlotSelection plot(&store);
        plot.MoveTo(selected);
        plot.UpdateWord();
        plot.CurrentWord() |= PSW_Selected;
        if (QApplication::keyboardModifiers() & Qt::ControlModifier)
            plot.CurrentWord() |= 0x4;
        int32_t target[2] = {0, 0};
        // If the manager has just become active, its timer may still be running and would post
        // UM_CLIENTFOCUS while the new plot window comes to the front.
        KillTimer(kActivationTimer);
        if (DMDIChild* frame = client_.MakePlot(plot, target, false))
            client_.ActivateChild(frame);
        return true;
    }
    case kShowInput:
        if (selected >= 0)
            (void)client_.OpenInputWindow(selected);
        return true;
    default:
        return false;
    }
}

bool ZuwsDialog::EditSetList(int id, const CommandSets& sets)
{
    DataSetStore& store = client_.Sets();
    const int32_t selected = sets.selected;
    switch (id) {
    case kSection:
    case kCtrlA:
        if (selected >= 0)
            ClientSetDialogs(client_).ShowSectionDialog(selected, 0, 1, "Ausschnitte von Datensätzen definieren", 0, 0);
        return true;
    case kInsertOne:
        // The position is converted to unsigned, where a negative number would become a huge one,
        // so it is raised to 0 first.
        if (!store.InsertSets(static_cast<unsigned>(std::max(0, current_)), 1))
            ErrorBoxCaption(this, kNoMemoryForSet, kZuwsErrorCaption);
        return true;
    case kDeleteOne:
        (void)ClientSetList(client_).DeleteSetsDialog(current_, 0);
        // Deleting one set gives the manager the activation back; kRemoveSets, which passes 1 as
        // the last argument, leaves it where the dialog left it.
        activateWindow();
        return true;
    // Takes the number of sets, not the current one: with five sets, 0 to 4, the call gets 5, the
    // index after the last.
    case kNewSets:
        (void)ClientSetList(client_).CreateSetsDialog(static_cast<int32_t>(store.SetCount()), 1);
        return true;
    case kRemoveSets:
        (void)ClientSetList(client_).DeleteSetsDialog(current_, 1);
        return true;
    case kMoveSets:
        (void)ClientSetList(client_).MoveSetsDialog(current_, 1);
        return true;
    case kClearSet:
        ClientSetList(client_).ClearSet(current_);
        return true;
    case kChooseActive:
        (void)ClientSetList(client_).ChooseActiveSetFrom(current_);
        return true;
    default:
        return false;
    }
}

bool ZuwsDialog::EditCurrentSet(int id, int code)
{
    DataSetStore& store = client_.Sets();
    switch (id) {
    case kForm:
        // A value of 0 or more tells FormChanged that the user made a choice, which ConfirmLeave
        // later asks about. With -1 only the fields would be adjusted.
        FormChanged(form_->GetValue());
        return true;
    case kApplyDims:
        (void)ApplyDims();
        return true;
    case kSwapXY:
        if (QuelmoData* c = Current()) {
            // The change is framed: announced to the client before the arrays are swapped, marked
            // and notified afterwards. ApplyDims keeps the same order.
            client_.AnnounceSetData(true, current_);
            c->SwapXY();
            store.MarkChangedAndNotify(current_, true);
        }
        return true;
    case kFlatten:
        FlattenGrid();
        return true;
    case kSort:
        // The button sorts the current set, whereas the same kind of command chosen from the menu
        // works on the second set.
        ClientMathCommands(client_, client_).FilterCommand(CM_SORTUPX, current_);
        return true;
    case kCopyMode:
        // A group without a choice would give a negative value, which is stored as mode 0;
        // CopyModeBits turns the mode into flags when a transfer runs.
        copyMode_ = static_cast<int16_t>(std::max(0, copyGroup_->GetValue()));
        return true;
    case kLine:
    case kSymbol:
    case kLabels:
        StyleChanged(id);
        return true;
    // The click changes nothing at once; DrawPreview reads the box the next time it draws.
    case kFix:
        return true;
    case kColour:
        // Other codes from the colour control are taken without effect, so the set's colour
        // changes only when a new colour was picked.
        if (code == UM_PREVIEWCHANGED)
            ColourPicked();
        return true;
    case kFold:
        if (Folded())
            Unfold();
        else
            SelectPage(5);
        return true;
    case kEsc:
        Escape();
        return true;
    default:
        return false;
    }
}

bool ZuwsDialog::RunTransfer(int id)
{
    // The table that UpdateTransfers uses to enable the buttons also decides which ids are
    // transfers, so a new array button needs an entry there and no case here.
    for (const TransferButton& b : kTransferButtons)
        if (b.id == id) {
            Transfer(id);
            return true;
        }
    if (id == kExchange || id == kCopyAll) {
        Transfer(id);
        return true;
    }
    return false;
}

void ZuwsDialog::EnableCommand(CommandEnabler& ce)
{
    const int id = ce.id;
    // A filter depends on the shape of the second set, since some shapes do not allow some
    // commands; with no second set it is off. The math commands below need just a second set.
    if (id >= 7131 && id <= 7157) {
        const QuelmoData* s = Set(SecondSet());
        ce.Enable(s && SetCommandEnabled(id, s->GetShape()));
        return;
    }
    if (id >= CM_MATH_FIRST && id <= CM_MATH_LAST) {
        ce.Enable(SecondSet() >= 0);
        return;
    }
    HDialog::EnableCommand(ce);
}
