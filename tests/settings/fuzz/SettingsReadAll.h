// Bodies of the fuzz targets of the settings readers, shared by the libFuzzer
// entry points and by the tests that run them over the checked-in corpus: the
// registry-store reader (whatever it reads must be written and read back
// unchanged) and the ini reader with the first-run import.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/TextEncoding.h"
#include "settings/IniFile.h"
#include "settings/IniImport.h"
#include "settings/RegExportFormat.h"
#include "settings/RegistryStore.h"

// Every key and value of a store, names included, as one comparable text.
inline std::string DescribeStore(const RegistryStore& store)
{
    std::string out;
    for (const auto& [folded, key] : store.Keys()) {
        out += "[" + key.name + "]\n";
        for (const auto& [vfolded, entry] : key.values)
            out += entry.name + "=" + std::to_string(entry.value.type) + ":" + entry.value.data + "\n";
    }
    return out;
}

// Reads the bytes as a store file; false when what was read does not come back
// unchanged from its own file text.
inline bool RegStoreReadAll(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    RegistryStore store("", RegistryStore::Root::CurrentUser);
    RegExportFormat::Read(text, store);
    RegistryStore again("", RegistryStore::Root::CurrentUser);
    RegExportFormat::Read(RegExportFormat::Write(store), again);
    return DescribeStore(store) == DescribeStore(again);
}

// Reads the bytes as an ini file and asks for the sections and names that
// its lines mention, then imports them into a store; false when an answer
// breaks the reader's limits.
inline bool IniReadAll(const uint8_t* data, size_t size)
{
    const std::string text = DecodeFileText(std::string_view(reinterpret_cast<const char*>(data), size));
    IniFile ini;
    ini.Parse(text);
    std::vector<std::string> sections = {"Frame", "Client"};
    std::vector<std::string> names = {"X", ""};
    size_t pos = 0;
    while (pos < text.size() && sections.size() < 64) {
        size_t end = text.find('\n', pos);
        const std::string line = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        pos = end == std::string::npos ? text.size() : end + 1;
        if (!line.empty() && line[0] == '[')
            sections.push_back(line.substr(1, line.find(']') - 1));
        else if (line.find('=') != std::string::npos)
            names.push_back(line.substr(0, line.find('=')));
    }
    RegistryStore store("", RegistryStore::Root::CurrentUser);
    static const char* const kKeep[] = {"*Dir", "Name", nullptr};
    for (const std::string& section : sections) {
        std::vector<std::string> list;
        if (ini.SectionNames(section, list)) {
            size_t room = 1;
            for (const std::string& n : list)
                room += n.size() + 1;
            if (room > IniFile::kNameListSize)
                return false;
        }
        for (const std::string& name : names) {
            std::string value;
            if (ini.ReadValue(section, name, value) && value.size() >= IniFile::kValueSize)
                return false;
            int32_t number = 0;
            IsIniInteger(value.c_str(), number);
        }
        ImportIniSection(ini, store, section.c_str(), kKeep);
    }
    return true;
}
