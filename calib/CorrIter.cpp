// The correction formulas: 16-bit words with zero as the floor, signed
// integers that may stay negative, and mosaic samples whose flat factor is
// chosen by the Bayer colour the flat carries in its fourth word.
#include "calib/CorrIter.h"

#include "base/Arry.h"
#include "base/ArryDim.h"
#include "calib/PackedBits.h"
#include "image/dRGB16Pixel.h"

#include <algorithm>
#include <cstring>

namespace {

// Truncation of a single-precision product toward zero; values beyond the
// int range (never reached with 16-bit inputs and table factors) saturate.
inline int32_t Trunc(float x)
{
    // 2147483520 is the largest float below 2^31. Casting a float of 2^31 or more to int32_t is
    // undefined, so the range is cut before the cast.
    if (x >= 2147483520.0f)
        return INT32_MAX;
    if (x <= -2147483648.0f)
        return INT32_MIN;
    // NaN is the one value that differs from itself; it passes both range tests above and becomes
    // 0 here.
    return x == x ? static_cast<int32_t>(x) : 0;
}

// Stands in for a missing flat table in Factor and ApplyToMosaic, so a flat then scales by 1. The
// vector is built on the first call and lives until the program ends, which keeps the returned
// pointer valid.
const float* OnesTable()
{
    static const std::vector<float> ones(65536, 1.0f);
    return ones.data();
}

// Formula of one mosaic sample v with the dark value d, the flat factor t
// and the zero offset o in mode m.
int32_t MosaicFormula(int m, bool neg, int32_t v, int32_t d, float t, int32_t o)
{
    switch (m) {
    case 1:
        // In the signed form a dark of 65535 gives 0; a plain subtraction from 1000 would give
        // -64535.
        return neg ? (d == 65535 ? 0 : v - d) : (v >= d ? v - d : 0);
    case 2: {
        // The product is truncated before o is added back, while the unsigned form below truncates
        // the sum. With v = 99, o = 100 and t = 1.5 this gives -1 + 100 = 99, the other 98.5 and
        // then 98.
        if (neg)
            return Trunc(float(v - o) * t) + o;
        const float xv = float(v - o) * t + float(o);
        return xv < 0.0f ? 0 : Trunc(xv);
    }
    case 3: {
        // The zero offset is taken out before scaling and put back after it, so the zero level
        // itself is not scaled: v = 1000, d = 100, o = 50, t = 1.5 gives 850 * 1.5 + 50 = 1325.
        const int32_t r = (neg && d == 65535) ? 0 : Trunc(float(v - d - o) * t) + o;
        return (!neg && r < 0) ? 0 : r;
    }
    default:
        return v;
    }
}

} // namespace

CorrIter::CorrIter()
{
    flatIter.Clear();
    darkIter.Clear();
}

void CorrIter::SetFrame(int kind, const Arry* image, const SubFieldRange* section)
{
    // A null image leaves the earlier cursor in place. Neither hasDark nor hasFlat changes here,
    // so the mode must be set separately through SetMode or UpdateMode.
    if (!image)
        return;
    Arr2DIter& it = kind == 1 ? flatIter : darkIter;
    if (section)
        it.InitSection(image, section);
    else
        it.Init(image);
}

void CorrIter::SetFlatTable(const float* table)
{
    // Just the pointer is kept, so the caller's 65536 floats must outlive their use here. Null
    // brings back the factor 1 for every flat value.
    flatTable = table;
}

// Switches the correction off but keeps the cursors, the table and the offsets, so a later SetMode
// can use them again.
void CorrIter::Reset()
{
    hasDark = false;
    allowNegative = false;
    hasFlat = false;
    mode = 0;
}

int CorrIter::SetMode(int m)
{
    const int previous = mode;
    mode = static_cast<CorrMode>(m < 0 ? 0 : m);
    hasDark = (mode & 1) != 0;
    // The sign test is needed because a negative m can have bit 1 set: -1 & 2 is 2.
    hasFlat = m >= 0 && (m & 2) != 0;
    return previous;
}

bool CorrIter::UpdateMode()
{
    // Goes the opposite way to SetMode, from the flags to the mode. The Apply methods switch on
    // mode, so a flag changed by hand has no effect on them until this runs.
    mode = static_cast<CorrMode>(2 * hasFlat + hasDark);
    if (!hasDark)
        allowNegative = false;
    return mode != 0;
}

void CorrIter::SetOffsets(int32_t zero, const float* multipliers)
{
    if (!multipliers) {
        offset[0] = offset[1] = offset[2] = offset[3] = 0;
        return;
    }
    // With zero = 100 and multipliers 2, 1 and 1.5 the channel offsets are 200, 100 and 150, and
    // the grey offset is 100 * 4.5 / 3 = 150.
    const float z = static_cast<float>(zero);
    for (int c = 0; c < 3; ++c)
        offset[c] = Trunc(multipliers[c] * z);
    const float sum = multipliers[0] + multipliers[1] + multipliers[2];
    offset[3] = Trunc(z * sum / 3.0f);
}

bool CorrIter::SetLanePos(int lane, uint32_t index)
{
    bool ok = true;
    if (hasDark)
        ok = darkIter.SetLanePos(lane, index);
    // When the dark cannot be positioned the flat is not moved, so after a false result the two
    // cursors may stand at different places.
    if (ok && hasFlat)
        ok = flatIter.SetLanePos(lane, index);
    return ok;
}

bool CorrIter::MatchesFrame(const Arr2DIter& frame) const
{
    // With both masters in use the dark's counts decide; the flat is compared when it is applied
    // alone.
    const Arr2DIter* used = hasDark ? &darkIter : (hasFlat ? &flatIter : nullptr);
    if (!used)
        return true;
    return used->Lane(0).count == frame.Lane(0).count && used->Lane(1).count == frame.Lane(1).count;
}

float CorrIter::Factor(uint32_t flatValue) const
{
    // The mask keeps the index within the 65536 entries.
    return (flatTable ? flatTable : OnesTable())[flatValue & 0xFFFF];
}

// Looks at the cursors the mode bits ask for, so an unset flat does not block a dark-only
// correction. In mode 3 one finished cursor holds back the whole pixel: no half correction is made
// and neither cursor steps.
bool CorrIter::CursorsReady() const
{
    // A master walked past its end (more pixels than it covers) is not
    // read; the pixel stays as it is.
    return !((mode & 1) && darkIter.Done()) && !((mode & 2) && flatIter.Done());
}

void CorrIter::Apply(double* pixel)
{
    if (!CursorsReady())
        return;
    // The double is just storage for four 16-bit words and takes part in no floating-point
    // arithmetic. The loops below replace words 0 to 2.
    uint64_t bits = LoadBits(pixel);
    switch (mode) {
    case 1: {
        const uint64_t d = LoadBits(darkIter.Ptr());
        for (int c = 0; c < 3; ++c) {
            const uint32_t v = Field(bits, c);
            const uint32_t dv = Field(d, c);
            // Both values are unsigned, so they are compared before subtracting; 300 - 500 would
            // wrap to a huge number instead of giving 0.
            bits = WithField(bits, c, v >= dv ? int32_t(v - dv) : 0);
        }
        // One step per corrected pixel, so the caller must pass pixels in the order in which the
        // cursor walks the master.
        darkIter.Step();
        break;
    }
    case 2: {
        const uint64_t f = LoadBits(flatIter.Ptr());
        for (int c = 0; c < 3; ++c) {
            const int32_t o = offset[c];
            // With offset 100, word 1100 and factor 1.5 the result is 1000 * 1.5 + 100 = 1600.
            const float x = float(int32_t(Field(bits, c)) - o) * Factor(Field(f, c)) + float(o);
            bits = WithField(bits, c, x < 0.0f ? 0 : Trunc(x));
        }
        flatIter.Step();
        break;
    }
    case 3: {
        const uint64_t d = LoadBits(darkIter.Ptr());
        const uint64_t f = LoadBits(flatIter.Ptr());
        for (int c = 0; c < 3; ++c) {
            const int32_t o = offset[c];
            const int32_t e = int32_t(Field(bits, c)) - int32_t(Field(d, c)) - o;
            // Word 1000, dark 200, offset 100 and factor 0.5 give e = 700 and r = 350 + 100 = 450.
            // The floor at 0 is applied after the offset is back.
            const int32_t r = Trunc(float(e) * Factor(Field(f, c))) + o;
            bits = WithField(bits, c, r < 0 ? 0 : r);
        }
        flatIter.Step();
        darkIter.Step();
        break;
    }
    default:
        return;
    }
    StoreBits(pixel, bits);
}

void CorrIter::ApplyInt(int32_t v[3])
{
    if (!CursorsReady())
        return;
    switch (mode) {
    case 1: {
        const uint64_t d = LoadBits(darkIter.Ptr());
        for (int c = 0; c < 3; ++c) {
            // A value of 300 under a dark of 500 stays -200 with allowNegative and becomes 0
            // without it.
            const int32_t r = v[c] - int32_t(Field(d, c));
            v[c] = (r < 0 && !allowNegative) ? 0 : r;
        }
        darkIter.Step();
        break;
    }
    case 2: {
        const uint64_t f = LoadBits(flatIter.Ptr());
        // There is no floor at 0 in this mode: value 50 with offset 100 and factor 3 gives -150 +
        // 100 = -50.
        for (int c = 0; c < 3; ++c)
            v[c] = Trunc(float(v[c] - offset[c]) * Factor(Field(f, c))) + offset[c];
        flatIter.Step();
        break;
    }
    case 3: {
        const uint64_t d = LoadBits(darkIter.Ptr());
        const uint64_t f = LoadBits(flatIter.Ptr());
        for (int c = 0; c < 3; ++c) {
            const int32_t e = v[c] - int32_t(Field(d, c));
            // A dark above the value gives 0 unless negative results are
            // wanted, as every other form does.
            if (e < 0 && !allowNegative)
                v[c] = 0;
            else
                v[c] = Trunc(float(e - offset[c]) * Factor(Field(f, c))) + offset[c];
        }
        flatIter.Step();
        darkIter.Step();
        break;
    }
    default:
        break;
    }
}

void CorrIter::ApplySigned(double* pixel)
{
    if (!allowNegative) {
        Apply(pixel);
        return;
    }
    const uint64_t bits = LoadBits(pixel);
    int32_t v[3] = {int32_t(Field(bits, 0)), int32_t(Field(bits, 1)), int32_t(Field(bits, 2))};
    ApplyInt(v);
    // Word 3 is built anew from kTag, so marks the pixel carried before do not survive.
    uint64_t tag = dRGB16Pixel::kTag;
    uint64_t out = 0;
    for (int c = 0; c < 3; ++c) {
        // A negative result is stored as its low 16 bits: -5 becomes 65531. The mark bit of the
        // channel is what tells the two apart when the pixel is read.
        out |= uint64_t(static_cast<uint16_t>(v[c])) << (16 * c);
        if (v[c] < 0)
            tag |= uint64_t(dRGB16Pixel::kNegativeRed) << c;
    }
    StoreBits(pixel, out | (tag << 48));
}

int32_t CorrIter::ApplySample(int32_t v)
{
    if (mode == 0 || mode > 3 || !CursorsReady())
        return v;
    const int32_t d = mode & 1 ? int32_t(Field(LoadBits(darkIter.Ptr()), 0)) : 0;
    const float t = mode & 2 ? Factor(Field(LoadBits(flatIter.Ptr()), 3)) : 1.0f;
    // The cursors step after both masters have been read, because Ptr gives the pixel they stand
    // on.
    if (mode & 1)
        darkIter.Step();
    if (mode & 2)
        flatIter.Step();
    return MosaicFormula(mode, allowNegative, v, d, t, offset[3]);
}

bool CorrIter::ApplyToMosaic(Arry& image, const SubFieldRange* section)
{
    if (mode == 0)
        return false;
    Arr2DIter img;
    img.InitSection(&image, section);
    if (!img.Done()) {
        const uint32_t w = img.Lane(0).count;
        const uint32_t h = img.Lane(1).count;
        uint8_t* const base = img.SetPos(0, 0);
        const int64_t sx = img.Lane(0).byteStep;
        const int64_t sy = img.Lane(1).byteStep;
        // A master smaller than the image is not read.
        auto covers = [&](const Arr2DIter& m) { return !m.Done() && m.Lane(0).count >= w && m.Lane(1).count >= h; };
        // Coverage is tested once for the whole image, since the loop below works with plain
        // addresses and has no end check per pixel.
        const bool useDark = (mode == 1 || mode == 3) && covers(darkIter);
        const bool useFlat = (mode == 2 || mode == 3) && covers(flatIter);
        // The base addresses must belong to the first pixel, wherever an earlier walk left the
        // cursors.
        if (useDark)
            darkIter.Rewind();
        if (useFlat)
            flatIter.Rewind();
        const uint8_t* const dBase = useDark ? darkIter.Ptr() : nullptr;
        const uint8_t* const fBase = useFlat ? flatIter.Ptr() : nullptr;
        const int64_t dx = darkIter.Lane(0).byteStep, dy = darkIter.Lane(1).byteStep;
        const int64_t fx = flatIter.Lane(0).byteStep, fy = flatIter.Lane(1).byteStep;
        const int32_t o = offset[3];
        const float* table = flatTable ? flatTable : OnesTable();
        // A needed master that does not cover the image turns the formula off altogether; mode 3
        // with a usable dark but a small flat does not fall back to mode 1. With m = 0 the values
        // stay, yet each pixel is still rewritten as grey with a fresh tag.
        const int m = (mode <= 3 && (mode != 3 || (useDark && useFlat)) && (mode != 1 || useDark) &&
                       (mode != 2 || useFlat))
                          ? mode
                          : 0;
        const bool neg = allowNegative;
#pragma omp parallel for schedule(static) if (uint64_t(w) * h >= 200000)
        for (int64_t x = 0; x < int64_t(w); ++x) {
            for (uint32_t y = 0; y < h; ++y) {
                // Addresses come from the indices and not from a cursor, so the parallel
                // iterations share no moving state.
                uint8_t* p = base + x * sx + int64_t(y) * sy;
                const int32_t v = int32_t(Field(LoadBits(p), 0));
                const int32_t d = m & 1 ? int32_t(Field(LoadBits(dBase + x * dx + int64_t(y) * dy), 0)) : 0;
                const float t = m & 2 ? table[Field(LoadBits(fBase + x * fx + int64_t(y) * fy), 3)] : 1.0f;
                const int32_t r = MosaicFormula(m, neg, v, d, t, o);
                // The same 16 bits go into all three channels, so a negative result sets the marks
                // of all three together.
                const uint64_t w16 = static_cast<uint16_t>(r);
                uint64_t tag = dRGB16Pixel::kTag;
                if (r < 0)
                    tag |= dRGB16Pixel::kNegativeMarks;
                StoreBits(p, w16 | (w16 << 16) | (w16 << 32) | (tag << 48));
            }
        }
    }
    if (hasDark)
        darkIter.Rewind();
    if (hasFlat)
        flatIter.Rewind();
    return true;
}

void BuildFlatFactorTable(const Arry& flat, std::vector<float>& table)
{
    // How many channel values of the flat have each level.
    std::vector<uint64_t> levels(65536, 0);
    Arr2DIter it;
    it.Init(&flat);
    if (!it.Done()) {
        const uint32_t w = it.Lane(0).count;
        const uint32_t h = it.Lane(1).count;
        const uint8_t* base = it.SetPos(0, 0);
        for (uint32_t x = 0; x < w; ++x)
            for (uint32_t y = 0; y < h; ++y) {
                const uint64_t bits = LoadBits(base + x * it.Lane(0).byteStep + int64_t(y) * it.Lane(1).byteStep);
                for (int c = 0; c < 3; ++c)
                    ++levels[Field(bits, c)];
            }
    }
    // The median of the non-zero values; values below a fixed fraction of
    // it are dead pixels of the flat: they set no scale and, as a value of
    // 0 does, leave the frame's pixel as it is.
    uint64_t live = 0;
    for (uint32_t i = 1; i < 65536; ++i)
        live += levels[i];
    uint32_t median = 0;
    // Stops at the first level that has at least half of the live values at or below it: for 100,
    // 200, 200, 300 the count is 1 at level 100 and 3 at 200, so the median is 200 and the cut 20.
    // Without live values it stays 0.
    for (uint64_t seen = 0; median < 65535 && seen * 2 < live;)
        seen += levels[++median];
    const uint32_t cut = static_cast<uint32_t>(median * kDeadFlatFraction);
    uint32_t m = 0xFFFF;
    // Starting at 1 or higher keeps 0 from becoming m, which would make the factors 0.
    for (uint32_t i = std::max(cut, 1u); i < 65536; ++i)
        if (levels[i] != 0) {
            m = i;
            break;
        }
    table.resize(65536);
    const float fm = static_cast<float>(m);
    // With m = 100, a flat value of 200 gets 0.5 and 100 gets 1, so live values of this flat never
    // brighten a pixel. The test for i == 0 prevents a division by zero when cut is 0.
    for (uint32_t i = 0; i < 65536; ++i)
        table[i] = i == 0 || i < cut ? 1.0f : fm / static_cast<float>(i);
}
