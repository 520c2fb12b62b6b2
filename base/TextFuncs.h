// Functions on plain zero-terminated texts: bounded copy and concatenation,
// character search, trimming, escaping and number-text checks. Texts are UTF-8:
// a bounded copy never cuts inside a character.
#pragma once

#include <cstddef>

// Copies at most size - 1 bytes of src into dst, never splitting a UTF-8
// sequence, and always terminates (when dst is given and size > 0). Returns 0
// when the whole text fitted, else the number of source bytes not copied (the
// caller continues at src + strlen(src) - result). A null src writes "" and
// returns 0; with no dst or size <= 0 nothing is written and the result is the
// source length.
int StrCopyBounded(char* dst, const char* src, int size);

// Length of the longest prefix of text of at most n bytes that ends on a UTF-8
// character boundary.
size_t Utf8PrefixLength(const char* text, size_t n);
