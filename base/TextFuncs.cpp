// Plain-text functions (see TextFuncs.h).
#include "base/TextFuncs.h"

#include <cstring>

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
    size_t n = Utf8PrefixLength(src, static_cast<size_t>(size) - 1);
    std::memcpy(dst, src, n);
    dst[n] = 0;
    return static_cast<int>(len - n);
}
