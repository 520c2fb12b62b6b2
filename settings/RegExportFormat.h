// The text of a registry store file in the format of registry exports:
// "REGEDIT4", then per key a "[ROOT\path]" line and one line per value
// ("Name"="text", "Name"=dword:0000002a, "Name"=hex(N):01,02; @ for the
// unnamed value).
#pragma once

#include <string>
#include <string_view>

class RegistryStore;

class RegExportFormat {
public:
    // The file text of every key of store, in the order of the folded paths.
    // Texts are stored in Windows-1252 where every character has a code
    // there, else in UTF-8. Strings that a quoted line cannot hold (line
    // breaks and other control characters, missing or inner zero bytes, bytes
    // that are not UTF-8) are written as hex(1) bytes.
    static std::string Write(const RegistryStore& store);

    // Adds the keys and values of text (the file's bytes) that lie below the
    // store's root; each quoted text is decoded on its own. Lines
    // that are not sound (a string without its closing quote, a DWORD without
    // its eight hex digits, a broken byte list, a last line without its line
    // break) are skipped; keys of another root and deleting entries
    // ("[-key]", "=-") are ignored.
    static void Read(std::string_view text, RegistryStore& store);
};
