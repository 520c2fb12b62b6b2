// Functions on plain zero-terminated texts: bounded copy and concatenation,
// character search, trimming, escaping and number-text checks. Texts are UTF-8:
// a bounded copy never cuts inside a character.
#pragma once

#include <cstddef>
#include <string_view>

class NewStr;

// Copies at most size - 1 bytes of src into dst, never splitting a UTF-8
// sequence, and always terminates (when dst is given and size > 0). Returns 0
// when the whole text fitted, else the number of source bytes not copied (the
// caller continues at src + strlen(src) - result). A null src writes "" and
// returns 0; with no dst or size <= 0 nothing is written and the result is the
// source length.
int StrCopyBounded(char* dst, const char* src, int size);

// Appends src to the text in dst, whose whole buffer has `size` bytes, as
// StrCopyBounded does into the room left; non-zero means the text was cut
// (callers then end it with "...").
int StrCatBounded(char* dst, const char* src, int size);

// Length of the longest prefix of text of at most n bytes that ends on a UTF-8
// character boundary. text must have at least n readable bytes.
size_t Utf8PrefixLength(const char* text, size_t n);

// The first character of text that is not a blank (' ').
const char* SkipBlanks(const char* text);

// True for null or "".
bool IsEmptyStr(const char* text);
// Whether c occurs in text; false for c = 0 or a null text.
bool HasChar(const char* text, char c);
// Index of the first c, or -1 (also for c = 0 or a null text).
int FindChar(const char* text, char c);
// Position just behind the n-th c, each search resuming behind the one before
// (skips n fields of a comma-separated group); text itself for n <= 0; null
// for c = 0 or when there are fewer than n occurrences.
const char* FindNthChar(const char* text, char c, int n);

// Trimming flags of TrimChar.
enum : int {
    kTrimLeading = 1,
    kTrimTrailing = 2,
    kTrimAll = 4,   // removes every c; the other flags are then ignored
};
// Removes runs of c from the text in place (the text keeps its address).
void TrimChar(char* text, int flags, char c);

// The text without the blanks and tabs at either end.
std::string_view TrimBlanksAndTabs(std::string_view text);

// Escaping flags of EscapeText.
enum : int {
    kEscapeBackslash = 1,   // "\" becomes "\\"
    kEscapeBackspace = 2,   // character 8 becomes "\"
    kEscapeLineEnds = 4,    // LF, CR LF, LF CR (and further CRs) become "\n", a lone CR "\r"
    kEscapeTab = 8,         // tab becomes "\t"
};
// Writes text into result with the escapes of flags. The result's capacity
// becomes at least 2 x length + 1; text may be result's own text.
void EscapeText(const char* text, NewStr& result, int flags);

// 1 when text is an integer: leading blanks, an optional '-' (only with
// allowMinus), an optional '+', digits and trailing blanks (a sign alone
// counts); 0 for an empty or blank text; -1 otherwise.
[[nodiscard]] int CheckIntegerText(const char* text, bool allowMinus);
