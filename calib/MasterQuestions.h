// The questions and messages the master logic puts to the user. The image
// window answers them with its message boxes; tests script the answers.
#pragma once

#include <string>


class MasterQuestions {
public:
    enum Answer { Yes, No, Cancel };
    // OkCancelNote: a note with OK (answered Yes) and Cancel.
    enum Buttons { YesNo, YesNoCancel, OkCancelNote };

    virtual ~MasterQuestions() = default;

    virtual Answer Ask(const std::string& text, const std::string& caption, Buttons buttons) = 0;
    virtual void Inform(const std::string& text, const std::string& caption) = 0;
    virtual void Error(const std::string& text, const std::string& caption) = 0;
    // A warning: the work goes on (shown as a note where no warning box is).
    virtual void Warn(const std::string& text, const std::string& caption) { Inform(text, caption); }
};
