/*
 * Drives the script request functions against small documents built in memory and compares the
 * numbers, texts, sections and pixels that come back. ScriptDoc supplies a document whose pixel
 * values follow from their coordinates, so an expected value can be worked out by hand. The
 * information tests query by item and index, the range tests write a section and read it back
 * through Sections(), and the data tests look at the buffer behind the image. Stored sections
 * count y from the bottom row while a script counts from the top, so the expected y values there
 * are converted ones.
 */
#include "imagedoc/ImageScriptRequests.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "base/ArryDim.h"
#include "image/FitsWriter.h"
#include "image/ImageDataFormat.h"
#include "image/dRGB16Pixel.h"
#include "imagedoc/ImageDocument.h"
#include "imagedoc/ImageSection.h"
#include "stack/ImageList.h"

#include "DocTestSupport.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

// Declared before doc, questions is ready when doc is constructed from it, since members are
// initialised in declaration order. Pixel (x, y) holds red 100x, green 1000 + y and blue 7x + y,
// so pixel (4, 3) is (400, 1003, 31).
struct ScriptDoc {
    ScriptedImageQuestions questions;
    ImageDocument doc{questions};
    ScriptDoc(int w, int h)
    {
        doc.SetLocalImage(DocImage(w, h, [](int x, int y) {
                              return dRGB16Pixel(uint16_t(100 * x), uint16_t(1000 + y), uint16_t(7 * x + y));
                          }),
                          false);
        doc.View().ownParams.format = kKindRGB16;
    }
};

// Copies 8 bytes per element, so the array must have elements of that size: doubles, or 16-bit RGB
// pixels whose bits are inspected afterwards.
std::vector<double> Values(const Arry& a)
{
    std::vector<double> v(a.GetElemCount());
    std::memcpy(v.data(), a.FirstElemAddress(), 8 * v.size());
    return v;
}

double Number(ImageDocument& doc, int32_t item, int32_t index)
{
    const ScriptInfoAnswer a = ScriptGetInfo(doc, item, index);
    EXPECT_FALSE(a.isText) << item;
    return a.number;
}

}  // namespace

TEST(ScriptGetInfo, NumbersOfTheCurrentImageAndOfMissingEntries)
{
    ScriptDoc d(30, 20);
    // A failed search for an order number gives 2^32 - 1, the unsigned form of -1, and not the
    // -1.0 that other items give for a missing entry.
    EXPECT_EQ(Number(d.doc, 39, 7), 4294967295.0) << "no entry has order number 7";
    // Items 41-53 for the current image (no entry shown).
    const double current[13] = {0, 1, 0, 0, 0, 0, 1, 1, 1, kKindRGB16, 30, 20, 1};
    // The table is indexed by item - 41: item 50 reads the format word at position 9, items 51 and
    // 52 the width 30 and the height 20.
    for (int32_t item = 41; item <= 53; ++item) {
        EXPECT_EQ(Number(d.doc, item, 0), current[item - 41]) << item;
        EXPECT_EQ(Number(d.doc, item, -3), -1.0) << item;
    }
    for (int32_t item : {54, 60})
        EXPECT_EQ(Number(d.doc, item, 0), -1.0);
    for (int32_t item : {3, 9, 11, 12, 36, 38, 61, -4})
        EXPECT_EQ(Number(d.doc, item, 0), 0.0) << item;
    EXPECT_EQ(Number(d.doc, 34, 0), 0.0);
    EXPECT_EQ(Number(d.doc, 51, -1), -1.0) << "the dark holds no image";
    d.doc.SetDescription("Mond");
    EXPECT_EQ(ScriptGetInfo(d.doc, 1, 0).text, "Mond");
    // Clearing the description separates the two text items: item 2 then gives an empty text,
    // while item 1 falls back to the built default.
    d.doc.SetDescription("");
    EXPECT_TRUE(ScriptGetInfo(d.doc, 2, 0).text.empty());
    EXPECT_EQ(ScriptGetInfo(d.doc, 1, 0).text, d.doc.BuildDefaultDescription()) << "the default stands in";
    EXPECT_TRUE(d.doc.CurrentDescription().empty()) << "and is not kept";
}

TEST(ScriptGetInfo, AnEntrysTextIsItsFilesInformation)
{
    ScriptDoc d(30, 20);
    const std::string fits = TestTempPath("script_info_entry.fits");
    ASSERT_EQ(WriteFitsImage(fits.c_str(), GreyDocImage(8, 6, 500), false, true, "Mondaufnahme"), nullptr);
    const std::string missing = TestTempPath("script_info_missing.fits");
    // The list of names is separated by null characters, and the terminator of c_str() ends the
    // last one. Appending a char to a std::string keeps the embedded null.
    const std::string names = fits + '\0' + missing;
    ASSERT_EQ(d.doc.List().AddStrings(names.c_str(), 2), 2);

    // The header as the reader reports it, the given comment among it.
    const ScriptInfoAnswer a = ScriptGetInfo(d.doc, 0, 1);
    // Index 0 means the current image, so list entries count from 1 here: 1 is the readable file,
    // 2 the missing one, and 3 lies beyond the end.
    ASSERT_TRUE(a.isText);
    // A fixed-format FITS integer ends in column 30 of its card, hence the run of spaces before
    // the width 8.
    EXPECT_NE(a.text.find("NAXIS1  =                    8"), std::string::npos) << a.text;
    EXPECT_NE(a.text.find("Mondaufnahme"), std::string::npos) << a.text;
    EXPECT_TRUE(a.numberToo);
    EXPECT_EQ(a.number, -1.0) << "the number is set to -1 as well";
    EXPECT_EQ(ScriptGetInfo(d.doc, 40, 1).text, fits);
    EXPECT_FALSE(ScriptGetInfo(d.doc, 1, 1).numberToo) << "the description leaves the number";

    // A file that cannot be read gives no text (the caller's stays) and -1.
    const ScriptInfoAnswer b = ScriptGetInfo(d.doc, 0, 2);
    EXPECT_FALSE(b.isText);
    EXPECT_EQ(b.number, -1.0);
    EXPECT_EQ(Number(d.doc, 0, 3), -1.0) << "beyond the list";
}

TEST(ScriptGetInfo, PlaneParitiesForEveryPatternAndAnOddSection)
{
    ScriptDoc d(30, 20);
    const SubFieldRange odd[2] = {{3, 10, 1}, {2, 8, 1}};
    d.doc.Sections().Set(2, odd);
    d.doc.Sections().SetActive(2);
    // Plane p starts at column (c[p] + column phase) & 1 and row (r[p] + row
    // phase) & 1, c = {0, 1, 1, 0}, r = {1, 1, 0, 0}; the odd x origin of
    // the section toggles the column phase.
    const int c[4] = {0, 1, 1, 0}, r[4] = {1, 1, 0, 0};
    for (int code = 0; code < 4; ++code) {
        d.doc.View().ownParams.format = uint16_t(int(kKindRGB16) | int(kFormatBayer) | (code << 5));
        // The item number selects the answer by its bits: bits 0-1 give plane p, bit 2 asks for
        // the row instead of the column, and bit 3 leaves out the section's shift. With code 0,
        // item 17 is the column of plane 1 under the shifted pattern 1, (1 + 1) & 1 = 0; item 25
        // keeps pattern 0 and gives 1.
        for (int32_t item = 16; item <= 31; ++item) {
            const int p = item & 3;
            const int shifted = (item & 8) ? code : code ^ 1;
            const int expected = (item & 4) ? (r[p] + (shifted >> 1)) & 1 : (c[p] + (shifted & 1)) & 1;
            EXPECT_EQ(Number(d.doc, item, 0), expected) << code << " " << item;
        }
        EXPECT_EQ(Number(d.doc, 15, 0), code);
        // The row bit is flipped for the height of 20, so code 0 reads as 2 and code 3 as 1.
        EXPECT_EQ(Number(d.doc, 13, 0), code ^ 2) << "even height";
    }
}

TEST(ScriptRegionInfo, SectionsAndRegionsAsTheLanguageSeesThem)
{
    ScriptDoc d(100, 80);
    const SubFieldRange s3[2] = {{10, 30, 1}, {20, 40, 1}};
    d.doc.Sections().Set(2, s3);
    d.doc.Sections().SetActive(2);
    ImageSection a, b;
    a.range[0] = {5, 10, 1}, a.range[1] = {60, 10, 1};
    b.range[0] = {95, 10, 1}, b.range[1] = {75, 10, 1}; // reaches past the right and top edges
    d.doc.Sections().Regions().AddRegion(a);
    d.doc.Sections().Regions().AddRegion(b);
    Arry out;
    ScriptRegionInfo(d.doc, nullptr, out);
    ASSERT_EQ(out.Rank(), 1);
    ASSERT_EQ(out.GetElemCount(), 32u);
    // The head holds the region count, the active section counted from 1, width and height.
    // Quadruples of left, width, top and height follow: the active section at 4, the stored
    // sections from 8 (index 2 at 16), the regions from 24. Region a gets top 80 - 60 - 10 = 10;
    // region b is cut to 5 columns and 5 rows.
    const std::vector<double> expected = {2, 3, 100, 80,  10, 30, 20, 40, 0, 0, 0,  0,  0, 0, 0, 0,
                                          10, 30, 20, 40, 0, 0, 0, 0,   5, 10, 10, 10, 95, 5, 0, 5};
    EXPECT_EQ(Values(out), expected);

    // No section active: the whole image stands in the first quadruple.
    d.doc.Sections().ClearActive();
    ScriptRegionInfo(d.doc, nullptr, out);
    const std::vector<double> whole = Values(out);
    EXPECT_EQ(whole[1], 0.0);
    EXPECT_EQ(std::vector<double>(whole.begin() + 4, whole.begin() + 8), (std::vector<double>{0, 100, 0, 80}));

    // Without an image every value is written, the regions' as zeros.
    ScriptedImageQuestions questions;
    ImageDocument empty(questions);
    empty.Sections().Regions().AddRegion(a);
    // The array still has 32 values from the call before. Comparing vectors also compares lengths,
    // so it must come back with 24 + 4 = 28.
    ScriptRegionInfo(empty, nullptr, out);
    const std::vector<double> zeros = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                       0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Values(out), zeros);
}

TEST(ScriptSetRange, EdgesCountFromTheFarSideForNegativeStarts)
{
    struct Case {
        double x, width, y, height;
        uint32_t xStart, yStart; // stored, y from the bottom row
    };
    // Worked for 1000 x 800: x = -10 gives 1000 - 10 - 100 = 890, y = 5 gives 800 - 5 - 20 = 775,
    // and y = -1 gives the stored start 1 directly.
    const Case cases[] = {
        {-10, 100, 5, 20, 890, 775}, // right edge 10 left of the image's, top edge 5 rows down
        {0, 100, 0, 20, 0, 780},     // y = 0: the upper edge on the top row
        {3, 100, -1, 20, 3, 1},      // y = -1: the lower edge one row above the bottom
    };
    for (const Case& c : cases) {
        // A new document per case keeps a section or an active number of the previous case from
        // satisfying the checks.
        ScriptDoc d(1000, 800);
        const int32_t words[4] = {0, 3, 0x1F, 1};
        const double values[4] = {c.x, c.width, c.y, c.height};
        EXPECT_EQ(ScriptSetRange(d.doc, words, values, nullptr, nullptr), -1);
        const SubFieldRange* s = d.doc.Sections().Get(2);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s[0].start, c.xStart) << c.x;
        EXPECT_EQ(s[0].count, 100u);
        EXPECT_EQ(s[1].start, c.yStart) << c.y;
        EXPECT_EQ(s[1].count, 20u);
        EXPECT_EQ(d.doc.Sections().ActiveNumber(), 2) << "mode 1 activates it";
    }
    ScriptDoc d(1000, 800);
    const int32_t tool[4] = {0, 0, 1, 2};
    EXPECT_EQ(ScriptSetRange(d.doc, tool, nullptr, nullptr, nullptr), 200) << "the marking tool";
    const int32_t sectionTool[4] = {0, 2, 1, 2};
    EXPECT_EQ(ScriptSetRange(d.doc, sectionTool, nullptr, nullptr, nullptr), 1);
}

TEST(ScriptDim, MakesANewImageFilledWithTheValue)
{
    ScriptDoc d(4, 4);
    double record[4] = {3, 2, 0, 0};
    // The fill value travels as a bit pattern inside a double slot, so it is copied bytewise; a
    // numeric conversion would store different bits.
    const uint64_t black = uint64_t(0xBF8D) << 48;
    std::memcpy(&record[2], &black, 8);
    ScriptDim(d.doc, record);
    const Arry& image = d.doc.LocalImage();
    ASSERT_EQ(image.GetDimSize(0), 3u);
    ASSERT_EQ(image.GetDimSize(1), 2u);
    for (double v : Values(image)) {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        EXPECT_EQ(bits, 0xBF8D000000000000u);
    }
}

TEST(ScriptGetData, SharedPixelsAndChannels)
{
    ScriptDoc d(6, 4);
    Arry shared;
    ASSERT_TRUE(ScriptGetData(d.doc, shared, kDataShared | kDataRaw, 0));
    EXPECT_TRUE(shared.SharesBuffer(d.doc.LocalImage())) << "nothing copied";
    // Blue at (2, 1) starts as 7 * 2 + 1 = 15, so reading 3 from the document shows that the write
    // went through the shared buffer.
    const uint32_t at[2] = {2, 1};
    dRGB16Pixel(1, 2, 3).StoreTo(reinterpret_cast<double*>(shared.ElemAddress(at, 1)));
    EXPECT_EQ(DocPixel(d.doc.LocalImage(), 2, 1).Blue(), 3) << "writing the array changes the window's image";

    // Channels of the raw data: green, then the luminance, divided by 256.
    Arry green, luminance;
    ASSERT_TRUE(ScriptGetData(d.doc, green, kDataRaw | (2u << kDataChannelShift), 0));
    const uint32_t p[2] = {4, 3};
    EXPECT_EQ(*reinterpret_cast<const double*>(green.ElemAddress(p, 1)), 1003.0);
    ASSERT_TRUE(ScriptGetData(d.doc, luminance, kDataRaw | kDataDivide | (5u << kDataChannelShift), 0));
    EXPECT_DOUBLE_EQ(*reinterpret_cast<const double*>(luminance.ElemAddress(p, 1)),
                     (0.299 * 400 + 0.58699 * 1003 + 0.114 * 31) / 256.0);
    Arry none;
    EXPECT_FALSE(ScriptGetData(d.doc, none, 1, 0)) << "no dark";
}

}  // namespace ORV_UNITY_ID
