// Test JPEG files with metadata built by hand: a small frame encoded by
// libjpeg, a TIFF-structured Exif block in either byte order with its
// sub-directories, and marker sections spliced in behind the start marker.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace exiftest {

// A w x h frame (grey with one component) whose samples follow x and y.
inline std::vector<uint8_t> EncodeJpeg(int w, int h, int components, bool progressive)
{
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = static_cast<JDIMENSION>(w);
    c.image_height = static_cast<JDIMENSION>(h);
    c.input_components = components;
    c.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&c);
    if (progressive)
        jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(w) * components);
    while (c.next_scanline < c.image_height) {
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = static_cast<uint8_t>(i * 7 + c.next_scanline * 13);
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    std::vector<uint8_t> bytes(out, out + size);
    jpeg_destroy_compress(&c);
    std::free(out);
    return bytes;
}

// A marker section: 0xFF, the marker, the big-endian length and the body.
inline std::vector<uint8_t> Section(uint8_t marker, const std::vector<uint8_t>& body)
{
    const size_t n = body.size() + 2;
    std::vector<uint8_t> s = {0xFF, marker, static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)};
    s.insert(s.end(), body.begin(), body.end());
    return s;
}

// The sections put right behind the start marker of the JPEG.
inline std::vector<uint8_t> WithSections(const std::vector<uint8_t>& jpeg,
                                         const std::vector<std::vector<uint8_t>>& sections)
{
    std::vector<uint8_t> out(jpeg.begin(), jpeg.begin() + 2);
    for (const auto& s : sections)
        out.insert(out.end(), s.begin(), s.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

inline std::vector<uint8_t> Bytes(const std::string& s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

// One directory of a TIFF-structured block.
struct Ifd {
    struct Entry {
        uint16_t tag;
        uint16_t format;
        uint32_t count;
        std::vector<uint8_t> value;      // in the block's byte order
        std::shared_ptr<Ifd> sub;        // a sub-directory the value points at
        int32_t offsetOverride = -1;     // a raw offset (damaged files)
    };
    std::vector<Entry> entries;
    bool motorola = false;
    int32_t nextOverride = 0; // the next-directory offset written

    void Put(std::vector<uint8_t>& v, uint64_t x, int bytes) const
    {
        for (int i = 0; i < bytes; ++i)
            v.push_back(static_cast<uint8_t>(x >> (8 * (motorola ? bytes - 1 - i : i))));
    }
    Ifd& Ascii(uint16_t tag, const std::string& text)
    {
        std::vector<uint8_t> v(text.begin(), text.end());
        v.push_back(0);
        entries.push_back({tag, 2, static_cast<uint32_t>(v.size()), v, nullptr});
        return *this;
    }
    Ifd& Short(uint16_t tag, std::vector<uint16_t> values)
    {
        std::vector<uint8_t> v;
        for (uint16_t x : values)
            Put(v, x, 2);
        entries.push_back({tag, 3, static_cast<uint32_t>(values.size()), v, nullptr});
        return *this;
    }
    // A LONG (format 4) or, with format 9, an SLONG of the same bits.
    Ifd& Long(uint16_t tag, uint32_t x, uint16_t format = 4)
    {
        std::vector<uint8_t> v;
        Put(v, x, 4);
        entries.push_back({tag, format, 1, v, nullptr});
        return *this;
    }
    Ifd& Rational(uint16_t tag, std::vector<std::pair<int32_t, int32_t>> values, uint16_t format = 5)
    {
        std::vector<uint8_t> v;
        for (auto [n, d] : values) {
            Put(v, static_cast<uint32_t>(n), 4);
            Put(v, static_cast<uint32_t>(d), 4);
        }
        entries.push_back({tag, format, static_cast<uint32_t>(values.size()), v, nullptr});
        return *this;
    }
    Ifd& Undefined(uint16_t tag, const std::vector<uint8_t>& bytes)
    {
        entries.push_back({tag, 7, static_cast<uint32_t>(bytes.size()), bytes, nullptr});
        return *this;
    }
    Ifd& Sub(uint16_t tag, std::shared_ptr<Ifd> sub)
    {
        sub->motorola = motorola;
        entries.push_back({tag, 4, 1, {}, sub});
        return *this;
    }

    void Patch(std::vector<uint8_t>& out, size_t at, uint32_t x) const
    {
        std::vector<uint8_t> v;
        Put(v, x, 4);
        std::copy(v.begin(), v.end(), out.begin() + static_cast<long>(at));
    }

    // Appends the directory at out's end, then its values and sub-directories.
    void Serialize(std::vector<uint8_t>& out, size_t base) const
    {
        const size_t dir = out.size();
        Put(out, entries.size(), 2);
        for (const Entry& e : entries) {
            Put(out, e.tag, 2);
            Put(out, e.format, 2);
            Put(out, e.count, 4);
            std::vector<uint8_t> inline4 = e.value.size() <= 4 ? e.value : std::vector<uint8_t>{};
            inline4.resize(4, 0);
            out.insert(out.end(), inline4.begin(), inline4.end());
        }
        Put(out, static_cast<uint32_t>(nextOverride), 4);
        for (size_t i = 0; i < entries.size(); ++i) {
            const Entry& e = entries[i];
            const size_t slot = dir + 2 + 12 * i + 8;
            if (e.offsetOverride >= 0) {
                Patch(out, slot, static_cast<uint32_t>(e.offsetOverride));
            } else if (e.sub) {
                Patch(out, slot, static_cast<uint32_t>(out.size() - base));
                e.sub->Serialize(out, base);
            } else if (e.value.size() > 4) {
                Patch(out, slot, static_cast<uint32_t>(out.size() - base));
                out.insert(out.end(), e.value.begin(), e.value.end());
                if (out.size() % 2)
                    out.push_back(0);
            }
        }
    }
};

// The APP1 body: "Exif", two zeros and the TIFF block with IFD0 at 8.
inline std::vector<uint8_t> ExifBody(const Ifd& ifd0)
{
    std::vector<uint8_t> out = {'E', 'x', 'i', 'f', 0, 0};
    const size_t base = out.size();
    if (ifd0.motorola)
        out.insert(out.end(), {'M', 'M', 0, 42, 0, 0, 0, 8});
    else
        out.insert(out.end(), {'I', 'I', 42, 0, 8, 0, 0, 0});
    ifd0.Serialize(out, base);
    return out;
}

}  // namespace exiftest
