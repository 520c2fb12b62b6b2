// Text encodings of files the program reads: UTF-8 as written by this program,
// Windows-1252 as written by its Windows predecessor, and the case folding by
// which registry and ini names are compared.
#pragma once

#include <string>
#include <string_view>

// True when text is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool IsValidUtf8(std::string_view text);

// Windows-1252 bytes as UTF-8. The five bytes Windows-1252 leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the control characters of the same
// number, as Windows itself maps them.
std::string Cp1252ToUtf8(std::string_view text);

// The text of a file: a UTF-8 byte-order mark is dropped; valid UTF-8 is kept,
// anything else is read as Windows-1252.
std::string DecodeFileText(std::string_view bytes);

// The name with ASCII letters and the Latin-1 capitals (U+00C0 to U+00DE but
// U+00D7) folded to lower case, for comparisons without case.
std::string FoldNameCase(std::string_view name);

// Compares two names without case (see FoldNameCase).
bool NamesEqualNoCase(std::string_view a, std::string_view b);
