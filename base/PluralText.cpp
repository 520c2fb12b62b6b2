// Singular and plural alternatives of counted texts, and the choice among
// label alternatives (see PluralText.h); the NewStr members that format a
// count and resolve its alternatives in one go live here as well.
#include "base/PluralText.h"

#include "base/NewStr.h"

#include <cstring>

void SelectPlural(char* text, int count, char separator)
{
    if (!text || separator == 0)
        return;
    // The text is copied onto itself; it only ever gets shorter, so the write
    // position never passes the read position.
    const char* r = text;
    char* w = text;
    auto skipAlternative = [&] {
        while (*r && *r != separator)
            ++r;
        if (*r)
            ++r;
    };
    auto copyAlternative = [&] {
        while (*r && *r != separator)
            *w++ = *r++;
        if (*r)
            ++r;
    };
    while (*r) {
        if (*r != separator) {
            *w++ = *r++;
            continue;
        }
        ++r;
        if (count == 1) {
            copyAlternative();
            skipAlternative();
        } else {
            skipAlternative();
            copyAlternative();
        }
    }
    *w = 0;
}

namespace {

// The next "%|" separator at or after p (skipping "%%" pairs), or null.
const char* NextSeparator(const char* p)
{
    while (*p) {
        if (p[0] == '%' && p[1] == '%') {
            p += 2;
        } else if (p[0] == '%' && p[1] == '|') {
            return p;
        } else {
            ++p;
        }
    }
    return nullptr;
}

}  // namespace

const char* SelectAlternative(const char* text, int k, size_t* length)
{
    if (length)
        *length = 0;
    if (!text)
        return nullptr;
    int count = 1;
    for (const char* s = NextSeparator(text); s && s[2]; s = NextSeparator(s + 2))
        ++count;
    int index = k < 0 ? 0 : k % count;
    const char* start = text;
    for (int i = 0; i < index; ++i)
        start = NextSeparator(start) + 2;
    if (length) {
        const char* end = NextSeparator(start);
        *length = end ? static_cast<size_t>(end - start) : std::strlen(start);
    }
    return start;
}

NewStr NewStr::InitFormatCount(const char* format, int count, char separator)
{
    NewStr s = InitFormatInt(format, count);
    SelectPlural(s.Text(), count, separator);
    return s;
}

void NewStr::AppendFormatCount(const char* format, int count, char separator)
{
    int start = Length();
    AppendFormatInt(format, count);
    if (Text())
        SelectPlural(Text() + start, count, separator);
}
