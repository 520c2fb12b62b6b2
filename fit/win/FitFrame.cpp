#include "fit/win/FitFrame.h"

#include <QMenu>
#include <vector>

#include "base/NewStr.h"
#include "data/DDtIterator.h"
#include "data/MoveRecord.h"
#include "fit/win/FitSettings.h"
#include "fit/win/FitWindow.h"
#include "platform/Commands.h"
#include "platform/WinDefs.h"
#include "shell/PrivateMessages.h"
#include "shell/ProjectWindowRecord.h"
#include "shell/RecentMenu.h"
#include "settings/Edition.h"
#include "settings/ProfileSection.h"
#include "ui/CmntDialog.h"
#include "ui/DListBox.h"
#include "ui/DialogMessages.h"
#include "ui/InputDialogs.h"
#include "ui/MessageBoxes.h"

namespace {

struct MenuRow {
    int id;   // 0: the scaling popup
    const char* text;
};

// Without a model: choose a model, open a fit, paste.
constexpr MenuRow kShortMenu[] = {
    {9315, "Fit&modell wählen...\tStrg+M"},
    {9311, "Fit &öffnen...\tStrg+O"},
    {9381, "&Einfügen"},
};
constexpr MenuRow kModelMenu[] = {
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

enum FitViewCommand : int {
    kOpenFit = 9311,
    kLogX = 9366,
    kLogY = 9367,
    kFitLimits = 9370,
    kFixedLimits = 9371,
    kAutoLayout = 9372,
    kShowFitCurve = 9383,
    kShowDifference = 9384,
    kExactLimits = 9385,
};

}  // namespace

void DeliverFitNotice(FitDocument& document, int code, intptr_t object)
{
    if (!object)
        return;
    switch (code) {
    case 3:
    case 6: {
        auto& query = *reinterpret_cast<DDtQuery*>(object);
        document.DataNotify(code, query.Matches(document.setNumber), document.setNumber);
        return;
    }
    case 5: {
        const auto& move = *reinterpret_cast<const MoveRecord*>(object);
        document.DataNotify(5, false, MovedIndex(document.setNumber, move));
        return;
    }
    default: return;
    }
}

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
    if (!error && count > 1)
        error = "Fitfenster können nur einen Datensatz aufnehmen!";
    if (error)
        document.ShowError(error);
    return 1;
}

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
    // The view's curves refer to the document's arrays: the view goes first.
    delete view_;
    view_ = nullptr;
    document_->SetClient(nullptr);
}

void FitFrame::Init(int32_t setNumber)
{
    view_ = static_cast<FitWindow*>(DMDIChild::View());
    view_->SetWindowNumber(WindowId());
    document_ = std::make_unique<FitDocument>(*view_, *this, setNumber);
    view_->Bind(*document_);
    document_->UpdateTitle();
}

void FitFrame::AdoptClient(std::unique_ptr<FitClient> client)
{
    document_->SetClient(client.get());
    client_ = std::move(client);
}

void FitFrame::SetupWindow(const char* fileName)
{
    TheRecentMenus().AttachList(RL_FIT);
    try {
        ProfileSection section(GetProductKey(), kFitSection);
        std::string dir;
        if (!*document_->fitFile.GetName() && section.ReadWorkDir(dir))
            document_->fitFile.SetInitialDirectory(dir.c_str());
        ReadFitCurveStyles(section, document_->plotCurves);
    } catch (const std::exception&) {
    }
    if (fileName && *fileName) {
        document_->LoadModel(fileName, -1, 0);
        return;
    }
    if (!client_)
        return;
    if (const char* error = client_->TransferDataSet(document_->setNumber, document_->dataSource == 1))
        document_->ShowError(error);
}

void FitFrame::SaveSettings()
{
    try {
        ProfileSection section(GetProductKey(), kFitSection);
        section.WriteRecentDir(document_->fitFile.GetName());
        WriteFitCurveStyles(section, document_->plotCurves);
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
    return document_->ReadFromProject(f, flags);
}

bool FitFrame::StateRequest(int code)
{
    if (code == STATE_MARK_FORCED)
        document_->fileFlag = 0;
    return DMDIChild::StateRequest(code);
}

bool FitFrame::CanClose()
{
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
    if (msg == UM_SAVESETTINGS) {
        SaveSettings();
        return 0;
    }
    if (msg == UM_DROPSETS) {
        const auto* record = reinterpret_cast<const SetDragRecord*>(lParam);
        if (!client_ || (wParam == 1 && !record))
            return 8;
        if (wParam != 1)
            return DropFitSets(*document_, *client_, wParam, nullptr, 0, record ? record->code : 0);
        const std::vector<int32_t> sets(record->keys.Items().begin(), record->keys.Items().end());
        return DropFitSets(*document_, *client_, wParam, sets.data(), sets.size(), record->code);
    }
    return DMDIChild::HandleMessage(msg, wParam, lParam);
}

QMenu* FitFrame::BuildContextMenu()
{
    auto* menu = new QMenu(QString::fromUtf8("Datenanzeige"), this);
    if (document_->Model()) {
        for (const MenuRow& row : kModelMenu) {
            if (row.id != 0) {
                AddCommandItem(menu, row.id, row.text, this);
                continue;
            }
            QMenu* scaling = menu->addMenu(QString::fromUtf8(row.text));
            AddCommandItem(scaling, kLogX, "log (&X)", this);
            AddCommandItem(scaling, kLogY, "log (&Y)", this);
        }
    } else {
        for (const MenuRow& row : kShortMenu)
            AddCommandItem(menu, row.id, row.text, this);
    }
    if (view_->GetMarkedObject()) {
        std::string name;
        view_->GetMarkedName(name, -1, -1);
        auto* object = new QMenu(QString::fromStdString(name), menu);
        AddCommandItem(object, DiagFitWidget::kCopyCommand, "&Kopieren\tStrg+C", this);
        AddCommandItem(object, DiagFitWidget::kCutCommand, "&Ausschneiden\tStrg+X", this);
        AddCommandItem(object, DiagFitWidget::kDeleteCommand, "&Löschen\tEntf", this);
        menu->insertMenu(menu->actions().first(), object);
    }
    RunMenuEnablers(menu, this);
    for (QMenu* sub : menu->findChildren<QMenu*>())
        RunMenuEnablers(sub, this);
    return menu;
}

void FitFrame::ShowContextMenu(const QPoint& global)
{
    QMenu* menu = BuildContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(global);
}

bool FitFrame::HandleViewCommand(int id)
{
    FitDocument& doc = *document_;
    FitWindow& v = *view_;
    switch (id) {
    case FitWindow::kRecomputeCommand: doc.RecomputeCurves(); break;
    case kOpenFit: doc.OpenFit(); break;
    case kShowFitCurve: doc.ToggleFitCurve(false); break;
    case kShowDifference: doc.ToggleDifference(); break;
    case kLogX:
    case kLogY: v.ToggleLogAxis(id == kLogX ? 0 : 1); break;
    case kFitLimits: v.DiagPrnWin::FitAxes(false); break;
    case kExactLimits: v.ToggleExactLimits(); break;
    case kFixedLimits: v.ToggleFixedLimits(); break;
    case kAutoLayout: v.ToggleAutoLayout(); break;
    default: return false;
    }
    if (id != FitWindow::kRecomputeCommand && id != kOpenFit)
        v.Refresh(true);
    return true;
}

bool FitFrame::EnableViewCommand(CommandEnabler& ce)
{
    const FitDocument& doc = *document_;
    const bool model = doc.Model() != nullptr;
    switch (ce.id) {
    case kOpenFit: ce.Enable(true); return true;
    case kShowFitCurve:
        ce.Enable(model);
        ce.SetCheck((doc.displayFlags & FitDocument::kShowModel) != 0);
        return true;
    case kShowDifference:
        ce.Enable(model);
        ce.SetCheck((doc.displayFlags & FitDocument::kShowDiff) != 0);
        return true;
    case kLogX:
    case kLogY: {
        const DiagPrnWin::ItemState s = view_->EnableLogAxis(ce.id == kLogX ? 0 : 1);
        ce.Enable(s.enabled);
        ce.SetCheck(s.checked);
        return true;
    }
    case kFitLimits: ce.Enable(true); return true;
    case kExactLimits:
        ce.Enable(true);
        ce.SetCheck(view_->ExactLimitsChecked());
        return true;
    case kFixedLimits:
        ce.Enable(true);
        ce.SetCheck(view_->FixedLimitsChecked());
        return true;
    case kAutoLayout:
        ce.Enable(true);
        ce.SetCheck(view_->AutoLayoutChecked());
        return true;
    default: return false;
    }
}

void FitFrame::HandleCommand(int id, int code, QObject* sender)
{
    if (HandleViewCommand(id))
        return;
    if (view_ && view_->HandleFitDiagramCommand(id))
        return;
    DMDIChild::HandleCommand(id, code, sender);
}

void FitFrame::EnableCommand(CommandEnabler& ce)
{
    if (EnableViewCommand(ce))
        return;
    // The rows whose dialogs and plots are not here yet stay disabled.
    for (const MenuRow& row : kModelMenu)
        if (row.id == ce.id) {
            ce.Enable(false);
            return;
        }
    if (ce.id == 9381) {
        ce.Enable(false);
        return;
    }
    if (view_ && view_->EnableFitDiagramCommand(ce))
        return;
    DMDIChild::EnableCommand(ce);
}

bool FitFrame::HandlesCommand(int id) const
{
    if (id == FitWindow::kRecomputeCommand || id == kOpenFit || id == kLogX || id == kLogY ||
        (id >= kFitLimits && id <= kAutoLayout) || (id >= kShowFitCurve && id <= kExactLimits) ||
        (id >= DiagFitWidget::kCopyCommand && id <= DiagFitWidget::kPasteCommand))
        return true;
    return DMDIChild::HandlesCommand(id);
}

bool FitFrame::KnowsCommand(int id) const
{
    return HandlesCommand(id) || DMDIChild::KnowsCommand(id);
}

bool FitFrame::AskOkCancel(const char* text, const char* caption)
{
    return MessageBoxPadded(this, text, caption, MB_OKCANCEL | MB_ICONWARNING) == IDOK;
}

FitQuestions::Answer FitFrame::AskYesNoCancel(const char* text, const char* caption)
{
    const int answer = MessageBoxPadded(this, text, caption, MB_YESNOCANCEL | MB_ICONQUESTION);
    return answer == IDYES ? Answer::Yes : answer == IDNO ? Answer::No : Answer::Cancel;
}

int FitFrame::AskIndex(const char* text, const char* caption, int count, int preset)
{
    const int chosen = ::AskIndex(this, preset - 1, count, text, caption, nullptr);
    return chosen < 0 ? -1 : chosen;
}

bool FitFrame::EditComment(std::string& description, bool& checked, const char* prompt, const char* checkText,
                           const char* caption)
{
    NewStr text;
    text.Assign(description.c_str());
    CommentOption option{checked ? 1 : 0, checkText};
    auto dialog = CmntDialog::ForComment(this, text, &option, caption);
    (void)prompt;
    if (dialog->Run() != CommentDialogPort::kOk)
        return false;
    description = text.Text() ? text.Text() : "";
    checked = option.state > 0;
    return true;
}
