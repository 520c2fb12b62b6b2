/*
 * Runs ImageFileIter::DecodeRaw on small synthetic sensor frames and compares the result with
 * values worked out independently. A test fills a RawFrame, sets flags, decode choice, crop map,
 * dark or text target on the ImageFileIter, and only then calls DecodeRaw with the black and white
 * levels. Raw samples are addressed from the top file row, decoded pixels from the bottom one, so
 * array row 0 is the last kept file row. With black 0 and white 65535 the scale is 1, which lets
 * many tests compare samples directly. MaxFilterSum, which drops the brightest samples, is also
 * tested alone.
 */
#include "image/ImageFileIter.h"

#include "DemosaicReference.h"
#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "image/BadPixelMap.h"
#include "image/ImageDataFormat.h"
#include "image/MaxFilterSum.h"
#include "image/RawDark.h"
#include "image/RawFrameIter.h"
#include "image/dRGB16Pixel.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

// A raw frame in file row order and the cursor over it.
struct RawFrame {
    int w, h;
    std::vector<uint16_t> s;
    RAWRawIter it;

    RawFrame(int width, int height, int pattern, uint16_t fill = 0)
        : w(width), h(height), s(size_t(width) * height, fill)
    {
        // The cursor works on the storage of s, so s must not be resized afterwards, and a copied
        // RawFrame would still refer to the samples of the first one.
        it.Init(s.data(), w, h, w, pattern);
    }
    // y counts from the top file row, unlike the y of PixelAt.
    uint16_t& At(int x, int y) { return s[size_t(y) * w + x]; }
};

// Reads the decoded array, where y counts from the bottom row. It needs an array target, so the
// bitmap test reads its bytes through Ptr instead.
dRGB16Pixel PixelAt(ImageFileIter& f, int x, int y)
{
    Arr2DIter a;
    a.Init(f.GetArray());
    return dRGB16Pixel::FromElement(reinterpret_cast<const double*>(a.SetPos(x, y)));
}

struct LevelCase {
    const char* name;
    uint16_t rawFlags;
    double blackOffset;
    double whiteScale;
    int32_t black, white;
    uint16_t sample;
    int32_t wantBlack; // rawBlack of every colour
    int32_t wantTop;   // the level that becomes 65535
};

void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.name; }

class RawLevels : public ::testing::TestWithParam<LevelCase> {};

// Each sample v becomes (v - black) x 65535 / (top - black), clamped; the
// per-colour factors hold that scale with no white balance in it.
TEST_P(RawLevels, ScaleFromBlackToWhite)
{
    const LevelCase& c = GetParam();
    // All samples are equal and the decode choice stays 0, which keeps the mosaic. Each output
    // pixel then repeats its own sample in the colour words, so any position and any colour gives
    // the same answer.
    RawFrame raw(6, 4, 0, c.sample);
    ImageFileIter f;
    f.raw.rawFlags = c.rawFlags;
    f.raw.blackOffset = c.blackOffset;
    f.raw.whiteScale = c.whiteScale;
    ASSERT_TRUE(f.DecodeRaw(raw.it, c.black, c.white, true));
    // Plain spans 4000 levels, so sample 2100 becomes 2000 x 65535 / 4000 = 32767 after
    // truncation. The same float steps as in the expected factors are used because the comparison
    // is exact.
    const float scale = 65535.0f / float(c.wantTop - c.wantBlack);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(f.rawBlack[k], float(c.wantBlack));
        EXPECT_EQ(f.wbMul[k], scale);
    }
    const float v = (float(c.sample) - float(c.wantBlack)) * scale;
    // Clamped while still a float, then truncated rather than rounded.
    const int32_t want = v <= 0 ? 0 : (v >= 65535 ? 65535 : int32_t(v));
    const dRGB16Pixel p = PixelAt(f, 2, 1);
    EXPECT_EQ(p.Red(), want);
    EXPECT_EQ(p.Green(), want);
    EXPECT_EQ(p.Fourth(), dRGB16Pixel::kTag);
    EXPECT_EQ(f.formatCode, kFormatDecodedRaw);
}

// WhiteScaleTwo halves the span: 100 + 4000 / 2 = 2100. NoAutoSaturation ignores white and spans
// 0xFFFF levels from black, so the scale is 1 and the sample becomes 16. WhiteAtBlack has no span
// at all; one level is used instead, which avoids a division by zero.
const LevelCase kLevels[] = {
    {"Plain", 0, 0, 1, 100, 4100, 2100, 100, 4100},
    {"BelowBlackIsZero", 0, 0, 1, 100, 4100, 50, 100, 4100},
    {"AboveWhiteIsFull", 0, 0, 1, 100, 4100, 5000, 100, 4100},
    {"WhiteScaleTwo", 0, 0, 2, 100, 4100, 1100, 100, 2100},
    {"NoAutoSaturation", kRawNoAutoSaturation, 0, 1, 256, 4100, 256 + 0x10, 256, 256 + 0xFFFF},
    {"NeverCorrectBlack", 0x20, 0, 1, 100, 4100, 2100, 0, 4100},
    {"BlackOffset", 0, 50, 1, 100, 4100, 2100, 150, 4100},
    {"NegativeOffsetStopsAtZero", 0, -500, 1, 100, 4100, 2100, 0, 4100},
    {"WhiteAtBlackScalesFromOne", 0, 0, 1, 100, 100, 101, 100, 101},
};

INSTANTIATE_TEST_SUITE_P(All, RawLevels, ::testing::ValuesIn(kLevels),
                         NamedCaseName());

// A dark source with one level everywhere that records each AdjustToBlack call, so a test can tell
// whether the dark was used and with which black.
class FakeDark : public RawDarkSource {
public:
    FakeDark(int w, int h, uint16_t value)
    {
        Grid g(w, h);
        // Only red carries the level. The subtraction tests therefore also show that the dark
        // value is taken from the red word.
        for (auto& p : g.px)
            p = {value, 0, 0};
        GridToArray(g, image);
    }
    const Arry* RawDarkImage() const override { return &image; }
    void AdjustToBlack(int32_t black) override { adjusted.push_back(black); }

    Arry image;
    std::vector<int32_t> adjusted;
};

TEST(RawDecode, RawDarkOfTheFrameSizeIsSubtracted)
{
    // Mode 0 subtracts the dark alone, and 0x40 subtracts black as well. With dark 100 and black
    // 100 the sample 1100 ends as 1000 or 900.
    for (const uint16_t mode : {uint16_t(0), uint16_t(0x40)}) {
        RawFrame raw(6, 4, 0, 1100);
        FakeDark dark(6, 4, 100);
        // One dark pixel differs: array row 0 is the frame's last file row.
        Arr2DIter d;
        d.Init(&dark.image);
        // Changed after construction so that a dark applied upside down would show: array pixel
        // (1, 0) belongs to raw sample (1, 3).
        dRGB16Pixel(300, 0, 0).StoreTo(reinterpret_cast<double*>(d.SetPos(1, 0)));
        ImageFileIter f;
        f.raw.rawFlags = kRawDarkIsRaw | mode;
        f.rawDark = &dark;
        ASSERT_TRUE(f.DecodeRaw(raw.it, 100, 4100, true));
        EXPECT_EQ(f.formatCode, kFormatDecodedRawDark);
        EXPECT_EQ(dark.adjusted, std::vector<int32_t>{100});
        // Black is taken with the dark; the levels then run from 0 to
        // white - black.
        const int32_t black = mode ? 100 : 0;
        const float scale = 65535.0f / 4000.0f;
        EXPECT_EQ(PixelAt(f, 0, 0).Red(), int32_t(float(1100 - black - 100) * scale));
        EXPECT_EQ(PixelAt(f, 1, 0).Red(), int32_t(float(1100 - black - 300) * scale));
        // The subtraction is done in place on the caller's samples: 1100 - 300 = 800, or 700 when
        // black goes too.
        EXPECT_EQ(raw.At(1, 3), 1100 - black - 300);
    }
}

TEST(RawDecode, DarkOfAnotherSizeOrNotAskedForIsNotSubtracted)
{
    for (const bool askForDark : {true, false}) {
        RawFrame raw(6, 4, 0, 1100);
        // The first round asks for a dark that is one row too tall; the second has a fitting dark
        // but no flag. Both must leave the samples and the dark untouched.
        FakeDark dark(askForDark ? 6 : 6, askForDark ? 5 : 4, 100);
        ImageFileIter f;
        f.raw.rawFlags = askForDark ? kRawDarkIsRaw : 0;
        f.rawDark = &dark;
        ASSERT_TRUE(f.DecodeRaw(raw.it, 100, 4100, true));
        EXPECT_EQ(f.formatCode, kFormatDecodedRaw);
        EXPECT_TRUE(dark.adjusted.empty());
        EXPECT_EQ(raw.At(0, 0), 1100);
        // Black is now removed by the level scaling, not from the raw samples.
        EXPECT_EQ(PixelAt(f, 0, 0).Red(), int32_t(float(1000) * (65535.0f / 4000.0f)));
    }
}

// Reference of a block reduction: blocks from the window's last file rows
// upward and from its first column, the mean of each plain colour after
// dropping the largest samples, at scale 1 (black 0, white 65535).
std::vector<std::array<int, 3>> RefBlocks(RawFrame& raw, int pattern, int n, int m, bool mono, int& outW,
                                          int& outH)
{
    // Incomplete blocks are left out. A 10 x 7 frame in blocks of 3 gives 3 x 2, losing the last
    // column and, as blocks start at the bottom, file row 0.
    outW = raw.w / n;
    outH = raw.h / n;
    std::vector<std::array<int, 3>> out;
    for (int j = 0; j < outH; ++j)
        for (int i = 0; i < outW; ++i) {
            std::vector<int> samples[3];
            // For height 7 and n = 3, output row 0 covers file rows 4 to 6 and output row 1 covers
            // rows 1 to 3.
            const int y0 = raw.h - n * (j + 1);
            for (int y = y0; y < y0 + n; ++y)
                for (int x = i * n; x < i * n + n; ++x) {
                    const int colour = RawBayerColour(pattern, y, x);
                    const int plain = colour == 3 ? 1 : colour; // second green counts as green
                    samples[mono ? 0 : plain].push_back(raw.At(x, y));
                }
            std::array<int, 3> v{};
            for (int c = 0; c < (mono ? 1 : 3); ++c) {
                auto& s = samples[c];
                std::sort(s.begin(), s.end(), std::greater<int>());
                size_t drop = 0;
                // A divisor of 1 means "drop one sample" and not "drop all", and a lone sample is
                // kept. In a 2 x 2 block green loses its brighter sample while red and blue stay.
                if (m == 1)
                    drop = s.size() > 1 ? 1 : 0;
                else if (m >= 2) {
                    // The caps follow the largest number of samples a colour can have in the
                    // block, whatever its phase; red or blue has at most 4 in a 3 x 3 block. A
                    // grey 5 x 5 block with divisor 4 drops 25 / 4 = 6 and averages 19.
                    const int cap = mono ? std::min(n * n / m, 32)
                                         : (c == 1 ? std::min(CheckerCount(n) / m, 32)
                                                   : std::min(((n + 1) / 2) * ((n + 1) / 2) / m, 16));
                    drop = std::min<size_t>(size_t(cap), s.size() / m);
                }
                long sum = 0;
                for (size_t k = drop; k < s.size(); ++k)
                    sum += s[k];
                // At least one sample is always left: a divisor of 2 or more removes no more than
                // half, and a block of 2 x 2 or larger contains every colour.
                v[c] = int(sum / long(s.size() - drop));
            }
            if (mono)
                v[1] = v[2] = v[0];
            out.push_back(v);
        }
    return out;
}

struct BlockCase {
    const char* name;
    int w, h, pattern;
    uint16_t decodeChoice;
    bool mono;
};

void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }

class RawBlocks : public ::testing::TestWithParam<BlockCase> {};

TEST_P(RawBlocks, SizesAndMeansMatchReference)
{
    const BlockCase& c = GetParam();
    RawFrame raw(c.w, c.h, c.pattern);
    // Seeded from the frame size, so each case sees the same noise on every run.
    std::mt19937 rng(c.w * 100 + c.h);
    for (auto& v : raw.s)
        v = uint16_t(rng() % 60000);
    ImageFileIter f;
    f.raw.decodeChoice = c.decodeChoice;
    f.raw.rawFlags = c.mono ? kRawMonochrome : 0;
    // The low 7 bits choose the method, whose negative value is the block size; the bits above are
    // the filter divisor. Choice 7 + (3 << 7) means 4 x 4 blocks with divisor 3.
    const int n = -DecodeModeToMethod(c.decodeChoice & 127);
    const int m = c.decodeChoice >> 7;
    int outW, outH;
    const auto want = RefBlocks(raw, c.pattern, n, m, c.mono, outW, outH);
    ASSERT_TRUE(f.DecodeRaw(raw.it, 0, 65535, true));
    ASSERT_EQ(int(f.Columns()), outW);
    ASSERT_EQ(int(f.Rows()), outH);
    // Bit 0x100 marks pixels that hold finished colours instead of a mosaic.
    EXPECT_EQ(f.pattern & 0x100, 0x100);
    for (int j = 0; j < outH; ++j)
        for (int i = 0; i < outW; ++i) {
            const dRGB16Pixel p = PixelAt(f, i, j);
            const auto& v = want[size_t(j) * outW + i];
            ASSERT_EQ((std::array<int, 3>{p.Red(), p.Green(), p.Blue()}), v) << i << "," << j;
            ASSERT_EQ(p.Fourth(), dRGB16Pixel::kTag);
        }
}

const BlockCase kBlocks[] = {
    {"Superpixel3On10x7", 10, 7, 0, 6, false},
    {"Superpixel2On9x7", 9, 7, 1, 1, false},
    {"Superpixel2MaxFilter", 10, 8, 2, 1 + 128, false},
    {"Superpixel4MaxFilterOf3", 13, 9, 3, 7 + (3 << 7), false},
    {"Binning2DropsBrightest", 7, 5, 0, 1 + 128, true},
    {"Binning3", 11, 10, 0, 6, true},
    {"Binning5MaxFilterOf4", 11, 10, 0, 8 + (4 << 7), true},
};

INSTANTIATE_TEST_SUITE_P(All, RawBlocks, ::testing::ValuesIn(kBlocks),
                         NamedCaseName());

TEST(RawDecode, MaxFilterDropsPlantedHotPixel)
{
    for (const bool filter : {false, true}) {
        RawFrame raw(8, 8, 0, 1000);
        // The first output block covers columns 0 to 3 and file rows 4 to 7. It has four red
        // samples, so unfiltered red is (3000 + 65000) / 4 = 17000 and the filter brings it back
        // to 1000.
        raw.At(2, 6) = 65000; // a red sample of the first output block
        // Guards the setup: were this sample green, the red check below would prove nothing.
        ASSERT_EQ(RawBayerColour(0, 6, 2), 0);
        ImageFileIter f;
        f.raw.decodeChoice = uint16_t(7 + (filter ? 128 : 0)); // 4 x 4
        ASSERT_TRUE(f.DecodeRaw(raw.it, 0, 65535, true));
        EXPECT_EQ(PixelAt(f, 0, 0).Red(), filter ? 1000 : (3 * 1000 + 65000) / 4);
        EXPECT_EQ(PixelAt(f, 0, 0).Green(), 1000);
    }
}

// The 2 x 2 superpixel into a bitmap keeps the high bytes; green sums at
// or above 0x20000 saturate.
TEST(RawDecode, SuperpixelIntoBitmapTakesHighBytes)
{
    RawFrame raw(4, 2, 0);
    raw.At(0, 0) = 0x1234; // R
    // The two greens add up to 0x1FFFE, the largest possible sum, whose mean still has the high
    // byte 0xFF.
    raw.At(1, 0) = 0xFFFF; // G
    raw.At(0, 1) = 0xFFFF; // G2
    raw.At(1, 1) = 0x8000; // B
    raw.At(2, 0) = 0x0100;
    raw.At(3, 0) = 0x0300;
    raw.At(2, 1) = 0x0500;
    raw.At(3, 1) = 0x0700;
    ImageFileIter f;
    f.raw.decodeChoice = 1;
    ASSERT_TRUE(f.DecodeRaw(raw.it, 0, 65535, false));
    ASSERT_EQ(f.Columns(), 2u);
    ASSERT_EQ(f.Rows(), 1u);
    f.ResetCursor();
    const uint8_t* p = f.Ptr();
    EXPECT_EQ(p[2], 0x12);
    EXPECT_EQ(p[1], 0xFF);
    EXPECT_EQ(p[0], 0x80);
    // Green of the second pixel, at 3 bytes per pixel. Shifting by 9 halves the sum and takes the
    // high byte in one step: 0x800 becomes 4.
    EXPECT_EQ(p[3 + 1], (0x300 + 0x500) >> 9);
}

// A frame whose colours are uniform per filter colour decodes to that
// colour everywhere: the phase handed to the interpolation matches the raw
// pattern for every pattern, odd and even heights and odd crops.
TEST(RawDecode, InterpolatedFrameKeepsRawColours)
{
    // Indexed by filter colour; entry 3 is the second green and has to equal entry 1, or the
    // greens would no longer be uniform.
    const uint16_t level[4] = {1000, 2000, 3000, 2000};
    for (int pattern = 0; pattern < 4; ++pattern)
        for (const int h : {8, 9})
            for (const int cropTop : {0, 1})
                for (const uint16_t choice : {uint16_t(2), uint16_t(3), uint16_t(4), uint16_t(5)}) {
                    RawFrame raw(16, h, pattern);
                    for (int y = 0; y < h; ++y)
                        for (int x = 0; x < 16; ++x)
                            raw.At(x, y) = level[RawBayerColour(pattern, y, x)];
                    Arry map;
                    // A map without bad pixels, needed only to carry the crop margins.
                    AllocBadPixelMap(0, 0, map);
                    CropMargins m;
                    m.top = cropTop;
                    // Cropping one column and one row moves the colour phase both ways. A phase
                    // error would exchange red and blue or mix them with green.
                    m.left = cropTop;
                    SetBadPixelCrop(&m, map);
                    ImageFileIter f;
                    f.SetBadPixelMap(&map);
                    f.raw.decodeChoice = choice;
                    ASSERT_TRUE(f.DecodeRaw(raw.it, 0, 65535, true));
                    EXPECT_EQ(f.pattern, 0x100);
                    ASSERT_EQ(int(f.Columns()), 16 - cropTop);
                    ASSERT_EQ(int(f.Rows()), h - cropTop);
                    // An inner pixel in all the sizes used, the smallest being 15 x 7, so border
                    // handling does not affect it.
                    const dRGB16Pixel p = PixelAt(f, 7, 4);
                    EXPECT_EQ((std::array<int, 3>{p.Red(), p.Green(), p.Blue()}),
                              (std::array<int, 3>{1000, 2000, 3000}))
                        << "pattern " << pattern << " h " << h << " crop " << cropTop << " choice " << choice;
                }
}

TEST(RawDecode, KeptMosaicCarriesPatternOfTheWindow)
{
    RawFrame raw(6, 5, 1);
    for (size_t i = 0; i < raw.s.size(); ++i)
        raw.s[i] = uint16_t(100 * i);
    Arry map;
    AllocBadPixelMap(0, 0, map);
    CropMargins m;
    m.left = 1;
    m.top = 1;
    SetBadPixelCrop(&m, map);
    ImageFileIter f;
    f.SetBadPixelMap(&map);
    ASSERT_TRUE(f.DecodeRaw(raw.it, 0, 65535, true));
    // The result is 0, not the raw pattern 1, because the crop and the bottom-up row order change
    // which colour comes first. Bit 0x100 is absent since nothing was interpolated.
    EXPECT_EQ(f.pattern, 1 ^ 2 ^ 3);
    ASSERT_EQ(f.Columns(), 5u);
    ASSERT_EQ(f.Rows(), 4u);
    // Array row 0 is the last file row; column 0 the first kept column.
    EXPECT_EQ(PixelAt(f, 0, 0).Red(), raw.At(1, 4));
    // Array row 3 is the top of the four kept rows, file row 1, and column 2 is file column 3.
    EXPECT_EQ(PixelAt(f, 2, 3).Blue(), raw.At(3, 1));
    EXPECT_EQ(f.cropLeft, 1);
    EXPECT_EQ(f.cropTop, 1);
}

struct TextCase {
    const char* name;
    uint16_t decodeChoice;
    bool mono;
    const char* text;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class RawDecodeText : public ::testing::TestWithParam<TextCase> {};

TEST_P(RawDecodeText, DescribesTheDecoding)
{
    const TextCase& c = GetParam();
    // Twelve is a multiple of the block sizes 2 and 3 used in the table, so no case has leftover
    // rows or columns.
    RawFrame raw(12, 12, 0, 500);
    NewStr text = NewStr::InitCopy("");
    ImageFileIter f;
    // DecodeRaw writes its description into this string, so text must stay alive until the call
    // returns.
    f.infoText = &text;
    f.raw.decodeChoice = c.decodeChoice;
    f.raw.rawFlags = c.mono ? kRawMonochrome : 0;
    ASSERT_TRUE(f.DecodeRaw(raw.it, 0, 65535, true));
    EXPECT_STREQ(text.Text(), c.text);
}

// Choice 1 is called superpixel for colour and binning for monochrome. Divisor 1 is shown as a
// bare "Max-Filter 1", and only larger ones add their number. The comparison is exact, including
// spacing and line end.
const TextCase kTexts[] = {
    {"Mosaic", 0, false, "Raw colors: 3\r\n"},
    {"MonoMosaic", 0, true, "Raw colors: 1\r\n"},
    {"Superpixel2Of4", 1 + (4 << 7), false, "Raw colors: 3  -  Decoding: 2x2 Superpixel, Max-Filter 1 aus 4\r\n"},
    {"Superpixel3Filter1", 6 + 128, false, "Raw colors: 3  -  Decoding: 3x3 Superpixel, Max-Filter 1\r\n"},
    {"Binning2", 1, true, "Raw colors: 1  -  Decoding: 2x2 Binning\r\n"},
    {"Bilinear", 2, false, "Raw colors: 3  -  Decoding: Bilinear Interpolation\r\n"},
    {"VNG", 3, false, "Raw colors: 3  -  Decoding: VNG-Interpolation\r\n"},
    {"PPG", 4, false, "Raw colors: 3  -  Decoding: PPG-Interpolation\r\n"},
    {"AHD", 5, false, "Raw colors: 3  -  Decoding: AHD-Interpolation\r\n"},
};

INSTANTIATE_TEST_SUITE_P(All, RawDecodeText, ::testing::ValuesIn(kTexts),
                         NamedCaseName());

TEST(MaxFilterSum, KeepsLargestAndDropsThem)
{
    // Room for four samples to drop. They are kept in falling order, and the entry behind them
    // stays 0.
    MaxFilterSum s(4);
    for (int v = 1; v <= 16; ++v)
        s.Add(v);
    EXPECT_EQ(s.sum, 136);
    EXPECT_EQ((std::vector<int>(s.top, s.top + 5)), (std::vector<int>{16, 15, 14, 13, 0}));
    // Sixteen samples over divisor 2 would allow 8, but only 4 are remembered. They add up to 58,
    // leaving 78 from 12 samples.
    s.DropMax(2); // min(keep 4, 16 / 2)
    EXPECT_EQ(s.count, 12);
    EXPECT_EQ(s.sum, 136 - 16 - 15 - 14 - 13);

    MaxFilterSum one(1);
    one.Add(7);
    one.DropMax(1); // a single sample stays
    EXPECT_EQ(one.count, 1);
    // Now there are two samples, so the larger one, 9, can go.
    one.Add(9);
    one.DropMax(1);
    EXPECT_EQ(one.sum, 7);
    // Divisor 0 means no filter and changes nothing.
    one.DropMax(0);
    EXPECT_EQ(one.sum, 7);

    MaxFilterSum few(8);
    for (int v : {5, 9, 1})
        few.Add(v);
    // The limit now comes from the count and not from the room: 3 / 2 = 1, so only 9 is dropped.
    few.DropMax(2); // count / 2 = 1
    EXPECT_EQ(few.sum, 6);
    EXPECT_EQ(MaxKeepGreen(4, 1), 1);
    EXPECT_EQ(MaxKeepGreen(4, 2), 4);
    EXPECT_EQ(MaxKeepGreen(10, 1), 1);
    // 144 / 2 = 72 is capped at 32. Red or blue has 36 samples at most in a 12 x 12 block, and 36
    // / 2 = 18 is capped at 16. In a 5 x 5 block, 9 / 3 = 3 stays below the cap.
    EXPECT_EQ(MaxKeepMono(12, 2), 32);
    EXPECT_EQ(MaxKeepRedBlue(12, 2), 16);
    EXPECT_EQ(MaxKeepRedBlue(5, 3), 3);
}

} // namespace

namespace {

// A listed bad pixel is repaired on the raw samples before decoding.
TEST(RawDecode, ListedBadPixelIsRepairedBeforeDecoding)
{
    RawFrame raw(7, 5, 0, 1000);
    raw.At(3, 2) = 60000; // the middle row reads the same in either row order
    Arry map;
    AllocBadPixelMap(0, 0, map);
    BadPixelCursor cursor(map);
    BadPixel bad;
    bad.x = 3;
    bad.y = 2;
    // Stores the list in map, which has to happen before DecodeRaw reads it through the pointer
    // set below.
    cursor.Build({bad}, nullptr, map);
    ImageFileIter f;
    f.SetBadPixelMap(&map);
    // Monochrome with choice 0 keeps one output pixel per sample, so the repaired sample can be
    // read directly. All its neighbours are 1000, and any mean of them is 1000 as well.
    f.raw.rawFlags = kRawMonochrome;
    ASSERT_TRUE(f.DecodeRaw(raw.it, 0, 65535, true));
    EXPECT_EQ(PixelAt(f, 3, 2).Red(), 1000);
}

} // namespace

}  // namespace ORV_UNITY_ID
