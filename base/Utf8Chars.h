// Counting UTF-8 text by characters: where the program limits a text to a
// number of characters, it cuts at a character, never inside one.
#pragma once

#include <cstddef>
#include <string_view>

// The number of UTF-8 characters of text.
size_t Utf8CharCount(std::string_view text);
// The byte length of the first n characters of text (all of it when it has
// fewer).
size_t Utf8CharsLength(std::string_view text, size_t n);
