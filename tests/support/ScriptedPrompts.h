// Prompts for tests: every box is recorded (owner, caption, text, style) and
// answered from a queue of scripted answers, or with the box's first button.
// It can spin a nested event loop while "showing" a box, as a real modal box
// does, so timers keep running meanwhile.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/Prompts.h"

class ScriptedPrompts : public Prompts {
public:
    struct Shown {
        QWidget* owner;
        std::string caption;
        std::string text;
        unsigned style;
    };

    int MessageBox(QWidget* owner, const std::string& text, const std::string& caption,
                   unsigned style) override;

    void QueueAnswer(int answer) { answers_.push_back(answer); }
    // Each box keeps a nested event loop running for ms milliseconds.
    void SetNestedLoopMs(int ms) { nestedMs_ = ms; }

    const std::vector<Shown>& Boxes() const { return boxes_; }
    void Clear() { boxes_.clear(); }

private:
    std::deque<int> answers_;
    std::vector<Shown> boxes_;
    int nestedMs_ = 0;
};
