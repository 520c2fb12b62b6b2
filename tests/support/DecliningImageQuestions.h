// Image-document questions answered without a user, for benchmarks and the
// fuzz target: every question gets one fixed answer, a reader's warning
// keeps the image, and every prompt is cancelled.
#pragma once

#include "imagedoc/ImageQuestions.h"

#include <cstdint>
#include <string>

class DecliningImageQuestions : public ImageQuestions {
public:
    explicit DecliningImageQuestions(Answer answer = No) : answer_(answer) {}

    Answer Ask(const std::string&, const std::string&, Buttons) override { return answer_; }
    void Inform(const std::string&, const std::string&) override {}
    void Error(const std::string&, const std::string&) override {}
    WarningChoice AskReaderWarning(const std::string&, const std::string&) override { return KeepImage; }
    bool AskInteger(const std::string&, const std::string&, int32_t&, int32_t, int32_t) override { return false; }

private:
    Answer answer_;
};
