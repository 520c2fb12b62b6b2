// File-name object: the name and its parts, completing, cutting and changing
// names with either separator, the filter list, backup names, settling the
// mode word by the file's existence and the owner's answer, and the name's
// record in a container.
#include "data/XFileData.h"

#include <cstring>
#include <strings.h>
#include <unistd.h>

#include "data/FileNames.h"
#include "data/FileQuestions.h"
#include "data/xdfile.h"
#include "base/NewStr.h"

namespace {

bool IsXFileSeparator(char c)
{
    return c == '/' || c == '\\';
}

// Index just past the last separator (0 when there is none).
size_t FilePartStart(const std::string& name)
{
    size_t at = name.find_last_of("/\\");
    return at == std::string::npos ? 0 : at + 1;
}

}  // namespace

void SetFileDialogFlags(uint32_t& out, uint32_t flags)
{
    out = flags | XFileData::kDialogBaseFlags;
}

void XFileData::SetDialogFlags(uint32_t flags)
{
    SetFileDialogFlags(dialogFlags_, flags);
}

// The result is never null: without a display name it falls back to the buffer, which may be
// empty. The pointer refers to the object's own buffer or to the caller's display text, so it goes
// stale when the buffer is next written.
const char* XFileData::GetName() const
{
    if (displayIsBuffer_)
        return buffer_.c_str();
    return display_ ? display_ : buffer_.c_str();
}

// Unlike GetName, this gives null when no display name is set; DropForeignExtension relies on
// that.
const char* XFileData::GetDisplayName() const
{
    return displayIsBuffer_ ? buffer_.c_str() : display_;
}

const char* XFileData::GetFileNamePart() const
{
    return FileNamePart(GetName());
}

const char* XFileData::GetExtension() const
{
    // The search covers the file-name part alone, so a dot in a folder name does not count.
    // Without a dot the result points at the terminating zero, an empty text rather than null.
    const char* part = GetFileNamePart();
    const char* dot = std::strrchr(part, '.');
    return dot ? dot + 1 : part + std::strlen(part);
}

void XFileData::ClearDisplayName()
{
    display_ = nullptr;
    displayIsBuffer_ = false;
}

char XFileData::Separator() const
{
    size_t at = buffer_.find_last_of("/\\");
    return at != std::string::npos && buffer_[at] == '\\' ? '\\' : '/';
}

bool XFileData::SetName(const char* name, uint32_t flags)
{
    // The pointer is stored, not copied, so the caller's text must outlive its use here. Null
    // simply removes the display name.
    if (flags & kDisplayOnly) {
        ClearDisplayName();
        display_ = name;
        return false;
    }
    // A refused name returns before anything is cleared, so the previous name and display name
    // both stay.
    if (!name || (!*name && !(flags & kSetEmpty)))
        return false;
    if (!IsPlainFileName(name))
        flags &= ~(kDisplayGiven | kDisplayBuffer | kCompletePlain);
    // Copied first because name may point into buffer_, which is overwritten below.
    std::string text = name;
    if (flags & (kCompletePlain | kCompleteAny)) {
        text = FullPath(name, false);
        // The completed path exists in text alone, while display_ would point at the incomplete
        // name; dropping the flag forces the buffer to be written.
        flags &= ~kDisplayGiven;
    }
    bool written = false;
    if (!(flags & kDisplayGiven)) {
        buffer_ = text;
        written = true;
    }
    ClearDisplayName();
    if (flags & kDisplayBuffer)
        displayIsBuffer_ = true;
    else if (flags & kDisplayGiven)
        display_ = name;
    return written;
}

void XFileData::SetNameOrCurrent(const char* name, const char* fallback)
{
    if (name && *name) {
        SetName(name, kCompleteAny | kCompletePlain | kDisplayBuffer);
        return;
    }
    // A copy, since GetName may return the buffer that SetName is about to assign. This path ends
    // without a display name, whereas the one above makes the buffer the display name.
    std::string current = fallback ? fallback : GetName();
    SetName(current.c_str(), kCompletePlain);
}

std::string XFileData::FullPath(const char* name, bool system) const
{
    std::string given = name ? name : "";
    const std::string current = GetName();
    size_t dirEnd = FilePartStart(current);
    // A drive colon, a bar or a doubled separator keeps a name from being bare, and so does
    // equality with the current name. With "/data/a.txt" current, "b.txt" becomes "/data/b.txt".
    bool bare = given != current && given.find(':') == std::string::npos &&
                given.find('|') == std::string::npos && given.find("\\\\") == std::string::npos &&
                given.find("//") == std::string::npos;
    if (!system && bare && dirEnd > 0)
        return current.substr(0, dirEnd) + FileNamePart(given.c_str());
    if (!given.empty() && IsXFileSeparator(given[0]))
        return given;
    // A relative name is taken from the working folder.
    std::string cwd;
    // getcwd fails when the buffer is too small, so the size doubles from 260. The last try is at
    // 1064960 bytes; if that fails too, the name is returned uncompleted.
    for (size_t size = 260;; size *= 2) {
        cwd.assign(size, '\0');
        if (::getcwd(cwd.data(), size)) {
            cwd.resize(std::strlen(cwd.c_str()));
            break;
        }
        if (size > (1u << 20))
            return given;
    }
    // The root folder already ends in a separator and must not get a second one.
    if (cwd.empty() || !IsXFileSeparator(cwd.back()))
        cwd += '/';
    return cwd + given;
}

void XFileData::ReplaceTail(size_t pos, const char* text, char sep)
{
    if (pos > buffer_.size())
        pos = buffer_.size();
    if (!text) {
        if (pos > 0 && buffer_[pos - 1] == sep)
            --pos;
        buffer_.resize(pos);
        return;
    }
    // Decided before the resize, after which pos would equal the size in every case. "a" with pos
    // 1, "dat" and '.' gives "a.dat"; "a.txt" with pos 2 gives the same without an added dot.
    bool addSep = pos == buffer_.size() && !buffer_.empty() && buffer_.back() != sep;
    buffer_.resize(pos);
    if (addSep)
        buffer_ += sep;
    buffer_ += text;
}

bool XFileData::SetExtension(const char* ext)
{
    size_t start = FilePartStart(buffer_);
    if (start >= buffer_.size())
        return false;
    size_t dot = buffer_.rfind('.');
    // A dot before the file-name part belongs to a folder: in "v1.2/readme" the dot is at 2 and
    // the part starts at 5, so the extension is appended at the end.
    size_t pos = dot != std::string::npos && dot >= start ? dot + 1 : buffer_.size();
    ReplaceTail(pos, ext, '.');
    return true;
}

void XFileData::SetFileNamePart(const char* name)
{
    // Passing the separator last used in the buffer lets a null name cut it ("dir/a.txt" becomes
    // "dir") and keeps "dir/" from getting a second one.
    ReplaceTail(FilePartStart(buffer_), name, Separator());
}

void XFileData::SetDirectory(const char* dir)
{
    std::string part = buffer_.substr(FilePartStart(buffer_));
    std::string text = dir ? dir : "";
    // A backslash is added when the folder has backslashes and no slash; otherwise, as for "data",
    // a slash.
    if (!text.empty() && !IsXFileSeparator(text.back()))
        text += text.find('\\') != std::string::npos && text.find('/') == std::string::npos ? '\\' : '/';
    buffer_ = text + part;
}

bool XFileData::DropForeignExtension()
{
    if (GetDisplayName())
        return false;
    size_t start = FilePartStart(buffer_);
    size_t dot = buffer_.rfind('.');
    if (dot == std::string::npos || dot < start)
        dot = buffer_.size();
    std::string ext = dot < buffer_.size() ? buffer_.substr(dot + 1) : "";
    if (strcasecmp(ext.c_str(), defaultExt_.c_str()) == 0)
        return false;
    // The filter index counts from 1; an index outside the list skips the pattern test.
    if (filterIndex_ >= 1 && size_t(filterIndex_) <= filters_.size()) {
        const std::string& pattern = filters_[size_t(filterIndex_) - 1].second;
        for (size_t at = pattern.find("*."); at != std::string::npos; at = pattern.find("*.", at + 2)) {
            // The comparison stops at the extension's length because the pattern may go on: "dat"
            // is found at the second "*." of "*.txt;*.dat".
            if (strncasecmp(ext.c_str(), pattern.c_str() + at + 2, ext.size()) == 0)
                return false;
        }
    }
    buffer_.resize(dot);
    return true;
}

void XFileData::SetFilter(const char* filter)
{
    filters_.clear();
    std::vector<std::string> parts;
    std::string text = filter ? filter : "";
    size_t from = 0;
    for (size_t bar = text.find('|'); bar != std::string::npos; bar = text.find('|', from)) {
        parts.push_back(text.substr(from, bar - from));
        from = bar + 1;
    }
    if (from < text.size())
        parts.push_back(text.substr(from));
    // Parts are taken in twos, so a description without a pattern is dropped: "A|*.a|B" yields one
    // pair.
    for (size_t i = 0; i + 1 < parts.size(); i += 2)
        filters_.emplace_back(parts[i], parts[i + 1]);
}

void XFileData::SetBackupExtension(const char* ext)
{
    backupExt_ = ext ? std::string(ext).substr(0, 7) : "";
}

std::string XFileData::BackupName(const std::string& name, const std::string& ext)
{
    size_t start = FilePartStart(name);
    size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot < start)
        return name + "." + ext;
    std::string own = name.substr(dot + 1);
    if (own.empty())
        return name + "." + ext;
    // A long extension is kept and the backup one added behind it: with "bak", "a.config" becomes
    // "a.config.bak", but "a.txt" becomes "a.bak".
    if (own.size() > 4 && own.size() > ext.size())
        return name + "." + ext;
    if (strcasecmp(own.c_str(), ext.c_str()) != 0)
        return name.substr(0, dot + 1) + ext;
    // The name already has the backup extension: toggle its last character.
    std::string result = name;
    // The backup must not get the file's own name: "a.bak" becomes "a.ba~", and with extension
    // "ba~" the name "a.ba~" becomes "a.ba_".
    result.back() = result.back() == '~' ? '_' : '~';
    return result;
}

bool XFileData::ResolveMode()
{
    // The dialog bit stays in the switch value, so a mode that still has it matches no case and
    // passes unchanged: 0x23 goes to the default, while 0x43 is handled as 3.
    uint32_t action = mode_ & (kActionMask | kOpenDialog);
    uint32_t rest = mode_ & ~kActionMask;
    const char* name = GetName();
    switch (action) {
    case 3:
    case 6:
        // With no file to open there is no conflict, and the action stays 3 or 6.
        if (!CanOpenFile(name))
            return true;
        // A device name is settled as action 2 without asking the owner.
        if (IsDeviceName(FileNamePart(name))) {
            mode_ = rest | 2;
            return true;
        }
        {
            int variant = action == 6 ? FileQuestions::kNumberOrOverwrite : FileQuestions::kAppendOrOverwrite;
            // Without an owner nobody can answer: as cancelled.
            int answer = owner_ ? owner_->SaveConflict(variant, name) : FileQuestions::kCancel;
            if (answer == FileQuestions::kFirstButton) {
                // The other flags survive through rest: mode 0x43 answered with the first button
                // becomes 0x42.
                mode_ = rest | (action == 6 ? 5u : 2u);
            } else if (answer == FileQuestions::kOverwriteButton) {
                mode_ = rest | 1;
            } else {
                mode_ = 0;
                return false;
            }
        }
        return true;
    case 4:
        mode_ = rest | (CanOpenFile(name) ? 2u : 1u);
        return true;
    case 7:
        if (CanOpenFile(name))
            mode_ = rest | 5;
        return true;
    default:
        return true;
    }
}

void XFileData::ShowErrorCaption(const char* text, const char* caption)
{
    if (owner_)
        owner_->FileError(GetName(), text, caption);
}

const char* XFileData::WriteToXdf(xdfile& file, uint8_t flag) const
{
    return file.WriteFileName(GetName(), flag);
}

const char* XFileData::ReadFromXdf(int32_t key, xdfile& file, uint8_t* flag)
{
    NewStr text;
    const char* error = file.ReadFileName(key, text, flag);
    // On an error the old name stays. kSetEmpty lets an empty record empty the name, and as no
    // display flag is passed, a display name set earlier is cleared and GetName returns the text
    // read.
    if (!error)
        SetName(text.Text() ? text.Text() : "", kSetEmpty);
    return error;
}
