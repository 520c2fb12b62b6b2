// Buffer of consecutive zero-terminated strings (see StrListBuf.h).
#include "base/StrListBuf.h"

#include <cstring>

void StrListBuf::Add(const char* text)
{
    if (!text)
        return;
    const uint64_t length = std::strlen(text);
    buffer_.Reserve(used_ + length);  // capacity > used + length
    std::memcpy(buffer_.Data() + used_, text, length + 1);
    used_ += length + 1;
}

bool StrListBuf::Contains(const char* text) const
{
    if (!text)
        return false;
    const uint64_t length = std::strlen(text);
    if (used_ < length + 1)
        return false;
    const char* data = buffer_.Data();

    // The last string ends at used_; the bytes before it must be the end of
    // the previous string (or the start of the buffer), else only a suffix of
    // a longer string would match.
    const uint64_t start = used_ - length - 1;
    if ((start == 0 || data[start - 1] == '\0') && std::memcmp(data + start, text, length + 1) == 0)
        return true;

    for (uint64_t pos = 0; pos < used_;) {
        const uint64_t stored = std::strlen(data + pos);
        if (stored == length && std::memcmp(data + pos, text, length) == 0)
            return true;
        pos += stored + 1;
    }
    return false;
}
