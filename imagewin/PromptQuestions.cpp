// The image document's questions as message boxes (see PromptQuestions.h).
#include "imagewin/PromptQuestions.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "imagewin/BayerPatternDialog.h"
#include "platform/Prompts.h"
#include "platform/WinDefs.h"

MasterQuestions::Answer PromptQuestions::Ask(const std::string& text, const std::string& caption, Buttons buttons)
{
    const unsigned style = (buttons == YesNo ? MB_YESNO : MB_YESNOCANCEL) | MB_ICONQUESTION;
    switch (AppPrompts().MessageBox(owner_, text, caption, style)) {
    case IDYES: return Yes;
    case IDNO: return No;
    default: return buttons == YesNo ? No : Cancel;
    }
}

void PromptQuestions::Inform(const std::string& text, const std::string& caption)
{
    AppPrompts().MessageBox(owner_, text, caption, MB_OK | MB_ICONINFORMATION);
}

void PromptQuestions::Error(const std::string& text, const std::string& caption)
{
    AppPrompts().MessageBox(owner_, text, caption, MB_OK | MB_ICONERROR);
}

ImageQuestions::WarningChoice PromptQuestions::AskReaderWarning(const std::string& warning)
{
    AppPrompts().MessageBox(owner_, warning, "Achtung:", MB_OK | MB_ICONWARNING);
    return KeepImage;
}

bool PromptQuestions::AskInteger(const std::string& caption, const std::string& text, int32_t& value)
{
    std::string answer = std::to_string(value);
    if (!AppPrompts().InputValue(owner_, caption, text, answer))
        return false;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(answer.c_str(), &end, 10);
    if (end == answer.c_str() || errno != 0 || v < INT32_MIN || v > INT32_MAX)
        return false;
    value = static_cast<int32_t>(v);
    return true;
}

int PromptQuestions::AskBayerPattern(int pattern, bool oddHeight, BayerEncodeOptions* options)
{
    return BayerPatternDialog::Ask(owner_, pattern, oddHeight, options);
}
