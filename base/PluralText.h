// Counted texts and label alternatives: "%d Eintr|ag|äge|" gives "1 Eintrag"
// and "2 Einträge"; "a%|b%|c" holds three alternatives of which a label picks
// one by its index.
#pragma once

#include <cstddef>

// Resolves in place every group of separator, first alternative, separator,
// second alternative, separator: count 1 keeps the first alternative, any
// other count the second. An unfinished group at the end keeps what it has
// of the chosen alternative. A null text or separator 0 changes nothing.
void SelectPlural(char* text, int count, char separator);

// The start of alternative k of a text whose alternatives are separated by
// "%|" ("%%" is an escaped percent sign, not part of a separator): k is taken
// modulo the number of alternatives, a negative k gives the first, and a
// separator at the very end does not start an empty alternative. When length
// is given it receives the bytes of the alternative up to its separator or the
// end of the text. A null text gives null (length 0).
const char* SelectAlternative(const char* text, int k, size_t* length = nullptr);
