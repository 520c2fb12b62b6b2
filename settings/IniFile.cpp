// Parsing the old initialisation file (see IniFile.h).
#include "settings/IniFile.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/TextEncoding.h"
#include "base/TextFuncs.h"

namespace {

// Ini files are small; a larger file is read only this far.
constexpr size_t kMaxIniFileSize = 16 * 1024 * 1024;

// A value as the profile functions return it: one pair of equal enclosing
// quotes (double or single) taken off, cut to the value buffer.
std::string ValueText(std::string_view raw)
{
    // Blanks go before the quotes are looked at, so blanks inside the quotes survive.
    std::string_view v = TrimBlanksAndTabs(raw);
    // The length check keeps a lone quote character from counting as both ends of a pair. One pair
    // is removed: ""a"" becomes "a" with its inner quotes.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    std::string text(v);
    // One byte of the buffer belongs to the closing zero, so a text of exactly 1000 bytes is
    // already cut.
    if (text.size() >= IniFile::kValueSize)
        text.resize(Utf8PrefixLength(text.c_str(), IniFile::kValueSize - 1));
    return text;
}

}  // namespace

bool IniFile::Load(const std::string& path)
{
    // Cleared before the file is opened, so a failed load does not leave the sections of an
    // earlier file.
    sections_.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    // The size from fstat serves as the buffer length below, which needs a regular file;
    // directories and pipes are refused.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    std::string bytes(std::min(static_cast<size_t>(st.st_size), kMaxIniFileSize), '\0');
    size_t got = 0;
    // One read may deliver less than was asked for, so reading goes on until the buffer is full or
    // nothing more comes.
    while (got < bytes.size()) {
        ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    // Drops the unfilled zero bytes when the file turned out shorter than fstat reported.
    bytes.resize(got);
    Parse(DecodeFileText(bytes));
    return true;
}

void IniFile::Parse(std::string_view text)
{
    sections_.clear();
    // Points into sections_, whose elements may move when it grows. The statement that adds a
    // section also sets this pointer anew, so no old one is used. It is null before the first
    // header and inside a repeated section, and entries there are skipped.
    Section* current = nullptr;
    size_t pos = 0;
    while (pos < text.size()) {
        // Either character ends a line; the empty piece between "\r" and "\n" is skipped below.
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = TrimBlanksAndTabs(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line.front() == ';')
            continue;
        if (line.front() == '[') {
            // Text behind "]" is ignored, and without a "]" the rest of the line is the name: "[
            // Frame ] x" and "[Frame" both give "Frame".
            size_t close = line.find(']');
            std::string_view name = TrimBlanksAndTabs(
                line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
            // A section that comes again adds nothing: the first one counts.
            current = FindSection(name) ? nullptr : &sections_.emplace_back();
            if (current)
                current->name.assign(name);
            continue;
        }
        // The first "=" divides the line, so "a=b=c" has the name "a" and the value "b=c".
        size_t eq = line.find('=');
        if (!current || eq == std::string_view::npos)
            continue;
        std::string_view name = TrimBlanksAndTabs(line.substr(0, eq));
        if (name.empty())
            continue;
        // The first of equal names wins: after "X=1" a later "x=2" is dropped.
        bool known = false;
        for (const Entry& e : current->entries)
            known = known || NamesEqualNoCase(e.name, name);
        if (!known)
            current->entries.push_back({std::string(name), ValueText(line.substr(eq + 1))});
    }
}

const IniFile::Section* IniFile::FindSection(std::string_view name) const
{
    for (const Section& s : sections_)
        if (NamesEqualNoCase(s.name, name))
            return &s;
    return nullptr;
}

bool IniFile::SectionNames(std::string_view section, std::vector<std::string>& names) const
{
    names.clear();
    const Section* s = FindSection(section);
    if (!s)
        return false;
    size_t used = 1;  // the list's closing zero
    for (const Entry& e : s->entries) {
        // Each name counts with its zero byte: "X" and "Y" bring used to 5. The first name that
        // does not fit ends the list, even if a shorter one follows.
        used += e.name.size() + 1;
        if (used > kNameListSize)
            break;
        names.push_back(e.name);
    }
    return true;
}

bool IniFile::ReadValue(std::string_view section, std::string_view name, std::string& value) const
{
    const Section* s = FindSection(section);
    if (s)
        for (const Entry& e : s->entries)
            if (NamesEqualNoCase(e.name, name)) {
                value = e.value;
                return true;
            }
    return false;
}

std::string WindowsDirPath(const std::string& name, const std::string& folder)
{
    if (!name.empty() && (name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':')))
        return name;
    if (folder.empty())
        return std::string();
    std::string base = folder.back() == '/' ? folder : folder + "/";
    std::string path = base + name;
    struct stat st;
    // The exact spelling is tried first; the folder is searched when that fails. If nothing
    // matches there either, the path is returned with the spelling asked for.
    if (::stat(path.c_str(), &st) == 0)
        return path;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (dirent* entry = ::readdir(dir)) {
            if (NamesEqualNoCase(entry->d_name, name)) {
                path = base + entry->d_name;
                break;
            }
        }
        ::closedir(dir);
    }
    return path;
}
