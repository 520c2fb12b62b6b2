// Prompts for tests: every box is recorded (owner, caption, text, style) and
// answered from a queue of scripted answers, or with the box's first button.
// File, value, colour and font questions are recorded too and answered from
// queues of their own; a question with nothing queued counts as cancelled.
// It can spin a nested event loop while "showing" a box, as a real modal box
// does, so timers keep running meanwhile.
#pragma once

#include <QFont>
#include <deque>
#include <string>
#include <utility>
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

    // A file question as asked, with whether it was a save.
    struct AskedFiles {
        QWidget* owner;
        FileQuestion question;
        bool save;
    };
    // A value, colour, font or save-conflict question: its kind ("Wert",
    // "Farbe", "Schrift", "Speichern"), caption and prompt.
    struct Asked {
        QWidget* owner;
        std::string kind;
        std::string caption;
        std::string prompt;
    };

    int MessageBox(QWidget* owner, const std::string& text, const std::string& caption,
                   unsigned style) override;
    FileAnswer OpenFiles(QWidget* owner, const FileQuestion& question) override;
    FileAnswer SaveFile(QWidget* owner, const FileQuestion& question) override;
    bool InputValue(QWidget* owner, const std::string& caption, const std::string& prompt,
                    std::string& text) override;
    using Prompts::ChooseColor;
    // Recorded as kind "Farbe" (the question itself in ColorQuestions());
    // answered from the colour queue: the edits of the custom colours are
    // made first, then OK gives the colour or the question is cancelled.
    bool ChooseColor(QWidget* owner, ColorQuestion& q) override;
    // Answered from the value queue; recorded as kind "Verzeichnis".
    bool ChooseDirectory(QWidget* owner, const std::string& title, std::string& dir) override;
    bool ChooseFont(QWidget* owner, QFont& font) override;
    // Recorded as kind "Speichern" with the variant as prompt; answered from
    // its own queue, cancelled when it is empty.
    int SaveConflict(QWidget* owner, int variant, const std::string& caption) override;

    void QueueAnswer(int answer) { answers_.push_back(answer); }
    // Answers of the other questions, in the order they are asked.
    void QueueFiles(std::vector<std::string> files, int filterIndex = 1)
    {
        files_.push_back({std::move(files), filterIndex});
    }
    void QueueValue(std::string text) { values_.push_back(std::move(text)); }
    void QueueColor(uint32_t color) { colors_.push_back({true, color, {}}); }
    // A colour dialog in which the user edits custom colours (index, colour)
    // and then presses OK (the colour is the answer) or cancels.
    void QueueColorDialog(bool ok, uint32_t color, std::vector<std::pair<int, uint32_t>> customEdits)
    {
        colors_.push_back({ok, color, std::move(customEdits)});
    }
    const std::vector<ColorQuestion>& ColorQuestions() const { return colorQuestions_; }
    void QueueFont(const QFont& font) { fonts_.push_back(font); }
    // A button of the save-conflict dialog (15452, 15453 or IDCANCEL).
    void QueueSaveConflict(int button) { conflicts_.push_back(button); }

    const std::vector<AskedFiles>& FileQuestions() const { return fileQuestions_; }
    const std::vector<Asked>& Questions() const { return questions_; }
    // Each box keeps a nested event loop running for ms milliseconds.
    void SetNestedLoopMs(int ms) { nestedMs_ = ms; }

    const std::vector<Shown>& Boxes() const { return boxes_; }
    void Clear() { boxes_.clear(); }

private:
    FileAnswer NextFiles(QWidget* owner, const FileQuestion& question, bool save);

    std::deque<int> answers_;
    std::vector<Shown> boxes_;
    std::deque<FileAnswer> files_;
    std::deque<std::string> values_;
    struct ColorAnswer {
        bool ok;
        uint32_t color;
        std::vector<std::pair<int, uint32_t>> customEdits;
    };
    std::deque<ColorAnswer> colors_;
    std::vector<ColorQuestion> colorQuestions_;
    std::deque<QFont> fonts_;
    std::deque<int> conflicts_;
    std::vector<AskedFiles> fileQuestions_;
    std::vector<Asked> questions_;
    int nestedMs_ = 0;
};
