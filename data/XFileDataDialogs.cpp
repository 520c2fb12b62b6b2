// The file-name object's dialogs: choosing the name for a mode word, the save
// dialog, and the open dialog with multiple selection laid out in the name
// buffer as the program's callers walk it.
#include "data/XFileData.h"

#include "data/FileNames.h"
#include "data/FileQuestions.h"

namespace {

const char kTooManyNames[] =
    "Zu viele Dateinamen ausgewählt: Der verfügbare Puffer kann nur ca. 32000 Zeichen aufnehmen!\n"
    "Bitte die Dateiaufwahl wiederholen und in mehrere Blöcke aufteilen!";

}  // namespace

int XFileData::Prompt(uint32_t mode, const char* caption)
{
    mode_ = mode;
    int result = 0;
    if (GetDisplayName()) {
        if (!(mode & kNameAsIs)) {
            std::string full = FullPath(GetName(), false);
            SetName(full.c_str(), kSetEmpty);
            displayIsBuffer_ = true;
        }
        result = 1;
    } else if (mode & kOpenDialog) {
        uint32_t extra = kDlgHideReadOnly | kDlgMustExist;
        if (mode & kNeedNotExist)
            extra = kDlgHideReadOnly;
        else if (mode & kMultiSelect)
            extra = kDlgHideReadOnly | kDlgMustExist | kDlgMultiSelect;
        SetFileDialogFlags(dialogFlags_, extra);
        result = RunMultiSelect(caption);
    } else {
        uint32_t action = mode & kActionMask;
        uint32_t extra = action == 1   ? kDlgHideReadOnly | kDlgOverwritePrompt
                         : action == 2 ? kDlgHideReadOnly | kDlgMustExist
                                       : kDlgHideReadOnly;
        SetFileDialogFlags(dialogFlags_, extra);
        result = RunSaveDialog(caption) ? 1 : 0;
    }
    if (result == 0) {
        ClearDisplayName();
        return 0;
    }
    return ResolveMode() ? result : 0;
}

bool XFileData::RunSaveDialog(const char* caption)
{
    ClearDisplayName();
    std::vector<std::string> files;
    int filter = filterIndex_;
    if (!owner_ || !owner_->ChooseFiles(*this, false, caption, files, filter) || files.empty() ||
        files[0].empty())
        return false;
    filterIndex_ = filter;
    SetName(files[0].c_str(), kSetEmpty);
    return true;
}

int XFileData::RunMultiSelect(const char* caption)
{
    ClearDisplayName();
    const bool multi = (dialogFlags_ & kDlgMultiSelect) != 0;
    std::vector<std::string> files;
    int filter = filterIndex_;
    if (!owner_ || !owner_->ChooseFiles(*this, true, caption, files, filter) || files.empty() ||
        files[0].empty())
        return 0;
    filterIndex_ = filter;
    if (!multi) {
        SetName(files[0].c_str(), kSetEmpty);
        return 1;
    }
    // The first full path, then the further files by their names alone (the
    // dialog chooses them in one folder), each followed by a zero; the
    // buffer's own terminator ends the list with an empty text.
    std::string list = FullPath(files[0].c_str(), true);
    const size_t first = size_t(FileNamePart(list.c_str()) - list.c_str());
    for (size_t i = 1; i < files.size(); ++i) {
        list += '\0';
        list += FileNamePart(files[i].c_str());
    }
    list += '\0';
    if (list.size() + 1 > kMultiSelectRoom) {
        owner_->ShowError(kTooManyNames, "Fehler:");
        buffer_.clear();
        return 0;
    }
    buffer_ = std::move(list);
    return int(first);
}
