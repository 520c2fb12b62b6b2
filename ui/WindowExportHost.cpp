// The window side of the data exports (see WindowExportHost.h).
#include "ui/WindowExportHost.h"

#include <cstring>

#include "base/TextFuncs.h"
#include "data/CommentDialogPort.h"
#include "data/CommentLines.h"
#include "data/XdfSave.h"
#include "ui/CmntDialog.h"
#include "ui/MessageBoxes.h"

// Answers the questions of the data exports with message boxes and the comment dialog. Each
// comment method copies its strings into fixed byte fields, lets CmntDialog edit these in place
// and copies them back only when the dialog was accepted. After a cancel the caller's strings and
// switches are therefore unchanged.
WindowExportHost::WindowExportHost(QWidget* owner) : owner_(owner) {}

void WindowExportHost::ShowError(const char* text, const char* caption)
{
    if (caption)
        (void)ErrorBoxCaption(owner_, text, caption);
    else
        ErrorBox(owner_, text);
}

bool WindowExportHost::EditComments(const char* caption, std::string lines[4], bool* tab)
{
    char block[kCommentBlockSize] = {};
    for (int i = 0; i < kCommentLineCount; ++i)
        (void)StrCopyBounded(block + i * kCommentLineLength, lines[i].c_str(), kCommentLineLength);
    CommentOption option{tab && *tab ? 1 : 0, "&Tabulator als Trennzeichen verwenden"};
    auto dialog = CmntDialog::ForLines(owner_, block, kCommentLineCount, tab ? &option : nullptr, caption);
    if (dialog->Execute() != CommentDialogPort::kOk)
        return false;
    // strnlen stops at the end of the slot, so a line without a terminator does not run into the
    // next one.
    for (int i = 0; i < kCommentLineCount; ++i)
        lines[i] = std::string(block + i * kCommentLineLength, strnlen(block + i * kCommentLineLength, kCommentLineLength));
    if (tab)
        *tab = option.state > 0;
    return true;
}

// Gives one of three answers: the skip button, present only with offerAllOk, also accepts the
// input but returns kAllOk.
int WindowExportHost::EditSetComment(const char* caption, std::string& line, bool& visibleOnly, bool offerAllOk)
{
    char title[kCommentLineLength] = {};
    (void)StrCopyBounded(title, line.c_str(), kCommentLineLength);
    CommentOption option{visibleOnly ? 1 : 0, "&Nur den aktuellen Ausschnitt speichern"};
    auto dialog = CmntDialog::ForTitle(owner_, title, &option, caption);
    if (offerAllOk)
        dialog->SetSkipButton(true, "&Alle Ok", true);
    const int answer = dialog->Execute();
    if (answer != CommentDialogPort::kOk && answer != CommentDialogPort::kSkip)
        return XdfSaveHost::kCancel;
    line.assign(title, strnlen(title, kCommentLineLength));
    visibleOnly = option.state > 0;
    return answer == CommentDialogPort::kSkip ? XdfSaveHost::kAllOk : XdfSaveHost::kOk;
}

bool WindowExportHost::EditExportComment(const char* caption, std::string& line, const char* note)
{
    char text[kCommentLineLength] = {};
    (void)StrCopyBounded(text, line.c_str(), kCommentLineLength);
    // The state -1 marks an option that is only displayed, so it is not read back. Without a note
    // no option is passed to the dialog.
    CommentOption option{-1, note};
    auto dialog = CmntDialog::ForTitle(owner_, text, note ? &option : nullptr, caption);
    if (dialog->Execute() != CommentDialogPort::kOk)
        return false;
    line.assign(text, strnlen(text, kCommentLineLength));
    return true;
}

void WindowExportHost::AddRecentDataFile(const char* path)
{
    if (onRecentFile)
        onRecentFile(path);
}
