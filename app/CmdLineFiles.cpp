// The frame's list of files to hand on (see CmdLineFiles.h).
#include "app/CmdLineFiles.h"

#include "settings/ProfileSection.h"

// Keeps a list of file names and gives them out one at a time, each with the type that the
// settings link to its extension. SetFromArgs and Replace start a new list, and TakeNext moves
// next_ through it.
std::string FileExtension(const std::string& name)
{
    size_t slash = name.find_last_of("/\\");
    size_t start = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = name.rfind('.');
    // A dot in a folder name does not count: in "run.v2/data" the dot is at 3, before the start at
    // 7.
    if (dot == std::string::npos || dot < start)
        return std::string();
    return name.substr(dot + 1);
}

int32_t LinkedFileType(const ProfileSection& links, const std::string& name)
{
    std::string ext = FileExtension(name);
    return links.ReadInt(ext.c_str(), 0);
}

void CmdLineFiles::SetFromArgs(int argc, const char* const* argv)
{
    std::vector<std::string> names;
    for (int i = 1; i < argc; ++i)
        names.emplace_back(argv[i] ? argv[i] : "");
    Replace(std::move(names));
}

void CmdLineFiles::Replace(std::vector<std::string> names)
{
    names_ = std::move(names);
    next_ = 0;
}

void CmdLineFiles::Clear()
{
    names_.clear();
    next_ = 0;
}

void CmdLineFiles::TakeNext(const ProfileSection& links, NextFileRecord& record)
{
    record.filesLeft = Left();
    if (record.filesLeft <= 0)
        return;
    const std::string& name = names_[next_++];
    record.name = name.c_str();
    record.type = LinkedFileType(links, name);
}
