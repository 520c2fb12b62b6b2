// Plain-text functions (see TextFuncs.h): bounded copies that cut on a UTF-8
// character boundary, character search, trimming, escaping and the check of
// integer texts typed by the user.
#include "base/TextFuncs.h"

#include "base/NewStr.h"

#include <cstdint>
#include <cstring>
#include <string>

// Appending goes through StrCopyBounded, which asks Utf8PrefixLength where a text that is too long
// may be cut. The cut moves back to the lead byte of the character it would split: in "aé" (61 C3
// A9) a limit of 2 falls on A9 and gives length 1. Trimming with TrimChar works in place, while
// EscapeText builds its output in a NewStr sized beforehand for the worst case.
size_t Utf8PrefixLength(const char* text, size_t n)
{
    // Step back over continuation bytes (10xxxxxx) that belong to a character
    // whose lead byte lies before the cut but which does not end before it.
    size_t len = n;
    if (text[len] == 0 || (static_cast<unsigned char>(text[len]) & 0xC0) != 0x80)
        return len;
    while (len > 0 && (static_cast<unsigned char>(text[len]) & 0xC0) == 0x80)
        --len;
    return len;
}

int StrCopyBounded(char* dst, const char* src, int size)
{
    if (!dst || size <= 0)
        return src ? static_cast<int>(std::strlen(src)) : 0;
    if (!src) {
        *dst = 0;
        return 0;
    }
    size_t len = std::strlen(src);
    if (len < static_cast<size_t>(size)) {
        std::memcpy(dst, src, len + 1);
        return 0;
    }
    // src has at least size bytes here, so the byte at size - 1, which decides the cut, can be
    // read. With size 3, "aéb" (4 bytes) keeps only "a" and the result is 3.
    size_t n = Utf8PrefixLength(src, static_cast<size_t>(size) - 1);
    std::memcpy(dst, src, n);
    dst[n] = 0;
    return static_cast<int>(len - n);
}

int StrCatBounded(char* dst, const char* src, int size)
{
    if (!dst || size <= 0)
        return src ? static_cast<int>(std::strlen(src)) : 0;
    // A destination without a terminator inside its buffer leaves no room.
    size_t used = strnlen(dst, static_cast<size_t>(size));
    // With no terminator found, used equals size and the room is 0: nothing is written and the
    // length of src is returned.
    return StrCopyBounded(dst + used, src, size - static_cast<int>(used));
}

const char* SkipBlanks(const char* text)
{
    while (*text == ' ')
        ++text;
    return text;
}

bool IsEmptyStr(const char* text)
{
    return !text || !*text;
}

bool HasChar(const char* text, char c)
{
    return FindChar(text, c) >= 0;
}

int FindChar(const char* text, char c)
{
    if (!text || c == 0)
        return -1;
    const char* p = std::strchr(text, c);
    return p ? static_cast<int>(p - text) : -1;
}

const char* FindNthChar(const char* text, char c, int n)
{
    if (!text || c == 0)
        return nullptr;
    for (int i = 0; i < n; ++i) {
        text = std::strchr(text, c);
        if (!text)
            return nullptr;
        ++text;
    }
    return text;
}

void TrimChar(char* text, int flags, char c)
{
    if (!text || c == 0)
        return;
    if (flags & kTrimAll) {
        // out never gets ahead of p, so the text is compacted within its own buffer.
        char* out = text;
        for (const char* p = text; *p; ++p)
            if (*p != c)
                *out++ = *p;
        *out = 0;
        return;
    }
    size_t len = std::strlen(text);
    // The trailing end goes first and shortens len, which bounds the leading scan: a text made
    // only of c is already empty there.
    if (flags & kTrimTrailing) {
        while (len > 0 && text[len - 1] == c)
            --len;
        text[len] = 0;
    }
    if (flags & kTrimLeading) {
        size_t lead = 0;
        while (lead < len && text[lead] == c)
            ++lead;
        // The ranges overlap, hence memmove; the extra byte carries the terminator along.
        std::memmove(text, text + lead, len - lead + 1);
    }
}

std::string_view TrimBlanksAndTabs(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

void EscapeText(const char* text, NewStr& result, int flags)
{
    if (!text)
        text = "";
    std::string copy;
    auto at = reinterpret_cast<uintptr_t>(text);
    auto own = reinterpret_cast<uintptr_t>(result.Text());
    // A text inside result's own buffer is copied first: the output starts at the front of that
    // buffer and, growing faster than the input is read, would overwrite characters still to come.
    if (result.Text() && at >= own - 4 && at < own + result.Capacity()) {
        copy = text;
        text = copy.c_str();
    }
    // Every character becomes at most two, so 2 x length bytes always suffice.
    size_t len = std::strlen(text);
    result.SetCapacity(static_cast<int64_t>(2 * len));
    char* out = result.Text();
    for (size_t i = 0; i < len; ++i) {
        char ch = text[i];
        if (ch == '\\' && (flags & kEscapeBackslash)) {
            *out++ = '\\';
            *out++ = '\\';
        } else if (ch == 8 && (flags & kEscapeBackspace)) {
            *out++ = '\\';
        } else if (ch == '\t' && (flags & kEscapeTab)) {
            *out++ = '\\';
            *out++ = 't';
        } else if ((ch == '\n' || ch == '\r') && (flags & kEscapeLineEnds)) {
            // At the last character text[i + 1] is the terminator, so a final CR counts as a lone
            // one.
            if (ch == '\r' && text[i + 1] != '\n') {
                *out++ = '\\';
                *out++ = 'r';
                continue;
            }
            // CR LF, or LF with any CRs behind it: one line end.
            if (ch == '\r')
                ++i;
            // CR LF CR LF still gives two "\n": the second CR is taken here with the first line
            // end, and the LF behind it makes the next.
            while (text[i + 1] == '\r')
                ++i;
            *out++ = '\\';
            *out++ = 'n';
        } else {
            *out++ = ch;
        }
    }
    *out = 0;
}

int CheckIntegerText(const char* text, bool allowMinus)
{
    if (!text)
        return 0;
    text = SkipBlanks(text);
    if (!*text)
        return 0;
    if (allowMinus && *text == '-')
        ++text;
    if (*text == '+')
        ++text;
    while (*text >= '0' && *text <= '9')
        ++text;
    // Only blanks may follow the digits: "12 " gives 1, "12 3" and "1.5" give -1. The size of the
    // number is not checked.
    return *SkipBlanks(text) ? -1 : 1;
}
