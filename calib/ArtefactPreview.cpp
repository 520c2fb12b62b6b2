// Scaling of the display bitmap's channels by the artefact multipliers of
// the pixel's Bayer cell (bytes B, G, R; channel 0 red). Each byte goes
// through a table of its cell and channel, so a preview costs a look-up per
// byte and no multiplication.
#include "calib/ArtefactPreview.h"

#include "image/Dib.h"

#include <algorithm>
#include <new>

namespace {

// Byte tables of one row parity: entry j of a pair of pixels (j = 0..5, the
// bytes B, G, R of the even pixel, then of the odd one) maps a byte to
// min(255, byte x M >> 10).
struct RowTables {
    uint8_t byte[6][256];
};

void MakeRowTables(RowTables& t, const uint32_t matrix[4][3], int rowParity)
{
    for (int j = 0; j < 6; ++j) {
        const uint32_t m = matrix[(j / 3) + 2 * rowParity][2 - j % 3];
        for (uint32_t b = 0; b < 256; ++b)
            t.byte[j][b] = uint8_t(std::min<uint64_t>((uint64_t(b) * m) >> 10, 255));
    }
}

} // namespace

bool FillArtefactPreview(const Dib& display, const uint32_t matrix[4][3], Dib& out)
{
    if (display.BitCount() != 24 || out.BitCount() != 24 || out.Width() != display.Width() ||
        out.Height() != display.Height())
        return false;
    RowTables tables[2];
    MakeRowTables(tables[0], matrix, 0);
    MakeRowTables(tables[1], matrix, 1);
    const int32_t w = display.Width();
    const int32_t pairs = w / 2;
#pragma omp parallel for schedule(static)
    for (int32_t y = 0; y < display.Height(); ++y) {
        const RowTables& t = tables[y & 1];
        const uint8_t* s = display.Row(y);
        uint8_t* d = out.Row(y);
        for (int32_t i = 0; i < pairs; ++i, s += 6, d += 6) {
            d[0] = t.byte[0][s[0]];
            d[1] = t.byte[1][s[1]];
            d[2] = t.byte[2][s[2]];
            d[3] = t.byte[3][s[3]];
            d[4] = t.byte[4][s[4]];
            d[5] = t.byte[5][s[5]];
        }
        if (w & 1) {
            d[0] = t.byte[0][s[0]];
            d[1] = t.byte[1][s[1]];
            d[2] = t.byte[2][s[2]];
        }
    }
    return true;
}

std::unique_ptr<Dib> ArtefactPreviewDib(const Dib& display, const uint32_t matrix[4][3])
{
    if (display.BitCount() != 24)
        return nullptr;
    std::unique_ptr<Dib> out = Dib::Create(display.Width(), display.Height(), 24);
    if (!out)
        throw std::bad_alloc();
    FillArtefactPreview(display, matrix, *out);
    return out;
}
