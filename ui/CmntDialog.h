// The comment dialog: edits the comment or description of a data set, a
// file or a plot as one text of any length, one line of a fixed length, or up
// to four lines of 80 bytes, optionally with a check box for an extra option
// and a third button "&Übergehen" that skips the item. Ctrl with '+' or '-'
// scales the edits' font.
#pragma once

#include <QFont>
#include <memory>

#include "data/CommentDialogPort.h"
#include "ui/ControlFuncs.h"
#include "ui/HDialog.h"

class NewStr;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QVBoxLayout;
class TxtEdit;

// The option's check box: state negative shows it disabled and is never
// written back; 0 unchecked, positive checked.
struct CommentOption {
    int state = 0;
    const char* label = nullptr;
};

class CmntDialog : public HDialog, public CommentDialogPort {
public:
    // Resources, controls and commands.
    static constexpr int kLinesDialog = 15430, kCommentDialog = 15432, kLongTextDialog = 15433;
    static constexpr int kFirstEdit = 15438, kOptionBox = 15435, kSkipButton = 15436;
    static constexpr int kFontLarger = 1141, kFontSmaller = 1142;
    static constexpr int kAccelerators = 1143;

    // Every factory takes the parent first and the caption last (null keeps
    // "Datei-Kommentare").
    static std::unique_ptr<CmntDialog> ForComment(QWidget* parent, NewStr& text, CommentOption* option,
                                                  const char* caption);
    static std::unique_ptr<CmntDialog> ForLongText(QWidget* parent, NewStr& text, int helpTopic,
                                                   const char* caption);
    static std::unique_ptr<CmntDialog> WithDescr(QWidget* parent, const DialogDescr& descr, NewStr& text,
                                                 const char* caption);
    // An 80-byte buffer.
    static std::unique_ptr<CmntDialog> ForTitle(QWidget* parent, char* title, CommentOption* option,
                                                const char* caption);
    // A block of n lines of 80 bytes; min(n, 4) are shown.
    static std::unique_ptr<CmntDialog> ForLines(QWidget* parent, char* block, int n, CommentOption* option,
                                                const char* caption);
    // A buffer of length bytes.
    static std::unique_ptr<CmntDialog> ForBuffer(QWidget* parent, char* buffer, int length,
                                                 CommentOption* option, const char* caption);

    ~CmntDialog() override;

    // Before the dialog runs: enables "&Übergehen" and, with a label,
    // relabels it; with takesEdits the button keeps the edits as OK does
    // (an "accept all" button).
    void SetSkipButton(bool enable, const char* label, bool takesEdits = false);

    // CommentDialogPort: a caption given to a factory stays; one set here
    // (the file's name) is replaced by the next. The dialog runs modally;
    // 1 OK, 2 cancel, 4 skip.
    bool HasCaption() const override { return captionSet_; }
    void SetCaption(const char* caption) override;
    int Run() override { return Execute(); }

    void SetupWindow() override;
    void CloseWindow(int code) override;
    void HandleCommand(int id, int code, QObject* sender) override;
    bool PreProcessKey(QKeyEvent& event) override;

    // Grows (+0.1) or shrinks (-0.1) the first edit's font and gives it to
    // the other edits.
    void ScaleFont(double factor);
    int LineCount() const { return lineCount_; }

private:
    CmntDialog(QWidget* parent, const DialogDescr& descr, int resource);
    void BuildFrame(int resource);
    // Fixed-length lines into the lines of the block (80-byte steps) or of
    // the text target (length steps); a text of any length for length -1.
    void CreateControls(const char* caption);

    int resource_;
    int lineCount_ = 1;
    int lineLength_ = -1;
    char* lineBlock_ = nullptr;
    NewStr* textTarget_ = nullptr;
    char* bufferTarget_ = nullptr;
    CommentOption* option_ = nullptr;
    bool captionSet_ = false;
    bool skipEnabled_ = false;
    bool skipTakesEdits_ = false;
    const char* skipLabel_ = nullptr;
    TxtEdit* lines_[4] = {};
    QPlainTextEdit* text_ = nullptr;
    QCheckBox* check_ = nullptr;
    QLabel* label_ = nullptr;
    QVBoxLayout* editArea_ = nullptr;
    FontSlot font_;
};
