// The one way by which the program shows message boxes and asks its questions.
// The Qt implementation shows the box; tests install ScriptedPrompts, which
// records what was asked and answers from a script, so no test waits on a box.
#pragma once

#include <string>

class QWidget;

class Prompts {
public:
    virtual ~Prompts() = default;
    // A modal message box over owner (may be null); style = MB_ buttons, icon
    // and MB_HELP. Returns the id of the chosen button (IDOK, IDYES, ...).
    virtual int MessageBox(QWidget* owner, const std::string& text, const std::string& caption,
                           unsigned style) = 0;
};

// The program's prompts: the Qt one unless another was installed.
Prompts& AppPrompts();
// Installs prompts (null restores the Qt one); returns the previous ones.
Prompts* SetAppPrompts(Prompts* prompts);

// Installs prompts for the lifetime of the scope.
class PromptsScope {
public:
    explicit PromptsScope(Prompts& p) : previous_(SetAppPrompts(&p)) {}
    ~PromptsScope() { SetAppPrompts(previous_); }
    PromptsScope(const PromptsScope&) = delete;
    PromptsScope& operator=(const PromptsScope&) = delete;

private:
    Prompts* previous_;
};
