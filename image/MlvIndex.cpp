// The block scan and the frame read of MlvIndex. Every block size and
// offset is checked against the file before it is used; a damaged block
// structure ends the scan with the frames found so far.
#include "image/MlvIndex.h"

#include "image/Lj92Decoder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

// Indexes a raw video by hopping from block header to block header, then reads single frames by
// their recorded offsets. Scan sorts what it meets into frames, exposures and kept header blocks,
// and the field getters read from those kept bytes. ReadFrameSamples depends on an earlier Scan:
// it takes the frame size, the bit depth and the compression flag from the kept headers, then
// either unpacks the words or runs the lossless JPEG decoder. The file is read at explicit
// offsets, so no call depends on the descriptor's position.
struct HeaderType {
    const char* type;
    uint32_t keep;
};

constexpr HeaderType kHeaderTypes[] = {
    {"MLVI", 52}, {"RAWI", 180}, {"RAWC", 32}, {"IDNT", 84}, {"LENS", 96}, {"RTCI", 44}, {"WAVI", 32}, {"INFO", 16},
    {"DISO", 24}, {"MARK", 20},  {"STYL", 52}, {"ELVL", 24}, {"WBAL", 44}, {"VERS", 20}, {"DARK", 84},
};

// Least number of bytes searched in one read after a foreign block; a larger frame already seen
// widens the window.
constexpr uint64_t kMinResyncWindow = 100000;
// Largest frame the reader decodes (samples).
constexpr uint64_t kMaxFrameSamples = uint64_t(1) << 28;

bool MlvReadAt(int fd, uint64_t offset, void* buffer, size_t n)
{
    auto* p = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < n) {
        // pread may return fewer bytes than asked for or be interrupted by a signal, so the loop
        // goes on until n bytes are there. A return of 0 is the end of the file and counts as
        // failure.
        const ssize_t r = ::pread(fd, p + done, n - done, static_cast<off_t>(offset + done));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        done += size_t(r);
    }
    return true;
}

uint32_t Le32(const uint8_t* p)
{
    // Put together byte by byte, so neither the host's byte order nor the alignment of p matters.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint64_t Le64(const uint8_t* p)
{
    return uint64_t(Le32(p)) | uint64_t(Le32(p + 4)) << 32;
}

bool IsResyncType(const uint8_t* p)
{
    return std::memcmp(p, "VIDF", 4) == 0 || std::memcmp(p, "AUDF", 4) == 0 || std::memcmp(p, "NULL", 4) == 0 ||
           std::memcmp(p, "RTCI", 4) == 0;
}

}  // namespace

void UnpackMlvSamples(const uint8_t* bytes, size_t count, int bits, uint16_t* out)
{
    const uint32_t mask = (uint32_t(1) << bits) - 1;
    uint64_t acc = 0;
    int have = 0;
    size_t w = 0;
    for (size_t k = 0; k < count; ++k) {
        // One 16-bit word is enough for any sample because bits is below 16. With 14 bits the
        // first sample leaves 2 bits over; the second takes a new word, has 18 and leaves 4. Old
        // bits move up in acc and the mask removes them.
        if (have < bits) {
            acc = acc << 16 | (uint32_t(bytes[2 * w]) | uint32_t(bytes[2 * w + 1]) << 8);
            ++w;
            have += 16;
        }
        have -= bits;
        out[k] = static_cast<uint16_t>((acc >> have) & mask);
    }
}

const MlvIndex::Kept* MlvIndex::Block(const char* type) const
{
    // The result points into kept, so it is valid only until another block is added there.
    for (const auto& [name, block] : kept)
        if (name == type)
            return &block;
    return nullptr;
}

uint32_t MlvIndex::U32(const char* type, size_t at) const
{
    const Kept* b = Block(type);
    // A missing block and a field past its end both read as 0, so callers cannot tell them from a
    // stored 0.
    return b && at + 4 <= b->bytes.size() ? Le32(b->bytes.data() + at) : 0;
}

uint16_t MlvIndex::U16(const char* type, size_t at) const
{
    const Kept* b = Block(type);
    return b && at + 2 <= b->bytes.size() ? static_cast<uint16_t>(b->bytes[at] | b->bytes[at + 1] << 8) : 0;
}

uint8_t MlvIndex::U8(const char* type, size_t at) const
{
    const Kept* b = Block(type);
    return b && at < b->bytes.size() ? b->bytes[at] : 0;
}

std::string MlvIndex::Text(const char* type, size_t at, size_t n) const
{
    const Kept* b = Block(type);
    if (!b || at >= b->bytes.size())
        return {};
    const auto* c = reinterpret_cast<const char*>(b->bytes.data() + at);
    // The text field may fill its whole width without a terminator, so its length is limited by n
    // and by the bytes the block has left.
    return std::string(c, strnlen(c, std::min(n, b->bytes.size() - at)));
}

void MlvIndex::Scan(int fd, uint64_t size, bool indexFrames, uint32_t maxFrames)
{
    uint64_t pos = 0;
    uint8_t header[16];
    // The size test comes first because size - 16 would wrap around for a smaller file.
    while (size >= 16 && pos < size - 16 && frames.size() < maxFrames) {
        if (!MlvReadAt(fd, pos, header, sizeof header))
            break;
        const uint32_t blockSize = Le32(header + 4);
        // A block that cannot hold its own header would keep the walk in
        // place: the structure is damaged from here on.
        if (blockSize < 16)
            break;
        const uint64_t timestamp = Le64(header + 8);
        if (std::memcmp(header, "VIDF", 4) == 0) {
            // Compared by subtraction, which cannot wrap since pos is below size here.
            if (blockSize > size - pos)
                break; // a frame cut off by the end of the file
            if (indexFrames) {
                if (frames.size() == frames.capacity()) {
                    // Room for the frames still to come, estimated from the
                    // average distance of those found so far.
                    uint64_t estimate = 10;
                    if (!frames.empty()) {
                        // With 10 frames in the first 10 MB of a 100 MB file, distance is 1 MB and
                        // the estimate 10 + 90 + 1 = 101. When frames vary in size, a sixteenth is
                        // added, here 6, to avoid another growth.
                        const uint64_t distance = std::max<uint64_t>(pos / frames.size(), 1);
                        estimate = frames.size() + (size - pos) / distance + 1;
                        if (distance < largestFrame)
                            estimate += estimate / 16;
                    }
                    // The estimate exceeds the present number, and so does maxFrames by the loop
                    // condition, so this makes room for at least one more.
                    frames.reserve(static_cast<size_t>(std::min<uint64_t>(maxFrames, estimate)));
                }
                frames.push_back({blockSize, pos, timestamp});
                largestFrame = std::max(largestFrame, blockSize);
            }
        } else if (std::memcmp(header, "AUDF", 4) == 0) {
            ++audioBlocks;
        } else if (std::memcmp(header, "EXPO", 4) == 0) {
            uint8_t expo[40] = {};
            // An exposure block that is too short or unreadable is left out, and the walk goes on
            // behind it.
            if (blockSize >= 40 && MlvReadAt(fd, pos, expo, sizeof expo))
                exposures.push_back({Le64(expo + 8), Le32(expo + 20), Le32(expo + 32)});
        } else if (std::memcmp(header, "NULL", 4) == 0 || std::memcmp(header, "BKUP", 4) == 0) {
        } else {
            const HeaderType* known = nullptr;
            for (const HeaderType& t : kHeaderTypes)
                if (std::memcmp(header, t.type, 4) == 0)
                    known = &t;
            if (known) {
                const std::string type(known->type, 4);
                // Only the first block of a type is stored; later ones, also those of a second
                // Scan into the same index, are stepped over.
                if (!Block(type.c_str())) {
                    Kept k;
                    k.offset = pos;
                    // The kept copy has the full length of its type whatever the file holds: a
                    // RAWI block of 100 bytes leaves the last 80 of its 180 as zeros, so its
                    // missing fields read as 0.
                    k.bytes.assign(known->keep, 0);
                    const size_t n = static_cast<size_t>(std::min<uint64_t>({known->keep, blockSize, size - pos}));
                    if (!MlvReadAt(fd, pos, k.bytes.data(), n))
                        break;
                    kept.emplace_back(type, std::move(k));
                }
            } else {
                // A foreign block: search the next frame, audio, null or
                // clock block byte by byte.
                ++foreignBlocks;
                const uint64_t window = std::max<uint64_t>(largestFrame, kMinResyncWindow);
                std::vector<uint8_t> bytes;
                // Starts one byte on, since the size in a foreign header is not used to find the
                // next block.
                uint64_t at = pos + 1;
                bool found = false;
                while (!found && size - at >= 4) {
                    const size_t n = static_cast<size_t>(std::min<uint64_t>(window, size - at));
                    bytes.resize(n);
                    if (!MlvReadAt(fd, at, bytes.data(), n))
                        return;
                    for (size_t i = 0; i + 4 <= n; ++i)
                        if (IsResyncType(bytes.data() + i)) {
                            at += i;
                            found = true;
                            break;
                        }
                    // Steps back over the last three bytes so that a type name split between two
                    // windows is still found. At the end of the file this leaves 3 bytes, which
                    // ends the loop.
                    if (!found)
                        at += n - 3;
                }
                if (!found)
                    break;
                pos = at;
                // pos already stands on the block found, so the step by blockSize below must be
                // skipped.
                continue;
            }
        }
        pos += blockSize;
    }
    // Frame numbers follow time rather than file position; the stable sort keeps blocks with equal
    // timestamps in file order.
    std::stable_sort(frames.begin(), frames.end(),
                     [](const MlvFrameEntry& a, const MlvFrameEntry& b) { return a.timestamp < b.timestamp; });
    std::stable_sort(exposures.begin(), exposures.end(),
                     [](const MlvExposure& a, const MlvExposure& b) { return a.timestamp < b.timestamp; });
}

const char* MlvIndex::ReadFrameSamples(int fd, uint32_t frame, std::vector<uint16_t>& samples,
                                       std::vector<uint8_t>& block) const
{
    if (frame >= frames.size())
        return kMlvFrameNotFound;
    const MlvFrameEntry& e = frames[frame];
    block.resize(e.size);
    if (!MlvReadAt(fd, e.offset, block.data(), e.size))
        return kMlvFrameNotFound;
    const uint64_t width = U16("RAWI", 16), height = U16("RAWI", 18);
    const uint64_t count = width * height;
    // The size test protects the read at byte 28 and the subtractions below from running outside
    // the block. The product is formed in 64 bits, so it cannot overflow before it is compared.
    if (e.size < 32 || count == 0 || count > kMaxFrameSamples)
        return kMlvFrameFormatUnknown;
    const uint64_t space = Le32(block.data() + 28);
    if (space > e.size - 32)
        return kMlvFrameFormatUnknown;
    // The samples begin after the 32-byte header and a gap whose length the header gives: a block
    // of 1000 bytes with a gap of 64 has its data at 96 and 904 bytes of it.
    const uint8_t* data = block.data() + 32 + space;
    const size_t bytes = static_cast<size_t>(e.size - 32 - space);
    // The buffer is made only once the block's bytes can hold the frame it
    // claims: packed, count x bits / 8 bytes; compressed, at least one bit
    // per sample (the shortest Huffman code).
    const auto buffer = [&] { samples.assign(static_cast<size_t>((count + 7) / 8 * 8), 0); };
    if (U16("MLVI", 32) & 0x20) {
        Lj92Decoder lj92;
        if (!lj92.ParseHeader(data, bytes))
            return kMlvReadError;
        // Only the total has to agree, so the stream may divide the frame differently, such as two
        // components with half the samples per line.
        if (lj92.SampleCount() != count)
            return kMlvFrameFormatUnknown;
        if (count > uint64_t(bytes) * 8)
            return kMlvReadError;
        buffer();
        if (!lj92.DecodeScan(samples.data(), samples.size()))
            return kMlvReadError;
        return nullptr;
    }
    const int32_t bits = static_cast<int32_t>(U32("RAWI", 44));
    if (bits != 10 && bits != 12 && bits != 14)
        return kMlvFrameFormatUnknown;
    // Rounded up to whole 16-bit words, since the unpacking reads them whole: 5 samples of 14 bits
    // are 70 bits, so 5 words or 10 bytes.
    const uint64_t needed = (count * uint64_t(bits) + 15) / 16 * 2;
    if (needed > bytes)
        return kMlvFrameFormatUnknown;
    buffer();
    // Writes only count samples; those added to fill the last group of 8 stay 0.
    UnpackMlvSamples(data, static_cast<size_t>(count), bits, samples.data());
    return nullptr;
}
