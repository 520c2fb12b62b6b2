// Parsing and composing of handed-over file lists (see FileListTransfer.h).
#include "app/FileListTransfer.h"

#include <cerrno>

// Converts between a vector of names and one block of zero-terminated names. Parsing walks from
// terminator to terminator in a local vector and hands it over only when all count names are
// found; bytes after them are ignored.
int32_t ParseFileList(std::string_view data, uint32_t count, uint32_t length,
                      std::vector<std::string>& names)
{
    names.clear();
    if (count == 0)
        return EINVAL;
    if (count > kMaxHandedFiles || length > kMaxFileListBytes || length > data.size())
        return EMSGSIZE;
    std::string_view list = length == 0 ? data.substr(0, kMaxFileListBytes) : data.substr(0, length);
    std::vector<std::string> out;
    size_t pos = 0;
    for (uint32_t i = 0; i < count; ++i) {
        // With "a\0b\0" and length 3, the second name has no terminator inside the list and the
        // whole list fails.
        size_t end = list.find('\0', pos);
        if (end == std::string_view::npos)
            return EINVAL;
        out.emplace_back(list.substr(pos, end - pos));
        pos = end + 1;
    }
    names = std::move(out);
    return 0;
}

// A receiver needs names.size() as the count. A zero inside a name would split it in two.
std::string ComposeFileList(const std::vector<std::string>& names)
{
    std::string bytes;
    for (const std::string& name : names) {
        bytes += name;
        bytes += '\0';
    }
    return bytes;
}
