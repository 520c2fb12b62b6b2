// Bounded appends into a fixed text buffer (see BoundedText.h).
#include "base/BoundedText.h"

#include "base/TextFuncs.h"

#include <cstdio>
#include <cstring>

BoundedText::BoundedText(char* out, size_t size) : out_(size > 0 ? out : nullptr), size_(size)
{
    if (out_)
        out_[0] = 0;
}

void BoundedText::Append(const char* text)
{
    if (text)
        Append(text, std::strlen(text));
}

void BoundedText::Append(const char* text, size_t n)
{
    if (!out_ || cut_ || !text || n == 0)
        return;
    size_t room = size_ - 1 - len_;
    if (n > room) {
        // Cut where a character ends: the part of text that fits, measured on
        // the text itself (its byte at room decides whether room splits one).
        n = Utf8PrefixLength(text, room);
        cut_ = true;
    }
    std::memcpy(out_ + len_, text, n);
    len_ += n;
    out_[len_] = 0;
}

void BoundedText::AppendChar(char c)
{
    Append(&c, 1);
}

void BoundedText::AppendInt(int value, int width)
{
    // An int has at most 11 characters; wider fields are zero padding.
    char digits[16];
    int n = std::snprintf(digits, sizeof digits, "%d", value);
    bool negative = value < 0;
    if (negative)
        AppendChar('-');
    int shown = negative ? n - 1 : n;
    for (int i = shown + (negative ? 1 : 0); i < width; ++i)
        AppendChar('0');
    Append(digits + (negative ? 1 : 0), static_cast<size_t>(shown));
}
