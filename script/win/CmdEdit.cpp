// The edit control of the command-line window (see CmdEdit.h).
#include "script/win/CmdEdit.h"

#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <iterator>

#include "platform/PWindow.h"
#include "script/win/CmdMenus.h"
#include "script/win/EditMenu.h"
#include "shell/PrivateMessages.h"

namespace {

// Context menu 7262.
const EditMenuItem kContextMenu[] = {
    {7181, "&Datei ausführen...\tStrg+A", kHintRunCmdFile},
    {7182, "&Block ausführen\tEnter"},
    {7183, "&Zeilenumbruch einfügen\tStrg+Enter"},
    {0, nullptr, nullptr},
    {kEditMenuCut, "&Ausschneiden"},
    {kEditMenuCopy, "&Kopieren"},
    {kEditMenuPaste, "&Einfügen"},
    {0, nullptr, nullptr},
    {11702, "&Hilfe\tStrg+F1"},
    {7266, "Datenansichten &neu zeichnen", kHintRedrawViews},
    {7267, "Fensterinhalt &löschen", kHintClearCmdWindow},
    {1140, "&Schriftart wählen\t(Strg+ +/-)"},
};

}  // namespace

// The control id serves both as object name ("id1971") and as property, and it is also the id
// under which Enter and Esc reach the frame. Lines are not wrapped, so long output scrolls
// sideways.
CmdEdit::CmdEdit(PWindow* frame, QWidget* parent) : QPlainTextEdit(parent), frame_(frame)
{
    setObjectName(QStringLiteral("id%1").arg(kCtrlId));
    setProperty("ctrlId", kCtrlId);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    counter_.Reset();
}

void CmdEdit::AppendText(const std::string& text)
{
    // Output goes below the last line, whatever the user has marked: a caret
    // at the end moves on with the text inserted at it (it is not set again
    // on every write) and the view follows it, so the last line written is
    // in sight; a selection or a caret elsewhere stays as it was.
    QTextCursor cursor(document());
    // A separate cursor does the writing, so the user's own caret and selection are not used for
    // it.
    cursor.movePosition(QTextCursor::End);
    const QTextCursor user = textCursor();
    // Both ends are noted before the insertion, because Qt moves a cursor that stands at the
    // insertion point along with the new text.
    const int anchor = user.anchor(), position = user.position();
    const bool follows = anchor == position && position == cursor.position();
    const QString added = QString::fromUtf8(text.data(), qsizetype(text.size()));
    cursor.insertText(added);
    if (follows) {
        if (textCursor().position() != cursor.position())
            setTextCursor(cursor);
        ensureCursorVisible();
    } else if (textCursor().anchor() != anchor || textCursor().position() != position) {
        // A selection that touched the end has grown with the output and is rebuilt. With anchor 4
        // and caret 10 in a text of 10 characters, 3 added characters move the caret to 13, and
        // this sets 4 and 10 again. Setting the anchor first keeps the direction of the selection.
        QTextCursor kept(document());
        kept.setPosition(anchor);
        kept.setPosition(position, QTextCursor::KeepAnchor);
        setTextCursor(kept);
    }
    // The counter is told after the insertion, so the length it gets includes the new text. Both
    // numbers count UTF-16 units, the same units as cursor positions.
    const CmdOutputCounter::Step step = counter_.Written(added.size(), Length());
    if (step.cut > 0) {
        QTextCursor head(document());
        head.setPosition(0);
        // The cut is limited to the text there is, since Qt ignores a position beyond the end and
        // nothing would then be selected.
        head.setPosition(std::min<int>(step.cut, int(Length())), QTextCursor::KeepAnchor);
        head.removeSelectedText();
        QTextCursor end(document());
        end.movePosition(QTextCursor::End);
        // After a cut the caret goes to the end even if the user had a selection, because the
        // positions noted above no longer fit the shortened text.
        setTextCursor(end);
    }
    if (step.pump) {
        ensureCursorVisible();
        // The pump comes last, as it may process events that change this control again.
        if (pump_)
            pump_();
    }
}

void CmdEdit::ClearAll()
{
    clear();
    counter_.Reset();
}

int64_t CmdEdit::Length() const
{
    // Qt counts the closing paragraph separator too, so an empty document has a characterCount of
    // 1 and a length of 0 here.
    return document()->characterCount() - 1;
}

std::string CmdEdit::CaretLine(int* column) const
{
    const QTextCursor cursor = textCursor();
    if (column)
        *column = cursor.positionInBlock();
    return cursor.block().text().toStdString();
}

std::string CmdEdit::Selected() const
{
    QString text = textCursor().selectedText();
    // Qt separates the lines of a selection with U+2029; the command code gets plain line feeds.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text.toStdString();
}

// The return value tells the caller whether to pass the command on: false means the id is not one
// of the control's own.
bool CmdEdit::HandleEditCommand(int id)
{
    switch (id) {
    case CM_CMDFONT: ChooseWindowFont(font_, this, 0); return true;
    case CM_CMDFONTLARGER: ChooseWindowFont(font_, this, 0.1); return true;
    case CM_CMDFONTSMALLER: ChooseWindowFont(font_, this, -0.1); return true;
    case CM_CMDSELECTALL: selectAll(); return true;
    // The line break goes below the last line through AppendText, so the counter sees it, and not
    // to the caret.
    case CM_CMDNEWLINE: AppendText("\n"); return true;
    case CM_CMDUNDO: undo(); return true;
    case CM_CMDREDO: redo(); return true;
    case CM_CMDCUT: cut(); return true;
    case CM_CMDCOPY: copy(); return true;
    case CM_CMDPASTE: paste(); return true;
    case CM_CMDDELETE: textCursor().removeSelectedText(); return true;
    case CM_CMDCLEARALL: clear(); return true;
    default: return false;
    }
}

// Keys are sorted into a notification, a command or neither. Neither goes to the base class as
// ordinary typing; the other two are accepted here and the base class does not see them.
void CmdEdit::keyPressEvent(QKeyEvent* event)
{
    const bool escape = event->key() == Qt::Key_Escape;
    // A waiting program takes no input but Esc.
    if (wait_ != 0 && !escape) {
        // The key is accepted although nothing is done, so that it does not travel on to the
        // parent widget.
        event->accept();
        return;
    }
    QWidget* frame = frame_ ? frame_->Widget() : nullptr;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    int command = 0;
    int notify = 0;
    if (escape)
        notify = kNotifyEscape;
    else if (enter && !ctrl)
        notify = kNotifyEnter;
    else if (enter)
        command = CM_CMDNEWLINE;
    else if (ctrl && event->key() == Qt::Key_A)
        command = 7181;
    else if (ctrl && (event->key() == Qt::Key_Plus))
        command = CM_CMDFONTLARGER;
    else if (ctrl && event->key() == Qt::Key_Minus)
        command = CM_CMDFONTSMALLER;
    else if (ctrl && event->key() == Qt::Key_F1)
        command = 11702;
    if (!notify && !command) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    event->accept();
    // The frame gets this message before the key takes effect, since the command may open a dialog
    // or start a run.
    if (frame)
        SendMessageTo(frame, UM_FRAMESTATE, 1, 1);
    if (notify && frame_)
        frame_->HandleCommand(kCtrlId, notify, this);
    else if (command && !HandleEditCommand(command) && frame_)
        frame_->HandleCommand(command, 0, this);
}

std::span<const EditMenuItem> CmdEdit::ContextMenu()
{
    return kContextMenu;
}

void CmdEdit::contextMenuEvent(QContextMenuEvent* event)
{
    // The choice is offered to the clipboard items first, then to the control's commands and last
    // to the frame.
    const int id = ExecEditMenu(this, kContextMenu, std::size(kContextMenu), event->globalPos());
    if (id == 0 || RunClipboardItem(*this, id))
        return;
    if (!HandleEditCommand(id) && frame_)
        frame_->HandleCommand(id, 0, this);
}

void CmdEdit::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        QPlainTextEdit::dragEnterEvent(event);
}

// Moves need the same answer as the entry; otherwise the base class would decide about the files
// while they are dragged across the text.
void CmdEdit::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        QPlainTextEdit::dragMoveEvent(event);
}

void CmdEdit::dropEvent(QDropEvent* event)
{
    // Without a handler, or when the drop holds no local files, the list is empty and the base
    // class treats the drop as usual.
    const std::vector<std::string> files = drop_ ? DroppedLocalFiles(*event) : std::vector<std::string>();
    if (files.empty()) {
        QPlainTextEdit::dropEvent(event);
        return;
    }
    drop_(files, (event->modifiers() & Qt::ControlModifier) != 0);
}
