// Decoder of the two run-length codes of BMP files. A code is a sequence of
// byte pairs: (n > 0, c) repeats c (RLE8) or c's two nibbles alternately
// (RLE4) n times; (0, 0) ends the row, (0, 1) ends the picture, (0, 2, dx,
// dy) moves right and up, (0, n >= 3) is followed by n literal pixels padded
// to an even number of bytes.
#include "image/BmpRle.h"

#include "image/Dib.h"

namespace {

class RowWriter {
public:
    explicit RowWriter(Dib& dib) : dib_(dib), four_(dib.BitCount() == 4) {}

    // Pixel index v at the current place; places beyond the row or the
    // picture are dropped.
    void Put(uint8_t v)
    {
        if (x_ < dib_.Width() && y_ < dib_.Height()) {
            uint8_t* row = dib_.Row(static_cast<int32_t>(y_));
            if (four_) {
                uint8_t& b = row[x_ >> 1];
                b = (x_ & 1) ? static_cast<uint8_t>((b & 0xF0) | (v & 0x0F))
                             : static_cast<uint8_t>((b & 0x0F) | (v << 4));
            } else {
                row[x_] = v;
            }
        }
        ++x_;
    }
    void NextRow()
    {
        x_ = 0;
        ++y_;
    }
    void Move(int32_t dx, int32_t dy)
    {
        x_ += dx;
        y_ += dy;
    }
    bool Done() const { return y_ >= dib_.Height(); }
    bool FourBit() const { return four_; }

private:
    Dib& dib_;
    bool four_;
    int64_t x_ = 0; // wide enough for any number of runs past the row end
    int64_t y_ = 0;
};

}  // namespace

bool DecodeBmpRle(const uint8_t* code, size_t length, Dib& dib)
{
    if (dib.BitCount() != 8 && dib.BitCount() != 4)
        return false;
    RowWriter out(dib);
    size_t i = 0;
    while (i + 2 <= length && !out.Done()) {
        const uint8_t n = code[i];
        const uint8_t c = code[i + 1];
        i += 2;
        if (n > 0) {
            for (int k = 0; k < n; ++k)
                out.Put(out.FourBit() ? static_cast<uint8_t>((k & 1) ? c & 0x0F : c >> 4) : c);
            continue;
        }
        if (c == 0) {
            out.NextRow();
        } else if (c == 1) {
            return true;
        } else if (c == 2) {
            if (i + 2 > length)
                return false;
            out.Move(code[i], code[i + 1]);
            i += 2;
        } else {
            const size_t bytes = out.FourBit() ? (c + 1u) / 2 : c;
            const size_t padded = (bytes + 1) & ~size_t(1);
            if (i + bytes > length)
                return false;
            for (int k = 0; k < c; ++k) {
                const uint8_t b = code[i + (out.FourBit() ? k / 2 : k)];
                out.Put(out.FourBit() ? static_cast<uint8_t>((k & 1) ? b & 0x0F : b >> 4) : b);
            }
            i += padded;
        }
    }
    return true;
}
