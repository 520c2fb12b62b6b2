// Creating and opening the data file an XFileData names: the object of its
// kind, backups kept only once the new file is whole, numbered names, and the
// reports of every failure.
#include "data/XFileData.h"

#include <cerrno>
#include <unistd.h>

#include "data/AsciiFile.h"
#include "data/AsystDataFile.h"
#include "data/CommentDialogPort.h"
#include "data/DataFileError.h"
#include "data/FileIo.h"
#include "data/FileNames.h"
#include "data/FileQuestions.h"
#include "data/NumberedFileNames.h"
#include "data/RandomFile.h"
#include "data/XtdDataFile.h"

namespace {

// Turns a chosen file name and mode word into a data file object, opened or created when the mode
// asks for it. OpenInto gets the name through Prompt, lets a comment dialog confirm it and hands
// over to MakeDataFile, which builds the object for kind_ and, with kOpenNow, runs OpenFile on it.
// OpenFile chooses between creating and opening from the action bits in mode_ and settles
// numbering or backup around that. Errors from creating and opening are shown here, so callers get
// only false or an empty holder.
const char kRenameDenied[] = "Die Datei kann nicht umbenannt werden (Schreibzugriff nicht erlaubt)!";
const char kRenameCaption[] = "Fehler beim Umbenennen der Datei!";
const char kBackupFailed[] = "Die Backup-Datei  %s\n\nkonnte nicht angelegt werden! Trotzdem fortfahren?";
const char kCreateCaption[] = "Fehler beim Erzeugen der Datei!";
const char kOpenCaption[] = "Fehler beim Öffnen der Datei!";

// The pattern must contain %s, because replace throws when find reports no position. The value
// goes in as plain text, so percent signs in a file name stay as they are.
std::string Format(const char* pattern, const std::string& value)
{
    std::string text = pattern;
    size_t at = text.find("%s");
    return text.replace(at, 2, value);
}

}  // namespace

std::unique_ptr<DataFile> XFileData::NewDataFile(uint32_t kind)
{
    switch (kind) {
    case kXdf:
        return std::make_unique<XtdDataFile>();
    case kAsyst:
        return std::make_unique<AsystDataFile>();
    case kText:
        return std::make_unique<AsciiFile>();
    case kBinary:
        return std::make_unique<RandomFile>();
    default:
        // MakeDataFile turns this null into a failure.
        return nullptr;
    }
}

// Every kind is created through a temporary file that replaces the old one
// only when it is closed whole, so a failed save leaves the old file. A kind
// outside the four creates nothing and counts as success.
bool XFileData::CreateByKind(DataFile& file)
{
    if (kind_ > kBinary)
        return true;
    const char* name = GetName();
    const char* error;
    // The branch follows the object's real type, not kind_; an XtdDataFile matches here because it
    // derives from xdfile.
    if (auto* xdf = dynamic_cast<xdfile*>(&file))
        error = xdf->Create(name, 0, "", 1);
    else if (auto* asyst = dynamic_cast<AsystDataFile*>(&file))
        error = asyst->Create(name, 1);
    else if (auto* text = dynamic_cast<AsciiFile*>(&file))
        error = text->OpenWrite(name, 1);
    else
        error = file.OpenWrite(name, 1);
    if (error)
        ShowErrorCaption(error, kCreateCaption);
    return error == nullptr;
}

bool XFileData::OpenByKind(DataFile& file)
{
    if (kind_ > kBinary)
        return true;
    const char* name = GetName();
    // Mode words with kOpenDialog ask for reading only, the others for reading and writing.
    uint8_t readWrite = (mode_ & kOpenDialog) ? 0 : 1;
    const char* error;
    bool appendable = false;
    if (auto* xdf = dynamic_cast<xdfile*>(&file)) {
        error = xdf->Open(name, readWrite);
    } else if (auto* asyst = dynamic_cast<AsystDataFile*>(&file)) {
        error = asyst->Open(name, readWrite);
    } else if (auto* text = dynamic_cast<AsciiFile*>(&file)) {
        error = text->Open(name, readWrite);
        appendable = true;
    } else {
        error = file.OpenRead(name, readWrite);
        appendable = true;
    }
    if (error) {
        ShowErrorCaption(error, kOpenCaption);
        return false;
    }
    // Actions 2 and 4 continue at the end of a text or plain file. A length of 0 needs no seek,
    // since start and end are the same place.
    uint32_t action = mode_ & kActionMask;
    if (appendable && (action == 2 || action == 4)) {
        // Appending where the end cannot be reached would write over the
        // start of the file.
        int64_t length = file.Length();
        if (length > 0 && file.SeekTo(uint32_t(length)) < 0) {
            // errno is used before Close, which may change it.
            ShowErrorCaption(DataFileErrorText(FileErrorCode(errno)), kOpenCaption);
            (void)file.Close(false);
            return false;
        }
    }
    return true;
}

bool XFileData::OpenFile(DataFile& file)
{
    bool ok = ResolveMode();
    // Odd actions create and even ones open, except that 6 creates when the file cannot be opened:
    // 1, 3, 5 and 7 create, while 0, 2 and 4 open.
    uint32_t action = mode_ & kActionMask;
    // Action 6 on a missing file is left to create it like action 7.
    bool create = (action & 1) != 0 || (action == 6 && !CanOpenFile(GetName()));
    if (ok && create) {
        bool keepBackup = false;
        if (action == 5) {
            // Action 5 saves under the next free number, so it needs no backup. An empty error
            // text stops the work without a message.
            const char* error = NextFreeNumberedName(3);
            if (error && *error)
                ShowErrorCaption(error, "Fehler!");
            ok = error == nullptr;
        } else if (!backupExt_.empty() && !(action & 2) && CanOpenFile(GetName())) {
            // Write access is checked before anything is created, so a refusal ends here with the
            // old file untouched.
            if (::access(GetName(), W_OK) != 0) {
                ShowErrorCaption(kRenameDenied, kRenameCaption);
                ok = false;
            }
            keepBackup = ok;
        }
        ok = ok && CreateByKind(file);
        // The backup waits for a successful create, so a failed one leaves no backup behind. A
        // kind that CreateByKind skipped has no open file and nothing to back up.
        if (ok && keepBackup && file.IsOpen()) {
            std::string backup = BackupName(GetName(), backupExt_);
            if (file.KeepBackup(backup.c_str()) != 0) {
                std::string text = Format(kBackupFailed, FileNamePart(backup.c_str()));
                // Without an owner nobody can agree to go on, so a failed backup then ends the
                // save.
                if (!owner_ || !owner_->AskYesNo(text.c_str(), "Fehler:")) {
                    // Dropping the new file leaves the old one in place.
                    file.SetModified(true);
                    (void)file.Close(false);
                    ok = false;
                }
            }
        }
    } else if (ok) {
        ok = OpenByKind(file);
    }
    ClearDisplayName();
    return ok;
}

bool XFileData::MakeDataFile(std::unique_ptr<DataFile>& holder)
{
    holder = NewDataFile(kind_);
    bool ok = holder != nullptr;
    // Without kOpenNow the object is handed out unopened, as OpenChecked wants it for containers.
    // A failed OpenFile destroys it, so a filled holder means success.
    if (ok && (mode_ & kOpenNow) && !OpenFile(*holder)) {
        holder.reset();
        ok = false;
    }
    ClearDisplayName();
    return ok;
}

bool XFileData::OpenInto(std::unique_ptr<DataFile>& holder, uint32_t mode, const char* caption,
                         CommentDialogPort* commentDialog)
{
    // The old object goes first, so its destructor has run before a name is chosen that may be the
    // same file.
    holder.reset();
    bool ok = Prompt(mode, caption) != 0;
    if (ok && commentDialog) {
        if (!commentDialog->HasCaption())
            commentDialog->SetCaption(GetName());
        // Any answer but kOk gives up before a file is created.
        ok = commentDialog->Run() == CommentDialogPort::kOk;
    }
    if (!ok) {
        ClearDisplayName();
        return false;
    }
    return MakeDataFile(holder);
}

std::unique_ptr<DataFile> XFileData::OpenNew(uint32_t mode, const char* caption,
                                             CommentDialogPort* commentDialog)
{
    std::unique_ptr<DataFile> holder;
    // The result can be ignored: OpenInto empties the holder at its start and MakeDataFile on
    // failure, so null means failed or cancelled.
    OpenInto(holder, mode, caption, commentDialog);
    return holder;
}

const char* XFileData::NextFreeNumberedName(uint32_t width)
{
    NumberedFileNames numbers(*this, width);
    const char* error = numbers.Start();
    // A name counts as free as soon as CanOpenFile refuses it; running out of numbers ends the
    // loop through error.
    while (!error && CanOpenFile(GetName()))
        error = numbers.Next();
    if (!error && GetDisplayName()) {
        // The copy keeps the argument valid while SetName changes the object's own text.
        std::string name = GetName();
        SetName(name.c_str(), kSetEmpty);
    }
    return error;
}
