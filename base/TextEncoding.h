// Text encodings of files the program reads and writes: UTF-8 inside the
// program, Windows-1252 or UTF-8 in stored text (the one pair of conversions
// at the file boundary), and the case folding by which registry and ini names
// are compared.
#pragma once

#include <cstddef>
#include <cstdint>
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

// The bytes a text of the program (UTF-8) is stored as in the program's files:
// Windows-1252 when every character has a code there, so that the Windows
// program reads it, and UTF-8 otherwise. A Windows-1252 form that would itself
// read back as UTF-8 (such as "Ã¤") is stored as UTF-8, so every text reads
// back as it was written. At most maxBytes bytes are stored, cut on a
// character boundary: of the two forms, the one that keeps more characters
// within the limit (so a start of the text in Windows-1252 beats a shorter
// start in UTF-8). A text that is not valid UTF-8 (a raw file name) is stored
// unchanged, cut at maxBytes.
std::string EncodeStoredText(std::string_view text, size_t maxBytes = SIZE_MAX);

// The text of stored bytes: kept when they are valid UTF-8, read as
// Windows-1252 otherwise. No byte-order mark is looked for.
std::string DecodeStoredText(std::string_view bytes);

// The longest start of text (whole characters) whose stored form has at most
// maxBytes bytes: what a stored field of that many bytes keeps of it.
std::string FitStoredText(std::string_view text, size_t maxBytes);

// Writes text into a fixed stored field of size bytes: its stored form (at
// most size - 1 bytes), then zeros to the end of the field.
void PutStoredField(void* field, size_t size, std::string_view text);

// The text of a fixed stored field: its bytes up to the first zero, decoded.
// A field without a zero is read whole; UTF-8 cut inside its last character
// there loses that character (the text is not read as Windows-1252).
std::string GetStoredField(const void* field, size_t size);
