// The lossless JPEG decoder: a canonical Huffman table looked up by the next
// maxLen bits, stuffed 0xFF 0x00 pairs in the entropy data, and the seven
// predictors of T.81 Table H.1 on each component's own neighbours.
#include "image/Lj92Decoder.h"

#include <cstring>

namespace {

uint16_t Lj92Big16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

}  // namespace

bool Lj92Decoder::ParseHeader(const uint8_t* data, size_t size)
{
    data_ = data;
    size_ = size;
    table_.clear();
    maxLen_ = 0;
    precision = 0;
    size_t p = 0;
    while (p < size && data[p] != 0xFF)
        ++p;
    if (p + 1 >= size || data[p + 1] != 0xD8)
        return false;
    p += 2;
    for (;;) {
        while (p < size && data[p] != 0xFF)
            ++p; // bytes between segments
        while (p < size && data[p] == 0xFF)
            ++p;
        if (p >= size)
            return false;
        const uint8_t marker = data[p++];
        if (marker == 0xD9 || p + 2 > size)
            return false;
        const size_t length = Lj92Big16(data + p);
        if (length < 2 || p + length > size)
            return false;
        const uint8_t* s = data + p + 2;
        const size_t n = length - 2;
        switch (marker) {
        case 0xC3:
            if (n < 6)
                return false;
            precision = s[0];
            lines = Lj92Big16(s + 1);
            samplesPerLine = Lj92Big16(s + 3);
            components = s[5];
            if (precision < 2 || precision > 16 || lines < 1 || samplesPerLine < 1 || components < 1 ||
                n < 6 + size_t(components) * 3)
                return false;
            break;
        case 0xC4:
            if (!BuildTable(s, n))
                return false;
            break;
        case 0xDA: {
            if (n < 1)
                return false;
            const size_t ns = s[0];
            if (n < 1 + 2 * ns + 3)
                return false;
            predictor = s[1 + 2 * ns];
            pointTransform = s[3 + 2 * ns] & 0x0F;
            if (predictor < 1 || predictor > 7 || precision == 0 || pointTransform >= precision || table_.empty())
                return false;
            scanStart_ = p + length;
            return true;
        }
        default:
            break; // other markers are skipped by their length
        }
        p += length;
    }
}

bool Lj92Decoder::BuildTable(const uint8_t* s, size_t n)
{
    // Class and id, 16 counts of codes per length, then the values.
    if (n < 17)
        return false;
    const uint8_t* counts = s + 1;
    size_t values = 0;
    int maxLen = 0;
    for (int l = 1; l <= 16; ++l) {
        values += counts[l - 1];
        if (counts[l - 1])
            maxLen = l;
    }
    if (maxLen == 0 || n < 17 + values)
        return false;
    std::vector<uint32_t> table(size_t(1) << maxLen, 0);
    uint32_t code = 0;
    size_t v = 0;
    for (int l = 1; l <= 16; ++l) {
        for (int k = 0; k < counts[l - 1]; ++k, ++v) {
            if (code >= (uint32_t(1) << l))
                return false; // more codes than the length holds
            const uint32_t first = code << (maxLen - l);
            const uint32_t last = first + (uint32_t(1) << (maxLen - l));
            for (uint32_t i = first; i < last; ++i)
                table[i] = uint32_t(s[17 + v]) << 8 | uint32_t(l);
            ++code;
        }
        code <<= 1;
    }
    table_ = std::move(table);
    maxLen_ = maxLen;
    return true;
}

void Lj92Decoder::Refill()
{
    while (bitCount_ <= 56) {
        // Eight bytes at once while none of them is 0xFF: as many whole
        // bytes as the register has room for go in, the bits below them
        // stay clear.
        if (pos_ + 8 <= size_) {
            uint64_t word;
            std::memcpy(&word, data_ + pos_, 8);
            const uint64_t inverse = ~word;
            if (((inverse - 0x0101010101010101ull) & ~inverse & 0x8080808080808080ull) == 0) {
                const int take = (64 - bitCount_) >> 3;
                const int filled = bitCount_ + take * 8;
                const uint64_t keep = filled == 64 ? ~uint64_t(0) : ~(~uint64_t(0) >> filled);
                bits_ |= (__builtin_bswap64(word) >> bitCount_) & keep;
                bitCount_ = filled;
                pos_ += size_t(take);
                continue;
            }
        }
        uint8_t b = 0;
        if (pos_ < size_) {
            b = data_[pos_];
            if (b == 0xFF) {
                if (pos_ + 1 < size_ && data_[pos_ + 1] == 0x00) {
                    pos_ += 2; // a stuffed 0xFF
                } else {
                    b = 0; // a marker ends the entropy data
                    pos_ = size_;
                    padBits_ += 8;
                }
            } else {
                ++pos_;
            }
        } else {
            padBits_ += 8;
        }
        bits_ |= uint64_t(b) << (56 - bitCount_);
        bitCount_ += 8;
    }
}

// A code is at most 16 bits and its extra bits at most 15, so one refill to
// more than 56 bits serves both.
inline __attribute__((always_inline)) bool Lj92Decoder::DecodeDifference(int32_t& difference)
{
    if (bitCount_ < 32)
        Refill();
    const uint32_t entry = table_[static_cast<size_t>(bits_ >> (64 - maxLen_))];
    const int length = static_cast<int>(entry & 0xFF);
    if (length == 0)
        return false;
    bits_ <<= length;
    bitCount_ -= length;
    const int ssss = static_cast<int>(entry >> 8);
    if (ssss == 0) {
        difference = 0;
    } else if (ssss >= 16) {
        difference = 32768;
    } else {
        const int32_t v = static_cast<int32_t>(bits_ >> (64 - ssss));
        bits_ <<= ssss;
        bitCount_ -= ssss;
        difference = v < (1 << (ssss - 1)) ? v - (1 << ssss) + 1 : v;
    }
    return true;
}

bool Lj92Decoder::DecodeScan(uint16_t* out, size_t count)
{
    if (count < SampleCount() || table_.empty())
        return false;
    pos_ = scanStart_;
    bits_ = 0;
    bitCount_ = 0;
    padBits_ = 0;
    switch (predictor) {
    case 1: return DecodeLines<1>(out);
    case 2: return DecodeLines<2>(out);
    case 3: return DecodeLines<3>(out);
    case 4: return DecodeLines<4>(out);
    case 5: return DecodeLines<5>(out);
    case 6: return DecodeLines<6>(out);
    default: return DecodeLines<7>(out);
    }
}

// The first line predicts from the left, the first samples of the other
// lines from above, and the rest with the scan's predictor from the left
// (ra), above (rb) and above left (rc) of the same component.
template <int Predictor>
bool Lj92Decoder::DecodeLines(uint16_t* out)
{
    const size_t c = size_t(components);
    const size_t row = size_t(samplesPerLine) * c;
    const int32_t initial = 1 << (precision - pointTransform - 1);
    for (int y = 0; y < lines; ++y) {
        uint16_t* line = out + size_t(y) * row;
        const uint16_t* above = y > 0 ? line - row : line;
        int32_t d = 0;
        for (size_t i = 0; i < c; ++i) {
            if (!DecodeDifference(d))
                return false;
            line[i] = static_cast<uint16_t>((y == 0 ? initial : int32_t(above[i])) + d);
        }
        if (y == 0) {
            for (size_t i = c; i < row; ++i) {
                if (!DecodeDifference(d))
                    return false;
                line[i] = static_cast<uint16_t>(int32_t(line[i - c]) + d);
            }
            if (PastTheData())
                return false;
            continue;
        }
        for (size_t i = c; i < row; ++i) {
            const int32_t ra = line[i - c], rb = above[i], rc = above[i - c];
            int32_t px;
            if constexpr (Predictor == 1)
                px = ra;
            else if constexpr (Predictor == 2)
                px = rb;
            else if constexpr (Predictor == 3)
                px = rc;
            else if constexpr (Predictor == 4)
                px = ra + rb - rc;
            else if constexpr (Predictor == 5)
                px = ra + ((rb - rc) >> 1);
            else if constexpr (Predictor == 6)
                px = rb + ((ra - rc) >> 1);
            else
                px = (ra + rb) >> 1;
            if (!DecodeDifference(d))
                return false;
            line[i] = static_cast<uint16_t>(px + d);
        }
        if (PastTheData())
            return false;
    }
    return true;
}
