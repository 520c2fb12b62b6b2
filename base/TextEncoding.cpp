// UTF-8 checks, Windows-1252 decoding through iconv, the stored-text
// conversions and name case folding (see TextEncoding.h).
#include "base/TextEncoding.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace {

void AppendUtf8(std::string& out, unsigned cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Converts one run with iconv; a byte it refuses (one of the undefined five)
// is written as the code point of the same number and the run goes on.
std::string ConvertWithIconv(iconv_t cd, std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    char buffer[1024];
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    while (inLeft > 0) {
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        size_t rc = iconv(cd, &in, &inLeft, &dst, &dstLeft);
        out.append(buffer, static_cast<size_t>(dst - buffer));
        if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
            // EILSEQ or EINVAL: a byte without a Windows-1252 character.
            AppendUtf8(out, static_cast<unsigned char>(*in));
            ++in;
            --inLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    return out;
}

// Unicode code points of the Windows-1252 bytes 0x80 to 0x9F. The five bytes
// the code page leaves undefined stand for the control characters of their
// number, as Cp1252ToUtf8 reads them.
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The Windows-1252 byte of a code point, or -1 when the code page has none.
int Cp1252Byte(unsigned cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == cp)
            return 0x80 + i;
    return -1;
}

// Code point of the valid UTF-8 sequence at text[i]; i moves behind it.
unsigned NextCodePoint(std::string_view text, size_t& i)
{
    const auto c = static_cast<unsigned char>(text[i++]);
    if (c < 0x80)
        return c;
    const int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
    unsigned cp = c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
    return cp;
}

// The Windows-1252 form of valid UTF-8 up to its first character without a
// code there.
std::string ToCp1252(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const int b = Cp1252Byte(NextCodePoint(text, i));
        if (b < 0)
            break;
        out += static_cast<char>(b);
    }
    return out;
}

size_t CountChars(std::string_view utf8)
{
    return static_cast<size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

bool IsAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Length of the longest start of valid UTF-8 of at most n bytes that ends on a
// character boundary.
size_t Utf8Cut(std::string_view text, size_t n)
{
    if (n >= text.size())
        return text.size();
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

}  // namespace

bool IsValidUtf8(std::string_view text)
{
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra;
        unsigned cp;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (n - i <= static_cast<size_t>(extra))
            return false;
        for (int k = 1; k <= extra; ++k) {
            unsigned char d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        if ((extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

std::string Cp1252ToUtf8(std::string_view text)
{
    iconv_t cd = iconv_open("UTF-8", "CP1252");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        // Without iconv's tables the bytes are taken as Latin-1, which agrees
        // with Windows-1252 outside 0x80 to 0x9F.
        std::string out;
        for (char c : text)
            AppendUtf8(out, static_cast<unsigned char>(c));
        return out;
    }
    std::string out = ConvertWithIconv(cd, text);
    iconv_close(cd);
    return out;
}

std::string DecodeFileText(std::string_view bytes)
{
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    return DecodeStoredText(bytes);
}

std::string FoldNameCase(std::string_view name)
{
    std::string out(name);
    for (size_t i = 0; i < out.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(out[i]);
        if (c >= 'A' && c <= 'Z') {
            out[i] = static_cast<char>(c + 32);
        } else if (c == 0xC3 && i + 1 < out.size()) {
            // U+00C0..U+00DE are C3 80..C3 9E; their small letters C3 A0..C3 BE.
            unsigned char d = static_cast<unsigned char>(out[i + 1]);
            if (d >= 0x80 && d <= 0x9E && d != 0x97)
                out[i + 1] = static_cast<char>(d + 0x20);
            ++i;
        }
    }
    return out;
}

bool NamesEqualNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && FoldNameCase(a) == FoldNameCase(b);
}

std::string EncodeStoredText(std::string_view text, size_t maxBytes)
{
    if (!IsValidUtf8(text))
        return std::string(text.substr(0, std::min(maxBytes, text.size())));
    // Both forms are cut to the limit; the one keeping more characters is
    // stored, Windows-1252 on a tie (every one of its bytes is a character).
    std::string cp1252 = ToCp1252(text);
    cp1252.resize(std::min(maxBytes, cp1252.size()));
    const std::string_view utf8 = text.substr(0, Utf8Cut(text, maxBytes));
    if (cp1252.size() >= CountChars(utf8) && (IsAscii(cp1252) || !IsValidUtf8(cp1252)))
        return cp1252;
    return std::string(utf8);
}

std::string DecodeStoredText(std::string_view bytes)
{
    if (IsValidUtf8(bytes))
        return std::string(bytes);
    return Cp1252ToUtf8(bytes);
}

std::string FitStoredText(std::string_view text, size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return std::string(text);  // no stored form is longer than UTF-8
    if (!IsValidUtf8(text))
        return std::string(text.substr(0, maxBytes));
    return DecodeStoredText(EncodeStoredText(text, maxBytes));
}

void PutStoredField(void* field, size_t size, std::string_view text)
{
    if (!field || size == 0)
        return;
    const std::string stored = EncodeStoredText(text, size - 1);
    auto* out = static_cast<char*>(field);
    std::memcpy(out, stored.data(), stored.size());
    std::memset(out + stored.size(), 0, size - stored.size());
}

std::string GetStoredField(const void* field, size_t size)
{
    if (!field)
        return std::string();
    const auto* bytes = static_cast<const char*>(field);
    const void* zero = std::memchr(bytes, 0, size);
    if (zero)
        return DecodeStoredText(std::string_view(bytes, static_cast<size_t>(static_cast<const char*>(zero) - bytes)));
    // A full field may end inside a UTF-8 character: the character is dropped
    // rather than the whole text read as Windows-1252.
    const std::string_view all(bytes, size);
    const size_t cut = Utf8Cut(all, size - std::min<size_t>(size, 1));
    if (!IsValidUtf8(all) && cut + 4 > size && IsValidUtf8(all.substr(0, cut)) && !IsAscii(all.substr(cut)))
        return std::string(all.substr(0, cut));
    return DecodeStoredText(all);
}
