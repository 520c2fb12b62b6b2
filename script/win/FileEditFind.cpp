// Finding and replacing text in the editor control (see FileEdit.h): the
// texts are asked through the program's prompts.
#include "script/win/FileEdit.h"

#include <QTextCursor>
#include <QTextDocument>

#include "platform/Prompts.h"
#include "platform/WinDefs.h"
#include "script/win/EditMenus.h"

namespace {

// Asks for the search text, then selects the next match or replaces all matches from the start of
// the document. The last text is kept in findText_, which offers it again and serves find next.
constexpr char kNotFound[] = "Der Suchtext wurde nicht gefunden.";

}  // namespace

void FileEdit::FindCommand(int id)
{
    if (id == CM_EDITREPLACE) {
        std::string what = findText_, with;
        if (!AppPrompts().InputValue(this, "Ersetzen", "Suchen nach:", what) || what.empty() ||
            !AppPrompts().InputValue(this, "Ersetzen", "Ersetzen durch:", with))
            return;
        findText_ = what;
        const QString from = QString::fromStdString(what), to = QString::fromStdString(with);
        QTextCursor edit(document());
        // The edit block makes all replacements one undo step.
        edit.beginEditBlock();
        int count = 0;
        // Each search continues behind the inserted text, so replacing "a" with "aa" does not find
        // its own result and ends.
        for (QTextCursor c = document()->find(from, 0); !c.isNull(); c = document()->find(from, c)) {
            c.insertText(to);
            ++count;
        }
        edit.endEditBlock();
        if (count == 0)
            AppPrompts().MessageBox(this, kNotFound, "Ersetzen", MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (id == CM_EDITFIND || findText_.empty()) {
        std::string what = findText_;
        if (!AppPrompts().InputValue(this, "Suchen", "Suchen nach:", what) || what.empty())
            return;
        findText_ = what;
    }
    // The search runs forward from the caret and does not wrap around.
    if (!find(QString::fromStdString(findText_)))
        AppPrompts().MessageBox(this, kNotFound, "Suchen", MB_OK | MB_ICONINFORMATION);
}
