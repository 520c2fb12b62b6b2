// Counting UTF-8 text by characters (see Utf8Chars.h).
#include "base/Utf8Chars.h"

namespace {

// Characters are counted by their start bytes, those not of the form 10xxxxxx, without checking
// that the text is valid UTF-8.
bool StartsChar(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

} // namespace

size_t Utf8CharCount(std::string_view text)
{
    size_t n = 0;
    for (char c : text)
        n += StartsChar(c);
    return n;
}

size_t Utf8CharsLength(std::string_view text, size_t n)
{
    size_t i = 0;
    for (size_t chars = 0; i < text.size(); ++i) {
        if (StartsChar(text[i])) {
            // Stopping only at the next start byte keeps the n-th character's continuation bytes.
            if (chars == n)
                break;
            ++chars;
        }
    }
    return i;
}
