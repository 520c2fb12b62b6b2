// The image document's questions answered by the program's message boxes
// (Prompts), owned by the image window that shows the boxes.
#pragma once

#include <string>
#include <vector>

#include "imagedoc/ImageQuestions.h"
#include "imagedoc/JobQuestions.h"

class QWidget;

class PromptQuestions : public ImageQuestions {
public:
    explicit PromptQuestions(QWidget* owner) : owner_(owner) {}

    Answer Ask(const std::string& text, const std::string& caption, Buttons buttons) override;
    void Inform(const std::string& text, const std::string& caption) override;
    void Error(const std::string& text, const std::string& caption) override;
    // While held is given, error texts go there instead of into boxes (a
    // window read from a project reports them with the project's box).
    void HoldErrors(std::vector<std::string>* held) { held_ = held; }
    void Warn(const std::string& text, const std::string& caption) override;
    // The question with its three buttons, captioned with the file's name.
    WarningChoice AskReaderWarning(const std::string& title, const std::string& text) override;
    // Asked again while the answer is no number in range.
    bool AskInteger(const std::string& caption, const std::string& text, int32_t& value, int32_t minimum,
                    int32_t maximum) override;
    // Dialog 18630.
    int AskBayerPattern(int pattern, bool oddHeight, BayerEncodeOptions* options) override;

private:
    QWidget* owner_;
    std::vector<std::string>* held_ = nullptr;
};

// A batch job's questions as message boxes over its dialog.
class PromptJobQuestions : public JobQuestions {
public:
    explicit PromptJobQuestions(QWidget* owner) : owner_(owner) {}

    // The warning box with Abort, Retry and Ignore.
    ReadChoice AskReadError(const std::string& text, const std::string& caption) override;

private:
    QWidget* owner_;
};
