/*
 * Holds the conversation of a range import in message boxes and runs such an import for one
 * window. ImportSheetRangeFor puts the prompts and the value questions on its stack, hooks the
 * questions into the shared policies and passes the prompts to ImportSheetRange. MinimiseMain and
 * RestoreMain work as a pair through minimised_ and before_, so the first must run before the
 * second has any effect.
 */
#include "ui/SheetRangePrompts.h"

#include <QDialog>
#include <QWidget>
#include <memory>

#include "platform/QtPrompts.h"
#include "platform/WinDefs.h"
#include "spreadsheet/SheetApplication.h"
#include "spreadsheet/SpreadSheetApp.h"
#include "ui/ControlFuncs.h"
#include "ui/DialogCatalog.h"
#include "ui/SheetQuestionDialogs.h"

namespace {

constexpr int kRangeHelpTopic = 7720;

}  // namespace

bool SheetRangePrompts::AskForRange(const std::string& prompt)
{
    // The prompt waits above the workbook's window, where the user marks.
    return MsgBoxHelp(window_, kRangeHelpTopic, prompt.c_str(), kSheetRangeCaption,
                      MB_OKCANCEL | MB_ICONINFORMATION | MB_SYSTEMMODAL) == IDOK;
}

bool SheetRangePrompts::ShowRangeError(const std::string& text)
{
    return MsgBoxHelp(window_, 0, text.c_str(), kSheetRangeCaption, MB_OKCANCEL | MB_ICONERROR) == IDOK;
}

int SheetRangePrompts::AskForMore()
{
    const int answer = MsgBoxHelp(window_, 0, kSheetMoreValues, kSheetRangeCaption, MB_YESNOCANCEL | MB_ICONQUESTION);
    // Cancel, and any answer other than yes or no, becomes -1, which keeps it apart from a plain
    // no.
    return answer == IDYES ? 1 : answer == IDNO ? 0 : -1;
}

void SheetRangePrompts::MinimiseMain()
{
    minimised_ = window_ ? window_->window() : nullptr;
    if (!minimised_)
        return;
    // The minimised bit is taken out of the saved state; otherwise restoring a window that was
    // already minimised would minimise it again.
    before_ = minimised_->windowState() & ~Qt::WindowMinimized;
    minimised_->setWindowState(before_ | Qt::WindowMinimized);
}

void SheetRangePrompts::RestoreMain()
{
    // The state read back now may have lost the maximised bit while the
    // window manager held the window minimised: the one from before counts.
    if (minimised_) {
        minimised_->setWindowState(before_);
        if (before_ & Qt::WindowMaximized)
            minimised_->showMaximized();
    }
    // Forgetting the window makes a second call do nothing.
    minimised_ = nullptr;
}

int ImportSheetRangeFor(QWidget* window, const std::string& path, SheetImport& import, int mode, std::string& error)
{
    SpreadSheetApp* application = SheetApplication();
    if (!application) {
        error = kSheetAppNotStarted;
        return -1;
    }
    SheetRangePrompts prompts(window);
    SheetQuestionDialogs questions(window);
    SheetValuePolicies& policies = SheetPolicies();
    // The policies are shared, while questions is a local object. The former pointer must be put
    // back on the normal path and on an exception, or the policies would keep a pointer to a
    // destroyed object.
    SheetQuestions* const before = policies.questions;
    policies.questions = &questions;
    int result = -1;
    try {
        result = ImportSheetRange(*application, prompts, path, import, mode, error);
    } catch (...) {
        policies.questions = before;
        throw;
    }
    policies.questions = before;
    return result;
}

namespace {

// The prompt to mark a range as the platform's prompts show it.
void RunRangePrompt(QWidget* parent, int mode)
{
    // The box is owned here and deleted when the function ends.
    std::unique_ptr<QDialog> box(MakeMessageBoxDialog(parent, SheetRangePrompt(mode), kSheetRangeCaption,
                                                      MB_OKCANCEL | MB_ICONINFORMATION | MB_HELP));
    box->exec();
}

[[maybe_unused]] const bool kListedSheetRangePrompts =
    ListDialog("sheet_range_prompt_1", [](QWidget* p) { RunRangePrompt(p, 1); }) &&
    ListDialog("sheet_range_prompt_512", [](QWidget* p) { RunRangePrompt(p, 512); });

}  // namespace
