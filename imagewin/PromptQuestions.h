// The image document's questions answered by the program's message boxes
// (Prompts), owned by the image window that shows the boxes.
#pragma once

#include "imagedoc/ImageQuestions.h"

class QWidget;

class PromptQuestions : public ImageQuestions {
public:
    explicit PromptQuestions(QWidget* owner) : owner_(owner) {}

    Answer Ask(const std::string& text, const std::string& caption, Buttons buttons) override;
    void Inform(const std::string& text, const std::string& caption) override;
    void Error(const std::string& text, const std::string& caption) override;
    // The warning is shown and the image kept as read.
    WarningChoice AskReaderWarning(const std::string& warning) override;
    bool AskInteger(const std::string& caption, const std::string& text, int32_t& value) override;
    // Dialog 18630.
    int AskBayerPattern(int pattern, bool oddHeight, BayerEncodeOptions* options) override;

private:
    QWidget* owner_;
};
