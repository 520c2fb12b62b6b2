// HCOMPRESS: a 25-byte header (magic 0xDD 0x99, nx, ny, scale, the sum of
// all pixels, three bit-plane counts), then for each of four quadrants and
// each bit plane a nybble that says whether the plane is written directly
// or quadtree-coded with fixed Huffman codes, an end nybble of 0, and one
// sign bit per non-zero pixel. Which codes follow depends on the codes
// before, so the walk repeats the decoder's quadtree steps on the pixels'
// non-zero flags instead of their values. PLIO: a line list whose header
// gives its length, read word by word until the tile is full.
#include "image/FitsTileStreams.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Bit-plane counts beyond this are no image's (64-bit pixels at most).
constexpr int kMostBitPlanes = 64;
// A stream of a few bytes can name any number of zero pixels; CFITSIO
// decodes a tile into 8 bytes a pixel, so tiles are held to 2 GB of it.
constexpr uint64_t kMostTilePixels = uint64_t(1) << 28;

// The decoder's bit input, with its order of reads, that stops at the end
// of the stream instead of reading on.
class HBits {
public:
    HBits(const uint8_t* bytes, size_t length, size_t start) : bytes_(bytes), length_(length), next_(start) {}

    bool ok() const { return ok_; }
    void Restart() { bitsToGo_ = 0; }

    int Bit()
    {
        if (bitsToGo_ == 0) {
            buffer_ = NextByte();
            bitsToGo_ = 8;
        }
        --bitsToGo_;
        return static_cast<int>((buffer_ >> bitsToGo_) & 1u);
    }
    // n <= 8 bits.
    int Bits(int n)
    {
        if (bitsToGo_ < n) {
            buffer_ = (buffer_ << 8) | NextByte();
            bitsToGo_ += 8;
        }
        bitsToGo_ -= n;
        return static_cast<int>((buffer_ >> bitsToGo_) & ((1u << n) - 1u));
    }
    int Nybble() { return Bits(4); }
    // n nybbles, read as the decoder's block read takes them.
    void Nybbles(int n, uint8_t* out)
    {
        if (n == 1) {
            out[0] = static_cast<uint8_t>(Nybble());
            return;
        }
        if (bitsToGo_ == 8) {
            // The decoder reads the last byte again.
            --next_;
            bitsToGo_ = 0;
        }
        int k = 0;
        for (int i = 0; i < n / 2; ++i) {
            buffer_ = (buffer_ << 8) | NextByte();
            out[k] = static_cast<uint8_t>((buffer_ >> (bitsToGo_ + 4)) & 15u);
            out[k + 1] = static_cast<uint8_t>((buffer_ >> bitsToGo_) & 15u);
            k += 2;
        }
        if (n % 2 != 0)
            out[n - 1] = static_cast<uint8_t>(Nybble());
    }
    // The fixed Huffman code of a 4-bit value.
    int Huffman()
    {
        int c = Bits(3);
        if (c < 4)
            return 1 << c;
        c = Bit() | (c << 1);
        switch (c) {
        case 8: return 3;
        case 9: return 5;
        case 10: return 10;
        case 11: return 12;
        case 12: return 15;
        default: break;
        }
        c = Bit() | (c << 1);
        switch (c) {
        case 26: return 6;
        case 27: return 7;
        case 28: return 9;
        case 29: return 11;
        case 30: return 13;
        default: break;
        }
        c = Bit() | (c << 1);
        return c == 62 ? 0 : 14;
    }

private:
    uint32_t NextByte()
    {
        if (next_ >= length_) {
            ok_ = false;
            return 0;
        }
        return bytes_[next_++];
    }

    const uint8_t* bytes_;
    size_t length_;
    size_t next_;
    uint32_t buffer_ = 0;
    int bitsToGo_ = 0;
    bool ok_ = true;
};

// log2 of n rounded up, as the decoder works it out.
int Log2Up(int n)
{
    int log2n = static_cast<int>(std::log(static_cast<float>(n)) / std::log(2.0) + 0.5);
    if (n > (1 << log2n))
        ++log2n;
    return log2n;
}

// The decoder's expansion of 4-bit codes a[(nx+1)/2, (ny+1)/2] into one bit
// each of b[nx, ny] (row length n), in place.
void QtreeCopy(std::vector<uint8_t>& b, int nx, int ny, int n)
{
    const int nx2 = (nx + 1) / 2, ny2 = (ny + 1) / 2;
    int k = ny2 * (nx2 - 1) + ny2 - 1;
    for (int i = nx2 - 1; i >= 0; --i) {
        int s00 = 2 * (n * i + ny2 - 1);
        for (int j = ny2 - 1; j >= 0; --j) {
            b[size_t(s00)] = b[size_t(k)];
            --k;
            s00 -= 2;
        }
    }
    int i = 0;
    for (; i < nx - 1; i += 2) {
        int s00 = n * i, s10 = s00 + n;
        int j = 0;
        for (; j < ny - 1; j += 2) {
            const uint8_t v = b[size_t(s00)];
            b[size_t(s10 + 1)] = v & 1;
            b[size_t(s10)] = (v >> 1) & 1;
            b[size_t(s00 + 1)] = (v >> 2) & 1;
            b[size_t(s00)] = (v >> 3) & 1;
            s00 += 2;
            s10 += 2;
        }
        if (j < ny) {
            b[size_t(s10)] = (b[size_t(s00)] >> 1) & 1;
            b[size_t(s00)] = (b[size_t(s00)] >> 3) & 1;
        }
    }
    if (i < nx) {
        int s00 = n * i;
        int j = 0;
        for (; j < ny - 1; j += 2) {
            b[size_t(s00 + 1)] = (b[size_t(s00)] >> 2) & 1;
            b[size_t(s00)] = (b[size_t(s00)] >> 3) & 1;
            s00 += 2;
        }
        if (j < ny)
            b[size_t(s00)] = (b[size_t(s00)] >> 3) & 1;
    }
}

// The decoder's insertion of 4-bit codes a into one bit plane of the
// quadrant at nonZero (row length n): here only whether a pixel got a bit.
void QtreeBitins(const std::vector<uint8_t>& a, int nx, int ny, uint8_t* nonZero, int n)
{
    size_t k = 0;
    int i = 0;
    for (; i < nx - 1; i += 2) {
        const int s00 = n * i;
        int j = 0;
        for (; j < ny - 1; j += 2, ++k) {
            const uint8_t v = a[k];
            const int s = s00 + j;
            nonZero[s + n + 1] |= v & 1;
            nonZero[s + n] |= (v >> 1) & 1;
            nonZero[s + 1] |= (v >> 2) & 1;
            nonZero[s] |= (v >> 3) & 1;
        }
        if (j < ny) {
            const uint8_t v = a[k++];
            const int s = s00 + j;
            nonZero[s + n] |= (v >> 1) & 1;
            nonZero[s] |= (v >> 3) & 1;
        }
    }
    if (i < nx) {
        const int s00 = n * i;
        int j = 0;
        for (; j < ny - 1; j += 2, ++k) {
            const uint8_t v = a[k];
            nonZero[s00 + j + 1] |= (v >> 2) & 1;
            nonZero[s00 + j] |= (v >> 3) & 1;
        }
        if (j < ny)
            nonZero[s00 + j] |= (a[k] >> 3) & 1;
    }
}

// One quadrant of nqx x nqy pixels with nbitplanes planes; false when the
// stream ends or holds a code the decoder refuses.
bool QtreeDecode(HBits& in, uint8_t* nonZero, int n, int nqx, int nqy, int nbitplanes)
{
    const int nqmax = std::max(nqx, nqy);
    const size_t scratchSize = size_t((nqx + 1) / 2) * size_t((nqy + 1) / 2);
    std::vector<uint8_t> scratch(std::max<size_t>(scratchSize, 1));
    for (int bit = nbitplanes - 1; bit >= 0; --bit) {
        const int b = in.Nybble();
        if (!in.ok())
            return false;
        if (b == 0) {
            in.Nybbles(static_cast<int>(scratchSize), scratch.data());
            if (!in.ok())
                return false;
            QtreeBitins(scratch, nqx, nqy, nonZero, n);
        } else if (b != 0xF) {
            return false; // CFITSIO refuses it as well
        } else {
            // An empty quadrant coded as a tree: the decoder would write
            // its first code into an array of no bytes.
            if (scratchSize == 0)
                return false;
            const int log2n = Log2Up(nqmax);
            scratch[0] = static_cast<uint8_t>(in.Huffman());
            int nx = 1, ny = 1, nfx = nqx, nfy = nqy, c = 1 << log2n;
            for (int k = 1; k < log2n; ++k) {
                c >>= 1;
                nx <<= 1;
                ny <<= 1;
                if (nfx <= c)
                    --nx;
                else
                    nfx -= c;
                if (nfy <= c)
                    --ny;
                else
                    nfy -= c;
                QtreeCopy(scratch, nx, ny, ny);
                for (int i = nx * ny - 1; i >= 0; --i)
                    if (scratch[size_t(i)])
                        scratch[size_t(i)] = static_cast<uint8_t>(in.Huffman());
                if (!in.ok())
                    return false;
            }
            if (!in.ok())
                return false;
            QtreeBitins(scratch, nqx, nqy, nonZero, n);
        }
    }
    return true;
}

int32_t BigEndian32(const uint8_t* p)
{
    return static_cast<int32_t>((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]);
}

}  // namespace

bool HcompressStreamIsWhole(const uint8_t* bytes, size_t length, uint64_t pixels)
{
    constexpr size_t kHeader = 25;
    if (length < kHeader || bytes[0] != 0xDD || bytes[1] != 0x99)
        return false;
    // The decoder's nx is the slow axis, ny the fast one; both from the
    // stream, and it fills nx * ny pixels of the tile's buffer.
    const int32_t nx = BigEndian32(bytes + 2), ny = BigEndian32(bytes + 6);
    if (nx < 1 || ny < 1 || uint64_t(nx) * uint64_t(ny) != pixels || pixels > kMostTilePixels)
        return false;
    const int planes[3] = {bytes[22], bytes[23], bytes[24]};
    for (int p : planes)
        if (p > kMostBitPlanes)
            return false;
    const int nx2 = (nx + 1) / 2, ny2 = (ny + 1) / 2;
    std::vector<uint8_t> nonZero(static_cast<size_t>(pixels), 0);
    uint8_t* a = nonZero.data();
    HBits in(bytes, length, kHeader);
    if (!QtreeDecode(in, a, ny, nx2, ny2, planes[0]) || !QtreeDecode(in, a + ny2, ny, nx2, ny / 2, planes[1]) ||
        !QtreeDecode(in, a + size_t(ny) * size_t(nx2), ny, nx / 2, ny2, planes[1]) ||
        !QtreeDecode(in, a + size_t(ny) * size_t(nx2) + size_t(ny2), ny, nx / 2, ny / 2, planes[2]))
        return false;
    if (in.Nybble() != 0 || !in.ok())
        return false;
    in.Restart();
    for (const uint8_t set : nonZero)
        if (set)
            (void)in.Bit();
    return in.ok();
}

bool PlioStreamIsWhole(const int16_t* words, size_t count, uint64_t pixels)
{
    // The decoder counts words from 1. Word 3 holds the list's length when
    // it is positive (the old layout, codes from word 4); otherwise words 4
    // and 5 hold it and word 2 the header's length (codes behind it). It
    // stops at that length or once every pixel is written.
    if (count < 3 || pixels == 0 || pixels > uint64_t(INT32_MAX))
        return false;
    int64_t lllen = 0, llfirt = 0;
    if (words[2] > 0) {
        lllen = words[2];
        llfirt = 4;
    } else {
        if (count < 5)
            return false;
        lllen = int64_t(words[4]) * 32768 + words[3];
        llfirt = int64_t(words[1]) + 1;
    }
    if (lllen <= 0)
        return true; // an empty list: no code is read
    const int64_t xe = static_cast<int64_t>(pixels);
    int64_t x1 = 1;
    bool skip = false;
    for (int64_t ip = llfirt; ip <= lllen; ++ip) {
        if (skip) {
            skip = false;
            continue;
        }
        if (ip < 1 || uint64_t(ip) > count)
            return false;
        const int32_t v = words[ip - 1];
        const int32_t opcode = v / 4096;
        const int32_t data = v & 4095;
        switch (opcode) {
        case 0:
        case 4:
        case 5:
            x1 += data;
            break;
        case 1:
            // A high value takes the next word too.
            if (uint64_t(ip) + 1 > count)
                return false;
            skip = true;
            break;
        case 6:
        case 7:
            ++x1;
            break;
        default:
            break;
        }
        if (x1 > xe)
            break;
    }
    return true;
}
