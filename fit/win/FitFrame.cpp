/*
 * Joins a fit document, its view, its command handlers and its menus into one MDI child window.
 * Init builds the parts in order of dependence, and the destructor takes the view down before the
 * document. Commands and their enabling are offered to dialogs_, then to commands_ and last to
 * DMDIChild. SwitchMenu keeps the menu in step with whether the document has a model, so it has to
 * follow each step here that may load one. Window messages bring in data changes and dropped sets,
 * and the Ask methods put questions to the user.
 */
#include "fit/win/FitFrame.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMdiArea>
#include <QMenu>
#include <QStatusTipEvent>
#include <vector>

#include "base/NewStr.h"
#include "data/DDtIterator.h"
#include "data/MoveRecord.h"
#include "fit/win/FitFrameDialogs.h"
#include "fit/win/FitSubDialog.h"
#include "fit/win/FitFrameCommands.h"
#include "fit/win/FitMenus.h"
#include "fit/win/FitSetTransfer.h"
#include "fit/win/FitSettings.h"
#include "fit/win/FitWindow.h"
#include "plotwin/PlotDialogs.h"
#include "platform/Commands.h"
#include "platform/Controls.h"
#include "platform/MessagePayload.h"
#include "platform/WinDefs.h"
#include "shell/ChildCommands.h"
#include "shell/LoadFileRequest.h"
#include "shell/PrivateMessages.h"
#include "shell/ProjectWindowRecord.h"
#include "shell/RecentMenu.h"
#include "shell/WindowQueries.h"
#include "script/WindowRegistry.h"
#include "fit/FitScriptPort.h"
#include "settings/Edition.h"
#include "settings/ProfileSection.h"
#include "ui/CmntDialog.h"
#include "ui/DListBox.h"
#include "ui/DialogMessages.h"
#include "ui/InputDialogs.h"
#include "ui/MessageBoxes.h"

namespace {

struct FitFrameMenuRow {
    int id;   // 0: the scaling popup
    const char* text;
};

// Without a model: choose a model, open a fit, paste.
constexpr FitFrameMenuRow kShortMenu[] = {
    {9315, "Fit&modell wählen...\tStrg+M"},
    {9311, "Fit &öffnen...\tStrg+O"},
    {9381, "&Einfügen"},
};
constexpr FitFrameMenuRow kModelMenu[] = {
    {9358, "&Fitparameter bearbeiten...\tStrg+M"},
    {9315, "Fit&modell wählen"},
    {9359, "Fitf&unktion bearbeiten..."},
    {9311, "Fit &öffnen...\tStrg+O"},
    {9312, "Fit &speichern...\tStrg+S"},
    {9331, "&Plot erstellen...\tStrg+P"},
    {9383, "Fitkurve &anzeigen"},
    {9384, "&Differenzkurve anzeigen"},
    {0, "Skalie&rung"},
    {9370, "Diagramm&grenzen anpassen"},
    {9385, "Grenzen &exakt anpassen"},
    {9371, "Grenzen fi&xieren"},
    {9372, "&Layout automatisch"},
    {9374, "&Kurvendarstellung..."},
};

// These two fill the submenu that BuildContextMenu opens at the row with id 0.
constexpr int kLogX = 9366, kLogY = 9367;

}  // namespace

// object carries a payload whose type depends on the code: a query for 3 and 6, a move record for
// 5. A payload that yields null is ignored, as is any other code.
void DeliverFitNotice(FitDocument& document, int code, intptr_t object)
{
    switch (code) {
    case 3:
    case 6:
        if (DDtQuery* query = MessagePayload<DDtQuery>(object))
            document.DataNotify(code, query->Matches(document.Data().setNumber), document.Data().setNumber);
        return;
    case 5:
        // A move needs no match test; the document is given the number its data set has after the
        // move, worked out from its present one.
        if (const MoveRecord* move = MessagePayload<const MoveRecord>(object))
            document.DataNotify(5, false, MovedIndex(document.Data().setNumber, *move));
        return;
    default: return;
    }
}

// With wParam 0 it only answers whether a drop is possible, 3 by reference and 2 otherwise, and
// sets may be null. With 1 it carries out the drop and returns 1 even if an error was shown. Any
// other wParam gives 8.
intptr_t DropFitSets(FitDocument& document, FitClient& client, uintptr_t wParam, const int32_t* sets, size_t count,
                     int flags)
{
    constexpr int kReference = 8;
    if (wParam == 0)
        return (flags & kReference) ? 3 : 2;
    if (wParam != 1)
        return 8;
    if (count == 0)
        return 1;
    const char* error = client.TransferDataSet(sets[0], (flags & kReference) != 0);
    // The first set is taken even when several are dropped: of three sets, sets[0] is transferred
    // and the message then reports the limit. An error from the transfer itself takes precedence.
    if (!error && count > 1)
        error = "Fitfenster können nur einen Datensatz aufnehmen!";
    if (error)
        document.ShowError(error);
    return 1;
}

// The view is created within the base class call because DMDIChild takes it; it has no document
// until Init fetches it back and binds it.
FitFrame::FitFrame(QWidget* client, int32_t* counter) : DMDIChild(client, "", counter, new FitWindow(nullptr))
{
    Init(-1);
}

FitFrame::FitFrame(QWidget* client, int32_t id) : DMDIChild(client, "", id, new FitWindow(nullptr))
{
    Init(-5);
}

FitFrame::~FitFrame()
{
    // The dialogs were built with a reference to this window, so they go first, while view and
    // document still exist.
    dialogs_.reset();
    delete rangeDialog_;
    rangeDialog_ = nullptr;
    // The view's curves refer to the document's arrays: the view goes first.
    delete view_;
    view_ = nullptr;
    // The document outlives this body, so it must let go of the client before the members are
    // destroyed.
    document_->SetClient(nullptr);
}

// The order is fixed by what each part takes: the document needs the view, the script port needs
// document and commands. The title and the menu come when these are in place.
void FitFrame::Init(int32_t setNumber)
{
    view_ = static_cast<FitWindow*>(DMDIChild::View());
    view_->SetWindowNumber(WindowId());
    document_ = std::make_unique<FitDocument>(*view_, *this, setNumber);
    view_->Bind(*document_);
    commands_ = std::make_unique<FitFrameCommands>(*this);
    script_ = std::make_unique<FitScriptPort>(*document_, commands_.get());
    // Without a client that keeps a window registry the port is simply not registered; the window
    // works as before.
    if (ClientQueries* client = ClientQueriesOf(DMDIChild::Client()); client && client->Windows())
        client->Windows()->AddFitWindow(WindowId(), *script_);
    document_->UpdateTitle();
    dialogs_ = std::make_unique<FitFrameDialogs>(*this);
    dialogs_->switchMenu = [this] { SwitchMenu(); };
    dialogs_->editPlotCurve = [this](int curve, const char* caption) {
        // at() throws for a curve number out of range, while an empty slot just opens no dialog.
        std::unique_ptr<Curve>& pattern = document_->Curves().plotCurves.at(static_cast<size_t>(curve));
        if (pattern)
            EditLoneCurve(this, *pattern, caption);
    };
    SetMenu(kFitPlainMenu);
    // The menu's keys are the window's own, before the main window's
    // shortcuts for the same keys (Strg+O, Strg+S).
    TakeOwnKeys(this, this, this, [this](QKeyCombination pressed) {
        // menuId_ is read at each key press, so the keys follow SwitchMenu without being
        // registered again. A result of 0 means the key is not one of this window's.
        for (const FitMenuKey& k : FitMenuKeys(menuId_))
            if (k.key == pressed.toCombined())
                return k.command;
        return 0;
    });
}

void FitFrame::AdoptClient(std::unique_ptr<FitClient> client)
{
    if (auto* transfer = dynamic_cast<FitSetTransfer*>(client.get()))
        transfer->SetDataLoader([this](const char* name) { commands_->LoadData(name, -1); });
    // The document gets the new pointer before client_ is replaced, because the assignment
    // destroys a former client to which the document would still point.
    document_->SetClient(client.get());
    client_ = std::move(client);
}

// Reads the saved settings, then either loads the named fit or, without a name, fetches the
// document's data set from the client. A named fit ends the method, so no set is transferred after
// it.
void FitFrame::SetupWindow(const char* fileName)
{
    TheRecentMenus().AttachList(RL_FIT);
    try {
        ProfileSection section(GetProductKey(), kFitSection);
        std::string dir;
        // The saved directory is read and used only if the fit file has no name yet. An exception
        // in this block is dropped: missing settings must not keep the window from opening.
        if (!*document_->Files().fitFile.GetName() && section.ReadWorkDir(dir))
            document_->Files().fitFile.SetInitialDirectory(dir.c_str());
        ReadFitCurveStyles(section, document_->Curves().plotCurves);
    } catch (const std::exception&) {
    }
    if (fileName && *fileName) {
        document_->LoadModel(fileName, -1, 0);
        SwitchMenu();
        return;
    }
    if (!client_)
        return;
    // The second argument is the same by-reference flag that DropFitSets passes.
    if (const char* error = client_->TransferDataSet(document_->Data().setNumber, document_->Data().dataSource == 1))
        document_->ShowError(error);
}

void FitFrame::DescribeForProject(ProjectWindowRecord& record)
{
    // The second descriptor entry receives the view's display flags, which ReadFromProject hands
    // back to the document on loading.
    ReportState(record.descriptor);
    record.contentFlag = 1;
}

// limits points to two numbers or is null. One modeless dialog is kept for the window's life: the
// first call creates it, later calls set its range or update it, and the destructor deletes it.
void FitFrame::OpenRangeDialog(const double* limits)
{
    const std::string caption = "Ausschnitt (" + document_->View().ViewTitle() + ")";
    document_->SetRangeLimits(limits);
    if (rangeDialog_ && rangeDialog_->IsCreated()) {
        if (limits)
            rangeDialog_->SetRange(limits[0], limits[1]);
        else
            rangeDialog_->Update(nullptr);
    }
    if (!rangeDialog_)
        rangeDialog_ = new FitSubDialog(this);
    rangeDialog_->setWindowTitle(ToQ(caption));
    rangeDialog_->ShowModeless();
}

// Counterpart of the reading in SetupWindow, with the same section. Exceptions are dropped so that
// a failed write does not stop the window from closing.
void FitFrame::SaveSettings()
{
    try {
        ProfileSection section(GetProductKey(), kFitSection);
        section.WriteRecentDir(document_->Files().fitFile.GetName());
        WriteFitCurveStyles(section, document_->Curves().plotCurves);
    } catch (const std::exception&) {
    }
}

int32_t FitFrame::ReportState(int32_t pair[2]) const
{
    pair[0] = 0;
    pair[1] = static_cast<int32_t>(view_->DisplayFlags());
    return kStateMarker;
}

const char* FitFrame::WriteProjectData(xdfile& f)
{
    return document_->WriteToProject(f);
}

const char* FitFrame::ReadFromProject(xdfile& f, const ProjectWindowRecord& record)
{
    const uint32_t flags = static_cast<uint32_t>(record.descriptor[1]);
    const char* error = document_->ReadFromProject(f, flags);
    // The menu is switched whatever the result, since it depends only on whether the document now
    // has a model. The error is passed on afterwards.
    SwitchMenu();
    return error;
}

void FitFrame::OpenRecent(int command)
{
    // The client's range of recent entries is left to the base class; the others are looked up in
    // the list of recent fits.
    if (command >= CM_RECENTCLIENT_FIRST && command <= CM_RECENTCLIENT_LAST) {
        DMDIChild::OpenRecent(command);
        return;
    }
    std::string name;
    if (!TheRecentMenus().HandleFileCommand(this, RL_FIT, command, name) || name.empty())
        return;
    document_->OpenFile(name.c_str());
    SwitchMenu();
}

void FitFrame::OpenRecentDir(int command)
{
    commands_->RecentDirectory(command);
}

bool FitFrame::StateRequest(int code)
{
    if (code == STATE_MARK_FORCED)
        document_->Files().fileFlag = 0;
    return DMDIChild::StateRequest(code);
}

bool FitFrame::CanClose()
{
    // A forced close skips the question. Otherwise a refusal ends here, before any settings are
    // written.
    if (!(State() & CHILD_FORCED_CLOSE) && !document_->AskSaveModel(kCloseQuestion))
        return false;
    SaveSettings();
    return DMDIChild::CanClose();
}

intptr_t FitFrame::HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    if (msg == UM_DATANOTIFY) {
        DeliverFitNotice(*document_, static_cast<int>(wParam), lParam);
        return 0;
    }
    if (msg == UM_FRAMEMOVED) {
        dialogs_->FrameMoved();
        return 0;
    }
    if (msg == UM_LOADFILE) {
        const LoadFileRequest* request = MessagePayload<const LoadFileRequest>(lParam);
        return request ? commands_->OnLoadFile(static_cast<int>(wParam), *request) : 0;
    }
    if (msg == UM_SAVESETTINGS) {
        SaveSettings();
        return 0;
    }
    if (msg == UM_DROPSETS) {
        const auto* record = MessagePayload<const SetDragRecord>(lParam);
        // Only a real drop needs the record. For the question whether a drop is possible a missing
        // record counts as flags 0, which gives the answer 2.
        if (!client_ || (wParam == 1 && !record))
            return 8;
        if (wParam != 1)
            return DropFitSets(*document_, *client_, wParam, nullptr, 0, record ? record->code : 0);
        // The keys are copied into a vector because DropFitSets expects a plain array and a count.
        const std::vector<int32_t> sets(record->keys.Items().begin(), record->keys.Items().end());
        return DropFitSets(*document_, *client_, wParam, sets.data(), sets.size(), record->code);
    }
    return DMDIChild::HandleMessage(msg, wParam, lParam);
}

// Builds a new menu at each call: the rows for the present state, the object popup in front, then
// hints and enabled states. The caller has to see to its deletion.
QMenu* FitFrame::BuildContextMenu()
{
    auto* menu = new QMenu(QString::fromUtf8("Datenanzeige"), this);
    if (document_->Model()) {
        for (const FitFrameMenuRow& row : kModelMenu) {
            if (row.id != 0) {
                AddCommandItem(menu, row.id, row.text, this);
                continue;
            }
            QMenu* scaling = menu->addMenu(QString::fromUtf8(row.text));
            AddCommandItem(scaling, kLogX, "log (&X)", this);
            AddCommandItem(scaling, kLogY, "log (&Y)", this);
        }
    } else {
        for (const FitFrameMenuRow& row : kShortMenu)
            AddCommandItem(menu, row.id, row.text, this);
    }
    // Both tables have rows, so there is a first action to insert before.
    if (QMenu* object = view_->BuildObjectPopup(menu, this))
        menu->insertMenu(menu->actions().first(), object);
    // The highlighted item's hint goes to the main window's status bar (a
    // popup of its own keeps its status tips to itself).
    QList<QMenu*> menus = menu->findChildren<QMenu*>();
    // findChildren returns the submenus only, so the menu itself is added for the loop below.
    menus.prepend(menu);
    for (QMenu* sub : menus) {
        // A tip that an item already has is kept; the table only fills empty ones.
        for (QAction* a : sub->actions())
            if (const char* hint = FitCommandHint(ActionCommandId(a)); hint && a->statusTip().isEmpty())
                a->setStatusTip(QString::fromUtf8(hint));
        QObject::connect(sub, &QMenu::hovered, this, [this](QAction* a) {
            // sendEvent returns after the event has been handled, so the event may live on the
            // stack.
            QStatusTipEvent tip(a->statusTip());
            QCoreApplication::sendEvent(this, &tip);
        });
    }
    // The enablers run here for the menu and then for each submenu, as this menu has no
    // aboutToShow connection like those in SetMenu.
    RunMenuEnablers(menu, this);
    for (QMenu* sub : menu->findChildren<QMenu*>())
        RunMenuEnablers(sub, this);
    return menu;
}

void FitFrame::ShowContextMenu(const QPoint& global)
{
    QMenu* menu = BuildContextMenu();
    // popup returns at once while the menu is still open, so it cannot be deleted here and has to
    // delete itself on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(global);
}

void FitFrame::HandleCommand(int id, int code, QObject* sender)
{
    // The first handler that returns true ends the search, so an id known to both is handled by
    // dialogs_.
    if (dialogs_->HandleCommand(id) || commands_->Handle(id, code, sender))
        return;
    DMDIChild::HandleCommand(id, code, sender);
}

void FitFrame::EnableCommand(CommandEnabler& ce)
{
    if (dialogs_->EnableCommand(ce) || commands_->Enable(ce))
        return;
    DMDIChild::EnableCommand(ce);
}

bool FitFrame::HandlesCommand(int id) const
{
    return FitFrameDialogs::HandlesCommand(id) || FitFrameCommands::Handles(id) || DMDIChild::HandlesCommand(id);
}

bool FitFrame::KnowsCommand(int id) const
{
    return FitFrameCommands::Knows(id) || DMDIChild::KnowsCommand(id);
}

// Replaces popups and keys by those of menu id; asking for the present id does nothing, so
// repeated calls cost little.
void FitFrame::SetMenu(int id)
{
    if (id == menuId_)
        return;
    // The change may come from a command of the very menu being replaced, so the popups are
    // deleted later, when its handler has returned.
    for (QMenu* popup : descr_.popups)
        popup->deleteLater();
    for (QAction* key : keys_) {
        // The action is removed at once because its deletion is delayed: old and new shortcuts on
        // the same key would be ambiguous and neither would fire.
        removeAction(key);
        key->deleteLater();
    }
    keys_.clear();
    // The record of the inserted object popup refers to the old menu and is no use for the new
    // one.
    objectMenu_ = {};
    menuId_ = id;
    descr_ = BuildFitMenu(id, this, this);
    for (QMenu* popup : descr_.popups) {
        QList<QMenu*> menus = popup->findChildren<QMenu*>();
        // The popup itself is added since findChildren leaves it out; each level needs its own
        // aboutToShow connection.
        menus << popup;
        for (QMenu* m : menus)
            QObject::connect(m, &QMenu::aboutToShow, m, [this, m] {
                RecentMenuSet& recent = TheRecentMenus();
                recent.FileMenu(RL_FIT).Refresh(m, this);
                recent.DirMenu(RL_FIT).Refresh(m, this);
                InsertObjectMenu(m);
                // The enablers come last, when the recent entries and the object popup are in the
                // menu.
                RunMenuEnablers(m, this);
            });
    }
    for (const FitMenuKey& k : FitMenuKeys(id)) {
        auto* action = new QAction(this);
        action->setShortcut(QKeySequence(k.key));
        // The keys act only while this window or a child has the focus, so several fit windows can
        // hold the same shortcuts.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        BindCommand(action, k.command, this);
        addAction(action);
        keys_.push_back(action);
    }
    // The client puts its project popup at the top of the file popup.
    SendPayloadTo(DMDIChild::Client(), UM_MERGEMENU, 0, descr_);
}

void FitFrame::InsertObjectMenu(QMenu* menu)
{
    // Right before the anchor 9361, "&Ausschnitt...".
    constexpr int kAnchor = 9361;
    // Called for each popup that opens; one without the anchor gives a negative place and is left
    // alone. The same call takes out the popup inserted before, so they do not pile up.
    const int place = objectMenu_.Remove(menu, kAnchor, 0);
    if (place < 0)
        return;
    if (insertedMenu_)
        insertedMenu_->deleteLater();
    QMenu* popup = view_->BuildObjectPopup(menu, this);
    // Without a popup from the view the menu stays without one; the former has already been
    // removed.
    if (!popup)
        return;
    insertedMenu_ = popup;
    QObject::connect(popup, &QMenu::aboutToShow, popup, [this, popup] { RunMenuEnablers(popup, this); });
    InsertPopupMenu(objectMenu_, menu, place, popup, FromQ(popup->title()), 0);
}

void FitFrame::SwitchMenu()
{
    const int id = document_->Model() ? kFitModelMenu : kFitPlainMenu;
    if (id == menuId_)
        return;
    SetMenu(id);
    // Only for the active child is the activation message sent again, so that the client takes
    // note of the new menu.
    if (QWidget* client = DMDIChild::Client())
        if (auto* area = qobject_cast<QMdiArea*>(client); area && area->activeSubWindow() == this)
            SendMessageTo(client, UM_CHILDACTIVATED, static_cast<uintptr_t>(WindowId()), 1);
}

QWidget* FitFrame::QuestionOwner()
{
    // A question asked while the user works in a window of this fit window's
    // own (the fit dialog docked beside it) comes over that window: it is
    // modal to it and takes its keys, so Escape answers the question and
    // does not close the dialog behind it.
    QWidget* active = QApplication::activeWindow();
    // Walks up the parents of the active window and returns it only if this fit window is among
    // them. While a modal dialog is open, the question stays with the fit window.
    if (active && active != window() && !QApplication::activeModalWidget())
        for (QWidget* p = active->parentWidget(); p; p = p->parentWidget())
            if (p == this)
                return active;
    return this;
}

bool FitFrame::AskOkCancel(const char* text, const char* caption)
{
    return MessageBoxPadded(QuestionOwner(), text, caption, MB_OKCANCEL | MB_ICONWARNING) == IDOK;
}

FitQuestions::Answer FitFrame::AskYesNoCancel(const char* text, const char* caption)
{
    const int answer = MessageBoxPadded(QuestionOwner(), text, caption, MB_YESNOCANCEL | MB_ICONQUESTION);
    // Anything but yes or no, such as closing the box, counts as Cancel.
    return answer == IDYES ? Answer::Yes : answer == IDNO ? Answer::No : Answer::Cancel;
}

int FitFrame::AskIndex(const char* text, const char* caption, int count, int preset)
{
    // The leading :: is needed because the member of the same name would hide the global function.
    // That function takes preset before count, the reverse of the order here.
    const int chosen = ::AskIndex(QuestionOwner(), preset, count, text, caption, nullptr);
    return chosen < 0 ? -1 : chosen;
}

bool FitFrame::EditComment(std::string& description, bool& checked, const char* prompt, const char* checkText,
                           const char* caption)
{
    // The dialog works on copies, so cancelling leaves description and checked unchanged.
    NewStr text;
    text.Assign(description.c_str());
    CommentOption option{checked ? 1 : 0, checkText};
    // Without a check text no option is passed; its state then keeps the starting value, and
    // checked comes out as it went in.
    auto dialog = CmntDialog::ForComment(this, text, checkText ? &option : nullptr, caption);
    (void)prompt;
    if (dialog->Run() != CommentDialogPort::kOk)
        return false;
    // Text may return null, from which a std::string must not be built.
    description = text.Text() ? text.Text() : "";
    checked = option.state > 0;
    return true;
}
