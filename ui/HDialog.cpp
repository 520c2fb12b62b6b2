// The dialog base: running, closing, placement, controls and help (see
// HDialog.h). Keyboard and sizing are in HDialogKeys.cpp.
#include "ui/HDialog.h"

#include <QPointer>
#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QBoxLayout>
#include <QLayout>
#include <QPushButton>
#include <QScreen>

#include "platform/Commands.h"
#include "platform/Controls.h"
#include "platform/HelpArgument.h"
#include "platform/MessagePayload.h"
#include "platform/WinDefs.h"
#include "ui/DialogForm.h"
#include "ui/MenuButton.h"
#include "ui/MessageBoxes.h"

const HelpMap kCommonHelpMap[] = {
    {1111, 5006}, {1112, 5020}, {1115, 5004}, {1136, 5009}, {1113, 5005}, {1114, 5019}, {0, 0},
};

HDialog::HDialog(QWidget* parent, const DialogDescr& descr, const LayoutEntry* layout)
    : QDialog(parent),
      PWindow(this),
      helpMap_(descr.helpMap ? descr.helpMap : kCommonHelpMap),
      helpTopic_(descr.helpTopic),
      helpText_(descr.helpText),
      layoutTable_(layout)
{
}

HDialog::~HDialog()
{
    if (!notified_)
        NotifyParent(0);
}

int HDialog::Execute() { return ExecuteMode(kExecuteModeFlags); }

int HDialog::ExecuteMode(int flags)
{
    modeFlags_ = flags;
    if (!Create())
        return -1;
    // A dialog that closed itself while it was set up (nothing to show) is
    // not shown.
    if (!created_)
        return result();
    // The main window is disabled while the dialog runs, whether through the
    // application's modal loop (bit 0) or as an ordinary modal dialog.
    setWindowModality(Qt::ApplicationModal);
    appModal_ = true;
    return exec();
}

bool HDialog::Create()
{
    if (created_)
        return true;
    created_ = true;
    notified_ = false;
    ensurePolished();
    const bool sized = testAttribute(Qt::WA_Resized);
    // The smallest size the dialog asked for itself (a progress window's
    // width), before a first resize fixes one.
    const QSize ownMinimum = minimumSize();
    if (!sized)
        adjustSize();
    // The platform window gives the frame size, which the placement needs.
    QWidget::create();
    SetupWindow();
    // The texts are set now: the layout rules apply, and a dialog that no
    // one sized takes the size its controls ask for.
    ApplyDialogRules(this);
    if (!sized && !layoutTable_) {
        // Not adjustSize, which keeps a window within two thirds of the
        // screen; the smallest size is the one the rules give, or the
        // dialog's own, not the size a first resize before them may have fixed.
        setMinimumSize(ownMinimum);
        if (QLayout* l = layout()) {
            l->invalidate();
            l->activate();
        }
        resize(sizeHint().expandedTo(minimumSizeHint()));
        if (layoutDone_) {
            minTrack_ = size();
            setMinimumSize(size());
        }
        remembered_ = size();
        PlaceWindow(modeFlags_);
    }
    return true;
}

void HDialog::ShowModeless()
{
    if (Create() && created_)
        show();
}

void HDialog::CloseWindow(int code)
{
    if (CanClose())
        Destroy(code);
}

void HDialog::Destroy(int code)
{
    NotifyParent(code);
    created_ = false;
    if (appModal_) {
        appModal_ = false;
        QDialog::done(code);
    } else {
        setResult(code);
        hide();
    }
}

void HDialog::NotifyParent(int code)
{
    notified_ = true;
    QWidget* parent = parentWidget();
    if (!parent)
        return;
    uintptr_t w = (created_ ? 1 : 0) | (code == 0 ? 2 : 0);
    if (w != 0)
        SendPayloadTo(parent, UM_DIALOGCLOSED, w, AsSender(*this));
}

void HDialog::SetupWindow()
{
    EnableCtrl(CM_APPLY, !autoApply_);
    ShowCtrl(IDCANCEL, !autoApply_);
    remembered_ = size();
    PlaceWindow(modeFlags_);
}

void HDialog::reject() { HandleCommand(IDCANCEL, BN_CLICKED, nullptr); }

void HDialog::closeEvent(QCloseEvent* e)
{
    // The window's close box acts as Cancel; the dialog decides whether it goes.
    e->ignore();
    if (created_)
        HandleCommand(IDCANCEL, BN_CLICKED, nullptr);
}

intptr_t HDialog::HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    switch (msg) {
    case UM_SETDLGFOCUS:
        if (wParam != 0) {
            if (QWidget* w = Item(static_cast<int>(wParam)))
                w->setFocus();
        } else if (const auto* target = MessagePayload<const QPointer<QWidget>>(lParam); target && *target) {
            // The request is often posted: the window named may be gone by
            // now, so it travels as a guarded pointer.
            (*target)->setFocus();
        }
        return 0;
    case WM_HELP: {
        QWidget* ctrl = Item(static_cast<int>(wParam));
        HelpRequest(ctrl ? ctrl : this, static_cast<int>(lParam));
        return 0;
    }
    case WM_CONTEXTMENU: {
        QWidget* ctrl = Item(static_cast<int>(wParam));
        ContextHelp(ctrl ? ctrl : this);
        return 0;
    }
    default:
        return PWindow::HandleMessage(msg, wParam, lParam);
    }
}

namespace {
// The main window's Ctrl shortcuts that dialogs pass on: Ctrl with a digit or
// a letter, except Ctrl+C, Ctrl+V and Ctrl+X, which stay with the dialog.
bool IsForwardedCommand(int id)
{
    int key = id - CM_FORWARD_BASE;
    if (key >= '0' && key <= '9')
        return true;
    return key >= 'A' && key <= 'Z' && key != 'C' && key != 'V' && key != 'X';
}
} // namespace

void HDialog::HandleCommand(int id, int code, QObject* sender)
{
    if (id >= CM_ALTDIGIT_FIRST && id <= CM_ALTPLUS) {
        SelectListRow(id);
        return;
    }
    if (IsForwardedCommand(id)) {
        ForwardKey(id - CM_FORWARD_BASE);
        return;
    }
    switch (id) {
    case IDOK: CloseWindow(IDOK); break;
    case IDCANCEL: Destroy(IDCANCEL); break;
    case CM_APPLY: CmApply(); break;
    case CM_RESTORE: RestoreInitial(); break;
    case CM_HELPBUTTON: ShowDialogHelp(); break;
    case CM_AUTOAPPLY: ToggleAutoApply(); break;
    default: break;
    }
}

void HDialog::EnableCommand(CommandEnabler& ce)
{
    if (ce.id == CM_AUTOAPPLY)
        ce.SetCheck(autoApply_);
}

QWidget* HDialog::Item(int id) const { return FindCtrl(this, id); }

QWidget* HDialog::AddCtrl(QWidget* ctrl, int id)
{
    if (!ctrl->parentWidget())
        ctrl->setParent(this);
    SetCtrlId(ctrl, id);
    if (auto* b = qobject_cast<QAbstractButton*>(ctrl))
        QObject::connect(b, &QAbstractButton::clicked, this,
                         [this, b, id] { HandleCommand(id, BN_CLICKED, b); });
    return ctrl;
}

QAbstractButton* HDialog::AddButton(int id, const std::string& text)
{
    auto* b = new QPushButton(ToQ(text), this);
    b->setAutoDefault(false);
    AddCtrl(b, id);
    return b;
}

QLayout* HDialog::AddButtonRow(std::initializer_list<std::pair<int, const char*>> buttons)
{
    auto* row = new QHBoxLayout;
    for (const auto& [id, text] : buttons) {
        QAbstractButton* b = AddButton(id, text);
        row->addWidget(b);
        if (id == IDOK)
            static_cast<QPushButton*>(b)->setDefault(true);
    }
    return row;
}

bool HDialog::EnableCtrl(int id, bool enable)
{
    QWidget* w = Item(id);
    if (!w)
        return false;
    w->setEnabled(enable);
    return true;
}

bool HDialog::ShowCtrl(int id, bool show)
{
    QWidget* w = Item(id);
    if (!w)
        return false;
    bool wasVisible = !w->isHidden();
    w->setVisible(show);
    return wasVisible;
}

void HDialog::EnableCtrls(const uint16_t* ids, int count, bool enable)
{
    for (int i = 0; i < count; ++i)
        EnableCtrl(ids[i], enable);
}

void HDialog::ShowCtrls(const uint16_t* ids, int count, bool show)
{
    for (int i = 0; i < count; ++i)
        ShowCtrl(ids[i], show);
}

QWidget* FocusedCtrlIn(const uint16_t* ids, int count)
{
    QWidget* f = QApplication::focusWidget();
    int id = CtrlId(f);
    if (id == 0)
        return nullptr;
    for (int i = 0; i < count; ++i)
        if (ids[i] == id)
            return f;
    return nullptr;
}

void HDialog::CmApply()
{
    if (!CanClose())
        return;
    if (QWidget* p = parentWidget())
        p->update();
    activateWindow();
}

void HDialog::ToggleAutoApply()
{
    autoApply_ = !autoApply_;
    EnableCtrl(CM_APPLY, !autoApply_);
    ShowCtrl(IDCANCEL, !autoApply_);
    if (autoApply_)
        CmApply();
}

void HDialog::ShowHelpText()
{
    if (helpText_)
        MessageBoxPadded(this, helpText_, FromQ(windowTitle()).c_str(), MB_OK);
}

void HDialog::ShowDialogHelp()
{
    if (helpTopic_ != 0)
        ShowHelpTopic(this, helpTopic_);
    else
        ShowHelpText();
}

bool HDialog::ContextHelpKey()
{
    int id = CtrlId(QApplication::focusWidget());
    int topic = id ? HelpMapTopic(helpMap_, id) : 0;
    if (topic == 0 && id)
        topic = HelpMapTopic(kCommonHelpMap, id);
    if (topic == 0)
        topic = helpTopic_;
    if (topic != 0)
        ShowHelpTopic(this, topic);
    else
        ShowHelpText();
    return true;
}

void HDialog::HelpRequest(QWidget* ctrl, int contextId)
{
    int id = CtrlId(ctrl);
    if (id == IDHELP && contextId == 0) {
        ShowHelpTopic(this, CurrentHelpContext());
        return;
    }
    const HelpMap* map = HelpMapTopic(kCommonHelpMap, id) ? kCommonHelpMap : helpMap_;
    ShowHelp(ctrl, HELP_WM_HELP, HelpArgument{0, map});
}

void HDialog::ContextHelp(QWidget* ctrl)
{
    const HelpMap* map = HelpMapTopic(kCommonHelpMap, CtrlId(ctrl)) ? kCommonHelpMap : helpMap_;
    ShowHelp(ctrl, HELP_CONTEXTMENU, HelpArgument{0, map});
}

void HDialog::contextMenuEvent(QContextMenuEvent* e)
{
    QWidget* child = childAt(e->pos());
    ContextHelp(child ? child : this);
}

void HDialog::AttachMenuButton()
{
    QWidget* old = Item(CM_MENUBUTTON);
    if (!old)
        return;
    auto* button = dynamic_cast<MenuButton*>(old);
    if (!button) {
        QWidget* holder = old->parentWidget();
        button = new MenuButton(holder, CM_MENUBUTTON);
        button->setText(qobject_cast<QAbstractButton*>(old) ? static_cast<QAbstractButton*>(old)->text()
                                                            : QString());
        if (holder && holder->layout())
            holder->layout()->replaceWidget(old, button);
        button->setGeometry(old->geometry());
        delete old;
    }
    button->SetMenu(LoadMenuResource(kDialogMenuResource, button));
}

void HDialog::PlaceWindow(int flags)
{
    QWidget* parentWin = parentWidget() ? parentWidget()->window() : nullptr;
    QWidget* ref = nullptr;
    switch ((flags >> 10) & 3) {
    case 1: ref = parentWin; break;
    case 2:
        ref = parentWin && parentWin->parentWidget() ? parentWin->parentWidget()->window() : parentWin;
        break;
    case 3: ref = AppMainWindow(); break;
    default: break;
    }
    if (!ref && ((flags >> 10) & 3) != 0)
        ref = AppMainWindow();
    QScreen* screen = QGuiApplication::primaryScreen();
    QSize screenSize = screen ? screen->geometry().size() : QSize(1024, 768);
    QRect refRect(QPoint(0, 0), screenSize);
    bool hasRef = ref != nullptr;
    if (ref) {
        refRect = ref->frameGeometry();
        if (refRect.left() < -1000) {  // a minimised window
            refRect = QRect(QPoint(0, 0), screenSize);
            hasRef = false;
        }
    }
    move(PlacedPosition(flags, frameGeometry(), refRect, hasRef, screenSize));
}

void CloseAndCondemn(HDialog* dialog, int code)
{
    dialog->CloseWindow(code);
    if (!dialog->IsCreated() && !dialog->isModal() && dialog->testAttribute(Qt::WA_DeleteOnClose))
        dialog->deleteLater();
}
