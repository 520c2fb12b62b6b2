// File-name helpers shared by the loaders, file dialogs and the image list.
#include "data/FileNames.h"

#include <cerrno>
#include <cstring>
#include <strings.h>
#include <unistd.h>

#include "base/NewStr.h"
#include "data/FileIo.h"

namespace {

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

}  // namespace

// The result points into path and is an empty string when path ends in a separator.
const char* FileNamePart(const char* path)
{
    if (!path)
        return nullptr;
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (IsSeparator(*p))
            name = p + 1;
    return name;
}

// Without a dot the result is the terminating zero, so callers can compare it without a null
// check.
const char* ExtensionPart(const char* text)
{
    const char* dot = std::strrchr(text, '.');
    return dot ? dot + 1 : text + std::strlen(text);
}

const char* FileExtension(const char* path)
{
    // Taking the name part first keeps a dot in a folder name out: "a.b\c" has no extension. path
    // must not be null here.
    return ExtensionPart(FileNamePart(path));
}

bool HasExtension(const char* path, const char* extension)
{
    if (!path || !extension)
        return false;
    return strcasecmp(FileExtension(path), extension) == 0;
}

bool HasExtensionInList(const char* path, const char* const* list)
{
    if (!path || !list)
        return false;
    const char* ext = FileExtension(path);
    if (*ext == 0)
        return false;
    for (; *list; ++list)
        if (strcasecmp(ext, *list) == 0)
            return true;
    return false;
}

bool IsPlainFileName(const char* name)
{
    return name && *name && !std::strpbrk(name, "*?");
}

bool IsDeviceName(const char* name)
{
    if (!name)
        return false;
    if (strncasecmp(name, "COM", 3) != 0 && strncasecmp(name, "LPT", 3) != 0)
        return false;
    const char* p = name + 3;
    // Also stops at the terminator of a bare "COM", so nothing behind it is read.
    if (*p < '1' || *p > '9')
        return false;
    ++p;
    if (*p == ':')
        ++p;
    while (*p == ' ')
        ++p;
    return *p == 0;
}

bool IsNamedPipe(const char* path)
{
    // The tests run left to right and stop at a terminator, so short strings are not read past
    // their end.
    if (!path || path[0] != '\\' || path[1] != '\\' || path[2] == '\\' || path[2] == 0)
        return false;
    const char* sep = std::strchr(path + 2, '\\');
    return sep && strncasecmp(sep + 1, "pipe\\", 5) == 0;
}

bool RemoveFile(const char* path)
{
    if (!path || ::unlink(path) == 0)
        return true;
    // A file that does not exist counts as removed.
    return errno != EACCES && errno != EPERM;
}

bool CanOpenFile(const char* path)
{
    int fd = -1;
    // A non-null result is the error text, so null means the handle is open and must be closed.
    if (OpenFileHandle(path, 0, &fd))
        return false;
    ::close(fd);
    return true;
}

const char* AddDefaultExtension(NewStr& name, const char* extension)
{
    const char* text = name.Text();
    if (!text || !*text)
        return nullptr;
    if (!extension || std::strchr(text, '.') || IsDeviceName(text) || IsNamedPipe(text))
        return text;
    // The length passed covers the extension and its dot.
    name.AppendPrintf(static_cast<int>(std::strlen(extension)) + 1, ".%s", extension);
    // Fetched anew, since text was taken before the append.
    return name.Text();
}

const char* SplitDirectory(const char* path, NewStr& directory, uint8_t keepSeparator)
{
    const char* name = FileNamePart(path);
    if (!name)
        return nullptr;
    if (name == path) {
        directory.Assign(keepSeparator ? "\\" : "");
        return name;
    }
    // For "C:\dir\f.txt" the name starts at 7: length 7 keeps "C:\dir\", length 6 gives "C:\dir".
    int length = static_cast<int>(name - path) - (keepSeparator ? 0 : 1);
    directory.AssignN(path, length);
    return name;
}
