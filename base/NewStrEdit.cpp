// Editing a NewStr's first text in place (replace, find, keep a part, swap
// characters) and SubStr, the replaceable part of a string. A replacement
// text may lie in the string itself: it is copied before the edit moves bytes.
#include "base/NewStr.h"

#include <algorithm>
#include <cstring>
#include <string>

int NewStr::Replace(int pos, int n, const char* text)
{
    if (!text)
        text = "";
    int64_t len = Length();
    if (pos < 0 || n < 0 || int64_t{pos} + n > len)
        return -1;
    std::string copy;
    if (Owns(text)) {
        copy = text;
        text = copy.c_str();
    }
    auto tl = static_cast<int64_t>(std::strlen(text));
    int64_t tail = len - pos - n;
    int64_t newLen = len - n + tl;
    if (newLen < capacity_) {
        std::memmove(text_ + pos + tl, text_ + pos + n, static_cast<size_t>(tail) + 1);
        if (tl)
            std::memcpy(text_ + pos, text, static_cast<size_t>(tl));
        return pos;
    }
    char* block = AllocBlock(newLen + 1);
    if (pos)
        std::memcpy(block, text_, static_cast<size_t>(pos));
    if (tl)
        std::memcpy(block + pos, text, static_cast<size_t>(tl));
    if (tail)
        std::memcpy(block + pos + tl, text_ + pos + n, static_cast<size_t>(tail));
    SetBlock(block, newLen + 1);
    return pos;
}

int NewStr::Find(int pos, const char* text) const
{
    if (!text_ || !text || pos < 0 || pos > Length())
        return -1;
    const char* hit = std::strstr(text_ + pos, text);
    return hit ? static_cast<int>(hit - text_) : -1;
}

int NewStr::ReplaceFirst(int from, const char* find, const char* text)
{
    int pos = Find(from, find);
    if (pos < 0)
        return -1;
    // The part was found, so it lies inside the text: Replace cannot fail.
    (void)Replace(pos, static_cast<int>(std::strlen(find)), text);
    return pos;
}

void NewStr::KeepPart(int pos, int n)
{
    if (!text_)
        return;
    int64_t len = Length();
    int64_t begin = pos;
    int64_t count = n;
    if (pos < 0) {
        begin = std::max<int64_t>(0, len + pos);
        count = std::min({count, -int64_t{pos}, len - begin});
    } else {
        count = std::min(count, len - begin);
    }
    if (count <= 0 || begin >= len) {
        text_[0] = 0;
        return;
    }
    std::memmove(text_, text_ + begin, static_cast<size_t>(count));
    text_[count] = 0;
}

int NewStr::ReplaceChar(char c, char d)
{
    if (!text_)
        return 0;
    int count = 0;
    // The length is fixed first: replacing by 0 must not stop the walk.
    size_t len = std::strlen(text_);
    for (size_t i = 0; i < len; ++i) {
        if (text_[i] == c) {
            text_[i] = d;
            ++count;
        }
    }
    return count;
}

void SubStr::Init(NewStr* ownerStr, int32_t startPos, int32_t partLength)
{
    owner = ownerStr;
    start = startPos;
    length = partLength;
}

void SubStr::Assign(const char* text)
{
    if (!owner || !owner->Text())
        return;
    if (!text)
        text = "";
    // Replace copies a text that lies in the owner's own block before editing.
    int64_t n = owner->Length();
    int64_t begin = start < 0 ? std::max<int64_t>(0, int64_t{start} + n) : std::min<int64_t>(start, n);
    int64_t count = std::max<int64_t>(0, std::min<int64_t>(length, n - begin));
    auto newLen = static_cast<int64_t>(std::strlen(text));
    // begin and count are clipped to the text: Replace cannot fail.
    (void)owner->Replace(static_cast<int>(begin), static_cast<int>(count), text);
    // A part counted from the end keeps its distance from the end.
    if (start < 0)
        start = static_cast<int32_t>(start + count - newLen);
    length = static_cast<int32_t>(newLen);
}
