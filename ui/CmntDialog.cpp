// The comment dialog (see CmntDialog.h): its three frames built in code, the
// edits bound to their targets, the option box, the skip button and the font
// scaling of accelerator table 1143.
#include "ui/CmntDialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSizeGrip>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

#include "base/NewStr.h"
#include "data/CommentLines.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "ui/DialogCatalog.h"
#include "ui/DialogForm.h"
#include "ui/TxtEdit.h"

namespace {

// Builds a modal editor over text that belongs to the caller. Each factory stores pointers to its
// target and option, then calls CreateControls, which makes either one free-text edit or up to
// four fixed-length lines. SetupWindow applies the option and skip-button state when the dialog
// starts, so SetSkipButton has to be called before that. CloseWindow is the one place that writes
// edits and option back, on OK or on a skip that takes the edits. Targets and option must
// therefore outlive the dialog.
const HelpMap kCommentHelp[] = {{IDCANCEL, 5003}, {15438, 5170}, {15439, 5170}, {15440, 5170},
                                {15441, 5170},    {15435, 5171}, {0, 0}};

DialogDescr CommentDescr(int resource)
{
    DialogDescr d;
    d.resourceId = resource;
    d.helpMap = kCommentHelp;
    return d;
}

// A multi-line edit shows line ends as "\n"; the stored text keeps the
// program's "\r\n".
QString ShownText(const char* text)
{
    return ToQ(text ? text : "").replace("\r\n", "\n");
}

// Reverses ShownText: each bare "\n" of the edit becomes "\r\n", so "a\nb" is stored as "a\r\nb".
// Text that already held "\r\n" would get a second "\r", which is why ShownText strips them first.
std::string StoredText(const QString& text)
{
    return FromQ(QString(text).replace("\n", "\r\n"));
}

}  // namespace

CmntDialog::CmntDialog(QWidget* parent, const DialogDescr& descr, int resource)
    : HDialog(parent, descr), resource_(resource)
{
    setWindowTitle(ToQ("Datei-Kommentare"));
    BuildFrame(resource);
}

CmntDialog::~CmntDialog() = default;

// Lays out what does not depend on the target. The long-text form gets neither label nor option
// box, so label_ and check_ stay null there and later code tests them before use.
void CmntDialog::BuildFrame(int resource)
{
    auto* main = new QVBoxLayout(this);
    if (resource != kLongTextDialog) {
        label_ = new QLabel(ToQ(resource == kLinesDialog ? "&Kommentar(e):" : "&Kommentar:"), this);
        main->addWidget(label_);
    }
    // Left empty here: the constructor runs before the factory has set the line count and length,
    // so CreateControls fills this area afterwards.
    editArea_ = new QVBoxLayout;
    main->addLayout(editArea_, 1);
    if (resource != kLongTextDialog) {
        check_ = new QCheckBox(this);
        AddCtrl(check_, kOptionBox);
        // Stays hidden unless SetupWindow finds an option to show in it.
        check_->hide();
        main->addWidget(check_);
    }
    // The buttons share the width in equal parts as the dialog grows.
    auto* buttons = new QHBoxLayout;
    std::vector<std::pair<int, const char*>> defs = {{IDOK, "&OK"}};
    if (resource == kLongTextDialog)
        defs.insert(defs.end(), {{IDCANCEL, "A&bbrechen"}, {CM_HELPBUTTON, "&Hilfe"}});
    else
        defs.insert(defs.end(), {{kSkipButton, "&Übergehen"}, {IDCANCEL, "A&bbrechen"}});
    for (auto& [id, text] : defs) {
        QAbstractButton* b = AddButton(id, text);
        buttons->addWidget(b, 1);
        if (id == kSkipButton)
            b->setEnabled(false);
        if (id == IDOK)
            static_cast<QPushButton*>(b)->setDefault(true);
    }
    main->addLayout(buttons);
    auto* grip = new QSizeGrip(this);
    SetCtrlId(grip, 65534);
    main->addWidget(grip, 0, Qt::AlignRight | Qt::AlignBottom);
}

// Needs the target, count and length fields set first, as lineLength_ chooses the kind of edit:
// negative means free text from textTarget_, anything else fixed lines.
void CmntDialog::CreateControls(const char* caption)
{
    if (caption) {
        SetCaption(caption);
        // Set only for a caption passed to a factory. A later SetCaption leaves it alone, so
        // HasCaption keeps telling the two apart.
        captionSet_ = true;
    }
    if (lineLength_ < 0) {
        text_ = new QPlainTextEdit(this);
        AddCtrl(text_, kFirstEdit);
        text_->setPlainText(ShownText(textTarget_->Text()));
        editArea_->addWidget(text_, 1);
    } else {
        for (int i = 0; i < lineCount_; ++i) {
            // Lines of a block lie 80 bytes apart, so i = 2 edits the bytes from offset 160. A
            // single buffer has lineCount_ 1 and uses offset 0 only.
            char* line = lineBlock_ ? lineBlock_ + i * kCommentLineLength : bufferTarget_ + i * lineLength_;
            lines_[i] = new TxtEdit(this, kFirstEdit + i, line, lineLength_);
            editArea_->addWidget(lines_[i]);
        }
        editArea_->addStretch(1);
    }
    // "&Kommentar(e):" names every line; its access key goes to the first.
    if (label_)
        for (int i = 0; i < lineCount_; ++i)
            if (QWidget* edit = Item(kFirstEdit + i))
                LabelField(label_, edit);
    if (option_ && check_)
        check_->setText(ToQ(option_->label ? option_->label : ""));
}

std::unique_ptr<CmntDialog> CmntDialog::ForComment(QWidget* parent, NewStr& text, CommentOption* option,
                                                   const char* caption)
{
    std::unique_ptr<CmntDialog> d(new CmntDialog(parent, CommentDescr(kCommentDialog), kCommentDialog));
    d->textTarget_ = &text;
    d->option_ = option;
    d->CreateControls(caption);
    return d;
}

std::unique_ptr<CmntDialog> CmntDialog::ForLongText(QWidget* parent, NewStr& text, int helpTopic,
                                                    const char* caption)
{
    DialogDescr descr = CommentDescr(kLongTextDialog);
    descr.helpTopic = helpTopic;
    std::unique_ptr<CmntDialog> d(new CmntDialog(parent, descr, kLongTextDialog));
    d->textTarget_ = &text;
    d->CreateControls(caption);
    d->resize(520, 360);
    return d;
}

std::unique_ptr<CmntDialog> CmntDialog::WithDescr(QWidget* parent, const DialogDescr& descr, NewStr& text,
                                                  const char* caption)
{
    // The frame is the long-text one whatever resource id the descriptor carries; the descriptor
    // itself goes to the base class unchanged.
    std::unique_ptr<CmntDialog> d(new CmntDialog(parent, descr, kLongTextDialog));
    d->textTarget_ = &text;
    d->CreateControls(caption);
    return d;
}

std::unique_ptr<CmntDialog> CmntDialog::ForTitle(QWidget* parent, char* title, CommentOption* option,
                                                 const char* caption)
{
    return ForBuffer(parent, title, kCommentLineLength, option, caption);
}

std::unique_ptr<CmntDialog> CmntDialog::ForLines(QWidget* parent, char* block, int n, CommentOption* option,
                                                 const char* caption)
{
    std::unique_ptr<CmntDialog> d(new CmntDialog(parent, CommentDescr(kLinesDialog), kLinesDialog));
    // Keeps the index within lines_, which has four entries: n = 0 still shows one line, n = 9
    // shows four. The block must hold at least as many lines as are shown.
    d->lineCount_ = std::clamp(n, 1, kCommentLineCount);
    d->lineLength_ = kCommentLineLength;
    d->lineBlock_ = block;
    d->option_ = option;
    d->CreateControls(caption);
    return d;
}

std::unique_ptr<CmntDialog> CmntDialog::ForBuffer(QWidget* parent, char* buffer, int length,
                                                  CommentOption* option, const char* caption)
{
    std::unique_ptr<CmntDialog> d(new CmntDialog(parent, CommentDescr(kLinesDialog), kLinesDialog));
    // A negative length would make CreateControls take the free-text branch, where textTarget_ is
    // null for this factory.
    d->lineLength_ = std::max(length, 0);
    d->bufferTarget_ = buffer;
    d->option_ = option;
    d->CreateControls(caption);
    return d;
}

void CmntDialog::SetCaption(const char* caption)
{
    setWindowTitle(ToQ(caption ? caption : ""));
}

void CmntDialog::SetSkipButton(bool enable, const char* label, bool takesEdits)
{
    skipEnabled_ = enable;
    skipTakesEdits_ = takesEdits;
    // Only the pointer is kept, so the label has to stay valid until SetupWindow has used it. Null
    // leaves the button's built-in text.
    skipLabel_ = label;
}

void CmntDialog::SetupWindow()
{
    HDialog::SetupWindow();
    for (TxtEdit* e : lines_)
        if (e)
            e->show();
    if (option_ && check_) {
        // The three states map to two properties: 1 is checked and enabled, 0 unchecked and
        // enabled, -1 unchecked and disabled.
        check_->setChecked(option_->state > 0);
        check_->setEnabled(option_->state >= 0);
        check_->show();
    }
    if (QWidget* skip = Item(kSkipButton)) {
        skip->setEnabled(skipEnabled_);
        if (skipLabel_)
            SetCtrlText(skip, skipLabel_);
    }
}

void CmntDialog::CloseWindow(int code)
{
    // Edits are written back before the base class closes the window. With any other code, such as
    // cancel, the caller's text and option remain as they were.
    if (code == IDOK || (code == CommentDialogPort::kSkip && skipTakesEdits_)) {
        for (TxtEdit* e : lines_)
            if (e)
                e->TransferOut();
        if (text_)
            textTarget_->Assign(StoredText(text_->toPlainText()).c_str());
        // A negative state means the box was disabled; writing 0 over it would lose that meaning
        // for the caller's next dialog.
        if (option_ && check_ && option_->state >= 0)
            option_->state = check_->isChecked() ? 1 : 0;
    }
    HDialog::CloseWindow(code);
}

void CmntDialog::HandleCommand(int id, int code, QObject* sender)
{
    switch (id) {
    case kSkipButton:
        // A skip that takes the edits goes through CloseWindow to have them stored; a plain skip
        // ends the dialog through Destroy with the same code and stores nothing.
        if (skipTakesEdits_)
            CloseWindow(CommentDialogPort::kSkip);
        else
            Destroy(CommentDialogPort::kSkip);
        return;
    case kFontLarger: ScaleFont(0.1); return;
    case kFontSmaller: ScaleFont(-0.1); return;
    default: HDialog::HandleCommand(id, code, sender);
    }
}

bool CmntDialog::PreProcessKey(QKeyEvent& event)
{
    // Accelerator table 1143: Ctrl with '+' or '-', main keyboard or keypad.
    const bool ctrl = event.modifiers() & Qt::ControlModifier;
    const bool alt = event.modifiers() & Qt::AltModifier;
    // Alt is excluded because AltGr arrives as Ctrl+Alt on Windows, and characters typed with it
    // must still reach the edit.
    if (ctrl && !alt && (event.key() == Qt::Key_Plus || event.key() == Qt::Key_Minus)) {
        HandleCommand(event.key() == Qt::Key_Plus ? kFontLarger : kFontSmaller, 1, nullptr);
        // Reports the key as handled, so it is not passed on to the base class.
        return true;
    }
    return HDialog::PreProcessKey(event);
}

void CmntDialog::ScaleFont(double factor)
{
    QWidget* first = Item(kFirstEdit);
    if (!first || !ChooseWindowFont(font_, first, factor))
        return;
    for (int i = 1; i < kCommentLineCount; ++i)
        if (lines_[i])
            lines_[i]->setFont(*font_);
}

namespace {

// Registers sample dialogs during static initialisation. The && chain runs the calls in order and
// stops at the first that returns false.
[[maybe_unused]] const bool kListedCmnt = ListDialog("long_text", [](QWidget* p) {
    NewStr text = NewStr::InitCopy("Bild 1: 212 Sterne, 180 identifiziert\r\nBild 2: 198 Sterne, 171 identifiziert");
    CmntDialog::ForLongText(p, text, 0, "Ausrichtungs-Ergebnis")->Execute();
}) && ListDialog("comment", [](QWidget* p) {
    // As a batch of file writes asks for each file's comment.
    NewStr text = NewStr::InitCopy("M 42, 20 x 60 s, ISO 800");
    CommentOption option{0, "Für &alle weiteren Dateien verwenden"};
    auto d = CmntDialog::ForComment(p, text, &option, "Kommentar zu M42_001.fit");
    d->SetSkipButton(true, nullptr);
    d->Execute();
}) && ListDialog("comment_lines", [](QWidget* p) {
    // Zero-filled so that the third and fourth lines, which get no sample text, are valid empty
    // strings.
    char block[kCommentBlockSize] = {};
    std::snprintf(block, kCommentLineLength, "%s", "M 42 mit Trapez");
    std::snprintf(block + kCommentLineLength, kCommentLineLength, "%s", "20 x 60 s, ISO 800");
    CommentOption option{-1, "Kommentar auch in die &Bilderliste schreiben"};
    CmntDialog::ForLines(p, block, kCommentLineCount, &option, nullptr)->Execute();
}) && ListDialog("comment_title", [](QWidget* p) {
    char title[kCommentLineLength] = "Lichtkurve RZ Cas";
    CmntDialog::ForTitle(p, title, nullptr, "Titel des Diagramms")->Execute();
}) && ListDialog("align_result_15434", [](QWidget* p) {
    NewStr text = NewStr::InitCopy("1: M42_001.fit: < MASTER (0) >\r\n2: M42_002.fit: 3 Sterne, Drift: 1.5");
    CmntDialog::WithDescr(p, DialogDescr{0, 15434}, text, "Ausrichtungs-Ergebnis")->Execute();
});

} // namespace
