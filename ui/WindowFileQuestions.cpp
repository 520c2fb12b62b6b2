// File questions of a window through the application's prompts (see
// WindowFileQuestions.h).
#include "ui/WindowFileQuestions.h"

#include <sys/stat.h>

#include "data/XFileData.h"
#include "platform/Prompts.h"
#include "platform/SaveAppDialog.h"
#include "platform/WinDefs.h"
#include "ui/DialogCatalog.h"
#include "ui/MessageBoxes.h"

namespace {

// Turns the file questions of the data layer into calls of the application's prompts, with the
// window as owner. ChooseFiles translates the file-name object into a FileQuestion through
// QuestionOf, and repeats the dialog while a file that must exist is missing. The owner is held in
// a QPointer, so it reads as null once the window has been destroyed.
const char kNotFound[] = " :\n\nDie Datei wurde nicht gefunden!\nÜberprüfen Sie, ob der Dateiname richtig ist.";

// False for a folder as well as for a path that stat cannot reach.
bool IsFile(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// The dialog data of the file-name object as a question; the filters go
// back into the program's filter string.
FileQuestion QuestionOf(const XFileData& data, const char* caption)
{
    FileQuestion q;
    q.caption = caption ? caption : "";
    // Each filter adds its description and its patterns, both closed by a bar: ("Text", "*.txt")
    // and ("Alle", "*.*") give "Text|*.txt|Alle|*.*|".
    for (const auto& [description, patterns] : data.Filters())
        q.filter += description + "|" + patterns + "|";
    q.filterIndex = data.FilterIndex();
    q.folder = data.InitialDirectory();
    q.fileName = data.Buffer().c_str();
    q.defaultExt = data.DefaultExtension();
    q.flags = data.DialogFlags();
    return q;
}

}  // namespace

int WindowFileQuestions::SaveConflict(int variant, const char* caption)
{
    return AppPrompts().SaveConflict(owner_, variant, caption ? caption : "");
}

bool WindowFileQuestions::AskYesNo(const char* text, const char* caption)
{
    return AppPrompts().MessageBox(owner_, text ? text : "", caption ? caption : "",
                                   MB_ICONQUESTION | MB_YESNO) == IDYES;
}

void WindowFileQuestions::FileError(const char* name, const char* text, const char* caption)
{
    FileErrorBox(owner_, name, text, caption, 0);
}

void WindowFileQuestions::ShowError(const char* text, const char* caption)
{
    AppPrompts().MessageBox(owner_, text ? text : "", caption ? caption : "", MB_ICONERROR | MB_OK);
}

bool WindowFileQuestions::ChooseFiles(const XFileData& data, bool open, const char* caption,
                                      std::vector<std::string>& files, int& filterIndex)
{
    FileQuestion q = QuestionOf(data, caption);
    // Existence is checked here only when a single file is opened with OFN_FILEMUSTEXIST; saving
    // and multiple selection take the answer as it comes.
    const bool mustExist = open && (q.flags & OFN_FILEMUSTEXIST) && !(q.flags & OFN_ALLOWMULTISELECT);
    for (;;) {
        FileAnswer answer = open ? AppPrompts().OpenFiles(owner_, q) : AppPrompts().SaveFile(owner_, q);
        // No file means the dialog was cancelled; files and filterIndex then keep the caller's
        // values.
        if (answer.files.empty())
            return false;
        if (mustExist && !IsFile(answer.files[0])) {
            AppPrompts().MessageBox(owner_, answer.files[0] + kNotFound, q.caption, MB_ICONWARNING | MB_OK);
            // The missing name becomes the proposal of the next round, so the user can correct it
            // instead of typing it again.
            q.fileName = answer.files[0];
            continue;
        }
        files = std::move(answer.files);
        filterIndex = answer.filterIndex;
        return true;
    }
}

namespace {

// The save-conflict dialog in both its variants, as the platform's prompts
// show it for a file that exists.
[[maybe_unused]] const bool kListedWindowFileQuestions = ListDialog("save_conflict_15450", [](QWidget* p) {
    // mode is local and is not read after exec, so the choice made in this sample dialog has no
    // effect.
    uint32_t mode = 6;
    SaveAppDialog(p, mode, "M42_Summe.fit").exec();
}) && ListDialog("save_conflict_15451", [](QWidget* p) {
    // The second dialog is listed only if the first ListDialog call returned true, because of the
    // && between them.
    uint32_t mode = 3;
    SaveAppDialog(p, mode, "Lichtkurve.dat").exec();
});

}  // namespace
