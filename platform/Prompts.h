// The one way by which the program shows message boxes and asks its questions
// (files to open or save, a value, a colour, a font, what to do with a file
// that exists). The Qt implementation shows the box; tests install
// ScriptedPrompts, which records what was asked and answers from a script, so
// no test waits on a box.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class QFont;
class QWidget;

// Bits of FileQuestion::flags, as the program's file dialogs know them.
enum : uint32_t {
    OFN_OVERWRITEPROMPT = 0x2,
    OFN_HIDEREADONLY = 0x4,
    OFN_ALLOWMULTISELECT = 0x200,
    OFN_FILEMUSTEXIST = 0x1000,
};

// A question for files to open or a file to save.
struct FileQuestion {
    std::string caption;
    // The program's filter string: description and patterns alternate, each
    // ended by "|"; patterns are separated by ";"
    // ("Daten-Files (*.xdf)|*.xdf|Alle Dateien (*.*)|*.*|").
    std::string filter;
    int filterIndex = 1;       // the filter shown first, counted from 1
    std::string folder;        // where the dialog starts
    std::string fileName;      // the name it proposes
    std::string defaultExt;    // appended to a saved name without one (no dot)
    uint32_t flags = 0;        // OFN_ bits
};

// The answer: the chosen files (none when cancelled; several only with
// OFN_ALLOWMULTISELECT) and the filter in force, counted from 1.
struct FileAnswer {
    std::vector<std::string> files;
    int filterIndex = 1;
};

// The pairs of description and patterns of a filter string; a description
// without its patterns is dropped.
std::vector<std::pair<std::string, std::string>> SplitFileFilter(const std::string& filter);

// A colour question: colours as 0x00BBGGRR (red in the low byte).
struct ColorQuestion {
    static constexpr int kCustomCount = 16;
    uint32_t color = 0;
    uint32_t custom[kCustomCount] = {};
    int helpTopic = 0;
};

class Prompts {
public:
    virtual ~Prompts() = default;
    // A modal message box over owner (may be null); style = MB_ buttons, icon
    // and MB_HELP. Returns the id of the chosen button (IDOK, IDYES, ...).
    virtual int MessageBox(QWidget* owner, const std::string& text, const std::string& caption,
                           unsigned style) = 0;
    virtual FileAnswer OpenFiles(QWidget* owner, const FileQuestion& question) = 0;
    virtual FileAnswer SaveFile(QWidget* owner, const FileQuestion& question) = 0;
    // A value typed as text: text holds the proposal and receives the
    // answer; false when cancelled.
    virtual bool InputValue(QWidget* owner, const std::string& caption, const std::string& prompt,
                            std::string& text) = 0;
    // A colour with the dialog's 16 custom colours: q.color holds the
    // proposal and receives the answer (only on OK); q.custom goes in and
    // receives the custom colours as they were when the dialog closed, also
    // when it was cancelled (the caller decides what to keep). A help topic
    // other than 0 gives the dialog a "Hilfe" button. False when cancelled.
    virtual bool ChooseColor(QWidget* owner, ColorQuestion& q) = 0;
    // A colour alone, with white custom colours.
    bool ChooseColor(QWidget* owner, uint32_t& color);
    // A folder: dir holds where the browser starts and receives the answer;
    // false when cancelled.
    virtual bool ChooseDirectory(QWidget* owner, const std::string& title, std::string& dir) = 0;
    // font holds the proposal and receives the answer; false when cancelled
    // (or when the owner went away while the dialog was open).
    virtual bool ChooseFont(QWidget* owner, QFont& font) = 0;
    // The chosen file exists: the save-conflict dialog in its variant (15450
    // number or overwrite, 15451 append or overwrite), captioned with the
    // name. Returns the button: 15452 (number / append), 15453 (overwrite) or
    // IDCANCEL.
    virtual int SaveConflict(QWidget* owner, int variant, const std::string& caption) = 0;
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
