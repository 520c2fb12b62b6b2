// The editor control (see FileEdit.h): files, formats and the selection's
// character and paragraph formats.
#include "script/win/FileEdit.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QFontDatabase>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextList>
#include <cmath>
#include <memory>
#include <fstream>
#include <iterator>
#include <sstream>

#include "base/NewStr.h"
#include "base/TextEncoding.h"
#include "data/ColorPalette.h"
#include "data/FileIo.h"
#include "platform/PWindow.h"
#include "platform/Prompts.h"
#include "platform/WinDefs.h"
#include "script/CmdTextFiles.h"
#include "script/RtfDocument.h"
#include "script/win/EditMenu.h"
#include "script/win/EditMenus.h"
#include "script/win/RtfTextMapping.h"
#include "settings/Edition.h"
#include "settings/ProfileSection.h"
#include "shell/RecentMenu.h"
#include "ui/CmntDialog.h"
#include "ui/HColorDialog.h"
#include "ui/MessageBoxes.h"

namespace {

// Runs the editor control, where format_ decides whether text passes through the RTF reader and
// writer or as plain text. Opening goes from the dialog through ReadFile and ReadStream to
// SetContents; saving goes from Contents through WriteFile. The format therefore has to be set
// before either transfer, and it is put back when the transfer fails. Menu commands enter at
// HandleEditCommand, while CommandState reports their state. File and title changes are announced
// through captionHook_ so that the owner can rebuild the caption.
const char kReadFailed[] = "Die Datei konnte nicht gelesen werden";
// The editor's recent list (text files).
constexpr int kFileEditRecentList = 2;

// Both separators count, so "C:\a/b.txt" gives "b.txt". A path without a separator comes back
// whole, and one that ends in a separator gives an empty string.
std::string FilePart(const std::string& path)
{
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The last separator stays in the result: "/a/b.txt" gives "/a/", and a bare "b.txt" gives an
// empty string.
std::string FileEditDirectoryOf(const std::string& path)
{
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string LowerExtension(const std::string& path)
{
    // Only the file part is searched, so a dot in a folder name is not taken for an extension:
    // "/v1.2/readme" gives an empty string, "/a/X.RTF" gives "rtf".
    const std::string name = FilePart(path);
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos)
        return std::string();
    std::string ext = name.substr(dot + 1);
    // tolower is undefined for negative values other than EOF, and a plain char above 127 can be
    // negative, hence the cast to unsigned char.
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

bool ReadBytes(const std::string& name, std::string& bytes)
{
    // On some platforms a stream can open a directory, so the path is tested before it is opened.
    if (!IsRegularFile(name.c_str()))
        return false;
    // Binary mode hands over the bytes unchanged; decoding is left to SetContents.
    std::ifstream in(name, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream all;
    all << in.rdbuf();
    bytes = all.str();
    // An empty file sets the fail bit on the string stream and not on the input, so it still
    // counts as read, with no bytes.
    return !in.bad();
}

// The height after a step: d = max(1, ceil(|h| * |step|)).
int SteppedHeight(int h, double step)
{
    // Rounding up means that a step down need not undo a step up: with 0.1, 10 grows by 1 to 11,
    // but 11 shrinks by ceil(1.1) = 2 to 9.
    const int d = std::max(1, int(std::ceil(std::abs(h) * std::abs(step))));
    // The height never shrinks below 1: from 1 the step is 1, and the resulting 0 is raised to 1
    // again.
    return step > 0 ? h + d : std::max(1, h - d);
}

}  // namespace

// Pairs of label and pattern, counted from 1. SetFormatFilter picks entries 2 (rtf), 3 (txt) and 4
// (qcm) by number, so a change of order here must be made there too.
const char* const FileEdit::kFilter =
    "Text- und Befehlsdateien (*.txt;*.rtf;*.qcm)|*.txt;*.rtf;*.qcm|Rich Text Dokumente (*.rtf)|*.rtf|"
    "Unformatierter Text (*.txt)|*.txt|Befehlsdateien (*.qcm)|*.qcm|Alle Dateien  (*.*)|*.*|";

// The first matching case wins: the custom title, then the origin of a detached text without a
// document name, then the document name, then the window's own title.
std::string EditorCaption(const std::string& custom, bool detached, const std::string& docName,
                          const std::string& dialogName, const std::string& ownTitle)
{
    if (!custom.empty()) {
        if (detached && !docName.empty())
            return custom + " - " + docName;
        // A custom title ending in a space asks for the origin to be added: "Text " with the
        // dialog name "/a/b.txt" gives "Text (~ b.txt)". Calling back() needs a non-empty string,
        // which the outer test ensures.
        if (detached && !dialogName.empty() && custom.back() == ' ')
            return custom + "(~ " + FilePart(dialogName) + ")";
        return custom;
    }
    // The tilde form is used only while no document name is known; with one, the plain name below
    // is returned even for a detached text.
    if (detached && !dialogName.empty() && docName.empty())
        return "(~ " + FilePart(dialogName) + ")";
    if (!docName.empty())
        return docName;
    return ownTitle;
}

FileEdit::FileEdit(QWidget* parent, bool description) : QTextEdit(parent), description_(description)
{
    QFont fixed(QStringLiteral("Courier New"));
    // Qt silently substitutes a missing family, possibly with a proportional one, so the match is
    // checked and the system's fixed font is taken instead.
    if (!QFontInfo(fixed).exactMatch())
        fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    setFont(fixed);
    setAcceptRichText(false);
    format_ = description ? kRich : kPlain;
    // A new control starts without unsaved changes.
    document()->setModified(false);
}

// The flag changes later behaviour: Save goes through the dialog, SaveFileAs leaves the names and
// the modified mark alone, AddToRecent does nothing, and the open-by-format command inserts
// instead of replacing.
void FileEdit::MarkDescription()
{
    description_ = true;
    SetTextFormat(kRich);
}

TextBlock FileEdit::ToBlock() const
{
    TextBlock block;
    block.hasHead = true;
    block.hasMargins = true;
    // The text is stored as RTF in both formats, so this flag is what tells FromBlock whether to
    // restore it as rich or plain text.
    block.flags = format_ == kRich ? TextBlock::kRichText : 0;
    // Start and end are ordered by position, so the direction in which the user selected is not
    // kept.
    block.selectionStart = textCursor().selectionStart();
    block.selectionEnd = textCursor().selectionEnd();
    block.margins = {pageSetup_.left, pageSetup_.top, pageSetup_.right, pageSetup_.bottom};
    block.units = pageSetup_.units;
    block.text = WriteRtf(RtfFromTextDocument(*document()));
    return block;
}

// The RTF is parsed before anything is changed, so a false return leaves text, format and margins
// as they were.
bool FileEdit::FromBlock(const TextBlock& block)
{
    RtfDocument rtf;
    if (!ReadRtf(block.text, rtf))
        return false;
    // A block without a head has no flags to go by and is taken as rich text.
    const bool rich = !block.hasHead || (block.flags & TextBlock::kRichText);
    SetTextFormat(rich ? kRich : kPlain);
    if (rich)
        RtfToTextDocument(rtf, *document());
    else
        setPlainText(QString::fromStdString(rtf.PlainText()));
    // Without margins in the block, the current page setup stays.
    if (block.hasMargins)
        pageSetup_ = {block.margins.left, block.margins.top, block.margins.right, block.margins.bottom, block.units};
    // Loading a block is not an edit by the user.
    document()->setModified(false);
    if (block.hasHead) {
        QTextCursor c(document());
        // The character count includes the closing paragraph separator: "abc" counts 4, and its
        // valid positions are 0 to 3. Stored positions beyond the text are clamped to that range.
        const int length = document()->characterCount() - 1;
        c.setPosition(std::clamp(block.selectionStart, 0, length));
        // The first setPosition moves anchor and caret together; KeepAnchor then moves only the
        // caret, which makes the selection.
        c.setPosition(std::clamp(block.selectionEnd, 0, length), QTextCursor::KeepAnchor);
        setTextCursor(c);
    }
    return true;
}

std::string FileEdit::Caption(const std::string& ownTitle) const
{
    return EditorCaption(customTitle_, detached_, fileName_, dialogName_, ownTitle);
}

void FileEdit::SetTextFormat(int32_t format)
{
    // Any value other than kRich becomes plain, so format_ holds one of the two constants. Whether
    // pasted text may bring formatting follows the same choice.
    format_ = format == kRich ? kRich : kPlain;
    setAcceptRichText(format_ == kRich);
}

// The counterpart of SetContents: the format at the time of the call decides what is written, so
// callers that change the format must do it first.
std::string FileEdit::Contents() const
{
    if (format_ == kRich)
        return WriteRtf(RtfFromTextDocument(*document()));
    return toPlainText().toStdString();
}

bool FileEdit::SetContents(const std::string& bytes)
{
    if (format_ == kRich) {
        RtfDocument rtf;
        // Parsing goes into a separate RtfDocument, so bytes that are no RTF leave the current
        // text in place. The plain branch has no such failure.
        if (!ReadRtf(bytes, rtf))
            return false;
        RtfToTextDocument(rtf, *document());
    } else {
        setPlainText(QString::fromStdString(DecodeFileText(bytes)));
    }
    return true;
}

bool FileEdit::ReadStream(const std::string& name)
{
    std::string bytes;
    // The text is replaced only after the whole file has been read; the modified mark is cleared
    // only when both steps succeed.
    if (!ReadBytes(name, bytes) || !SetContents(bytes))
        return false;
    document()->setModified(false);
    return true;
}

bool FileEdit::ReadFile(const std::string& name)
{
    // The first failure may mean an unreadable file or one that is no RTF. Reading the bytes again
    // tells them apart: only a readable file in rich format is worth a second try as plain text.
    if (!ReadStream(name)) {
        std::string bytes;
        if (!ReadBytes(name, bytes) || format_ != kRich) {
            FileErrorBox(this, name.c_str(), kReadFailed, nullptr, 0);
            return false;
        }
        SetTextFormat(kPlain);
        if (!ReadStream(name)) {
            // The second read can still fail, for example when the file has vanished meanwhile;
            // the caller then finds the format it had set. After a successful fallback the control
            // stays plain.
            SetTextFormat(kRich);
            FileErrorBox(this, name.c_str(), kReadFailed, nullptr, 0);
            return false;
        }
        FileWarningBox(this, name.c_str(), "Die Datei konnte nur als Text geöffnet werden",
                       "Datei im RTF-Format öffnen:", 0);
    }
    // The names change only after a successful read, so a failed one leaves the control tied to
    // its former file.
    fileName_ = name;
    dialogName_ = name;
    AddToRecent(name);
    if (captionHook_)
        captionHook_();
    return true;
}

// The index counts the entries of kFilter from 1. Plain text has no format of its own for command
// files, so the extension of the dialog name tells qcm from txt.
void FileEdit::SetFormatFilter(int& index, std::string& ext) const
{
    if (format_ == kRich) {
        index = 2;
        ext = "rtf";
    } else if (LowerExtension(dialogName_) == "qcm") {
        index = 4;
        ext = "qcm";
    } else {
        index = 3;
        ext = "txt";
    }
}

bool FileEdit::OpenFile(bool ask, bool byExtension)
{
    // Without ask, the dialog name is the file to read.
    std::string name = dialogName_;
    if (ask) {
        FileQuestion q;
        // The kinds are cut so that "atei öffnen" completes them: "Textd" becomes "Textdatei
        // öffnen", "RTF-D" becomes "RTF-Datei öffnen".
        const char* kind = byExtension ? "Text- oder RTF-D" : format_ == kRich ? "RTF-D" : "Textd";
        q.caption = std::string(kind) + "atei öffnen";
        q.filter = kFilter;
        q.fileName = dialogName_;
        q.folder = FileEditDirectoryOf(dialogName_);
        q.flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST;
        if (!byExtension)
            SetFormatFilter(q.filterIndex, q.defaultExt);
        const FileAnswer answer = AppPrompts().OpenFiles(this, q);
        if (answer.files.empty())
            return false;
        name = answer.files.front();
    }
    // ReadFile works in the current format, so the format is set from the extension first; the old
    // one is kept to be restored if the file cannot be read.
    const int32_t before = format_;
    if (byExtension)
        SetTextFormat(LowerExtension(name) == "rtf" ? kRich : kPlain);
    if (ReadFile(name))
        return true;
    SetTextFormat(before);
    return false;
}

bool FileEdit::InsertFile()
{
    FileQuestion q;
    q.caption = "Datei einfügen:";
    q.filter = kFilter;
    q.folder = FileEditDirectoryOf(dialogName_);
    q.flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST;
    const FileAnswer answer = AppPrompts().OpenFiles(this, q);
    if (answer.files.empty())
        return false;
    const std::string& name = answer.files.front();
    std::string bytes;
    bool read = ReadBytes(name, bytes);
    // The file is built up in a document of its own, so its formatting can be carried over as a
    // fragment and a failed read leaves the editor's text alone.
    QTextDocument inserted;
    if (read && format_ == kRich) {
        RtfDocument rtf;
        // Bytes that are no RTF are inserted as plain text without the warning that ReadFile
        // shows.
        if (ReadRtf(bytes, rtf))
            RtfToTextDocument(rtf, inserted);
        else
            inserted.setPlainText(QString::fromStdString(DecodeFileText(bytes)));
    } else if (read) {
        inserted.setPlainText(QString::fromStdString(DecodeFileText(bytes)));
    }
    if (!read) {
        FileErrorBox(this, name.c_str(), kReadFailed, nullptr, 0);
        return false;
    }
    QTextCursor cursor = textCursor();
    cursor.insertFragment(QTextDocumentFragment(&inserted));
    // The cursor is a copy, so it is set back to put the visible caret behind the inserted text.
    setTextCursor(cursor);
    return true;
}

// The format, the custom title and the dialog name stay, so the next dialog still starts in the
// last folder. With fileName_ empty, the next Save asks for a name.
void FileEdit::NewText()
{
    clear();
    detached_ = false;
    fileName_.clear();
    document()->setModified(false);
    if (captionHook_)
        captionHook_();
}

bool FileEdit::Save()
{
    // A description goes to the dialog each time, since its files are exports and never become its
    // own file.
    if (fileName_.empty() || description_)
        return SaveFileAs(true);
    if (!WriteFile(fileName_)) {
        FileErrorBox(this, fileName_.c_str(), "Kann Datei nicht schreiben!", nullptr, 0);
        return false;
    }
    document()->setModified(false);
    return true;
}

// Leaves the modified mark to the callers, because SaveFileAs must keep it for an export of the
// description.
bool FileEdit::WriteFile(const std::string& name)
{
    std::string error;
    return CmdSaveTextFile(name, Contents(), &error);
}

bool FileEdit::SaveFileAs(bool byExtension)
{
    // The dialog name is updated before SetFormatFilter reads its extension: plain text from
    // "a.qcm" is offered as qcm again.
    if (!fileName_.empty())
        dialogName_ = fileName_;
    FileQuestion q;
    SetFormatFilter(q.filterIndex, q.defaultExt);
    const char* kind = byExtension ? "D" : format_ == kRich ? "RTF-D" : "Textd";
    q.caption = std::string(kind) + "atei speichern unter... (*." + q.defaultExt + ")";
    q.filter = kFilter;
    q.fileName = dialogName_;
    q.folder = FileEditDirectoryOf(dialogName_);
    q.flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
    const FileAnswer answer = AppPrompts().SaveFile(this, q);
    if (answer.files.empty())
        return false;
    const std::string name = answer.files.front();
    const int32_t before = format_;
    // Contents follows the format, so it must match the extension before writing: "a.rtf" is
    // written as RTF, any other name as plain text.
    if (byExtension)
        SetTextFormat(LowerExtension(name) == "rtf" ? kRich : kPlain);
    // Taken before writing so that an export can put back the description's own state.
    const bool modified = document()->isModified();
    if (!WriteFile(name)) {
        SetTextFormat(before);
        FileErrorBox(this, name.c_str(), "Kann Datei nicht schreiben!", nullptr, 0);
        return false;
    }
    if (description_) {
        // The description stays the project's: the file is an export.
        document()->setModified(modified);
        return true;
    }
    fileName_ = name;
    dialogName_ = name;
    document()->setModified(false);
    AddToRecent(name);
    if (captionHook_)
        captionHook_();
    return true;
}

// Exports of the description stay out of the recent list and do not change the remembered folder.
void FileEdit::AddToRecent(const std::string& name)
{
    if (description_)
        return;
    ProfileSection(GetProductKey(), "Edit").WriteRecentDir(FileEditDirectoryOf(name).c_str());
    TheRecentMenus().AddFile(kFileEditRecentList, name);
}

void FileEdit::Refill(const QString& text, bool rich)
{
    // Filling the control resets the modified mark, so it is carried over: changing the format
    // neither hides unsaved changes nor reports new ones.
    const bool modified = document()->isModified();
    clear();
    SetTextFormat(rich ? kRich : kPlain);
    setPlainText(text);
    document()->setModified(modified);
}

// Works as a toggle: on rich text it switches to plain. The two methods call each other only when
// the format is already the wanted one, so the second call always gets past its first test and the
// recursion ends.
void FileEdit::ToRichText()
{
    if (format_ == kRich) {
        ToPlainText();
        return;
    }
    Refill(toPlainText(), true);
}

void FileEdit::ToPlainText()
{
    if (format_ == kPlain) {
        ToRichText();
        return;
    }
    // Only a text that is not empty brings up the question, and any answer but yes leaves
    // everything as it is.
    if (!document()->isEmpty() &&
        AppPrompts().MessageBox(this,
                                "Achtung: Bei der Umwandlung in reines Textformat gehen die meisten Rich-Text "
                                "Formatierungen verloren!\nTrotzdem fortsetzen?",
                                "Textformat wählen:", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    Refill(toPlainText(), false);
}

void FileEdit::ChooseFont(double step)
{
    // Rich text changes the selection and what is typed next; plain text has no character formats,
    // so below the font of the whole control changes.
    if (format_ == kRich) {
        QTextCursor cursor = textCursor();
        QTextCharFormat f = cursor.charFormat();
        QFont font = f.font();
        if (step == 0) {
            if (!AppPrompts().ChooseFont(this, font))
                return;
        } else {
            // Qt reports a point size of -1 for a font given in pixels; 10 is then the starting
            // height.
            const int h = int(std::lround(font.pointSizeF() > 0 ? font.pointSizeF() : 10));
            font.setPointSize(SteppedHeight(h, step));
        }
        QTextCharFormat change;
        change.setFont(font);
        // The whole font taken at the cursor is merged, so a selection of mixed fonts ends up with
        // a single one. The merge on the next line also sets the format for text typed afterwards.
        cursor.mergeCharFormat(change);
        mergeCurrentCharFormat(change);
        return;
    }
    QFont font = this->font();
    if (step == 0) {
        if (!AppPrompts().ChooseFont(this, font))
            return;
    } else {
        const int h = int(std::lround(font.pointSizeF() > 0 ? font.pointSizeF() : 10));
        font.setPointSize(SteppedHeight(h, step));
    }
    setFont(font);
}

void FileEdit::ToggleEffect(int command)
{
    if (format_ != kRich)
        return;
    int dummy = -1;
    bool enabled = true;
    // The checked state decides the direction: 1 means the effect is on at the cursor and is
    // switched off; otherwise it is switched on.
    CommandState(command, enabled, dummy);
    const bool on = dummy != 1;
    QTextCharFormat f;
    switch (command) {
    case CM_EDITBOLD: f.setFontWeight(on ? QFont::Bold : QFont::Normal); break;
    case CM_EDITITALIC: f.setFontItalic(on); break;
    case CM_EDITUNDERLINE: f.setFontUnderline(on); break;
    // Strikeout is the default branch, so a new effect needs its own case here.
    default: f.setFontStrikeOut(on); break;
    }
    QTextCursor cursor = textCursor();
    cursor.mergeCharFormat(f);
    mergeCurrentCharFormat(f);
}

void FileEdit::SetAlign(int command)
{
    if (format_ != kRich)
        return;
    // Any command other than centre or right gives left alignment.
    setAlignment(command == CM_EDITCENTER ? Qt::AlignHCenter : command == CM_EDITRIGHT ? Qt::AlignRight : Qt::AlignLeft);
}

void FileEdit::ToggleBullet()
{
    if (format_ != kRich)
        return;
    QTextCursor cursor = textCursor();
    if (QTextList* list = cursor.currentList()) {
        QTextBlockFormat block = cursor.blockFormat();
        list->remove(cursor.block());
        // QTextList::remove passes the list's indent on to the paragraph, so the indent is set
        // back to 0.
        block.setIndent(0);
        cursor.setBlockFormat(block);
        return;
    }
    QTextListFormat list;
    list.setStyle(QTextListFormat::ListDisc);
    cursor.createList(list);
}

void FileEdit::ChooseTextColor(bool highlight)
{
    if (format_ != kRich)
        return;
    // One palette of 16 colours each for the text and the highlight, kept
    // for the program's run.
    static ColorPalette textColors;
    // Being static, both palettes are shared by all editor controls.
    static ColorPalette highlights;
    ColorPalette& palette = highlight ? highlights : textColors;
    const int32_t index = PickPaletteColor(this, palette, 0);
    // A negative index means that no colour was picked.
    if (index < 0)
        return;
    const uint32_t color = palette.GetColor(index);
    QTextCharFormat f;
    QTextCursor cursor = textCursor();
    if (color == kNoColor) {
        // The automatic colour.
        QTextCharFormat current = cursor.charFormat();
        // A merge can only add or replace properties, not remove one, so the brush is cleared in a
        // copy of the format and the copy is set as a whole. The selection thereby takes over the
        // other character properties found at the cursor too.
        current.clearProperty(highlight ? QTextFormat::BackgroundBrush : QTextFormat::ForegroundBrush);
        cursor.setCharFormat(current);
        setCurrentCharFormat(current);
        return;
    }
    // Red sits in the lowest byte: 0xFF8000 gives red 0, green 128 and blue 255.
    const QColor c(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
    if (highlight)
        f.setBackground(c);
    else
        f.setForeground(c);
    cursor.mergeCharFormat(f);
    mergeCurrentCharFormat(f);
}

void FileEdit::EditTitle()
{
    // The dialog works on a copy, so cancelling leaves the title untouched.
    NewStr text = NewStr::InitCopy(customTitle_.c_str());
    std::unique_ptr<CmntDialog> dialog = CmntDialog::ForComment(
        this, text, nullptr, "Titel für Datenansicht vorgeben (leer für automatische Titelerzeugung)");
    dialog->SetSkipButton(true, "&Automatischer Titel");
    // Skip empties the title, 1 takes the entered text (a null text as empty), and any other
    // answer returns before the caption hook is called.
    const int answer = dialog->Run();
    if (answer == CommentDialogPort::kSkip)
        customTitle_.clear();
    else if (answer == 1)
        customTitle_ = text.Text() ? text.Text() : "";
    else
        return;
    if (captionHook_)
        captionHook_();
}

// Returns true for ids it knows. For others it returns false, with enabled true and checked -1.
// The states it reports are -1, 0 and 1; the value for partly is not produced here.
bool FileEdit::CommandState(int id, bool& enabled, int& checked) const
{
    const QTextCharFormat f = textCursor().charFormat();
    const bool rich = format_ == kRich;
    enabled = true;
    checked = -1;
    switch (id) {
    // Weights heavier than bold count as bold too, so toggling sets them to normal.
    case CM_EDITBOLD: enabled = rich; checked = f.fontWeight() >= QFont::Bold; return true;
    case CM_EDITITALIC: enabled = rich; checked = f.fontItalic(); return true;
    case CM_EDITUNDERLINE: enabled = rich; checked = f.fontUnderline(); return true;
    case CM_EDITSTRIKE: enabled = rich; checked = f.fontStrikeOut(); return true;
    case CM_EDITCOLOR:
    case CM_EDITHIGHLIGHT: enabled = rich; return true;
    // The alignment is a set of flags, so single bits are tested instead of comparing the whole
    // value.
    case CM_EDITLEFT: enabled = rich; checked = (alignment() & Qt::AlignLeft) != 0; return true;
    case CM_EDITCENTER: enabled = rich; checked = (alignment() & Qt::AlignHCenter) != 0; return true;
    case CM_EDITRIGHT: enabled = rich; checked = (alignment() & Qt::AlignRight) != 0; return true;
    case CM_EDITBULLET: enabled = rich; checked = textCursor().currentList() != nullptr; return true;
    case CM_EDITPLAIN: checked = !rich; return true;
    case CM_EDITRICH: checked = rich; return true;
    case CM_EDITTITLE: checked = !customTitle_.empty(); return true;
    case CM_EDITUNDO: enabled = document()->isUndoAvailable(); return true;
    case CM_EDITREDO: enabled = document()->isRedoAvailable(); return true;
    case CM_EDITCUT:
    case CM_EDITCOPY:
    case CM_EDITDELETE: enabled = textCursor().hasSelection(); return true;
    case CM_EDITPASTE: enabled = canPaste(); return true;
    case CM_EDITNEW:
    case CM_EDITSAVE:
    case CM_EDITCLEARALL:
    case CM_EDITFIND:
    case CM_EDITFINDNEXT:
    case CM_EDITREPLACE: return true;
    default: return false;
    }
}

// True means that the id belongs to the control, not that the command succeeded: a cancelled
// dialog also returns true, which keeps the context menu from passing the command on.
bool FileEdit::HandleEditCommand(int id)
{
    switch (id) {
    case CM_EDITOPEN: OpenFile(true, true); return true;
    case CM_EDITSAVEAS: SaveFileAs(true); return true;
    case CM_EDITOPENFORMAT:
        // For a description, opening would replace the project's text, so the file is inserted
        // instead.
        if (description_)
            InsertFile();
        else
            OpenFile(true, false);
        return true;
    case CM_EDITNEW: NewText(); return true;
    case CM_EDITSAVE: Save(); return true;
    case CM_EDITUNDO: undo(); return true;
    case CM_EDITREDO: redo(); return true;
    case CM_EDITCUT: cut(); return true;
    case CM_EDITCOPY: copy(); return true;
    case CM_EDITPASTE: paste(); return true;
    case CM_EDITDELETE: textCursor().removeSelectedText(); return true;
    // Unlike NewText, this empties the text but keeps the file name, so Save still writes to the
    // same file.
    case CM_EDITCLEARALL: clear(); return true;
    case CM_EDITFIND:
    case CM_EDITFINDNEXT:
    case CM_EDITREPLACE: FindCommand(id); return true;
    case CM_EDITSAVEFORMAT: SaveFileAs(false); return true;
    case CM_EDITSELECTALL: selectAll(); return true;
    case CM_EDITTITLE: EditTitle(); return true;
    case CM_EDITBOLD:
    case CM_EDITITALIC:
    case CM_EDITUNDERLINE:
    case CM_EDITSTRIKE: ToggleEffect(id); return true;
    case CM_EDITHIGHLIGHT: ChooseTextColor(true); return true;
    case CM_EDITCOLOR: ChooseTextColor(false); return true;
    case CM_EDITFONT: ChooseFont(0); return true;
    // A tenth up or down, at least one point: 12 grows by ceil(1.2) = 2 to 14.
    case CM_EDITFONTLARGER: ChooseFont(0.1); return true;
    case CM_EDITFONTSMALLER: ChooseFont(-0.1); return true;
    case CM_EDITLEFT:
    case CM_EDITCENTER:
    case CM_EDITRIGHT: SetAlign(id); return true;
    case CM_EDITBULLET: ToggleBullet(); return true;
    case CM_EDITPLAIN: ToPlainText(); return true;
    case CM_EDITRICH: ToRichText(); return true;
    default: return false;
    }
}

void FileEdit::contextMenuEvent(QContextMenuEvent* event)
{
    // Menu 16204 in rich text, 16203 in plain text.
    static const EditMenuItem kRichMenu[] = {
        {kEditMenuCut, "&Ausschneiden"}, {kEditMenuCopy, "&Kopieren"},       {kEditMenuPaste, "&Einfügen"},
        {CM_EDITFONT, "&Schriftart..."}, {CM_EDITBOLD, "&Fett"},             {CM_EDITITALIC, "Kursi&v"},
        {CM_EDITUNDERLINE, "&Unterstrichen"}, {CM_EDITLEFT, "&Linksbündig"}, {CM_EDITCENTER, "&Zentriert"},
        {CM_EDITBULLET, "Aufzä&hlung"}};
    static const EditMenuItem kPlainMenu[] = {{kEditMenuCut, "&Ausschneiden"},
                                              {kEditMenuCopy, "&Kopieren"},
                                              {kEditMenuPaste, "&Einfügen"},
                                              {CM_EDITTITLE, "Fenstert&itel vorgeben"},
                                              {CM_EDITFONT, "&Schriftart wählen"}};
    const bool rich = format_ == kRich;
    const int id = rich ? ExecEditMenu(this, kRichMenu, std::size(kRichMenu), event->globalPos())
                        : ExecEditMenu(this, kPlainMenu, std::size(kPlainMenu), event->globalPos());
    // The order matters: 0 means nothing was chosen, then the clipboard items are tried, then the
    // control's own commands. Only an id that none of them takes goes on to the window.
    if (id == 0 || RunClipboardItem(*this, id) || HandleEditCommand(id))
        return;
    // The nearest enclosing PWindow gets the command, and the search stops there.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (PWindow* frame = AsPWindow(w)) {
            frame->HandleCommand(id, 0, this);
            return;
        }
}

void FileEdit::dragEnterEvent(QDragEnterEvent* event)
{
    // Files are accepted only while a handler is set; everything else is left to QTextEdit.
    if (event->mimeData()->hasUrls() && drop_)
        event->acceptProposedAction();
    else
        QTextEdit::dragEnterEvent(event);
}

void FileEdit::dropEvent(QDropEvent* event)
{
    // Without a handler the list stays empty, so the call of drop_ at the end is reached only with
    // a handler set. A drop without local files is treated as ordinary text.
    const std::vector<std::string> files = drop_ ? DroppedLocalFiles(*event) : std::vector<std::string>();
    if (files.empty()) {
        QTextEdit::dropEvent(event);
        return;
    }
    drop_(files);
}
