// The header walk before CFITSIO: cards read through zlib (which passes a
// plain file through unchanged and inflates a gzip one), each card checked
// on its own, and the keywords that size an HDU or that CFITSIO divides by
// or indexes its tables with read as CFITSIO reads them, whatever their
// spelling (ReadCardKey is the one reading of a card). A gzip stream is
// inflated only as far as its headers size it, a header at most
// kFitsInflatedHeaderMax bytes.
#include "image/FitsHeaderScan.h"

#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <fitsio.h>

#include "image/FitsCardValues.h"

const char* const kFitsInflatedTooLarge =
    "Die FITS-Datei ist entpackt mit %" PRIu64 " Bytes zu groß; eingelesen werden höchstens %" PRIu64 " Bytes.";
const char* const kFitsInflatedTooLong =
    "Die FITS-Datei ist entpackt länger als die %" PRIu64 " Bytes, die ihre Header angeben.";
const char* const kFitsTooManyHeaders =
    "Die FITS-Datei hat mehr als die %" PRIu64 " Header, die eine Datei höchstens haben darf.";
const char* const kFitsHeadersTooLong =
    "Die Header der FITS-Datei sind zusammen länger als die %" PRIu64 " Bytes, die sie höchstens haben dürfen.";
const char* const kFitsHeaderTooLong =
    "Ein Header der FITS-Datei ist entpackt länger als die %" PRIu64 " Bytes, die ein Header höchstens haben darf.";

namespace {

using namespace fits_card;

constexpr size_t kFitsCard = kCard;
constexpr size_t kFitsBlock = 2880;
// CFITSIO keeps the axis lengths of an image HDU in an array of this many
// and writes every NAXISn of a longer header into it, past its end.
constexpr int64_t kMostAxes = std::extent_v<decltype(FITSfile::imgnaxis)>;
// CFITSIO's most axes of a compressed image (MAX_COMPRESS_DIM).
constexpr int kMaxCompressAxes = 6;
// CFITSIO copies an unquoted value whole into buffers of 70 bytes (a
// column's name among them); no number or logical value is this long, and
// a quoted string holds at most 68 characters.
constexpr size_t kLongestUnquoted = 68;
// Sizes beyond this are no file's: the walk stops there.
constexpr uint64_t kMostDataBytes = uint64_t(1) << 60;

// The bytes of the file as CFITSIO would see them: a plain file as it is
// (moved over by seeking), a gzip-compressed one inflated a block at a time
// into the memory file that is handed to CFITSIO in its place.
class HeaderSource {
public:
    HeaderSource(const char* name, FitsMemoryFile& inflated) : file_(gzopen(name, "rb")), inflated_(inflated)
    {
        struct stat st;
        if (file_ && ::stat(name, &st) == 0)
            length_ = static_cast<uint64_t>(st.st_size);
    }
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
    // True when the gzip stream broke off or failed its check.
    bool Damaged() const { return damaged_; }
    // Where the next byte comes from, and the length of a plain file.
    uint64_t Position() const { return position_; }
    uint64_t Length() const { return length_; }

    // Up to n bytes into out: fewer at the end of the data.
    size_t ReadSome(uint8_t* out, size_t n)
    {
        const size_t done = Fill(out, n);
        if (done > 0 && Inflates()) {
            uint8_t* kept = inflated_.Extend(done);
            if (!kept) {
                damaged_ = true;
                return 0;
            }
            std::memcpy(kept, out, done);
        }
        return done;
    }
    // Exactly n bytes; false at the end of the data.
    bool Read(uint8_t* out, size_t n) { return ReadSome(out, n) == n; }

    // Moves n bytes on: over a plain file by seeking (the bytes moved over
    // when the file holds them), through a gzip stream by inflating them
    // into the memory file. Returns how far it got.
    uint64_t Skip(uint64_t n)
    {
        if (!Inflates()) {
            if (gzseek(file_, static_cast<z_off_t>(n), SEEK_CUR) < 0)
                return 0;
            position_ += n;
            return n;
        }
        constexpr uint64_t kStep = uint64_t(1) << 20;
        uint64_t done = 0;
        while (done < n) {
            const size_t step = static_cast<size_t>(std::min(n - done, kStep));
            uint8_t* to = inflated_.Extend(step);
            if (!to) {
                damaged_ = true;
                return done;
            }
            const size_t got = Fill(to, step);
            inflated_.Truncate(inflated_.Size() - (step - got));
            done += got;
            if (got < step)
                break;
        }
        return done;
    }

private:
    size_t Fill(uint8_t* out, size_t n)
    {
        size_t done = 0;
        while (done < n) {
            const int got = gzread(file_, out + done, static_cast<unsigned>(std::min<size_t>(n - done, 1u << 30)));
            if (got < 0)
                damaged_ = true;
            if (got <= 0)
                break;
            done += static_cast<size_t>(got);
        }
        position_ += done;
        return done;
    }

    gzFile file_;
    FitsMemoryFile& inflated_;
    uint64_t position_ = 0;
    uint64_t length_ = 0;
    bool damaged_ = false;
};

// True for the keywords CFITSIO sizes an HDU by, or reads a compressed
// image's tiles by: the only ones the walk keeps.
bool NeededKey(const std::string& name)
{
    static const char* const kNames[] = {"BITPIX", "NAXIS",   "PCOUNT",  "GCOUNT",   "TFIELDS",  "XTENSION",
                                         "ZIMAGE", "ZBITPIX", "ZNAXIS",  "ZCMPTYPE", "ZQUANTIZ", "ZDITHER0",
                                         "ZVAL1",  "ZVAL2"};
    for (const char* n : kNames)
        if (name == n)
            return true;
    for (const std::string prefix : {"NAXIS", "ZNAXIS", "ZTILE"})
        if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
            name.find_first_not_of("0123456789", prefix.size()) == std::string::npos)
            return true;
    return false;
}

// The keywords of one header that the walk needs, named as CFITSIO finds
// them when it looks a keyword up (in capitals), each with its value
// string as CFITSIO splits it off the card.
struct HduKeys {
    std::vector<std::pair<std::string, std::string>> values;
    // A key CFITSIO reads as a number holds a value longer than its
    // message of a failed conversion has room for (it appends the value to
    // a message of 81 bytes and overruns it).
    bool overlong = false;

    void Add(const uint8_t* card, CardKey key)
    {
        if (key.valueStart == 0)
            return;
        for (char& c : key.name)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (!NeededKey(key.name))
            return;
        std::string value = ValueString(card);
        constexpr size_t kLongestNumber = 28;
        if (value.size() > kLongestNumber && key.name != "XTENSION" && key.name != "ZCMPTYPE" &&
            key.name != "ZQUANTIZ")
            overlong = true;
        values.emplace_back(std::move(key.name), std::move(value));
    }

    const std::string* Find(const std::string& name) const
    {
        for (const auto& [key, value] : values)
            if (key == name)
                return &value;
        return nullptr;
    }
    // A sizing integer: a number (a fraction cut off), also when quoted;
    // CFITSIO sizes an HDU by no other value.
    static bool IntegerOf(const std::string& value, int64_t& out)
    {
        double v = 0.0;
        if (!ParseNumber(StringOf(value), v) || std::fabs(v) > 9.0e18)
            return false;
        out = static_cast<int64_t>(std::trunc(v));
        return true;
    }
    bool Integer(const std::string& name, int64_t& out) const
    {
        const std::string* value = Find(name);
        return value && IntegerOf(*value, out);
    }
    // True when every card of the keyword (CFITSIO may find any of them,
    // depending on where it stands in the header) holds an integer that ok
    // takes; true when there is none.
    template <class Ok>
    bool EveryInteger(const std::string& name, Ok ok) const
    {
        for (const auto& [key, value] : values) {
            int64_t v = 0;
            if (key == name && (!IntegerOf(value, v) || !ok(v)))
                return false;
        }
        return true;
    }
    // The same for a key CFITSIO reads into an int: every card whose value
    // CFITSIO takes must be one ok takes; a card it cannot take is passed
    // over (CFITSIO keeps the key's default, or refuses the HDU for a key
    // it requires) unless strict.
    template <class Ok>
    bool EveryInt(const std::string& name, Ok ok, bool strict = false) const
    {
        for (const auto& [key, value] : values) {
            if (key != name)
                continue;
            int64_t v = 0;
            if (IntOf(value, v) ? !ok(v) : strict)
                return false;
        }
        return true;
    }
    // True when any card of the keyword holds one of the texts as CFITSIO
    // reads a string key.
    bool AnyIs(const std::string& name, std::initializer_list<const char*> texts) const
    {
        for (const auto& [key, value] : values) {
            if (key != name)
                continue;
            const std::string text = StringOf(value);
            for (const char* t : texts)
                if (text == t)
                    return true;
        }
        return false;
    }
    // True when any card of the keyword is true as CFITSIO reads a logical
    // key, or starts with "T".
    bool AnyTrue(const std::string& name) const
    {
        for (const auto& [key, value] : values)
            if (key == name && (LogicalOf(value) || (!value.empty() && value[0] == 'T')))
                return true;
        return false;
    }
    bool Has(const std::string& name) const { return Find(name) != nullptr; }
};

// False when a NAXIS card gives more axes than CFITSIO can keep.
bool AxisCountIsSafe(const HduKeys& keys)
{
    for (const auto& [key, value] : keys.values) {
        double axes = 0.0;
        if (key == "NAXIS" && ParseNumber(StringOf(value), axes) && std::trunc(axes) > static_cast<double>(kMostAxes))
            return false;
    }
    return true;
}

bool ValidBitpix(int64_t bitpix)
{
    return bitpix == 8 || bitpix == 16 || bitpix == 32 || bitpix == 64 || bitpix == -32 || bitpix == -64;
}

// CFITSIO starts the dither of a quantised tile (tile n from 1) at entry
// n + ZDITHER0 - 2 of its table of 10000 random numbers, taken
// modulo the table's length with the sign kept: a negative seed reads
// before the table, and a seed near 2^31 passes CFITSIO's int with the
// tile count. ZDITHER0 = 0 has the first tile take the entry just before
// the table, which CFITSIO has always read (files so written read as they
// did). A value CFITSIO cannot read into an int is not read as a seed
// (CFITSIO starts at the table's first entry, as without the key).
bool DitherSeedIsSafe(const HduKeys& keys)
{
    if (!keys.AnyIs("ZQUANTIZ", {"SUBTRACTIVE_DITHER_1", "SUBTRACTIVE_DITHER_2"}))
        return true;
    int64_t tiles = 0;
    (void)keys.EveryInteger("NAXIS2", [&tiles](int64_t n) {
        tiles = std::max(tiles, n);
        return true;
    });
    return keys.EveryInt("ZDITHER0", [tiles](int64_t seed) { return seed >= 0 && seed + tiles <= INT32_MAX; });
}

// The tile sizes CFITSIO may take for axis k (from 1): each ZTILEk card
// read into a long that holds the default, which is ZNAXIS1 for the first
// axis (each ZNAXIS1 card CFITSIO can read) and 1 for the others, and the
// default alone where the header has no ZTILEk.
std::vector<long> TileSizes(const HduKeys& keys, int64_t k)
{
    std::vector<long> defaults;
    if (k == 1) {
        for (const auto& [key, value] : keys.values) {
            long n = 0;
            int status = 0;
            if (key == "ZNAXIS1" && !value.empty() && ffc2i(value.c_str(), &n, &status) <= 0)
                defaults.push_back(n);
        }
    } else {
        defaults.push_back(1);
    }
    const std::string name = "ZTILE" + std::to_string(k);
    if (!keys.Has(name))
        return defaults;
    std::vector<long> sizes;
    for (const auto& [key, value] : keys.values)
        if (key == name)
            for (long held : defaults)
                sizes.push_back(LongOf(value, held));
    return sizes;
}

// False when a header would make CFITSIO allocate columns beyond the
// standard's 999, or, for a compressed image, divide by zero (or by a
// negative tile size) while it opens the HDU or reads its tiles, or read a
// decoded tile beyond its buffer. The keys of a compressed image are read
// as CFITSIO reads each (a logical, a long, an int, a string), with the
// defaults it takes for those that are missing.
bool CompressedImageKeysAreSafe(const HduKeys& keys)
{
    // CFITSIO allocates the columns a table header declares when it opens
    // the HDU; the standard allows 999.
    if (!keys.EveryInteger("TFIELDS", [](int64_t n) { return n >= 0 && n <= 999; }))
        return false;
    if (!keys.AnyTrue("ZIMAGE"))
        return true;
    if (!DitherSeedIsSafe(keys))
        return false;
    // CFITSIO sizes a tile's buffer by ZBITPIX and converts the decoded
    // tile by it; any other value has it read a tile of ints as doubles.
    if (!keys.EveryInt("ZBITPIX", ValidBitpix, true))
        return false;
    int64_t axes = 0;
    if (!keys.EveryInt(
            "ZNAXIS",
            [&axes](int64_t n) {
                axes = std::max(axes, n);
                return true;
            },
            true))
        axes = kMaxCompressAxes;
    for (int64_t k = 1; k <= std::min<int64_t>(axes, kMaxCompressAxes); ++k)
        for (long tile : TileSizes(keys, k))
            if (tile < 1)
                return false;
    if (keys.AnyIs("ZCMPTYPE", {"RICE_1", "RICE_ONE"})) {
        // CFITSIO takes the block size from ZVAL1 and BYTEPIX from ZVAL2
        // (4 when absent or no number), swapped when they are given the
        // other way round, and divides by the block size. ZVAL1 absent or
        // unreadable: CFITSIO refuses the HDU itself.
        std::vector<int64_t> bytePixes = {4};
        for (const auto& [key, value] : keys.values) {
            int64_t v = 0;
            if (key == "ZVAL2" && IntOf(value, v))
                bytePixes.push_back(v);
        }
        return keys.EveryInt("ZVAL1", [&bytePixes](int64_t given) {
            for (int64_t bytePix : bytePixes) {
                const int64_t blockSize = given < 16 && bytePix > 8 ? bytePix : given;
                if (blockSize <= 0)
                    return false;
            }
            return true;
        });
    }
    return true;
}

// CFITSIO sizes an HDU by BITPIX, NAXIS, NAXISn, PCOUNT, GCOUNT and, for a
// table, TFIELDS; where one of them holds no number, or a table lacks one,
// it goes on with a value it never set (and allocates a table's columns by
// it). Each of them must hold an integer, and a table must have them all.
bool SizingKeysAreSafe(const HduKeys& keys)
{
    const auto any = [](int64_t) { return true; };
    for (const char* name : {"BITPIX", "NAXIS", "PCOUNT", "GCOUNT", "TFIELDS"})
        if (!keys.EveryInteger(name, any))
            return false;
    for (const auto& [key, text] : keys.values) {
        int64_t v = 0;
        if (key.size() > 5 && key.compare(0, 5, "NAXIS") == 0 &&
            key.find_first_not_of("0123456789", 5) == std::string::npos && !HduKeys::IntegerOf(text, v))
            return false;
    }
    // A table's sizes are read as integers in their plain form (ffc2jj),
    // none of them negative: CFITSIO refuses "0.5", "2.0", "'8'" or "-1"
    // there, and then goes on with the column count it has not set, as for
    // a missing key.
    if (keys.AnyIs("XTENSION", {"BINTABLE", "TABLE", "A3DTABLE", "3DTABLE"}))
        for (const char* name : {"NAXIS1", "NAXIS2", "PCOUNT", "GCOUNT", "TFIELDS"}) {
            if (!keys.Find(name))
                return false;
            for (const auto& [key, value] : keys.values) {
                LONGLONG n = 0;
                int status = 0;
                if (key == name && (value.empty() || ffc2jj(value.c_str(), &n, &status) > 0 || n < 0))
                    return false;
            }
        }
    return true;
}

// False when CFITSIO cannot be handed the header: sizes it cannot read, too
// many axes, or keys of a compressed image it cannot take.
bool HeaderKeysAreSafe(const HduKeys& keys)
{
    return !keys.overlong && SizingKeysAreSafe(keys) && AxisCountIsSafe(keys) && CompressedImageKeysAreSafe(keys);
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
    if (naxis < 0 || naxis > kMostAxes)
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

// True when CFITSIO takes the block for the start of an extension: its
// first card is named XTENSION (in any of its spellings).
bool StartsExtension(const uint8_t* block)
{
    return ReadCardKey(block).name == "XTENSION";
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
    const size_t start = ReadCardKey(card).valueStart;
    if (start == 0)
        return true;
    size_t p = start;
    while (p < kFitsCard && card[p] == ' ')
        ++p;
    if (p == kFitsCard || card[p] == '/')
        return true;
    const size_t end = ValueEnd(card, p);
    if (card[p] == '\'')
        return end != kUnclosed && end - p <= kLongestUnquoted + 2; // its closing quote within the buffer
    // A complex value without its ")" is refused by CFITSIO itself.
    if (end == kUnclosed)
        return true;
    return end - p <= kLongestUnquoted;
}

namespace {

enum class CardWalkEnd { kUnsafe, kWhole, kCut, kTooLong, kPastTotal };

// What the headers of the file may take together: their number and their
// blocks, counted down as the walk reads them.
struct HeaderBudget {
    uint64_t hdus = kFitsMostHdus;
    uint64_t blocks = kFitsMostHeaderBytes / kFitsBlock;
    bool tooMany = false; // refused for their number
};

// The header whose first block is in block, read to its END card: every
// card checked and the keywords the walk needs kept. An inflated header
// ends at kFitsInflatedHeaderMax bytes.
CardWalkEnd WalkHeaderCards(HeaderSource& source, uint8_t* block, HduKeys& keys, HeaderBudget& budget)
{
    if (budget.hdus == 0) {
        budget.tooMany = true;
        return CardWalkEnd::kPastTotal;
    }
    --budget.hdus;
    for (uint64_t blocks = 1;; ++blocks) {
        if (budget.blocks == 0)
            return CardWalkEnd::kPastTotal;
        --budget.blocks;
        for (size_t c = 0; c < kFitsBlock / kFitsCard; ++c) {
            const uint8_t* card = block + c * kFitsCard;
            if (!FitsCardIsSafe(card))
                return CardWalkEnd::kUnsafe;
            CardKey key = ReadCardKey(card);
            if (key.name == "END")
                return CardWalkEnd::kWhole;
            keys.Add(card, std::move(key));
        }
        if (source.Inflates() && blocks * kFitsBlock >= kFitsInflatedHeaderMax)
            return CardWalkEnd::kTooLong;
        if (!source.Read(block, kFitsBlock))
            return CardWalkEnd::kCut;
    }
}

// Where the walk cannot follow the file as it should be (a header that does
// not size its data, no extension where one would start), CFITSIO may still
// find headers further on: every block from here that starts an extension
// is checked as a header.
FitsHeaderVerdict ScanLooseHeaders(HeaderSource& source, uint8_t* block, bool haveBlock, HeaderBudget& budget)
{
    for (;;) {
        if (!haveBlock && !source.Read(block, kFitsBlock))
            return FitsHeaderVerdict::kSafe;
        haveBlock = false;
        if (!StartsExtension(block))
            continue;
        HduKeys keys;
        const CardWalkEnd end = WalkHeaderCards(source, block, keys, budget);
        if (end != CardWalkEnd::kWhole || !HeaderKeysAreSafe(keys))
            return FitsHeaderVerdict::kUnsafe;
    }
}

std::string SizeRefusal(const char* format, uint64_t size, uint64_t most = 0)
{
    char text[200];
    std::snprintf(text, sizeof text, format, size, most);
    return text;
}

// The headers and data from the primary header (in block) on, HDU after
// HDU as CFITSIO walks them. A plain file must hold the data each header
// declares; a gzip stream is inflated only to the end its headers declare,
// at most kFitsInflatedMax bytes, and must end there.
FitsHeaderVerdict WalkHdus(HeaderSource& source, uint8_t* block, std::string& refusal)
{
    const bool inflates = source.Inflates();
    bool primary = true;
    HeaderBudget budget;
    for (;;) {
        HduKeys keys;
        const CardWalkEnd end = WalkHeaderCards(source, block, keys, budget);
        if (end == CardWalkEnd::kPastTotal) {
            refusal = budget.tooMany ? SizeRefusal(kFitsTooManyHeaders, kFitsMostHdus)
                                       : SizeRefusal(kFitsHeadersTooLong, kFitsMostHeaderBytes);
            return FitsHeaderVerdict::kUnsafe;
        }
        if (end == CardWalkEnd::kTooLong) {
            refusal = SizeRefusal(kFitsHeaderTooLong, kFitsInflatedHeaderMax);
            return FitsHeaderVerdict::kUnsafe;
        }
        if (end == CardWalkEnd::kUnsafe || !HeaderKeysAreSafe(keys) || source.Damaged())
            return FitsHeaderVerdict::kUnsafe;
        // A header without its END up to the end of the file: CFITSIO reads
        // on into what it has not set (a table's column count among it).
        if (end == CardWalkEnd::kCut)
            return FitsHeaderVerdict::kUnsafe;
        uint64_t bytes = 0;
        if (!DataBytes(keys, primary, bytes)) {
            // Unsized data cannot bound a stream; a plain file is searched
            // for further headers as CFITSIO may find them.
            return inflates ? FitsHeaderVerdict::kUnsafe : ScanLooseHeaders(source, block, false, budget);
        }
        const uint64_t padded = (bytes + kFitsBlock - 1) / kFitsBlock * kFitsBlock;
        const uint64_t dataEnd = source.Position() + padded;
        if (inflates && dataEnd > kFitsInflatedMax) {
            refusal = SizeRefusal(kFitsInflatedTooLarge, dataEnd, kFitsInflatedMax);
            return FitsHeaderVerdict::kUnsafe;
        }
        // Data cut short: refused before CFITSIO reads into its last block.
        if (!inflates && source.Length() - std::min(source.Length(), source.Position()) < bytes)
            return FitsHeaderVerdict::kUnsafe;
        const uint64_t moved = source.Skip(padded);
        if (source.Damaged() || moved < bytes)
            return inflates ? FitsHeaderVerdict::kUnsafe : FitsHeaderVerdict::kSafe;
        if (moved < padded)
            return FitsHeaderVerdict::kSafe; // the last block without its padding
        const size_t got = source.ReadSome(block, kFitsBlock);
        if (source.Damaged())
            return FitsHeaderVerdict::kUnsafe;
        if (got == 0)
            return FitsHeaderVerdict::kSafe;
        if (got < kFitsBlock || !StartsExtension(block)) {
            if (inflates) {
                refusal = SizeRefusal(kFitsInflatedTooLong, dataEnd);
                return FitsHeaderVerdict::kUnsafe;
            }
            return got < kFitsBlock ? FitsHeaderVerdict::kSafe : ScanLooseHeaders(source, block, true, budget);
        }
        primary = false;
    }
}

}  // namespace

FitsHeaderVerdict ScanFitsFile(const char* fileName, FitsMemoryFile& inflated, std::string& refusal)
{
    inflated.Release();
    refusal.clear();
    FitsHeaderVerdict verdict = FitsHeaderVerdict::kNotFits;
    {
        HeaderSource source(fileName, inflated);
        if (!source.IsOpen())
            return FitsHeaderVerdict::kNotFits;
        uint8_t block[kFitsBlock];
        if (!source.Read(block, kFitsBlock)) {
            // Too short for a header: CFITSIO refuses it as well, unless it
            // is one of the packed forms it unpacks. A gzip stream that
            // fails its check is refused as damaged.
            verdict = source.Damaged() ? FitsHeaderVerdict::kUnsafe : FitsHeaderVerdict::kNotFits;
        } else if (!StartsWith(block, "SIMPLE  =")) {
            verdict = !source.Inflates() && OtherCompression(block) ? FitsHeaderVerdict::kUnsafe
                                                                     : FitsHeaderVerdict::kNotFits;
        } else {
            verdict = WalkHdus(source, block, refusal);
        }
    }
    // The last block of an inflated file made whole, as a disk file's is
    // read: zeros after the data.
    if (verdict == FitsHeaderVerdict::kSafe && !inflated.PadTo(kFitsBlock))
        verdict = FitsHeaderVerdict::kUnsafe;
    if (verdict != FitsHeaderVerdict::kSafe)
        inflated.Release();
    return verdict;
}

FitsHeaderVerdict ScanFitsHeaders(const char* fileName)
{
    FitsMemoryFile inflated;
    std::string refusal;
    return ScanFitsFile(fileName, inflated, refusal);
}
