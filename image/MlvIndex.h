// The block index of a raw video file: its frame blocks (sorted by
// timestamp), its exposure blocks, and the first occurrence of each header
// block, found by a scan that reads only block headers and the small header
// blocks; and the samples of one frame, packed (10, 12 or 14 bits) or
// losslessly compressed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MlvFrameEntry {
    uint32_t size = 0;
    uint64_t offset = 0;
    uint64_t timestamp = 0;
};

struct MlvExposure {
    uint64_t timestamp = 0;
    uint32_t iso = 0;
    uint32_t shutterMicroseconds = 0;
};

inline constexpr const char* kMlvFrameNotFound = "Frame nicht gefunden!";
inline constexpr const char* kMlvFrameFormatUnknown = "Frame-Format nicht bekannt";
inline constexpr const char* kMlvReadError = "Fehler beim Lesen der MLV-Datei";

// Unpacks count samples of bits (10, 12 or 14) from little-endian 16-bit
// words whose samples run from the most significant bit down; bytes must
// hold count x bits / 8 bytes at least (rounded up to whole words).
void UnpackMlvSamples(const uint8_t* bytes, size_t count, int bits, uint16_t* out);

class MlvIndex {
public:
    // A header block kept at its first occurrence (bytes empty when none).
    struct Kept {
        uint64_t offset = 0;
        std::vector<uint8_t> bytes;
    };

    // Walks the blocks of the open file fd of size bytes; frames are
    // indexed (up to maxFrames) only with indexFrames. A block size below
    // 16 or a frame block reaching past the file ends the walk.
    void Scan(int fd, uint64_t size, bool indexFrames, uint32_t maxFrames);

    // The samples of frame into samples (xRes x yRes of RAWI); null or the
    // text of the failure.
    const char* ReadFrameSamples(int fd, uint32_t frame, std::vector<uint16_t>& samples,
                                 std::vector<uint8_t>& block) const;

    // A field of a kept block (0 when the block or the field is missing).
    const Kept* Block(const char* type) const;
    uint32_t U32(const char* type, size_t at) const;
    uint16_t U16(const char* type, size_t at) const;
    uint8_t U8(const char* type, size_t at) const;
    std::string Text(const char* type, size_t at, size_t n) const;

    std::vector<MlvFrameEntry> frames;
    std::vector<MlvExposure> exposures;
    uint32_t largestFrame = 0;
    uint32_t audioBlocks = 0;
    uint32_t foreignBlocks = 0;
    std::vector<std::pair<std::string, Kept>> kept;
};
