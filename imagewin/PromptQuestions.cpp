// The image document's questions as message boxes (see PromptQuestions.h).
#include "imagewin/PromptQuestions.h"

#include <cstdint>

#include "imagewin/BayerPatternDialog.h"
#include "platform/Prompts.h"
#include "platform/WinDefs.h"
#include "ui/DialogCatalog.h"
#include "ui/InputDialogs.h"
#include "ui/InputDescr.h"

// Turns the image document's questions into modal boxes over the owner window and translates the
// button pressed into the answer types of the question interfaces. Error texts can be diverted
// into a list instead, and the batch job has a small class of its own for read errors. Where a box
// returns something other than its expected buttons, each method falls back to a fixed answer.
MasterQuestions::Answer PromptQuestions::Ask(const std::string& text, const std::string& caption, Buttons buttons)
{
    // This form never answers No: everything except OK counts as Cancel.
    if (buttons == OkCancelNote)
        return AppPrompts().MessageBox(owner_, text, caption, MB_OKCANCEL | MB_ICONINFORMATION) == IDOK ? Yes : Cancel;
    const unsigned style = (buttons == YesNo ? MB_YESNO : MB_YESNOCANCEL) | MB_ICONQUESTION;
    switch (AppPrompts().MessageBox(owner_, text, caption, style)) {
    case IDYES: return Yes;
    case IDNO: return No;
    // A Yes/No caller is not offered Cancel, so any other result becomes No there.
    default: return buttons == YesNo ? No : Cancel;
    }
}

void PromptQuestions::Inform(const std::string& text, const std::string& caption)
{
    AppPrompts().MessageBox(owner_, text, caption, MB_OK | MB_ICONINFORMATION);
}

void PromptQuestions::Error(const std::string& text, const std::string& caption)
{
    // The list belongs to the caller and must outlive the holding. Only the text is stored; the
    // caption is dropped.
    if (held_) {
        held_->push_back(text);
        return;
    }
    AppPrompts().MessageBox(owner_, text, caption, MB_OK | MB_ICONERROR);
}

void PromptQuestions::Warn(const std::string& text, const std::string& caption)
{
    AppPrompts().MessageBox(owner_, text, caption, MB_OK | MB_ICONWARNING);
}

ImageQuestions::WarningChoice PromptQuestions::AskReaderWarning(const std::string& title, const std::string& text)
{
    // One descriptor for the program run, as the question is one dialog.
    static ButtonDescr descr;
    descr.caption = title.c_str();
    descr.text = text.c_str();
    descr.labels[0] = "&Ignorieren";
    descr.labels[1] = "I&mmer ignorieren";
    descr.labels[2] = "&Offset bestimmen";
    // The descriptor is static and still holds the previous answer, so it is reset; a dialog
    // closed without a button then yields WarningClosed.
    descr.result = 0;
    ButtonDialog dialog(owner_, descr);
    dialog.Execute();
    // The pointers refer to the caller's strings, which the static descriptor outlives.
    descr.caption = nullptr;
    descr.text = nullptr;
    // Results count from 1 in the order of the labels: labels[0] gives 1, and so on.
    switch (descr.result) {
    case 1: return KeepImage;
    case 2: return AcceptOverflow;
    case 3: return ReadSigned;
    default: return WarningClosed;
    }
}

bool PromptQuestions::AskInteger(const std::string& caption, const std::string& text, int32_t& value,
                                 int32_t minimum, int32_t maximum)
{
    // The dialog edits a copy, so cancelling leaves the caller's value alone.
    int32_t v = value;
    IntInputDialog dialog(caption.c_str(), text.c_str(), &v, minimum, maximum, 0, owner_);
    if (dialog.Execute() != IDOK)
        return false;
    value = v;
    return true;
}

int PromptQuestions::AskBayerPattern(int pattern, bool oddHeight, BayerEncodeOptions* options)
{
    return BayerPatternDialog::Ask(owner_, pattern, oddHeight, options);
}

JobQuestions::ReadChoice PromptJobQuestions::AskReadError(const std::string& text, const std::string& caption)
{
    const int answer = AppPrompts().MessageBox(owner_, text, caption, MB_ABORTRETRYIGNORE | MB_ICONWARNING);
    if (answer == IDABORT)
        return ReadAbort;
    // Any result other than Abort or Retry continues as Ignore.
    return answer == IDRETRY ? ReadRetry : ReadIgnore;
}

namespace {

[[maybe_unused]] const bool kListedPromptQuestions = ListDialog("reader_warning", [](QWidget* parent) {
    PromptQuestions(parent).AskReaderWarning("M42_001.CR2", ImageQuestions::kNegativeValuesText);
});

} // namespace
