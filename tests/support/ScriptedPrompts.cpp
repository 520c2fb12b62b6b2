// Scripted prompts for tests (see ScriptedPrompts.h).
#include "support/ScriptedPrompts.h"

#include <QEventLoop>
#include <QTimer>

#include "platform/WinDefs.h"

// Answers prompts without a user: a question is recorded first and then takes the front entry of
// its queue, so unanswered questions show up in the records too. InputValue and ChooseDirectory
// draw on the same values_ queue, so their answers must be queued in the order the questions come.
// OpenFiles and SaveFile share files_ in the same way through NextFiles.
int ScriptedPrompts::MessageBox(QWidget* owner, const std::string& text, const std::string& caption,
                                unsigned style)
{
    boxes_.push_back({owner, caption, text, style});
    // The loop runs before the queue is read, so a timer that fires meanwhile can still queue the
    // answer for this box, or open another box that takes the waiting one.
    if (nestedMs_ > 0) {
        QEventLoop loop;
        QTimer::singleShot(nestedMs_, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!answers_.empty()) {
        int a = answers_.front();
        answers_.pop_front();
        return a;
    }
    // The mask drops icon and default-button bits, so MB_YESNO combined with an icon still gives
    // IDYES.
    switch (style & MB_TYPEMASK) {
    case MB_ABORTRETRYIGNORE: return IDABORT;
    case MB_YESNOCANCEL:
    case MB_YESNO: return IDYES;
    case MB_RETRYCANCEL: return IDRETRY;
    default: return IDOK;
    }
}

FileAnswer ScriptedPrompts::NextFiles(QWidget* owner, const FileQuestion& question, bool save)
{
    fileQuestions_.push_back({owner, question, save});
    if (files_.empty())
        return FileAnswer{{}, question.filterIndex};
    FileAnswer answer = files_.front();
    files_.pop_front();
    // A save or a single-file question takes one file, as the dialog would.
    if ((save || !(question.flags & OFN_ALLOWMULTISELECT)) && answer.files.size() > 1)
        answer.files.resize(1);
    return answer;
}

FileAnswer ScriptedPrompts::OpenFiles(QWidget* owner, const FileQuestion& question)
{
    return NextFiles(owner, question, false);
}

FileAnswer ScriptedPrompts::SaveFile(QWidget* owner, const FileQuestion& question)
{
    return NextFiles(owner, question, true);
}

bool ScriptedPrompts::InputValue(QWidget* owner, const std::string& caption, const std::string& prompt,
                                 std::string& text)
{
    questions_.push_back({owner, "Wert", caption, prompt});
    if (values_.empty())
        return false;
    text = values_.front();
    values_.pop_front();
    return true;
}

bool ScriptedPrompts::ChooseDirectory(QWidget* owner, const std::string& title, std::string& dir)
{
    questions_.push_back({owner, "Verzeichnis", title, ""});
    if (values_.empty())
        return false;
    dir = values_.front();
    values_.pop_front();
    return true;
}

bool ScriptedPrompts::ChooseColor(QWidget* owner, ColorQuestion& q)
{
    questions_.push_back({owner, "Farbe", "", ""});
    // Copied before the edits below, so the record shows the custom colours as the caller passed
    // them.
    colorQuestions_.push_back(q);
    if (colors_.empty())
        return false;
    const ColorAnswer answer = colors_.front();
    colors_.pop_front();
    // Custom colours are changed even when the dialog is then cancelled; only q.color depends on
    // ok. Indexes outside the custom table are skipped.
    for (const auto& [index, color] : answer.customEdits)
        if (index >= 0 && index < ColorQuestion::kCustomCount)
            q.custom[index] = color;
    if (answer.ok)
        q.color = answer.color;
    return answer.ok;
}

bool ScriptedPrompts::ChooseFont(QWidget* owner, QFont& font)
{
    questions_.push_back({owner, "Schrift", "", ""});
    if (fonts_.empty())
        return false;
    font = fonts_.front();
    fonts_.pop_front();
    return true;
}

int ScriptedPrompts::SaveConflict(QWidget* owner, int variant, const std::string& caption)
{
    questions_.push_back({owner, "Speichern", caption, std::to_string(variant)});
    // The fallback here is cancel, unlike MessageBox, which falls back to a button chosen by
    // style.
    if (conflicts_.empty())
        return IDCANCEL;
    int button = conflicts_.front();
    conflicts_.pop_front();
    return button;
}
