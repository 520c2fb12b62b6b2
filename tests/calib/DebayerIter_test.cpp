/*
 * Checks the row-by-row Bayer interpolation of DebayerIter against a plain per-pixel reference,
 * against DemosaicBilinear and against hand-computed values. A Mosaic supplies the samples,
 * Prepared sets phase and source kind, and RunFull drives a whole pass; RefRows and RefPixel
 * compute the same pixels directly from the samples. A pass has a fixed order: Begin or
 * BeginSection makes the first row ready, one of the writers puts it out, and NextRow moves on
 * until it returns false. Further tests cover balance, gain, sections, dark correction, the mode
 * word and the coverage counts.
 */
#include "calib/DebayerIter.h"

#include "base/Arry.h"
#include "calib/CorrIter.h"
#include "image/BayerPhase.h"
#include "image/ImageFileIter.h"
#include "image/Demosaic.h"
#include "image/dRGB16Pixel.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

using Px = std::array<int32_t, 3>;

// A mosaic as samples s[y][x], and as an array of grey packed pixels.
struct Mosaic {
    int w, h;
    // Holds w * h samples row by row, so (x, y) lies at y * w + x; At does no range check.
    std::vector<int32_t> s;
    int32_t At(int x, int y) const { return s[size_t(y) * w + x]; }

    Arry ToArray() const
    {
        Arry a;
        const int32_t ext[2] = {w, h};
        a.InitN(ArryElemType::Double, 2, ext);
        Arr2DIter it;
        it.Init(&a);
        for (int x = 0; x < w; ++x)
            for (int yy = 0; yy < h; ++yy) {
                const uint16_t v = uint16_t(At(x, yy));
                // Each double element carries a packed four-word pixel, not a number. All three
                // colours get the sample, so the result does not depend on which one the
                // interpolation reads.
                dRGB16Pixel(v, v, v).StoreTo(reinterpret_cast<double*>(it.SetPos(x, yy)));
            }
        return a;
    }
};

Mosaic RandomMosaic(int w, int h, uint32_t seed, int step = 1)
{
    std::mt19937 rng(seed);
    Mosaic m{w, h, std::vector<int32_t>(size_t(w) * h)};
    // A step of 2 yields even samples from 0 to 65534. The fixed seed repeats the same mosaic in
    // each run, so a failure can be reproduced.
    for (auto& v : m.s)
        v = int32_t(rng() % (65536 / step)) * step;
    return m;
}

// The rows as the streaming interpolation sees them: pads take the sample
// two columns in, the rows above the first and below the last are the row
// two away with the greens next to the edge row's own colour replaced by
// the mean of the edge row's neighbours.
struct RefRows {
    // Held by reference: the mosaic must outlive the RefRows.
    const Mosaic& m;
    int cp, rp;
    // Also valid for the pads: -1 & 1 is 1, so column -1 has the parity of column 1.
    bool Green(int x, int y) const { return ((cp + x + ((y + rp) & 1)) & 1) == 0; }
    int32_t Row(int x, int y) const
    {
        // Mirroring by two columns keeps the colour of the cell: for w = 17, column -1 reads
        // column 1 and column 17 reads column 15. A width of 1 leaves just column 0.
        if (x < 0)
            x = m.w > 1 ? 1 : 0;
        if (x >= m.w)
            x = m.w >= 2 ? m.w - 2 : 0;
        return m.At(x, y);
    }
    int32_t Edge(int x, int edge, int twoAway) const
    {
        // Where the edge row has red or blue, the row outside it has green, and the nearest greens
        // are the left and right neighbours in the edge row. In the pad columns only one of these
        // lies inside the frame, so it is taken alone.
        if (!Green(x, edge)) {
            if (x < 0)
                return Row(0, edge);
            if (x >= m.w)
                return Row(m.w - 1, edge);
            return (Row(x - 1, edge) + Row(x + 1, edge)) >> 1;
        }
        // A single-row frame has no row two away, so these cells count as 0.
        return twoAway >= 0 && twoAway < m.h ? Row(x, twoAway) : 0;
    }
    int32_t S(int x, int y) const
    {
        if (y < 0)
            return Edge(x, 0, 1);
        if (y >= m.h)
            return m.h == 1 ? 0 : Edge(x, m.h - 1, m.h - 2); // one row: a next row of zeros
        return Row(x, y);
    }
};

Px RefPixel(const RefRows& r, int x, int y)
{
    const int par = (y + r.rp) & 1;
    int32_t own, g, opp;
    if (r.Green(x, y)) {
        g = r.S(x, y);
        own = (r.S(x - 1, y) + r.S(x + 1, y)) >> 1;
        opp = (r.S(x, y - 1) + r.S(x, y + 1)) >> 1;
    } else {
        own = r.S(x, y);
        // The two pair means are rounded down separately before they are averaged. Adding all four
        // and shifting by 2 can give one more: pairs 0, 1 and 3, 0 give (0 + 1) >> 1 = 0, but 4 >>
        // 2 = 1.
        g = (((r.S(x - 1, y) + r.S(x + 1, y)) >> 1) + ((r.S(x, y - 1) + r.S(x, y + 1)) >> 1)) >> 1;
        opp = (r.S(x - 1, y - 1) + r.S(x + 1, y - 1) + r.S(x - 1, y + 1) + r.S(x + 1, y + 1)) >> 2;
    }
    // Row parity decides which colour shares the row with green: red for parity 1, blue for parity
    // 0. The vertical or diagonal neighbours supply the other one.
    return par ? Px{own, g, opp} : Px{opp, g, own};
}

std::vector<Px> RunFull(DebayerIter& it, const Arry& a, CorrIter* corr = nullptr)
{
    Arr2DIter src;
    src.Init(&a);
    const int w = int(src.Lane(0).count), h = int(src.Lane(1).count);
    Arry out;
    const int32_t ext[2] = {w, h};
    out.InitN(ArryElemType::Double, 2, ext);
    Arr2DIter dst;
    dst.Init(&out);
    it.Begin(src, corr);
    int row = 0;
    // Begin has already prepared row 0, so writing comes before NextRow. The output cursor is set
    // afresh for each row, and the row count is checked against the height to catch a pass that
    // stops early or runs on.
    do {
        dst.SetLanePos(1, uint32_t(row));
        dst.SetLanePos(0, 0);
        it.WriteRow(dst);
        ++row;
    } while (it.NextRow(src, corr));
    EXPECT_EQ(row, h);
    std::vector<Px> px;
    for (int yy = 0; yy < h; ++yy)
        for (int x = 0; x < w; ++x) {
            const dRGB16Pixel p = dRGB16Pixel::FromElement(reinterpret_cast<double*>(dst.SetPos(x, yy)));
            px.push_back({p.Red(), p.Green(), p.Blue()});
        }
    return px;
}

DebayerIter& Prepared(DebayerIter& it, int cp, int rp)
{
    it.colPhase = uint8_t(cp);
    it.rowPhase = uint8_t(rp);
    // Replaces the whole flag word, so other flags must be set after this call.
    it.flags = DebayerIter::kSourceWord16;
    return it;
}

TEST(DebayerIter, EqualsReferenceOfEveryPhaseAndSize)
{
    // Besides odd and even sizes, width 2 makes both pads fall on real columns right at the other
    // edge, and height 1 has neither a row above nor one below.
    for (const auto& s : {std::pair{17, 11}, std::pair{16, 10}, std::pair{2, 3}, std::pair{9, 1}})
        for (int phase = 0; phase < 4; ++phase) {
            const Mosaic m = RandomMosaic(s.first, s.second, uint32_t(phase * 100 + s.first));
            DebayerIter it;
            Prepared(it, phase & 1, phase >> 1);
            const auto got = RunFull(it, m.ToArray());
            const RefRows r{m, phase & 1, phase >> 1};
            for (int y = 0; y < m.h; ++y)
                for (int x = 0; x < m.w; ++x)
                    ASSERT_EQ(got[size_t(y) * m.w + x], RefPixel(r, x, y))
                        << s.first << "x" << s.second << " phase " << phase << " at " << x << "," << y;
        }
}

// With even samples the halves of bilinear sums are exact, so the interior
// equals DemosaicBilinear; odd neighbour sums differ by the rounding.
TEST(DebayerIter, DiffersFromBilinearOnlyWhereFormulasDo)
{
    const Mosaic m = RandomMosaic(20, 14, 5, 2);
    DebayerIter it;
    Prepared(it, 0, 0);
    // Must run on its own array, because DemosaicBilinear overwrites the one it is given.
    const auto got = RunFull(it, m.ToArray());
    Arry a = m.ToArray();
    Arr2DIter f;
    f.Init(&a);
    DemosaicBilinear(BayerPhase{0, 0}, f);
    // The outermost rows and columns are left out: their values depend on how the frame is
    // continued beyond its edge.
    for (int y = 1; y < m.h - 1; ++y)
        for (int x = 1; x < m.w - 1; ++x) {
            const dRGB16Pixel p = dRGB16Pixel::FromElement(reinterpret_cast<double*>(f.SetPos(x, y)));
            ASSERT_EQ(got[size_t(y) * m.w + x], (Px{p.Red(), p.Green(), p.Blue()})) << x << "," << y;
        }

    // Green at a red pixel between 1, 0 and 3, 0: (0 + 1) >> 1 = 0 here,
    // 4 / 4 = 1 in bilinear. Phase (0, 0): (1, 3) is red.
    Mosaic s{5, 5, std::vector<int32_t>(25, 0)};
    ASSERT_EQ(BayerPhase({0, 0}).ColourAt(2, 3), 0);
    s.s[3 * 5 + 1] = 1;
    s.s[2 * 5 + 2] = 3;
    DebayerIter it2;
    Prepared(it2, 0, 0);
    EXPECT_EQ(RunFull(it2, s.ToArray())[3 * 5 + 2][1], 0);
    Arry b = s.ToArray();
    Arr2DIter g;
    g.Init(&b);
    DemosaicBilinear(BayerPhase{0, 0}, g);
    EXPECT_EQ(dRGB16Pixel::FromElement(reinterpret_cast<double*>(g.SetPos(2, 3))).Green(), 1);
}

TEST(DebayerIter, UniformMosaicStaysUniformAtEdges)
{
    // Means of equal samples return the same value, so a zero pad slipping in would show at once:
    // (0 + 12345) >> 1 = 6172.
    Mosaic m{7, 5, std::vector<int32_t>(35, 12345)};
    DebayerIter it;
    Prepared(it, 1, 0);
    for (const Px& p : RunFull(it, m.ToArray()))
        ASSERT_EQ(p, (Px{12345, 12345, 12345}));
}

TEST(DebayerIter, BalanceInFixedPoint)
{
    DebayerIter it;
    Prepared(it, 0, 0);
    // Factors are stored in 1/65536 and cut off: 0.8 x 65536 = 52428.8 becomes 52428. The product
    // is cut off too: 40000 x 52428 / 65536 = 31999.5 gives 31999. Blue has no factor and stays
    // 40000.
    EXPECT_TRUE(it.SetBalanceFactors(0.8, 0.7));
    EXPECT_EQ(it.redFactor, 52428);
    EXPECT_EQ(it.greenFactor, 45875);
    Mosaic m{6, 4, std::vector<int32_t>(24, 40000)};
    for (const Px& p : RunFull(it, m.ToArray()))
        ASSERT_EQ(p, (Px{31999, 27999, 40000}));

    // 65535 everywhere: every writer gives R 52427.
    Mosaic full{4, 3, std::vector<int32_t>(12, 65535)};
    const Arry a = full.ToArray();
    for (int writer = 0; writer < 4; ++writer) {
        Arr2DIter src;
        src.Init(&a);
        Arry out;
        const int32_t ext[2] = {4, 3};
        out.InitN(ArryElemType::Double, 2, ext);
        Arr2DIter dst;
        dst.Init(&out);
        it.Begin(src, nullptr);
        int32_t cells[4 * 4] = {};
        Arr2DIter cellCursor;
        // WriteRowInt puts out four int32 values per pixel, hence 16 bytes from pixel to pixel and
        // 64 per row of four.
        cellCursor.InitRaw(cells, 4, 1, 16, 64);
        switch (writer) {
        case 0: it.WriteRow(dst); break;
        case 1: it.WriteRowClamped(dst); break;
        case 2: it.WriteRowSigned(dst); break;
        default: it.WriteRowInt(cellCursor); break;
        }
        const int32_t red = writer == 3 ? cells[0]
                                        : dRGB16Pixel::FromElement(reinterpret_cast<double*>(dst.SetPos(0, 0))).Red();
        EXPECT_EQ(red, 52427) << writer;
    }
    // Factors of 1 are reported as no balance and stored as 0, not as 65536.
    EXPECT_FALSE(it.SetBalanceFactors(1.0, 1.0));
    EXPECT_EQ(it.redFactor, 0);
}

// A section pass gives the full pass's values where they overlap.
TEST(DebayerIter, SectionEqualsFullPassOnOverlap)
{
    const Mosaic m = RandomMosaic(23, 15, 8);
    const Arry a = m.ToArray();
    for (const int8_t size : {int8_t(1), int8_t(-1), int8_t(0)}) {
        DebayerIter full;
        Prepared(full, 1, 1);
        full.sizeMode = size;
        const auto want = RunFull(full, a);
        struct Sec {
            int y0, x0, w;
        };
        // The sections cover the interior, the full width, a start one cell in, the bottom right
        // corner and the left edge. The phase stays that of the whole frame, and border pixels of
        // a section must use the real neighbours outside it: a start at column 7 needs column 6.
        for (const Sec s : {Sec{5, 7, 10}, Sec{0, 0, 23}, Sec{1, 1, 5}, Sec{14, 20, 3}, Sec{3, 0, 4}}) {
            DebayerIter it;
            Prepared(it, 1, 1);
            it.sizeMode = size;
            Arr2DIter src;
            src.Init(&a);
            it.BeginSection(src, nullptr, s.y0, s.x0, s.w);
            int y = s.y0;
            do {
                // Cleared for each row, so values left from the previous row cannot pass; 32
                // pixels hold the widest section of 23.
                int32_t cells[4 * 32] = {};
                Arr2DIter c;
                c.InitRaw(cells, uint32_t(s.w), 1, 16, 16 * 32);
                it.WriteRowInt(c);
                for (int i = 0; i < s.w; ++i) {
                    const Px& p = want[size_t(y) * m.w + s.x0 + i];
                    ASSERT_EQ((Px{cells[4 * i], cells[4 * i + 1], cells[4 * i + 2]}), p)
                        << int(size) << " section " << s.y0 << "," << s.x0 << " at " << s.x0 + i << "," << y;
                }
                ++y;
            } while (it.NextRow(src, nullptr));
            EXPECT_EQ(y, m.h);
        }
    }
}

TEST(DebayerIter, CorrectionWhileReading)
{
    Mosaic m{4, 2, std::vector<int32_t>(8, 100)};
    const Arry a = m.ToArray();
    Arry dark;
    {
        // Row 0 gives 100 - 105 = -5, stored as 0xFFFB in 16 bits. Row 1 is a saturated dark.
        Mosaic d{4, 2, {105, 105, 105, 105, 65535, 65535, 65535, 65535}};
        dark = d.ToArray();
    }
    CorrIter corr;
    corr.SetFrame(0, &dark, nullptr);
    corr.SetMode(1);
    corr.allowNegative = true;
    DebayerIter it;
    Prepared(it, 0, 0);
    it.sizeMode = 0; // own colour only
    Arr2DIter src;
    src.Init(&a);
    Arry out;
    const int32_t ext[2] = {4, 2};
    out.InitN(ArryElemType::Double, 2, ext);
    Arr2DIter dst;
    dst.Init(&out);
    it.Begin(src, &corr);
    EXPECT_TRUE(it.GetMode() & 0x1000);
    it.WriteRowSigned(dst);
    // Phase (0, 0), row 0 has parity 0: (1, 0) is blue.
    const dRGB16Pixel blue = dRGB16Pixel::FromElement(reinterpret_cast<double*>(dst.SetPos(1, 0)));
    EXPECT_EQ(blue.Blue(), 0xFFFB);
    // The fourth word marks which colour is negative: compared with the unmarked 0xBF8D below,
    // blue adds 0x40 and red 0x10.
    EXPECT_EQ(blue.Fourth(), 0xBFCD);
    ASSERT_TRUE(it.NextRow(src, &corr));
    dst.SetLanePos(1, 1);
    dst.SetLanePos(0, 0);
    it.WriteRowSigned(dst);
    // A saturated dark marks a bad pixel: 0. (0, 1) is red.
    EXPECT_EQ(dRGB16Pixel::FromElement(reinterpret_cast<double*>(dst.SetPos(0, 1))).Bits(),
              dRGB16Pixel(0, 0, 0).Bits());

    // Red -5 carries the red mark; clamped and unsigned forms give 0.
    Mosaic r{2, 1, {100, 100}};
    Mosaic rd{2, 1, {105, 0}};
    const Arry ra = r.ToArray();
    Arry rdark = rd.ToArray();
    CorrIter c2;
    c2.SetFrame(0, &rdark, nullptr);
    c2.SetMode(1);
    c2.allowNegative = true;
    DebayerIter red;
    Prepared(red, 0, 1); // (0, 0) red
    red.sizeMode = 0;
    for (int writer = 0; writer < 3; ++writer) {
        // Case 0 writes the negative value with its mark, case 1 clamps it in the writer, and case
        // 2 does not admit negative values in the correction at all.
        c2.allowNegative = writer < 2;
        Arr2DIter s2;
        s2.Init(&ra);
        red.Begin(s2, &c2);
        Arr2DIter d2;
        d2.Init(&out);
        if (writer == 0)
            red.WriteRowSigned(d2);
        else
            red.WriteRowClamped(d2);
        const dRGB16Pixel p = dRGB16Pixel::FromElement(reinterpret_cast<double*>(d2.SetPos(0, 0)));
        EXPECT_EQ(p.Red(), writer == 0 ? 0xFFFB : 0) << writer;
        EXPECT_EQ(p.Fourth(), writer == 0 ? 0xBF9D : 0xBF8D) << writer;
    }
}

TEST(DebayerIter, GainScalesSamples)
{
    Mosaic m{4, 4, std::vector<int32_t>(16, 1000)};
    DebayerIter it;
    Prepared(it, 0, 0);
    // 512 doubles the samples, which fits a gain counted in 1/256.
    it.gain = 512;
    for (const Px& p : RunFull(it, m.ToArray()))
        ASSERT_EQ(p, (Px{2000, 2000, 2000}));
}

TEST(DebayerIter, ModeWordRoundTrip)
{
    DebayerIter a, b;
    a.flags = 0x15;
    a.colPhase = 1;
    a.rowPhase = 0;
    a.sizeMode = -1;
    b.SetMode(a.GetMode());
    EXPECT_EQ(b.GetMode(), a.GetMode());
    EXPECT_EQ(b.sizeMode, -1);
    // Flags 0x15 fill the low byte, the column phase adds 0x100, and size mode -1 appears as 0xFF
    // in the third byte; SetMode must extend its sign to get -1 back.
    EXPECT_EQ(a.GetMode(), 0x00FF0115u);
    // The argument works inversely: false sets kPassThrough and true clears it.
    b.SetPassThrough(false);
    EXPECT_TRUE(b.flags & DebayerIter::kPassThrough);
    b.SetPassThrough(true);
    EXPECT_FALSE(b.flags & DebayerIter::kPassThrough);

    // 16-bit file samples are read as words, 8-bit ones from the third byte.
    ImageFileIter file;
    file.is16Bit = 1;
    b.SetFileSource(file);
    EXPECT_EQ(b.flags & DebayerIter::kSourceKindMask, DebayerIter::kSourceWord16);
    file.is16Bit = 0;
    b.SetFileSource(file);
    EXPECT_EQ(b.flags & DebayerIter::kSourceKindMask, DebayerIter::kSourceByte3);
    EXPECT_EQ(b.flags & ~DebayerIter::kSourceKindMask, 0x14);
}

TEST(DebayerIter, CoverageAndNormFactors)
{
    DebayerIter it;
    it.colPhase = 0;
    it.rowPhase = 0;
    it.sizeMode = 0;
    double v[4][3] = {};
    // Without counted coverage the result is -1 and the factors follow from the pattern: red and
    // blue fill one cell in four, green two, so 4, 2, 4 times the scale of 2.0.
    EXPECT_EQ(it.NormFactors(v, 2.0), -1);
    EXPECT_EQ(v[0][0], 8.0);
    EXPECT_EQ(v[0][1], 4.0);
    EXPECT_EQ(v[0][2], 8.0);
    for (int k = 0; k < 5; ++k) {
        it.AddCoverage(0, 0);
        it.AddCoverage(1, 0);
        it.AddCoverage(0, 1);
        it.AddCoverage(1, 1);
    }
    // A start value outside the expected result shows whether the call wrote anything.
    int evenness = -7;
    EXPECT_EQ(it.CoverageEvenness(&evenness), 1);
    EXPECT_EQ(evenness, 100);
    EXPECT_EQ(it.NormFactors(v, 1.0), 1);
    for (int k = 0; k < 4; ++k) {
        EXPECT_DOUBLE_EQ(v[k][0], 4.0);
        EXPECT_DOUBLE_EQ(v[k][1], 2.0);
        EXPECT_DOUBLE_EQ(v[k][2], 4.0);
    }
    double bal[3];
    EXPECT_FALSE(it.BalanceVector(bal, 1.0));
    Arr2DIter c;
    int32_t cells[64];
    c.InitRaw(cells, 8, 8, 4, 32);
    c.SetLanePos(0, 5);
    c.SetLanePos(1, 6);
    // The position is divided by the block size, then the parities give x + 2 * y: (5, 6) gives 1
    // for size 1, while size 2 leads to (2, 3) and so to 2.
    EXPECT_EQ(BayerCell(c, 1), 1);
    EXPECT_EQ(BayerCell(c, 2), 2 + 1 * 0 + 0); // (2, 3): x even, y odd
    EXPECT_EQ(BayerCell(c, 3), 1 * 1 + 2 * 0); // (1, 2)
}

} // namespace

}  // namespace ORV_UNITY_ID
