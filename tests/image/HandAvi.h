// An AVI file written byte by byte (RIFF, 24-bit BI_RGB frames, key flags in
// idx1 on chosen frames only), shared by the reader's and the window's tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace videotest {

// The default pixel (x, y) of frame n, y counted from the top row: B, G, R.
inline void HandAviPixel(int n, int x, int y, uint8_t bgr[3])
{
    // With the default 30 frames of 12 x 6 no channel wraps: blue peaks at 29 * 8 + 11 = 243,
    // green at 179, and red falls no lower than 155. Longer or larger videos wrap modulo 256
    // through the casts.
    bgr[0] = static_cast<uint8_t>(n * 8 + x);
    bgr[1] = static_cast<uint8_t>(y * 30 + n);
    bgr[2] = static_cast<uint8_t>(200 - n - x - y);
}

struct HandAvi {
    int frames = 30;
    // Frame numbers from 0, in any order. A number outside the frames written has no effect.
    std::vector<int> keys = {10, 20};
    bool audioOnly = false;
    const char* compression = nullptr; // a FourCC instead of BI_RGB
    int width = 12, height = 6;
    void (*pixel)(int n, int x, int y, uint8_t bgr[3]) = HandAviPixel;
    uint32_t claimedFrames = 0; // the length the headers claim; 0: frames
    uint16_t bitCount = 24;     // of the format header (the frames stay 24-bit)
};

namespace handavi {

inline void Tag(std::vector<uint8_t>& b, const char* fourcc)
{
    b.insert(b.end(), fourcc, fourcc + 4);
}

inline void U32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

inline void U16(std::vector<uint8_t>& b, uint16_t v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

inline std::vector<uint8_t> Chunk(const char* id, const std::vector<uint8_t>& body)
{
    std::vector<uint8_t> c;
    Tag(c, id);
    // The size field counts the body alone, not the eight header bytes and not the pad byte below.
    U32(c, static_cast<uint32_t>(body.size()));
    c.insert(c.end(), body.begin(), body.end());
    // RIFF chunks start at even offsets. The header is eight bytes, so the total is odd exactly
    // when the body is.
    if (c.size() % 2)
        c.push_back(0);
    return c;
}

// The list type counts as part of the body: 10 bytes of content give a size field of 14.
inline std::vector<uint8_t> List(const char* type, const std::vector<uint8_t>& body)
{
    std::vector<uint8_t> l;
    Tag(l, type);
    l.insert(l.end(), body.begin(), body.end());
    return Chunk("LIST", l);
}

} // namespace handavi

// The file's bytes; frame n holds a.pixel(n, ...).
inline std::vector<uint8_t> WriteHandAvi(const HandAvi& a)
{
    using namespace handavi;
    const int kW = a.width, kH = a.height;
    // DIB rows are padded to a multiple of four bytes: width 12 needs 36 and stays 36, width 5
    // needs 15 and becomes 16.
    const uint32_t rowBytes = (uint32_t(kW) * 3 + 3) & ~3u;
    std::vector<uint8_t> avih;
    const uint32_t claimed = a.claimedFrames ? a.claimedFrames : uint32_t(a.frames);
    // 40000 microseconds per frame agree with the scale 1 and rate 25 of the stream header; 0x10
    // announces the idx1 index.
    for (uint32_t v : {40000u, 0u, 0u, 0x10u, claimed, 0u, 1u, 0u, uint32_t(kW), uint32_t(kH), 0u, 0u, 0u, 0u})
        U32(avih, v);
    std::vector<uint8_t> strh;
    Tag(strh, a.audioOnly ? "auds" : "vids");
    U32(strh, 0);
    for (uint32_t v : {0u, 0u, 0u, 1u, 25u, 0u, claimed, 0u, 0xFFFFFFFFu, 0u})
        U32(strh, v);
    for (int v : {0, 0, kW, kH})
        U16(strh, static_cast<uint16_t>(v));
    std::vector<uint8_t> strf;
    if (a.audioOnly) {
        for (uint16_t v : {1, 1})
            U16(strf, v);
        U32(strf, 8000);
        U32(strf, 8000);
        U16(strf, 1);
        U16(strf, 8);
    } else {
        U32(strf, 40);
        U32(strf, uint32_t(kW));
        // A positive height declares bottom-up rows, which is why the frame loop flips y.
        U32(strf, uint32_t(kH));
        U16(strf, 1);
        U16(strf, a.bitCount);
        if (a.compression)
            Tag(strf, a.compression);
        else
            U32(strf, 0);
        for (uint32_t v : {rowBytes * uint32_t(kH), 0u, 0u, 0u, 0u})
            U32(strf, v);
    }
    std::vector<uint8_t> strl = Chunk("strh", strh);
    const std::vector<uint8_t> f = Chunk("strf", strf);
    strl.insert(strl.end(), f.begin(), f.end());
    std::vector<uint8_t> hdrl = Chunk("avih", avih);
    const std::vector<uint8_t> sl = List("strl", strl);
    hdrl.insert(hdrl.end(), sl.begin(), sl.end());

    std::vector<uint8_t> movi;
    std::vector<uint8_t> idx;
    for (int n = 0; n < a.frames; ++n) {
        // The zero fill also supplies the padding at the row ends, which the pixel function does
        // not reach.
        std::vector<uint8_t> data(size_t(rowBytes) * size_t(kH), 0);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                // Bottom-up rows: the first stored row is the picture's last.
                a.pixel(n, x, kH - 1 - y, data.data() + size_t(y) * rowBytes + size_t(x) * 3);
        const char* id = a.audioOnly ? "01wb" : "00db";
        Tag(idx, id);
        U32(idx, std::find(a.keys.begin(), a.keys.end(), n) != a.keys.end() ? 0x10 : 0);
        // Offsets count from the "movi" type word, hence the 4, and must be taken before the chunk
        // is appended. Default frames hold 216 bytes plus 8 of header, so frame 0 is at 4 and
        // frame 1 at 228.
        U32(idx, static_cast<uint32_t>(4 + movi.size()));
        U32(idx, static_cast<uint32_t>(data.size()));
        const std::vector<uint8_t> c = Chunk(id, data);
        movi.insert(movi.end(), c.begin(), c.end());
    }
    std::vector<uint8_t> body;
    Tag(body, "AVI ");
    const std::vector<uint8_t> h = List("hdrl", hdrl);
    body.insert(body.end(), h.begin(), h.end());
    const std::vector<uint8_t> m = List("movi", movi);
    body.insert(body.end(), m.begin(), m.end());
    const std::vector<uint8_t> i = Chunk("idx1", idx);
    body.insert(body.end(), i.begin(), i.end());
    return Chunk("RIFF", body);
}

} // namespace videotest
