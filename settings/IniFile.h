// Reader of the old initialisation file, answering as the Windows profile
// functions do: sections and names without case, the first of equal names
// wins, values trimmed and freed of one pair of enclosing quotes. The file is
// UTF-8 or, when it is not valid UTF-8, Windows-1252.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class IniFile {
public:
    // The list of a section's names holds at most 10000 characters with
    // their zero bytes (and the closing one); names behind are left out.
    static constexpr size_t kNameListSize = 10000;
    // A value is read into 1000 bytes: longer ones are cut.
    static constexpr size_t kValueSize = 1000;

    // Reads the file at path; false when it cannot be read (its contents are
    // then empty).
    bool Load(const std::string& path);
    // Takes the file's text (already decoded).
    void Parse(std::string_view text);

    // The value names of section in file order; false when the section is
    // not in the file.
    bool SectionNames(std::string_view section, std::vector<std::string>& names) const;
    // The value's text; false when section or name is missing.
    bool ReadValue(std::string_view section, std::string_view name, std::string& value) const;

private:
    struct Entry {
        std::string name;
        std::string value;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };

    const Section* FindSection(std::string_view name) const;

    std::vector<Section> sections_;
};

// The path of a file of the program's data folder (which stands in for the
// Windows directory): a name that begins with "/" or "\" or has ":" as its
// second character stays as it is; otherwise it is looked for in folder, also
// under a spelling that differs only in case (a file copied from Windows).
// Empty when folder is empty and the name is relative.
std::string WindowsDirPath(const std::string& name, const std::string& folder);
