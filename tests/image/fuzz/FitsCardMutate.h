// Structure-aware changes of a FITS file's header cards for the FITS fuzz
// target and its seeded test: a card's value set to one of the forms
// CFITSIO reads (logical words, integers and fractions with E and D
// exponents, signed zeros, quoted numbers, compression and quantisation
// names, values past an int), the card rewritten as HIERARCH or in lower
// case or with its "=" moved, a card removed (its key then takes CFITSIO's
// default) or copied over another. Cards are found in the first headers
// of the file: 80-byte cards whose keyword is followed by "=" or that start
// with HIERARCH.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

inline void MutateFitsCardStructure(std::vector<uint8_t>& bytes, std::mt19937& rng)
{
    constexpr size_t kCard = 80;
    std::vector<size_t> cards;
    for (size_t p = 0; p + kCard <= std::min<size_t>(bytes.size(), 8 * 2880); p += kCard)
        if ((bytes[p + 8] == '=' && bytes[p + 9] == ' ') || std::memcmp(&bytes[p], "HIERARCH ", 9) == 0)
            cards.push_back(p);
    if (cards.empty())
        return;
    static const char* const kValues[] = {
        "T", "F", "TRUE", "Tx", "T1", "TT", "FALSE", "'T'", "1", "0", "-0", "0.9", "0.D0", "0.5E1", "1D1", "-1",
        "-5", "-32", "-64", "8", "16", "32", "64", "2", "4", "1E30", "2147483647", "2147483648", "-2147483648",
        "'0'", "'16'", "' 32 '", "12abc", "'RICE_1'", "'RICE_ONE'", "'GZIP_1'", "'GZIP_2'", "'HCOMPRESS_1'",
        "'PLIO_1'", "'NOCOMPRESS'", "'SUBTRACTIVE_DITHER_1'", "'SUBTRACTIVE_DITHER_2'", "'NO_DITHER'", "'NONE'",
        "'BYTEPIX'", "'BLOCKSIZE'", "(1,2)", "''", "'unclosed"};
    const size_t at = cards[rng() % cards.size()];
    std::string card(reinterpret_cast<const char*>(&bytes[at]), kCard);
    std::string key;
    if (card.compare(0, 9, "HIERARCH ") == 0) {
        const size_t equals = card.find('=');
        key = card.substr(9, equals == std::string::npos ? 0 : equals - 9);
        key.erase(0, key.find_first_not_of(' '));
        key.erase(key.find_last_not_of(' ') + 1);
    } else {
        key = card.substr(0, 8);
        key.erase(key.find_last_not_of(' ') + 1);
    }
    std::string value = card.substr(10);
    switch (rng() % 6) {
    case 0:
    case 1:
        value = kValues[rng() % std::size(kValues)];
        card = key + std::string(key.size() < 8 ? 8 - key.size() : 0, ' ') + "= " +
               std::string(value.size() < 20 ? 20 - value.size() : 0, ' ') + value;
        break;
    case 2: // HIERARCH, the value as it was or another
        if (rng() % 2)
            value = kValues[rng() % std::size(kValues)];
        card = "HIERARCH " + key + " = " + value;
        break;
    case 3: // lower case, or the "=" right after the keyword
        if (rng() % 2) {
            for (size_t k = 0; k < 8; ++k)
                card[k] = static_cast<char>(std::tolower(static_cast<unsigned char>(card[k])));
        } else {
            card = key + "=" + value;
        }
        break;
    case 4: // removed: the key takes its default
        card = "COMMENT " + key;
        break;
    default: { // copied over another card of the header
        const size_t to = cards[rng() % cards.size()];
        std::memcpy(&bytes[to], card.data(), kCard);
        return;
    }
    }
    card.resize(kCard, ' ');
    std::memcpy(&bytes[at], card.data(), kCard);
}
