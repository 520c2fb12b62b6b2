// The files the main frame hands to the client one at a time: first the
// names of the command line, later the names of a drop. Each name goes out
// with the type code that the "Links" settings give its extension.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ProfileSection;

// What UM_NEXTCMDLINEFILE fills in for the client.
struct NextFileRecord {
    int32_t type = 0;
    int32_t filesLeft = 0;
    const char* name = nullptr;
};

// The extension of a file name: the text after the last '.' of its last path
// component ('/' or '\' separate components); empty when there is none.
std::string FileExtension(const std::string& name);

// The type code of a file: the DWORD value of links named by its extension,
// 0 when that value is missing.
int32_t LinkedFileType(const ProfileSection& links, const std::string& name);

class CmdLineFiles {
public:
    // The names after the program's own (argv[1] .. argv[argc - 1]).
    void SetFromArgs(int argc, const char* const* argv);
    // Replaces what is left by the given names.
    void Replace(std::vector<std::string> names);
    void Clear();

    int32_t Left() const { return static_cast<int32_t>(names_.size() - next_); }

    // Fills the record as the frame answers UM_NEXTCMDLINEFILE: filesLeft is
    // the count before taking one; with none left the other fields stay.
    // The name stays valid until the list is replaced or cleared.
    void TakeNext(const ProfileSection& links, NextFileRecord& record);

private:
    std::vector<std::string> names_;
    size_t next_ = 0;
};
