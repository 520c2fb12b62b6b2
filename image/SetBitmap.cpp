// Data sets as bitmaps (see SetBitmap.h).
#include "image/SetBitmap.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <new>

#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "base/Errors.h"
#include "data/d2DSet.h"
#include "image/BmpFile.h"
#include "image/DibConvert.h"

namespace {

// The limits lie one beyond the int range because truncation brings 2147483647.9 back inside it.
// The negated test also catches NaN, which fails both comparisons.
int32_t PackedValue(double v)
{
    // The x87 conversion's "integer indefinite" for what has no int value.
    if (!(v > double(INT32_MIN) - 1.0 && v < double(INT32_MAX) + 1.0))
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

}  // namespace

// Tries Z, then Y, then X and takes the first of exactly two dimensions; the pointer refers into
// the set.
const Arry* DataSetImageArray(const d2DSet& set)
{
    for (const Arry* a : {&set.Z, &set.Y, &set.X})
        if (a->Rank() == 2)
            return a;
    return nullptr;
}

std::unique_ptr<Dib> ArrayToDib24(const Arry& values)
{
    if (values.IsEmpty())
        return nullptr;
    // Works on a double copy so the pixel loop handles one element type whatever the source holds;
    // a failed conversion or allocation ends as null.
    Arry doubles;
    try {
        doubles.InitCopy(values, ArryElemType::Double, 0);
    } catch (const AnyError&) {
        return nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    Arr2DIter in;
    in.Init(&doubles);
    const uint32_t w = in.Lane(0).count;
    // The rank comes from the source array: below two dimensions the height is fixed at 1 and lane
    // 1's count is not consulted.
    const uint32_t h = values.Rank() < 2 ? 1 : in.Lane(1).count;
    if (w == 0 || h == 0 || w > INT32_MAX || h > INT32_MAX || !in.Ptr())
        return nullptr;
    std::unique_ptr<Dib> dib = NewDib24(static_cast<int32_t>(w), static_cast<int32_t>(h));
    if (!dib)
        return nullptr;
    const uint8_t* base = in.Ptr();
    const int64_t xStep = in.Lane(0).byteStep;
    const int64_t yStep = in.Lane(1).byteStep;
    // Array y is the DIB's stored row y, as DibToImageArray reads it.
    for (uint32_t y = 0; y < h; ++y) {
        uint8_t* out = dib->Row(static_cast<int32_t>(y));
        const uint8_t* p = base + int64_t(y) * yStep;
        for (uint32_t x = 0; x < w; ++x, p += xStep, out += 3) {
            double d;
            std::memcpy(&d, p, sizeof d);
            // Unsigned, so the shifts below act on the plain bit pattern. 66051 = 0x010203 gives B
            // = 1, G = 2, R = 3; INT32_MIN has its low 24 bits clear, so NaN and out-of-range
            // values come out black.
            const auto v = static_cast<uint32_t>(PackedValue(d));
            out[0] = uint8_t(v >> 16);
            out[1] = uint8_t(v >> 8);
            out[2] = uint8_t(v);
        }
    }
    return dib;
}

std::unique_ptr<Dib> DataSetToDib(const d2DSet& set)
{
    const Arry* values = DataSetImageArray(set);
    return values ? ArrayToDib24(*values) : nullptr;
}

// Replaces the DIB of an earlier call even on failure, so Write cannot export a previous set by
// mistake.
bool DibSetBitmaps::Make(const d2DSet& set)
{
    dib_ = make ? make(set) : DataSetToDib(set);
    return dib_ != nullptr;
}

// Keeps the DIB, so one Make can serve several paths.
const char* DibSetBitmaps::Write(const char* path)
{
    return dib_ ? WriteBmpFile(*dib_, path) : "Keine Bitmap gefunden!";
}
