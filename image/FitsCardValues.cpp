// The one reading of a FITS card (FitsCardValues.h): CFITSIO's splitting
// of a value and its conversions called directly.
#include "image/FitsCardValues.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace fits_card {

CardKey ReadCardKey(const uint8_t* card)
{
    CardKey key;
    const void* found = std::memchr(card, '=', kCard);
    // The card has no terminating null, so searches are bounded by kCard, which also stands for
    // "no equals sign" here.
    const size_t equals = found ? static_cast<size_t>(static_cast<const uint8_t*>(found) - card) : kCard;
    if (std::memcmp(card, "HIERARCH ", 9) == 0) {
        if (!found) {
            key.name = "HIERARCH";
            return key;
        }
        size_t from = 9;
        while (from < equals && card[from] == ' ')
            ++from;
        size_t to = equals;
        while (to > from && card[to - 1] == ' ')
            --to;
        key.name.assign(reinterpret_cast<const char*>(card) + from, to - from);
        // For "HIERARCH NAXIS = 104" the sign is at index 15, giving the name NAXIS and 16 here. A
        // sign in the last column gives kCard, which is past the card.
        key.valueStart = equals + 1;
        return key;
    }
    size_t n = 0;
    while (n < kCard && card[n] != ' ' && card[n] != '=')
        ++n;
    key.name.assign(reinterpret_cast<const char*>(card), n);
    // Tested before any equals sign counts, so "COMMENT a = b" keeps valueStart 0.
    for (const char* none : {"COMMENT ", "HISTORY ", "END     ", "CONTINUE", "        "})
        if (std::memcmp(card, none, 8) == 0)
            return key;
    // Columns 9 and 10 win over an earlier sign: "A=B     = 5" is named A, but its value starts at
    // 10, not 2.
    if (card[8] == '=' && card[9] == ' ')
        key.valueStart = 10;
    else if (found)
        key.valueStart = equals + 1;
    return key;
}

// Reads card[p] at once, so p must be below kCard.
size_t ValueEnd(const uint8_t* card, size_t p)
{
    if (card[p] == '\'') {
        for (size_t q = p + 1; q < kCard; ++q) {
            if (card[q] != '\'')
                continue;
            // A doubled quote is part of the text and both are skipped: 'O''HARA' starting at 10
            // ends at 19. A quote in the last column has no successor and closes the string.
            if (q + 1 < kCard && card[q + 1] == '\'') {
                ++q;
                continue;
            }
            return q + 1;
        }
        return kUnclosed;
    }
    if (card[p] == '(') {
        const void* close = std::memchr(card + p, ')', kCard - p);
        return close ? static_cast<size_t>(static_cast<const uint8_t*>(close) - card) + 1 : kUnclosed;
    }
    size_t q = p;
    while (q < kCard && card[q] != ' ' && card[q] != '/')
        ++q;
    return q;
}

std::string ValueString(const uint8_t* card)
{
    char text[kCard + 1];
    // ffpsvc expects a terminated string, which the raw card is not.
    std::memcpy(text, card, kCard);
    text[kCard] = '\0';
    char value[FLEN_VALUE] = "";
    char comment[FLEN_COMMENT] = "";
    int status = 0;
    if (ffpsvc(text, value, comment, &status) > 0)
        return {};
    return value;
}

std::string StringOf(const std::string& value)
{
    char text[FLEN_VALUE] = "";
    int status = 0;
    // The length test comes first because text holds only FLEN_VALUE characters, including the
    // terminator.
    if (value.size() >= FLEN_VALUE || ffc2s(value.c_str(), text, &status) > 0)
        return {};
    return text;
}

long LongOf(const std::string& value, long held)
{
    int status = 0;
    // The status is deliberately not looked at; held is returned as the conversion left it.
    ffc2i(value.c_str(), &held, &status);
    return held;
}

bool IntOf(const std::string& value, int64_t& out)
{
    long v = 0;
    int status = 0;
    // Where long has 64 bits, 3000000000 converts but is refused here instead of being truncated;
    // out is then untouched.
    if (value.empty() || ffc2i(value.c_str(), &v, &status) > 0 || v > INT32_MAX || v < INT32_MIN)
        return false;
    out = v;
    return true;
}

bool LogicalOf(const std::string& value)
{
    int v = 0;
    int status = 0;
    return !value.empty() && ffc2l(value.c_str(), &v, &status) <= 0 && v != 0;
}

bool ParseNumber(std::string text, double& value)
{
    if (text.empty())
        return false;
    std::replace(text.begin(), text.end(), 'D', 'E');
    std::replace(text.begin(), text.end(), 'd', 'e');
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    // The whole text must be consumed: "1.5D3" gives 1500, while "12abc" fails although value
    // already holds 12. The finite test refuses "inf", "nan" and overflow such as "1E999".
    return end == text.c_str() + text.size() && std::isfinite(value);
}

} // namespace fits_card
