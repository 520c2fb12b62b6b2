// String literals of the command language (doubled quotes, joined literals)
// and the lazy string view of string arguments. Characters are UTF-8
// sequences: counts and positions never split one.
#include "script/CmdValue.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "script/CmdSession.h"

namespace {

bool IsRefBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool ContinuesSequence(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Walks the literal that starts at pos and calls emit(c) for every content
// byte until emit returns false. Returns the source position reached: behind
// the closing quote, at the end of the text, or behind the last byte emitted.
template <typename Emit>
int32_t WalkLiteral(const char* text, int32_t length, int32_t pos, Emit emit)
{
    int32_t i = pos < 0 ? 0 : pos;
    // The text ends at its length or its terminating zero, whichever comes
    // first (see kUnboundedLength).
    while (i < length && text[i] != '\0') {
        const char c = text[i];
        if (c != '"') {
            ++i;
            if (!emit(c))
                return i;
            continue;
        }
        if (i + 1 < length && text[i + 1] == '"') {
            i += 2;
            if (!emit('"'))
                return i;
            continue;
        }
        int32_t j = i + 1;
        while (j < length && IsRefBlank(text[j]))
            ++j;
        if (j > i + 1 && j < length && text[j] == '"') {
            i = j + 1;
            continue;
        }
        return i + 1;
    }
    return std::min(i, length);
}

int32_t TextLength(const char* text)
{
    return text ? static_cast<int32_t>(std::strlen(text)) : 0;
}

// A literal's content bytes are counted from its start to its closing quote
// or the text's terminating zero: the whole text need not be measured.
constexpr int32_t kUnboundedLength = INT32_MAX;

}  // namespace

std::string CmdLiteralText(const char* programText, int32_t pos)
{
    return CmdLiteralText(programText, TextLength(programText), pos);
}

std::string CmdLiteralText(const char* programText, int32_t length, int32_t pos)
{
    if (!programText || pos < 0 || pos > length)
        return std::string();
    size_t size = 0;
    WalkLiteral(programText, length, pos, [&size](char) {
        ++size;
        return true;
    });
    std::string text;
    text.reserve(size);
    WalkLiteral(programText, length, pos, [&text](char c) {
        text += c;
        return true;
    });
    return text;
}

int32_t CmdLiteralLength(const char* literalStart, int32_t n)
{
    if (n <= 0)
        return 0;
    int32_t left = n;
    return WalkLiteral(literalStart, literalStart ? kUnboundedLength : 0, 0, [&left](char) { return --left > 0; });
}

int32_t CmdLiteralEnd(const char* text, int32_t length, int32_t pos)
{
    return WalkLiteral(text, length, pos, [](char) { return true; });
}

int32_t CmdCharCount(const char* text, int32_t n)
{
    int32_t count = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (!ContinuesSequence(text[i]))
            ++count;
    }
    return count;
}

int32_t CmdCharOffset(const char* text, int32_t n, int32_t k)
{
    int32_t chars = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (!ContinuesSequence(text[i])) {
            if (chars == k)
                return i;
            ++chars;
        }
    }
    return n;
}

void CmdStringRef::BindLiteral(int32_t position)
{
    extracted_.clear();
    isExtracted_ = false;
    position_ = position;
    text_ = nullptr;
}

void CmdStringRef::BindText(const char* text)
{
    extracted_.clear();
    isExtracted_ = false;
    position_ = -1;
    text_ = text;
}

const char* CmdStringRef::Text()
{
    if (position_ >= 0) {
        if (!isExtracted_) {
            extracted_ = CmdLiteralText(CmdSession::CurrentText(), CmdSession::CurrentTextLength(), position_);
            isExtracted_ = true;
        }
        return extracted_.c_str();
    }
    return text_ ? text_ : "";
}

int32_t CmdStringRef::Length()
{
    if (position_ >= 0 && !isExtracted_) {
        const char* program = CmdSession::CurrentText();
        const int32_t length = CmdSession::CurrentTextLength();
        if (!program || position_ > length)
            return 0;
        int32_t count = 0;
        WalkLiteral(program, length, position_, [&count](char c) {
            if (!ContinuesSequence(c))
                ++count;
            return true;
        });
        return count;
    }
    const char* text = Text();
    return CmdCharCount(text, TextLength(text));
}

std::string_view CmdStringRef::CharAt(int32_t n)
{
    const char* text = Text();
    const int32_t bytes = TextLength(text);
    if (n < 0)
        return std::string_view();
    const int32_t start = CmdCharOffset(text, bytes, n);
    if (start >= bytes)
        return std::string_view();
    int32_t end = start + 1;
    while (end < bytes && ContinuesSequence(text[end]))
        ++end;
    return std::string_view(text + start, static_cast<size_t>(end - start));
}

void CmdStringRef::CopyPart(std::string& out, int32_t pos, int32_t n)
{
    out.clear();
    const char* text = Text();
    const int32_t bytes = TextLength(text);
    const int32_t length = CmdCharCount(text, bytes);
    if (pos < 0) {
        pos += length;
        if (pos < 0)
            pos = 0;
    }
    if (n <= 0 || pos >= length)
        return;
    if (n > length - pos)
        n = length - pos;
    const int32_t start = CmdCharOffset(text, bytes, pos);
    const int32_t end = CmdCharOffset(text, bytes, pos + n);
    out.assign(text + start, static_cast<size_t>(end - start));
}
