// Repair of the pixels a bad-pixel map lists: in a decoded image every
// defective channel becomes the mean of the good neighbours on the nearest
// ring that has any; in a raw frame the sample becomes the mean of the
// nearest good samples of its own colour.
#include "image/BadPixelMap.h"

#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "base/Errors.h"
#include "image/ImageDataFormat.h"
#include "image/RawFrameIter.h"
#include "image/dRGB16Pixel.h"

#include <cmath>
#include <cstdint>

namespace {

// Replaces the pixels a map's records name with means of their surroundings, in place.
// ForEachPixel expands the records and clips them to the frame; RepairImage checks the array and
// passes its strides to RepairElements, while RepairRaw works on the frame directly. Both repairs
// search rings of growing radius around a pixel and ask Lookup about each neighbour, so flagged
// samples stay out of the means even after they have been rewritten. The last radius tried is
// kMaxRing - 1, and a pixel with no usable neighbour by then keeps its value.
constexpr int32_t kMaxRing = 100;

// Half-height of a ring column, rounded: floor(value + 0.49999).
int32_t RoundDown(double value)
{
    // An exact half goes down: 1.5 gives 1, while 1.732 gives 2.
    return static_cast<int32_t>(std::floor(value + 0.49999));
}

} // namespace

template <typename Fn>
void BadPixelCursor::ForEachPixel(int32_t width, int32_t height, Fn fn) const
{
    for (uint32_t i = 0; i < count_; ++i) {
        const BadPixel r = Record(i);
        // x = -1 marks a whole row and y = -1 a whole column. The row test comes first, so (-1,
        // -1) counts as row -1 and is skipped. Where a listed row crosses a listed column, fn runs
        // more than once for that pixel.
        if (r.x == -1) {
            if (r.y < 0 || r.y >= height)
                continue;
            for (int32_t x = 0; x < width; ++x)
                fn(x, static_cast<int32_t>(r.y), r.mask);
        } else if (r.y == -1) {
            if (r.x < 0 || r.x >= width)
                continue;
            for (int32_t y = 0; y < height; ++y)
                fn(static_cast<int32_t>(r.x), y, r.mask);
        } else if (r.x >= 0 && r.x < width && r.y >= 0 && r.y < height) {
            fn(static_cast<int32_t>(r.x), static_cast<int32_t>(r.y), r.mask);
        }
    }
}

bool BadPixelCursor::RepairImage(const Arry& image)
{
    // Tested before the rank, so an empty map or image returns false instead of throwing.
    if (count_ == 0 || image.IsEmpty())
        return false;
    if (image.Rank() != 2)
        throw ArryError(ArryErrorCode::Only1D, &image, 0);
    if (image.ElemType() != ArryElemType::Double)
        return false;
    Arr2DIter it;
    it.Init(&image);
    const uint32_t w = it.Lane(0).count;
    const uint32_t h = it.Lane(1).count;
    // The repair computes in int32_t coordinates, so larger counts must stop here.
    if (!it.Ptr() || w == 0 || h == 0 || w > INT32_MAX || h > INT32_MAX)
        return false;
    RepairElements(it.Ptr(), static_cast<int32_t>(w), static_cast<int32_t>(h),
                   it.Lane(0).byteStep, it.Lane(1).byteStep);
    return true;
}

void BadPixelCursor::RepairElements(uint8_t* first, int32_t width, int32_t height, int64_t xStep,
                                    int64_t rowStep)
{
    auto element = [&](int32_t x, int32_t row) {
        return reinterpret_cast<double*>(first + x * xStep + row * rowStep);
    };

    ForEachPixel(width, height, [&](int32_t x, int32_t y, uint8_t mask) {
        unsigned need = mask & 7u;
        if (!need)
            return;
        // Map rows run opposite to array rows: with height 10, map row 0 is array row 9. Lookup
        // needs the map row, so visit turns its row back.
        const int32_t r0 = height - 1 - y;
        int64_t sum[3] = {0, 0, 0};
        int32_t count[3] = {0, 0, 0};

        auto visit = [&](int32_t col, int32_t row) {
            if (row < 0 || row >= height)
                return;
            const unsigned bad = Lookup(height - 1 - row, col);
            const dRGB16Pixel p = dRGB16Pixel::FromElement(element(col, row));
            for (int c = 0; c < 3; ++c) {
                // Channels are judged one by one: a neighbour with only red defective still
                // supplies green and blue.
                if ((need >> c & 1u) && !(bad >> c & 1u)) {
                    sum[c] += p.word[c];
                    ++count[c];
                }
            }
        };

        // Radius 1 visits the four direct neighbours. Radius 2 visits twelve pixels: (±2, 0), (±1,
        // ±2), (±1, ±1) and (0, ±2).
        for (int32_t r = 1; r < kMaxRing && need; ++r) {
            for (int32_t k = r; k >= 0; --k) {
                // The ring between radius r - 1 and r in column offset k:
                // rows r0 +- m for J < m <= D, the square roots taken in
                // single precision.
                const int32_t D = RoundDown(std::sqrt(static_cast<float>(r * r - k * k)));
                // For k = r the inner root would be of a negative number, and for k = r - 1 it is
                // 0, so both take J = 0.
                const int32_t J =
                    k < r - 1 ? RoundDown(std::sqrt(static_cast<float>((r - 1) * (r - 1) - k * k)))
                              : 0;
                for (int side = 0; side < (k > 0 ? 2 : 1); ++side) {
                    const int32_t col = side == 0 ? x - k : x + k;
                    if (col < 0 || col >= width)
                        continue;
                    visit(col, r0 - D);
                    if (D > 0)
                        visit(col, r0 + D);
                    for (int32_t m = D - 1; m > J; --m) {
                        visit(col, r0 - m);
                        visit(col, r0 + m);
                    }
                }
            }
            // Read again after each ring, so that channels filled from a nearer ring are kept.
            dRGB16Pixel target = dRGB16Pixel::FromElement(element(x, r0));
            for (int c = 0; c < 3; ++c) {
                if (count[c] > 0) {
                    target.word[c] = static_cast<uint16_t>(sum[c] / count[c]);
                    // A filled channel leaves the search; the others go on to the next ring.
                    need &= ~(1u << c);
                    sum[c] = 0;
                    count[c] = 0;
                }
            }
            target.StoreTo(element(x, r0));
        }
    });
}

bool BadPixelCursor::RepairRaw(croppedI& frame, bool mono)
{
    if (count_ == 0)
        return false;
    const int32_t width = frame.window.width;
    const int32_t height = frame.window.height;

    // The record's mask is ignored, as a raw position holds one sample. Rows are used as the map
    // gives them, without the flip RepairElements makes.
    ForEachPixel(width, height, [&](int32_t x0, int32_t y0, uint8_t) {
        // Same-colour neighbours: green samples lie on a quincunx grid
        // (odd column offsets shift the row by one), red and blue on a grid
        // of step 2.
        int32_t s = 1, d = 1, rStart = 1, q = 0;
        if (!mono) {
            const int colour = RawBayerColour(frame.pattern, y0, x0);
            s = 2;
            if (colour == 1 || colour == 3) {
                q = 1;
            } else {
                d = 2;
                rStart = 2;
            }
        }
        int64_t sum = 0;
        int32_t count = 0;
        auto visit = [&](int32_t col, int32_t row) {
            if (row < 0 || row >= height)
                return;
            if (Lookup(row, col) != 0)
                return;
            sum += *frame.SetRow(row, col);
            ++count;
        };

        int32_t rp = 0;
        for (int32_t r = rStart; r < kMaxRing; rp = r, r += d) {
            for (int32_t k = r; k >= 0; k -= d) {
                const int32_t b = k & q;
                // s is the row step and b the one-row shift of odd columns on the green grid. For
                // green at r = 1, k = 1 this gives 0 - 1 = -1, so rows y0 + 1 and y0 - 1 are
                // visited: the four diagonal neighbours. Red and blue start at r = 2 with the
                // samples two columns or two rows away.
                const int32_t D = RoundDown(std::sqrt(static_cast<double>(r * r - k * k)) / s) * s - b;
                const int32_t J =
                    k < r - d ? RoundDown(std::sqrt(static_cast<double>(rp * rp - k * k)) / s) * s - b
                              : 0;
                for (int side = 0; side < (k > 0 ? 2 : 1); ++side) {
                    const int32_t col = side == 0 ? x0 - k : x0 + k;
                    if (col < 0 || col >= width)
                        continue;
                    visit(col, y0 - D);
                    // D may be -1 here, so the test is for nonzero; with D = 0 both calls would
                    // count the same sample twice.
                    if (D != 0)
                        visit(col, y0 + D);
                    for (int32_t m = D - s; m > J; m -= s) {
                        visit(col, y0 - m);
                        visit(col, y0 + m);
                    }
                }
            }
            // The whole ring is summed before this test, so the mean does not favour one side.
            if (count > 0) {
                *frame.SetRow(y0, x0) = static_cast<uint16_t>(sum / count);
                return;
            }
        }
    });
    return true;
}
