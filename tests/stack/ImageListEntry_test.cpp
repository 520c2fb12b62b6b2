// The entry's stored layout byte for byte, the conversion of every older
// stored size, and the field operations the list relies on.
#include "stack/ImageListEntry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/LeBytes.h"
#include "support/CaseNames.h"

namespace ORV_UNITY_ID {

namespace {

// A golden entry: every field a distinct value, and where its bytes must sit.
ImageListEntry GoldenEntry()
{
    // The floating-point values are exact in binary, so their stored bytes can be written down
    // without rounding. Values such as 0x8005, 0xDEADBEEF and -3 use the top bits and would reveal
    // a wrong sign or width.
    ImageListEntry e;
    e.X = 1.0f;
    e.Y = -2.0f;
    e.Angle = 0.5f;
    e.Scaling = 2.0f;
    e.Aspect = 0.25f;
    e.Preamp = 4.0f;
    e.Format = 0x1234567;
    e.Trans.id = 17;
    e.Trans.order = 3;
    // A, B and P stand for the run of 16 coefficients: they fix its first two places, at 36 and
    // 44, and its last, at 156.
    e.Trans.A = 1.0;
    e.Trans.B = 2.0;
    e.Trans.P = -1.0;
    e.Trans.nr = 9;
    e.Trans.nm = 11;
    e.Trans.sig = 0.5;
    e.Trans.sx = 10.0;
    e.Trans.sy = 0.25;
    e.Select = 0x8005;
    e.Mismatch = 0xABCD;
    e.Number = -3;
    e.Frameindex = 0xDEADBEEF;
    e.Width = 6000;
    e.Height = 4000;
    e.Nsub = 5;
    e.N = 300;
    e.FWHM = 2.0;
    e.Ex = 0.5;
    e.phi = -1.0;
    e.Chi2 = 8.0;
    e.Drift = 0.125;
    return e;
}

// A run of bytes and its offset from the start of a stored entry.
struct Placed {
    int offset;
    std::vector<uint8_t> bytes;
};

const std::vector<Placed>& GoldenBytes()
{
    // Numbers are stored low byte first: the width 6000 is 0x1770 and appears as 70 17. The
    // doubles start at 36, which is no multiple of 8, so these offsets need not match those of a
    // compiler's struct. Being static, the table outlives the call and can be returned by
    // reference.
    static const std::vector<Placed> placed = {
        {0, {0x00, 0x00, 0x80, 0x3f}},   {4, {0x00, 0x00, 0x00, 0xc0}},
        {8, {0x00, 0x00, 0x00, 0x3f}},   {12, {0x00, 0x00, 0x00, 0x40}},
        {16, {0x00, 0x00, 0x80, 0x3e}},  {20, {0x00, 0x00, 0x80, 0x40}},
        {24, {0x67, 0x45, 0x23, 0x01}},  {28, {17, 0, 0, 0}},
        {32, {3, 0, 0, 0}},              {36, {0, 0, 0, 0, 0, 0, 0xf0, 0x3f}},
        {44, {0, 0, 0, 0, 0, 0, 0x00, 0x40}}, {156, {0, 0, 0, 0, 0, 0, 0xf0, 0xbf}},
        {164, {9, 0, 0, 0}},             {168, {11, 0, 0, 0}},
        {172, {0, 0, 0, 0, 0, 0, 0xe0, 0x3f}}, {180, {0, 0, 0, 0, 0, 0, 0x24, 0x40}},
        {188, {0, 0, 0, 0, 0, 0, 0xd0, 0x3f}}, {200, {0x05, 0x80}},
        {202, {0xcd, 0xab}},             {204, {0xfd, 0xff, 0xff, 0xff}},
        {208, {0xef, 0xbe, 0xad, 0xde}}, {212, {0x70, 0x17}},
        {214, {0xa0, 0x0f}},             {216, {5, 0, 0, 0}},
        {220, {0x2c, 0x01, 0, 0}},       {224, {0, 0, 0, 0, 0, 0, 0x00, 0x40}},
        {232, {0, 0, 0, 0, 0, 0, 0xe0, 0x3f}}, {240, {0, 0, 0, 0, 0, 0, 0xf0, 0xbf}},
        {248, {0, 0, 0, 0, 0, 0, 0x20, 0x40}}, {256, {0, 0, 0, 0, 0, 0, 0xc0, 0x3f}},
    };
    return placed;
}

std::vector<uint8_t> Encoded(const ImageListEntry& e)
{
    // The 0xEE filling makes a byte that Encode fails to write stand out against the expected 0.
    std::vector<uint8_t> bytes(ImageListEntry::kSize, 0xEE);
    e.Encode(bytes.data());
    return bytes;
}

}  // namespace

TEST(ImageListEntryLayout, GoldenEntryEncodesAndDecodesBitExact)
{
    // Starting from zeros also pins what the table does not list: the unset coefficients between
    // 52 and 155 and the reserved word at 196 must be written as 0.
    std::vector<uint8_t> expected(ImageListEntry::kSize, 0);
    for (const Placed& p : GoldenBytes())
        std::memcpy(expected.data() + p.offset, p.bytes.data(), p.bytes.size());
    std::vector<uint8_t> bytes = Encoded(GoldenEntry());
    EXPECT_EQ(bytes, expected);
    // Decode is checked by encoding its result again, which compares every stored byte without
    // naming the fields.
    EXPECT_EQ(Encoded(ImageListEntry::Decode(expected.data())), expected);
}

TEST(ImageListEntryLayout, DecodeKeepsEveryBitOfArbitraryBytes)
{
    // Reserved bytes and NaN patterns must survive a decode/encode pass, since
    // lists copy entries byte for byte.
    std::vector<uint8_t> bytes(ImageListEntry::kSize);
    uint32_t state = 12345;
    for (uint8_t& b : bytes) {
        // Unsigned arithmetic wraps without undefined behaviour, so the sequence is the same on
        // each run. The low bits of such a generator repeat quickly, hence the byte is taken from
        // bit 16 upward.
        state = state * 1103515245u + 12345u;
        b = static_cast<uint8_t>(state >> 16);
    }
    PutU32LE(bytes.data(), 0x7fc00001);  // a NaN with payload in X
    // Bytes are compared because a NaN is not equal even to itself, and a float comparison would
    // also miss a changed payload.
    EXPECT_EQ(Encoded(ImageListEntry::Decode(bytes.data())), bytes);
}

TEST(ImageListEntryLayout, DefaultEntryHasUnitFactorsAndNoTransform)
{
    std::vector<uint8_t> expected(ImageListEntry::kSize, 0);
    // The word 0x3f800000 is 1.0 as a float, and offsets 12, 16 and 20 are Scaling, Aspect and
    // Preamp.
    PutU32LE(expected.data() + 12, 0x3f800000);
    PutU32LE(expected.data() + 16, 0x3f800000);
    PutU32LE(expected.data() + 20, 0x3f800000);
    EXPECT_EQ(Encoded(GetDefaultEntry()), expected);
    EXPECT_TRUE(GetDefaultEntry().IsIdentity());
    // An entry can be an identity without being aligned: its factors are neutral, but its
    // transform still has order 0.
    EXPECT_FALSE(GetDefaultEntry().IsAligned());
}

namespace {

// stored lists the fields at their offsets in the old layout of storedSize bytes; the members
// after it are what Decode must give once the entry is converted.
struct UpgradeCase {
    const char* name;
    int storedSize;
    std::vector<Placed> stored;
    // Expected fields after the conversion.
    float x, y, angle, scaling, aspect, preamp;
    int32_t format;
    uint16_t select, mismatch;
    int32_t number;
    uint32_t frame;
    uint16_t width, height;
};

void PrintTo(const UpgradeCase& c, std::ostream* os) { *os << c.name; }

// The cast to unsigned before the shift keeps the bit pattern of negative values: -8 becomes f8
// ff.
std::vector<uint8_t> I16(int16_t v) { return {uint8_t(v), uint8_t(uint16_t(v) >> 8)}; }
std::vector<uint8_t> I32(int32_t v)
{
    std::vector<uint8_t> b(4);
    PutI32LE(b.data(), v);
    return b;
}
std::vector<uint8_t> F32(float f)
{
    uint32_t bits;
    // Copies the bits of the float; a plain conversion to an integer would store its rounded value
    // instead.
    std::memcpy(&bits, &f, 4);
    return I32(static_cast<int32_t>(bits));
}

// 1/128 degree of the old layouts in radians.
float OldDeg(int v) { return static_cast<float>(v * 2.0 / 256.0 * 0.017453292519943295); }

std::vector<UpgradeCase> UpgradeCases()
{
    // Sizes 14 and 18 hold shifts in 1/8 pixel, so -8 becomes -8 x 32 = -256. Size 28 already uses
    // 1/256 pixel, and size 32 adds a fixed-point scale in which 1 << 24 is 1.0, so 1 << 25 gives
    // 2. Sizes 36 and 44 hold floats with the angle in radians. Factors a layout lacks become 1
    // and other fields it lacks become 0.
    return {
        {"Size14", 14, {{0, I16(-8)}, {2, I16(16)}, {4, I16(128)}, {6, I16(1)}, {8, I16(512)}, {10, I32(7)}},
         -256.0f, 512.0f, OldDeg(128), 1.0f, 1.0f, 1.0f, 0, 1, 512, 7, 0, 0, 0},
        {"Size18", 18,
         {{0, I16(3)}, {2, I16(-1)}, {4, I16(-64)}, {6, I16(5)}, {8, I16(100)}, {10, I32(2)}, {14, I32(9)}},
         96.0f, -32.0f, OldDeg(-64), 1.0f, 1.0f, 1.0f, 0, 5, 100, 2, 9, 0, 0},
        {"Size28", 28,
         {{0, I32(300)}, {4, I32(-5)}, {8, I32(256)}, {12, I16(1)}, {14, I16(7)}, {16, I32(4)}, {20, I32(2)},
          {24, I16(640)}, {26, I16(480)}},
         300.0f, -5.0f, OldDeg(256), 1.0f, 1.0f, 1.0f, 0, 1, 7, 4, 2, 640, 480},
        {"Size32", 32,
         {{0, I32(-300)}, {4, I32(5)}, {8, I32(0)}, {12, I32(1 << 25)}, {16, I16(4)}, {18, I16(8)},
          {20, I32(6)}, {24, I32(1)}, {28, I16(100)}, {30, I16(200)}},
         -300.0f, 5.0f, 0.0f, 2.0f, 1.0f, 1.0f, 0, 4, 8, 6, 1, 100, 200},
        {"Size36", 36,
         {{0, F32(1.5f)}, {4, F32(2.5f)}, {8, F32(0.1f)}, {12, F32(0.5f)}, {16, F32(1.25f)}, {20, I16(1)},
          {22, I16(9)}, {24, I32(3)}, {28, I32(4)}, {32, I16(10)}, {34, I16(20)}},
         1.5f, 2.5f, 0.1f, 0.5f, 1.25f, 1.0f, 0, 1, 9, 3, 4, 10, 20},
        {"Size44", 44,
         {{0, F32(-1.5f)}, {4, F32(2.5f)}, {8, F32(-0.1f)}, {12, F32(1.5f)}, {16, F32(1.0f)},
          {20, F32(3.0f)}, {24, I32(0x13)}, {28, I16(1)}, {30, I16(9)}, {32, I32(3)}, {36, I32(4)},
          {40, I16(10)}, {42, I16(20)}},
         -1.5f, 2.5f, -0.1f, 1.5f, 1.0f, 3.0f, 0x13, 1, 9, 3, 4, 10, 20},
    };
}

class ImageListEntryUpgrade : public testing::TestWithParam<UpgradeCase> {};

}  // namespace

TEST_P(ImageListEntryUpgrade, OldStoredSizeGivesTheFields)
{
    const UpgradeCase& c = GetParam();
    // The conversion works in place and grows the entry, so the buffer has the full current size
    // although the old bytes fill only its front.
    std::vector<uint8_t> buffer(ImageListEntry::kSize, 0);
    for (const Placed& p : c.stored)
        std::memcpy(buffer.data() + p.offset, p.bytes.data(), p.bytes.size());
    // Whatever the reader left behind the stored bytes must not leak in.
    std::memset(buffer.data() + c.storedSize, 0x5A, buffer.size() - c.storedSize);
    // The second argument is the number of bytes the old layout falls short of the current one,
    // not its size: for 14 stored bytes it is 264 - 14 = 250.
    ASSERT_TRUE(ImageListEntry::UpgradeLayout(buffer.data(), ImageListEntry::kSize - c.storedSize));
    ImageListEntry e = ImageListEntry::Decode(buffer.data());
    EXPECT_EQ(e.X, c.x);
    EXPECT_EQ(e.Y, c.y);
    EXPECT_EQ(e.Angle, c.angle);
    EXPECT_EQ(e.Scaling, c.scaling);
    EXPECT_EQ(e.Aspect, c.aspect);
    EXPECT_EQ(e.Preamp, c.preamp);
    EXPECT_EQ(e.Format, c.format);
    EXPECT_EQ(e.Select, c.select);
    EXPECT_EQ(e.Mismatch, c.mismatch);
    EXPECT_EQ(e.Number, c.number);
    EXPECT_EQ(e.Frameindex, c.frame);
    EXPECT_EQ(e.Width, c.width);
    EXPECT_EQ(e.Height, c.height);
    // None of the old layouts in the table has these fields, so they must be 0 and not the 0x5A
    // filling.
    EXPECT_EQ(e.N, 0);
    EXPECT_EQ(e.FWHM, 0.0);
    EXPECT_EQ(e.Drift, 0.0);
    EXPECT_EQ(e.Reserved, 0u);
    // The similarity transform is rebuilt as order 1.
    EXPECT_EQ(e.Trans.order, 1);
    EXPECT_EQ(e.Trans.nr, 2);
    // The transform counts in pixels and the entry in 1/256 pixel, so an X of -256 gives A = -1.
    // The rotation terms are divided by the scale: angle 0 with scale 2 gives K = 0.5 and J = 0.
    EXPECT_DOUBLE_EQ(e.Trans.A, c.x / 256.0);
    EXPECT_DOUBLE_EQ(e.Trans.I, c.y / 256.0);
    EXPECT_DOUBLE_EQ(e.Trans.J, std::sin(double(c.angle)) / c.scaling);
    EXPECT_DOUBLE_EQ(e.Trans.K, std::cos(double(c.angle)) / c.scaling);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ImageListEntryUpgrade, testing::ValuesIn(UpgradeCases()),
                         NamedCaseName());

TEST(ImageListEntryUpgradeLayout, Size260MovesTheTailAndTheOldYCoefficients)
{
    // Orders 0 and 1 take the path that moves coefficients, while order 3 must keep them where
    // they are.
    for (int order : {0, 1, 3}) {
        ImageListEntry e = GoldenEntry();
        e.Trans.order = order;
        e.Trans.D = 0.5;
        e.Trans.E = 1.5;
        e.Trans.F = -2.5;
        e.Trans.I = 7.0;
        std::vector<uint8_t> full = Encoded(e);
        // The old layout lacks the reserved word at 196.
        std::vector<uint8_t> buffer(full.begin(), full.begin() + 196);
        // Leaving out bytes 196 to 199 gives the 260 old bytes. The last four are then filled with
        // 0x77, which must not show up in the result.
        buffer.insert(buffer.end(), full.begin() + 200, full.end());
        buffer.resize(ImageListEntry::kSize, 0x77);
        ASSERT_TRUE(ImageListEntry::UpgradeLayout(buffer.data(), 4));
        ImageListEntry u = ImageListEntry::Decode(buffer.data());
        ImageListEntry expected = e;
        // Up to order 1 the old layout keeps the y coefficients in D, E and F. They move to I, J
        // and K, replacing the 7 in I, and their old places are cleared. At order 3 the same
        // places hold genuine higher terms.
        if (order <= 1) {
            expected.Trans.I = 0.5;
            expected.Trans.J = 1.5;
            expected.Trans.K = -2.5;
            expected.Trans.D = expected.Trans.E = expected.Trans.F = 0.0;
        }
        EXPECT_EQ(Encoded(u), Encoded(expected)) << "order " << order;
    }
}

TEST(ImageListEntryUpgradeLayout, UnknownCountLeavesTheBufferAlone)
{
    std::vector<uint8_t> buffer(ImageListEntry::kSize, 0x33);
    // These counts match no known layout; 264 would mean that nothing was stored at all. The call
    // must refuse before it writes, as the unchanged filling shows afterwards.
    for (int missing : {1, 8, 100, 244, 264})
        EXPECT_FALSE(ImageListEntry::UpgradeLayout(buffer.data(), missing)) << missing;
    EXPECT_EQ(buffer, std::vector<uint8_t>(ImageListEntry::kSize, 0x33));
}

TEST(ImageListEntryFields, ScaleAndRotationSnapAndIdentityNeedsExactValues)
{
    ImageListEntry e;
    e.SetScale(1.00000005);
    EXPECT_EQ(e.Scaling, 1.0f);
    // A float can hold 1e-13, so the angle becomes exactly 0 only by snapping. IsIdentity compares
    // exactly and relies on that.
    e.SetRotation(1e-13);
    EXPECT_EQ(e.Angle, 0.0f);
    EXPECT_TRUE(e.IsIdentity());
    e.SetScale(1.001);
    EXPECT_FALSE(e.IsIdentity());
    e.SetScale(1.0);
    // A NaN shift must not pass for no shift at all.
    e.X = std::nanf("");
    EXPECT_FALSE(e.IsIdentity());
    // Values very close to 1 or 0 snap onto them, and values outside -1 to 1 are clamped, so -1.5
    // gives -1. Anything well between, such as 0.3, passes unchanged.
    EXPECT_EQ(SnapToUnit(1.00000001), 1.0);
    EXPECT_EQ(SnapToUnit(-1.5), -1.0);
    EXPECT_EQ(SnapToUnit(5e-8), 0.0);
    EXPECT_EQ(SnapToUnit(0.3), 0.3);
}

}  // namespace ORV_UNITY_ID
