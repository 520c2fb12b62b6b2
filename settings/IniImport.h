// The first-run import of the old initialisation file "Orvanex.ini" into the
// registry store: section by section, integers as DWORDs and everything else,
// or what a section keeps as text by name, as strings.
#pragma once

#include <cstdint>
#include <string>

class IniFile;
class RegistryStore;

// True when text is an integer as the import sees it: blanks, an optional
// "-", an optional "+", digits, then only blanks; a sign without digits is 0.
// value receives the number (held at the ends of the 32-bit range).
bool IsIniInteger(const char* text, int32_t& value);

// Copies section of ini into the same section of the current user's settings
// in store. keepText is null or a null-terminated list of names whose values
// stay texts: a name equal to the value name without case, or "*rest", which
// takes every value name that contains rest. False when the section is not in
// the file.
bool ImportIniSection(const IniFile& ini, RegistryStore& store, const char* section,
                      const char* const* keepText);

// On the first run (section "Frame" has no "X"), imports the sections of the
// ini file found in iniFolder (the program's data folder, which is the
// settings folder RegistryStore::ConfigFolder()) in the program's order and
// then writes "X" = 0 when the file gave none, so that the import happens
// once. True when this was the first run. The store is saved.
bool ImportIniOnFirstRun(RegistryStore& store, const std::string& iniFolder);
