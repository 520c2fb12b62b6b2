// The lines a text takes in a context menu: broken at its line breaks and
// where a line grows too long, without rich-text codes, at most ten of
// them followed by the item that opens the text for editing.
#pragma once

#include <string>
#include <vector>

// The menu lines of text (UTF-8): at most 40 characters each, broken at CR,
// LF and the two characters backslash and n, a full line at its last blank,
// else at its last punctuation within the last 7 characters, else at 40
// characters; rich-text codes and comments dropped; at most 10 lines, then
// "... bearbeiten". Empty for a null or blank text.
std::vector<std::string> MenuTextLines(const char* text);
