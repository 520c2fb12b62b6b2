// The stored layout of an image-list entry, field by field, the conversion
// of the shorter layouts of older program versions, and the small field
// operations every list operation uses.
#include "stack/ImageListEntry.h"

#include <cmath>
#include <cstring>

#include "base/LeBytes.h"

namespace {

// Seven four-byte fields come before the transform. It takes 168 bytes itself, so the reserved
// word follows at 28 + 168 = 196.
constexpr int kTransAt = 28;
constexpr double kDegree = 0.017453292519943295;

// The sixteen coefficients in their stored order.
double* Coefficient(TRANS& t, int i)
{
    // Maps an index to a named member without assuming how TRANS lies in memory. There is no
    // bounds check: i must be 0 to 15.
    double* c[16] = {&t.A, &t.B, &t.C, &t.D, &t.E, &t.F, &t.G, &t.H,
                     &t.I, &t.J, &t.K, &t.L, &t.M, &t.N, &t.O, &t.P};
    return c[i];
}

void EncodeTrans(const TRANS& t, uint8_t* p)
{
    PutI32LE(p, t.id);
    PutI32LE(p + 4, t.order);
    // Coefficient takes a non-const reference, so the const argument is read through a copy.
    TRANS copy = t;
    for (int i = 0; i < 16; ++i)
        PutF64LE(p + 8 + 8 * i, *Coefficient(copy, i));
    PutI32LE(p + 136, t.nr);
    PutI32LE(p + 140, t.nm);
    PutF64LE(p + 144, t.sig);
    PutF64LE(p + 152, t.sx);
    PutF64LE(p + 160, t.sy);
}

TRANS DecodeTrans(const uint8_t* p)
{
    TRANS t = ImageListEntry::ZeroTrans();
    t.id = GetI32LE(p);
    t.order = GetI32LE(p + 4);
    for (int i = 0; i < 16; ++i)
        *Coefficient(t, i) = GetF64LE(p + 8 + 8 * i);
    t.nr = GetI32LE(p + 136);
    t.nm = GetI32LE(p + 140);
    t.sig = GetF64LE(p + 144);
    t.sx = GetF64LE(p + 152);
    t.sy = GetF64LE(p + 160);
    return t;
}

// Rotation stored in 1/128 degree.
double OldRotation(int32_t v)
{
    // The divisor is 256 / 2 = 128 steps per degree: 11520 gives 90 degrees, returned as about
    // 1.5708 radians.
    return v * 2.0 / 256.0 * kDegree;
}

}  // namespace

TRANS ImageListEntry::ZeroTrans()
{
    TRANS t;
    t.order = 0;
    t.B = 0.0;
    t.K = 0.0;
    return t;
}

// Every field goes to an explicit offset, so struct padding never reaches the stored form. The
// last one ends at 256 + 8 = kSize. Decode repeats the same offsets, and a change to one must be
// made in the other.
void ImageListEntry::Encode(uint8_t* out) const
{
    PutF32LE(out, X);
    PutF32LE(out + 4, Y);
    PutF32LE(out + 8, Angle);
    PutF32LE(out + 12, Scaling);
    PutF32LE(out + 16, Aspect);
    PutF32LE(out + 20, Preamp);
    PutI32LE(out + 24, Format);
    EncodeTrans(Trans, out + kTransAt);
    PutU32LE(out + 196, Reserved);
    PutU16LE(out + 200, Select);
    PutU16LE(out + 202, Mismatch);
    PutI32LE(out + 204, Number);
    PutU32LE(out + 208, Frameindex);
    PutU16LE(out + 212, Width);
    PutU16LE(out + 214, Height);
    PutI32LE(out + 216, Nsub);
    PutI32LE(out + 220, N);
    PutF64LE(out + 224, FWHM);
    PutF64LE(out + 232, Ex);
    PutF64LE(out + 240, phi);
    PutF64LE(out + 248, Chi2);
    PutF64LE(out + 256, Drift);
}

ImageListEntry ImageListEntry::Decode(const uint8_t* in)
{
    ImageListEntry e;
    e.X = GetF32LE(in);
    e.Y = GetF32LE(in + 4);
    e.Angle = GetF32LE(in + 8);
    e.Scaling = GetF32LE(in + 12);
    e.Aspect = GetF32LE(in + 16);
    e.Preamp = GetF32LE(in + 20);
    e.Format = GetI32LE(in + 24);
    e.Trans = DecodeTrans(in + kTransAt);
    e.Reserved = GetU32LE(in + 196);
    e.Select = GetU16LE(in + 200);
    e.Mismatch = GetU16LE(in + 202);
    e.Number = GetI32LE(in + 204);
    e.Frameindex = GetU32LE(in + 208);
    e.Width = GetU16LE(in + 212);
    e.Height = GetU16LE(in + 214);
    e.Nsub = GetI32LE(in + 216);
    e.N = GetI32LE(in + 220);
    e.FWHM = GetF64LE(in + 224);
    e.Ex = GetF64LE(in + 232);
    e.phi = GetF64LE(in + 240);
    e.Chi2 = GetF64LE(in + 248);
    e.Drift = GetF64LE(in + 256);
    return e;
}

// The stored length of an old layout is kSize - missing: 250 stands for 14 bytes, 246 for 18, 236
// for 28, 232 for 32, 228 for 36 and 220 for 44.
bool ImageListEntry::UpgradeLayout(uint8_t* b, int32_t missing)
{
    if (missing == 4) {
        // A layout without the reserved word: everything behind the transform
        // moves up by four bytes. Linear transforms of that version held the
        // y coefficients where D, E, F are now.
        std::memmove(b + 200, b + 196, kSize - 200);
        // Can only be cleared after the move, because until then these four bytes hold the old
        // Select and Mismatch.
        PutU32LE(b + 196, 0);
        int32_t order = GetI32LE(b + kTransAt + 4);
        // Only linear records are rearranged; higher orders keep their coefficients where they
        // are.
        if (order == 0 || order == 1) {
            // Coefficients start at kTransAt + 8, so index 3 is D and index 8 is I: three doubles
            // go from D, E, F to I, J, K, and the source is then zeroed.
            std::memcpy(b + kTransAt + 8 + 8 * 8, b + kTransAt + 8 + 3 * 8, 24);
            std::memset(b + kTransAt + 8 + 3 * 8, 0, 24);
        }
        return true;
    }
    // Every older layout: all values are taken before the buffer is rewritten.
    ImageListEntry e;
    // Fields that a layout lacks keep the defaults of e, such as scale 1, gain 1 and size 0 for
    // not known.
    switch (missing) {
    case 250:
    case 246:
        // The shift was stored in 1/8 pixel; times 32 gives 1/256 pixel, so 8 becomes 256, one
        // whole pixel.
        e.X = static_cast<float>(GetI16LE(b) * 32);
        e.Y = static_cast<float>(GetI16LE(b + 2) * 32);
        e.SetRotation(OldRotation(GetI16LE(b + 4)));
        e.Select = GetU16LE(b + 6);
        e.Mismatch = GetU16LE(b + 8);
        e.Number = GetI32LE(b + 10);
        // The 18-byte layout only adds the frame index to the 14-byte one.
        e.Frameindex = missing == 246 ? GetU32LE(b + 14) : 0;
        break;
    case 236:
        e.X = static_cast<float>(GetI32LE(b));
        e.Y = static_cast<float>(GetI32LE(b + 4));
        e.SetRotation(OldRotation(GetI32LE(b + 8)));
        e.Select = GetU16LE(b + 12);
        e.Mismatch = GetU16LE(b + 14);
        e.Number = GetI32LE(b + 16);
        e.Frameindex = GetU32LE(b + 20);
        e.Width = GetU16LE(b + 24);
        e.Height = GetU16LE(b + 26);
        break;
    case 232:
        e.X = static_cast<float>(GetI32LE(b));
        e.Y = static_cast<float>(GetI32LE(b + 4));
        e.SetRotation(OldRotation(GetI32LE(b + 8)));
        // Fixed point with 24 fraction bits: 25165824 gives 1.5. One step off 1 is about 6e-8,
        // which SetScale snaps to exactly 1.
        e.SetScale(GetI32LE(b + 12) / 16777216.0);
        e.Select = GetU16LE(b + 16);
        e.Mismatch = GetU16LE(b + 18);
        e.Number = GetI32LE(b + 20);
        e.Frameindex = GetU32LE(b + 24);
        e.Width = GetU16LE(b + 28);
        e.Height = GetU16LE(b + 30);
        break;
    case 228:
    case 220: {
        e.X = GetF32LE(b);
        e.Y = GetF32LE(b + 4);
        e.Angle = GetF32LE(b + 8);
        e.Scaling = GetF32LE(b + 12);
        e.Aspect = GetF32LE(b + 16);
        // The 44-byte layout has gain and format in front of the select word, which moves the
        // remaining fields from offset 20 to 28.
        int at = 20;
        if (missing == 220) {
            e.Preamp = GetF32LE(b + 20);
            e.Format = GetI32LE(b + 24);
            at = 28;
        }
        e.Select = GetU16LE(b + at);
        e.Mismatch = GetU16LE(b + at + 2);
        e.Number = GetI32LE(b + at + 4);
        e.Frameindex = GetU32LE(b + at + 8);
        e.Width = GetU16LE(b + at + 12);
        e.Height = GetU16LE(b + at + 14);
        break;
    }
    default:
        // Nothing has been written yet, which keeps the buffer unchanged for an unknown count.
        return false;
    }
    // Must follow the field assignments and precede Encode, so that the stored transform agrees
    // with the converted shift, rotation and scale.
    e.UpdateTrans();
    e.Encode(b);
    return true;
}

const ImageListEntry& GetDefaultEntry()
{
    static const ImageListEntry entry;
    return entry;
}

// Meant for sines and cosines: a quarter turn held as a float has a cosine near -4e-8, which
// becomes exactly 0. NaN fails all three comparisons and is returned as it is.
double SnapToUnit(double v)
{
    if (std::fabs(v) < 1e-7)
        return 0.0;
    if (1.0 - v < 1e-7)
        return 1.0;
    if (v + 1.0 < 1e-7)
        return -1.0;
    return v;
}

void ImageListEntry::ResetToDefault()
{
    *this = GetDefaultEntry();
}

// Trans still describes the earlier alignment afterwards; a caller that needs both to agree has to
// call UpdateTrans.
void ImageListEntry::ResetAlignment()
{
    X = 0.0f;
    Y = 0.0f;
    Angle = 0.0f;
    Scaling = 1.0f;
    Aspect = 1.0f;
}

// Exact comparison works because SetRotation and SetScale snap tiny deviations to 0 and 1.
bool ImageListEntry::IsIdentity() const
{
    return X == 0.0f && Y == 0.0f && Angle == 0.0f && Scaling == 1.0f;
}

void ImageListEntry::SetRotation(double r)
{
    Angle = std::fabs(r) < 1e-12 ? 0.0f : static_cast<float>(r);
}

void ImageListEntry::SetScale(double s)
{
    Scaling = std::fabs(s - 1.0) < 1e-7 ? 1.0f : static_cast<float>(s);
}

// An unknown size counts as 65535, the largest value the 16-bit fields hold. For a width of 1000
// the limit is 2560000, or 10000 pixels, inclusive. NaN gives false.
bool ImageListEntry::ShiftInRange(double x, double y) const
{
    const double w = Width ? Width : 65535.0;
    const double h = Height ? Height : 65535.0;
    return std::fabs(x) <= kMaxShiftFrames * 256.0 * w && std::fabs(y) <= kMaxShiftFrames * 256.0 * h;
}

void ImageListEntry::ScaleShift(double f)
{
    X = static_cast<float>(X * f);
    Y = static_cast<float>(Y * f);
}

double ImageListEntry::CosAngle() const
{
    return SnapToUnit(std::cos(static_cast<double>(Angle)));
}

double ImageListEntry::SinAngle() const
{
    return SnapToUnit(std::sin(static_cast<double>(Angle)));
}

// Builds x' = A + B x + C y and y' = I + J x + K y, with shifts in pixels. Scaling divides, so X =
// 512, no rotation and Scaling 2 give A = 2 and B = K = 0.5. Scaling must not be 0.
void ImageListEntry::UpdateTrans()
{
    const double a = Angle;
    const double s = Scaling;
    Trans.order = 1;
    Trans.A = X / 256.0;
    Trans.I = Y / 256.0;
    Trans.B = std::cos(a) / s;
    Trans.C = -std::sin(a) / s;
    Trans.J = std::sin(a) / s;
    Trans.K = std::cos(a) / s;
    // RateMismatch and the text file writer only take transforms with nr above 2, so one built
    // here is neither rated nor written out.
    Trans.nr = 2;
    Trans.D = Trans.E = Trans.F = Trans.G = Trans.H = 0.0;
    Trans.L = Trans.M = Trans.N = Trans.O = Trans.P = 0.0;
}
