#include "fit/win/FitFrame.h"

#include <vector>

#include "base/NewStr.h"
#include "data/DDtIterator.h"
#include "data/MoveRecord.h"
#include "fit/win/FitWindow.h"
#include "platform/WinDefs.h"
#include "shell/PrivateMessages.h"
#include "ui/CmntDialog.h"
#include "ui/DListBox.h"
#include "ui/DialogMessages.h"
#include "ui/InputDialogs.h"
#include "ui/MessageBoxes.h"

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

void FitFrame::SetupWindow()
{
    if (!client_)
        return;
    if (const char* error = client_->TransferDataSet(document_->setNumber, document_->dataSource == 1))
        document_->ShowError(error);
}

bool FitFrame::CanClose()
{
    if (!document_->AskSaveModel(kCloseQuestion))
        return false;
    return DMDIChild::CanClose();
}

intptr_t FitFrame::HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    if (msg == UM_DATANOTIFY) {
        DeliverFitNotice(*document_, static_cast<int>(wParam), lParam);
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

void FitFrame::HandleCommand(int id, int code, QObject* sender)
{
    if (id == FitWindow::kRecomputeCommand) {
        document_->RecomputeCurves();
        return;
    }
    if (view_ && view_->HandleFitDiagramCommand(id))
        return;
    DMDIChild::HandleCommand(id, code, sender);
}

void FitFrame::EnableCommand(CommandEnabler& ce)
{
    if (view_ && view_->EnableFitDiagramCommand(ce))
        return;
    DMDIChild::EnableCommand(ce);
}

bool FitFrame::HandlesCommand(int id) const
{
    return id == FitWindow::kRecomputeCommand || (id >= DiagFitWidget::kCutCommand && id <= DiagFitWidget::kPasteCommand) ||
           DMDIChild::HandlesCommand(id);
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
