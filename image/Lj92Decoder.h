// Lossless JPEG (ITU-T T.81 Annex H: SOF3, Huffman coding, predictors 1 to
// 7, one Huffman table) as the raw video frames carry it, decoded into
// 16-bit samples in scan order. Every length and size in the stream is
// checked against the data before it is used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class Lj92Decoder {
public:
    // Finds the start of image from the data's first 0xFF on and walks the
    // markers to the start of the scan; false when the stream is damaged or
    // unsupported (precision outside 2..16, predictor outside 1..7, no
    // table, no frame header).
    bool ParseHeader(const uint8_t* data, size_t size);
    // Decodes the scan into out (lines x samples per line x components
    // samples); false when the entropy data hold an invalid code, or end
    // (or meet a marker) before the last sample's bits.
    bool DecodeScan(uint16_t* out, size_t count);

    int precision = 0;
    int lines = 0;
    int samplesPerLine = 0;
    int components = 0;
    int predictor = 0;
    int pointTransform = 0;

    size_t SampleCount() const { return size_t(lines) * size_t(samplesPerLine) * size_t(components); }

private:
    bool BuildTable(const uint8_t* segment, size_t length);
    // One Huffman-coded difference; false on an invalid code.
    bool DecodeDifference(int32_t& difference);
    // Keeps more than 56 bits in the register, zeros past the data's end
    // or a marker (counted in padBits_).
    void Refill();
    // The scan has taken bits of the zeros behind its data: the stream is
    // cut or holds a marker inside its entropy data. The zeros sit at the
    // bottom of the register, so they are reached once fewer bits are left
    // than were padded.
    bool PastTheData() const { return bitCount_ < padBits_; }
    template <int Predictor>
    bool DecodeLines(uint16_t* out);

    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t scanStart_ = 0;
    size_t pos_ = 0;
    uint64_t bits_ = 0;
    int bitCount_ = 0;
    int padBits_ = 0;
    std::vector<uint32_t> table_; // value << 8 | code length, 2^maxLen_ entries
    int maxLen_ = 0;
};
