// The header walk before CFITSIO: cards read through zlib (which passes a
// plain file through unchanged and inflates a gzip one, as CFITSIO does),
// each card checked on its own, and the keywords that size an HDU or that
// CFITSIO divides by read as CFITSIO reads them.
#include "image/FitsHeaderScan.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr size_t kFitsCard = 80;
constexpr size_t kFitsBlock = 2880;
// CFITSIO's most axes of a compressed image (MAX_COMPRESS_DIM).
constexpr int kMaxCompressAxes = 6;
// CFITSIO copies an unquoted value whole into buffers of 70 bytes (a
// column's name among them); no number or logical value is this long, and
// a quoted string holds at most 68 characters.
constexpr size_t kLongestUnquoted = 68;
// Sizes beyond this are no file's: the walk stops there.
constexpr uint64_t kMostDataBytes = uint64_t(1) << 60;

class HeaderSource {
public:
    explicit HeaderSource(const char* name) : file_(gzopen(name, "rb")) {}
    ~HeaderSource()
    {
        if (file_)
            gzclose(file_);
    }
    HeaderSource(const HeaderSource&) = delete;
    HeaderSource& operator=(const HeaderSource&) = delete;

    bool IsOpen() const { return file_ != nullptr; }
    // True when the bytes are inflated from a gzip stream.
    bool Inflates() const { return gzdirect(file_) == 0; }

    // Exactly n bytes; false at the end of the data.
    bool Read(uint8_t* out, size_t n)
    {
        size_t done = 0;
        while (done < n) {
            const int got = gzread(file_, out + done, static_cast<unsigned>(n - done));
            if (got <= 0)
                return false;
            done += static_cast<size_t>(got);
        }
        return true;
    }

    // Moves n bytes on (through a gzip stream by inflating them).
    bool Skip(uint64_t n)
    {
        constexpr uint64_t kStep = uint64_t(1) << 30;
        while (n > 0) {
            const uint64_t step = std::min(n, kStep);
            if (gzseek(file_, static_cast<z_off_t>(step), SEEK_CUR) < 0)
                return false;
            n -= step;
        }
        return true;
    }

private:
    gzFile file_;
};

std::string Keyword(const uint8_t* card)
{
    std::string name(reinterpret_cast<const char*>(card), 8);
    name.erase(name.find_last_not_of(' ') + 1);
    return name;
}

// CFITSIO takes any "=" in column 9 as a value indicator (the blank in
// column 10 is not required) except on commentary cards.
bool HasValue(const uint8_t* card)
{
    if (card[8] != '=')
        return false;
    return std::memcmp(card, "COMMENT ", 8) != 0 && std::memcmp(card, "HISTORY ", 8) != 0 &&
           std::memcmp(card, "        ", 8) != 0;
}

// The value of a card with a value indicator: a quoted string without its
// quotes (doubled quotes made single, trailing blanks dropped), or the
// unquoted text up to a comment, trimmed.
std::string ValueText(const uint8_t* card)
{
    size_t p = 9;
    while (p < kFitsCard && card[p] == ' ')
        ++p;
    std::string text;
    if (p < kFitsCard && card[p] == '\'') {
        for (size_t q = p + 1; q < kFitsCard; ++q) {
            if (card[q] == '\'') {
                if (q + 1 < kFitsCard && card[q + 1] == '\'') {
                    text.push_back('\'');
                    ++q;
                    continue;
                }
                break;
            }
            text.push_back(static_cast<char>(card[q]));
        }
    } else {
        for (size_t q = p; q < kFitsCard && card[q] != '/'; ++q)
            text.push_back(static_cast<char>(card[q]));
    }
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// A number as CFITSIO reads one (a "D" exponent taken as "E"); false for
// any other text.
bool ParseNumber(std::string text, double& value)
{
    if (text.empty())
        return false;
    std::replace(text.begin(), text.end(), 'D', 'E');
    std::replace(text.begin(), text.end(), 'd', 'e');
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(value);
}

// The keywords of one header that the walk needs.
struct HduKeys {
    std::vector<std::pair<std::string, std::string>> values;

    const std::string* Find(const std::string& name) const
    {
        for (const auto& [key, text] : values)
            if (key == name)
                return &text;
        return nullptr;
    }
    // An integer as CFITSIO's integer reads give it: a fraction is cut off.
    bool Integer(const std::string& name, int64_t& out) const
    {
        const std::string* text = Find(name);
        double v = 0.0;
        if (!text || !ParseNumber(*text, v) || std::fabs(v) > 9.0e18)
            return false;
        out = static_cast<int64_t>(std::trunc(v));
        return true;
    }
};

bool ValidBitpix(int64_t bitpix)
{
    return bitpix == 8 || bitpix == 16 || bitpix == 32 || bitpix == 64 || bitpix == -32 || bitpix == -64;
}

// False when a header would make CFITSIO allocate columns beyond the
// standard's 999, or, for a compressed image, divide by zero (or by a
// negative tile size) while it opens the HDU or reads its tiles, or read a
// decoded tile beyond its buffer.
bool CompressedImageKeysAreSafe(const HduKeys& keys)
{
    // CFITSIO allocates the columns a table header declares when it opens
    // the HDU; the standard allows 999.
    int64_t fields = 0;
    if (keys.Find("TFIELDS") && (!keys.Integer("TFIELDS", fields) || fields < 0 || fields > 999))
        return false;
    const std::string* zimage = keys.Find("ZIMAGE");
    if (!zimage || *zimage != "T")
        return true;
    // CFITSIO sizes a tile's buffer by ZBITPIX and converts the decoded
    // tile by it; any other value has it read a tile of ints as doubles.
    int64_t zbitpix = 0;
    if (keys.Find("ZBITPIX") && (!keys.Integer("ZBITPIX", zbitpix) || !ValidBitpix(zbitpix)))
        return false;
    int64_t axes = 0;
    if (keys.Integer("ZNAXIS", axes)) {
        for (int64_t k = 1; k <= std::min<int64_t>(axes, kMaxCompressAxes); ++k) {
            const std::string name = "ZTILE" + std::to_string(k);
            int64_t tile = 0;
            if (keys.Find(name) && (!keys.Integer(name, tile) || tile < 1))
                return false;
        }
    }
    const std::string* type = keys.Find("ZCMPTYPE");
    if (type && (*type == "RICE_1" || *type == "RICE_ONE")) {
        // CFITSIO takes the block size from ZVAL1 and BYTEPIX from ZVAL2
        // (4 when absent), swapped when they are given the other way round,
        // and divides by the block size.
        int64_t blockSize = 0, bytePix = 4;
        if (!keys.Integer("ZVAL1", blockSize))
            return !keys.Find("ZVAL1"); // absent: CFITSIO refuses the HDU itself
        if (keys.Find("ZVAL2") && !keys.Integer("ZVAL2", bytePix))
            bytePix = 4;
        if (blockSize < 16 && bytePix > 8)
            blockSize = bytePix;
        if (blockSize <= 0 || blockSize > INT32_MAX)
            return false;
    }
    return true;
}

// The bytes of the data behind a header (before the padding); false when
// the header does not size them as CFITSIO can, which ends its walk too.
bool DataBytes(const HduKeys& keys, bool primary, uint64_t& bytes)
{
    int64_t bitpix = 0, naxis = 0, pcount = 0, gcount = 1;
    if (!keys.Integer("BITPIX", bitpix) || !keys.Integer("NAXIS", naxis))
        return false;
    if (!ValidBitpix(bitpix))
        return false;
    if (naxis < 0 || naxis > 999)
        return false;
    if (keys.Find("PCOUNT") && !keys.Integer("PCOUNT", pcount))
        return false;
    if (keys.Find("GCOUNT") && !keys.Integer("GCOUNT", gcount))
        return false;
    if (pcount < 0 || gcount < 0)
        return false;
    unsigned __int128 elements = naxis > 0 ? 1 : 0;
    for (int64_t k = 1; k <= naxis; ++k) {
        int64_t n = 0;
        if (!keys.Integer("NAXIS" + std::to_string(k), n) || n < 0)
            return false;
        // Random groups: NAXIS1 = 0 in a primary header counts no axis.
        if (primary && k == 1 && n == 0 && naxis > 1)
            continue;
        elements *= static_cast<uint64_t>(n);
        if (elements > kMostDataBytes)
            return false;
    }
    const unsigned __int128 total = (elements + static_cast<uint64_t>(pcount)) * static_cast<uint64_t>(gcount) *
                                    static_cast<uint64_t>(std::abs(bitpix) / 8);
    if (total > kMostDataBytes)
        return false;
    bytes = static_cast<uint64_t>(total);
    return true;
}

bool StartsWith(const uint8_t* bytes, const char* text)
{
    return std::memcmp(bytes, text, std::strlen(text)) == 0;
}

// Files CFITSIO unpacks itself besides gzip (pkzip, compress, pack, LZH):
// their headers cannot be seen here.
bool OtherCompression(const uint8_t* b)
{
    return (b[0] == 0x1F && (b[1] == 0x9D || b[1] == 0x1E || b[1] == 0xA0)) ||
           (b[0] == 'P' && b[1] == 'K' && b[2] == 3 && b[3] == 4);
}

}  // namespace

bool FitsCardIsSafe(const uint8_t* card)
{
    for (size_t i = 0; i < kFitsCard; ++i) {
        if (card[i] < 0x20 || card[i] == 0x7F)
            return false;
        if (i < 8 && card[i] > 0x7F)
            return false;
    }
    if (!HasValue(card))
        return true;
    size_t p = 9;
    while (p < kFitsCard && card[p] == ' ')
        ++p;
    if (p == kFitsCard)
        return true;
    if (card[p] == '\'') {
        for (size_t q = p + 1; q < kFitsCard; ++q) {
            if (card[q] != '\'')
                continue;
            if (q + 1 < kFitsCard && card[q + 1] == '\'') {
                ++q;
                continue;
            }
            return true;
        }
        return false; // no closing quote
    }
    size_t end = p;
    while (end < kFitsCard && card[end] != '/')
        ++end;
    while (end > p && card[end - 1] == ' ')
        --end;
    return end - p <= kLongestUnquoted;
}

namespace {

enum class CardWalkEnd { kUnsafe, kWhole, kCut };

// The header whose first block is in block, read to its END card: every
// card checked and the valued keywords kept.
CardWalkEnd WalkHeaderCards(HeaderSource& source, uint8_t* block, HduKeys& keys)
{
    for (;;) {
        for (size_t c = 0; c < kFitsBlock / kFitsCard; ++c) {
            const uint8_t* card = block + c * kFitsCard;
            if (!FitsCardIsSafe(card))
                return CardWalkEnd::kUnsafe;
            const std::string name = Keyword(card);
            if (name == "END")
                return CardWalkEnd::kWhole;
            if (HasValue(card))
                keys.values.emplace_back(name, ValueText(card));
        }
        if (!source.Read(block, kFitsBlock))
            return CardWalkEnd::kCut;
    }
}

// Where the walk cannot follow the file as it should be (a header that does
// not size its data, no extension where one would start), CFITSIO may still
// find headers further on: every block from here that starts an extension
// is checked as a header.
FitsHeaderVerdict ScanLooseHeaders(HeaderSource& source, uint8_t* block, bool haveBlock)
{
    for (;;) {
        if (!haveBlock && !source.Read(block, kFitsBlock))
            return FitsHeaderVerdict::kSafe;
        haveBlock = false;
        if (!StartsWith(block, "XTENSION"))
            continue;
        HduKeys keys;
        const CardWalkEnd end = WalkHeaderCards(source, block, keys);
        if (end == CardWalkEnd::kUnsafe || !CompressedImageKeysAreSafe(keys))
            return FitsHeaderVerdict::kUnsafe;
        if (end == CardWalkEnd::kCut)
            return FitsHeaderVerdict::kSafe;
    }
}

}  // namespace

FitsHeaderVerdict ScanFitsHeaders(const char* fileName)
{
    HeaderSource source(fileName);
    if (!source.IsOpen())
        return FitsHeaderVerdict::kNotFits;
    uint8_t block[kFitsBlock];
    if (!source.Read(block, kFitsBlock)) {
        // Too short for a header: CFITSIO refuses it as well, unless it is
        // one of the packed forms it unpacks.
        return FitsHeaderVerdict::kNotFits;
    }
    if (!StartsWith(block, "SIMPLE  =")) {
        if (!source.Inflates() && OtherCompression(block))
            return FitsHeaderVerdict::kUnsafe;
        return FitsHeaderVerdict::kNotFits;
    }
    bool primary = true;
    for (;;) {
        HduKeys keys;
        const CardWalkEnd end = WalkHeaderCards(source, block, keys);
        if (end == CardWalkEnd::kUnsafe || !CompressedImageKeysAreSafe(keys))
            return FitsHeaderVerdict::kUnsafe;
        // A header without its end: CFITSIO stops there as well.
        if (end == CardWalkEnd::kCut)
            return FitsHeaderVerdict::kSafe;
        uint64_t bytes = 0;
        if (!DataBytes(keys, primary, bytes))
            return ScanLooseHeaders(source, block, false);
        const uint64_t padded = (bytes + kFitsBlock - 1) / kFitsBlock * kFitsBlock;
        if (!source.Skip(padded) || !source.Read(block, kFitsBlock))
            return FitsHeaderVerdict::kSafe;
        if (!StartsWith(block, "XTENSION"))
            return ScanLooseHeaders(source, block, true);
        primary = false;
    }
}
