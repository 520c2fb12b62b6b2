// The crop commands' logic: the dialog's start values and size check, the
// format bits a crop toggles, and the adaptation of masters, list entries
// and sections to new margins.
#include "imagedoc/CropCommands.h"

#include <gtest/gtest.h>

#include "base/Arry.h"
#include "image/ImageDataFormat.h"
#include "imagedoc/SectionSet.h"
#include "stack/ImageList.h"
#include "stack/ImageListEntry.h"

#include "DocTestSupport.h"

#include <cmath>
#include <cstring>
#include <string>

namespace ORV_UNITY_ID {

namespace {

CropMargins M(int32_t l, int32_t r, int32_t t, int32_t b)
{
    CropMargins m;
    m.left = l;
    m.right = r;
    m.top = t;
    m.bottom = b;
    return m;
}

void ExpectMargins(const CropMargins& m, int32_t l, int32_t r, int32_t t, int32_t b)
{
    EXPECT_EQ(m.left, l);
    EXPECT_EQ(m.right, r);
    EXPECT_EQ(m.top, t);
    EXPECT_EQ(m.bottom, b);
}

ImageList ListOf(int n, uint16_t w, uint16_t h)
{
    ImageList list;
    for (int i = 0; i < n; ++i) {
        list.Append();
        ImageListEntry e = GetDefaultEntry();
        e.Width = w;
        e.Height = h;
        e.Number = i;
        list.PutEntry(i, e);
    }
    return list;
}

}  // namespace

TEST(CropStartValues, SectionAddsTheMarginsThatLeaveIt)
{
    SubFieldRange s[2];
    s[0].start = 10;
    s[0].count = 50;
    s[1].start = 5;
    s[1].count = 40;
    ExpectMargins(CropStartValues(M(0, 0, 0, 0), s, 100, 80), 10, 40, 35, 5);
    // The current margins stay under the section's.
    ExpectMargins(CropStartValues(M(2, 3, 4, 5), s, 100, 80), 12, 43, 39, 10);
    // Without a section the current margins.
    ExpectMargins(CropStartValues(M(2, 3, 4, 5), nullptr, 100, 80), 2, 3, 4, 5);
    // A count of "all" reaches the edge: nothing added on the right or top.
    SubFieldRange all[2];
    all[0].start = 7;
    all[1].start = 9;
    ExpectMargins(CropStartValues(M(0, 0, 0, 0), all, 100, 80), 7, 0, 0, 9);
}

TEST(CropEditLimits, RawSizeOnlyWithAnActiveListMaster)
{
    CropLimits l = CropEditLimits(true, 200, 150, 100, 80);
    EXPECT_EQ(l.width, 200u);
    EXPECT_EQ(l.height, 150u);
    l = CropEditLimits(true, 0, 150, 100, 80);
    EXPECT_EQ(l.width, 100u);
    EXPECT_EQ(l.height, 80u);
    l = CropEditLimits(false, 200, 150, 100, 80);
    EXPECT_EQ(l.width, 0u);
    EXPECT_EQ(l.height, 0u);
    EXPECT_EQ(CropFieldMaximum(200), 199);
    // No limit: the fields take every margin the map can store.
    EXPECT_EQ(CropFieldMaximum(0), 0xFFFF);
}

TEST(CheckCropSize, RefusesMarginsThatLeaveNoPixel)
{
    struct Case {
        CropMargins m;
        CropLimits limits;
        bool keepMinimum;
        const char* error;
    };
    const char* width = "Die resultierende Bildbreite ist kleiner als ein Pixel!";
    const char* height = "Die resultierende Bildhöhe ist kleiner als ein Pixel!";
    const Case cases[] = {
        {M(0, 0, 0, 0), {0, 0}, false, width},  // no list master: every crop refused
        {M(5, 5, 5, 5), {0, 0}, false, width},
        {M(5, 5, 5, 5), {0, 0}, true, nullptr},
        {M(50, 49, 0, 0), {100, 80}, false, nullptr},
        {M(50, 50, 0, 0), {100, 80}, false, width},
        {M(0, 0, 40, 40), {100, 80}, false, height},
        {M(0, 0, 40, 39), {100, 80}, false, nullptr},
        {M(99, 99, 99, 99), {100, 80}, true, nullptr},
    };
    for (const Case& c : cases) {
        const char* got = CheckCropSize(c.m, c.limits, c.keepMinimum);
        if (!c.error)
            EXPECT_EQ(got, nullptr);
        else
            EXPECT_STREQ(got, c.error);
    }
}

TEST(FormatAfterCrop, OddChangesTogglePhaseAndParity)
{
    const uint16_t bayer = 1 | kFormatBayer;
    struct Case {
        uint16_t format;
        CropMargins old, now;
        bool raw;
        uint16_t expected;
    };
    const Case cases[] = {
        {bayer, M(0, 0, 0, 0), M(0, 0, 0, 1), false, static_cast<uint16_t>(bayer | 0x40 | kFormatOddHeight)},
        {bayer, M(0, 0, 0, 0), M(1, 0, 0, 0), false, static_cast<uint16_t>(bayer | 0x20)},
        {bayer, M(0, 0, 0, 0), M(0, 0, 1, 0), false, static_cast<uint16_t>(bayer | kFormatOddHeight)},
        {bayer, M(0, 0, 0, 0), M(0, 0, 1, 1), false, static_cast<uint16_t>(bayer | 0x40)},
        {bayer, M(0, 0, 0, 0), M(0, 0, 2, 2), false, bayer},
        {static_cast<uint16_t>(bayer | 0x60), M(3, 0, 0, 3), M(0, 0, 0, 0), false, static_cast<uint16_t>(bayer | kFormatOddHeight)},
        // Raw sensor frames keep their phase.
        {bayer, M(0, 0, 0, 0), M(1, 0, 0, 1), true, static_cast<uint16_t>(bayer | kFormatOddHeight)},
        // Without a mosaic only the parity.
        {1, M(0, 0, 0, 0), M(1, 0, 0, 1), false, static_cast<uint16_t>(1 | kFormatOddHeight)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatAfterCrop(c.format, c.old, c.now, c.raw), c.expected);
}

TEST(OfferCropAdaptation, ChoicesFollowTheChange)
{
    struct Case {
        CropMargins old, now;
        bool sections, aligned;
        bool adapt, shift, clip;
    };
    const Case cases[] = {
        {M(2, 0, 0, 0), M(0, 0, 0, 0), true, true, true, true, false},     // widened left
        {M(2, 0, 0, 0), M(0, 0, 0, 0), false, false, false, false, false},  // nothing depends on it
        {M(0, 0, 0, 0), M(0, 2, 0, 0), true, true, true, false, true},      // cut right
        {M(0, 0, 0, 0), M(1, 1, 0, 0), true, true, false, true, true},      // cut both sides alike: centre stays
        {M(0, 0, 0, 0), M(0, 0, 0, 3), true, false, false, true, true},     // cut bottom, nothing aligned
        {M(1, 0, 0, 0), M(0, 1, 0, 0), true, true, true, true, false},      // moved, size kept
    };
    for (const Case& c : cases) {
        CropAdaptOffer o = OfferCropAdaptation(CropChange::Between(c.old, c.now), c.sections, c.aligned);
        EXPECT_EQ(o.adaptAlignments, c.adapt);
        EXPECT_EQ(o.shiftSections, c.shift);
        EXPECT_EQ(o.clipSections, c.clip);
    }
    EXPECT_TRUE(CropChange::Between(M(1, 2, 3, 4), M(1, 2, 3, 4)).IsNone());
}

TEST(AdaptListToCrop, RotatedEntryKeepsItsCentre)
{
    ImageList list = ListOf(3, 1000, 800);
    list.SetMaster(0);
    ImageListEntry e = list.GetEntry(1);
    e.SetRotation(M_PI / 2);
    e.X = 100.0f;
    e.Y = 50.0f;
    list.PutEntry(1, e);
    // The master is rotated too but never moves.
    ImageListEntry m = list.GetEntry(0);
    m.SetRotation(M_PI / 2);
    list.PutEntry(0, m);
    const CropChange c = CropChange::Between(M(0, 0, 0, 0), M(0, 2, 0, 0));
    AdaptListToCrop(list, c, true);
    e = list.GetEntry(1);
    EXPECT_EQ(e.Width, 998);
    EXPECT_EQ(e.Height, 800);
    EXPECT_FLOAT_EQ(e.X, 100.0f - 256.0f);
    EXPECT_FLOAT_EQ(e.Y, 50.0f + 256.0f);
    m = list.GetEntry(0);
    EXPECT_EQ(m.Width, 998);
    EXPECT_EQ(m.X, 0.0f);
    EXPECT_EQ(m.Y, 0.0f);
    // An unrotated entry only changes size.
    EXPECT_EQ(list.GetEntry(2).X, 0.0f);
}

TEST(AdaptListToCrop, SizesStayPositiveAndUnknownSizesStayUnknown)
{
    ImageList list = ListOf(2, 3, 3);
    ImageListEntry e = list.GetEntry(1);
    e.Width = 0;
    e.Height = 0;
    e.SetRotation(M_PI / 2);
    list.PutEntry(1, e);
    AdaptListToCrop(list, CropChange::Between(M(0, 0, 0, 0), M(5, 5, 5, 5)), false);
    EXPECT_EQ(list.GetEntry(0).Width, 1);
    EXPECT_EQ(list.GetEntry(0).Height, 1);
    EXPECT_EQ(list.GetEntry(1).Width, 0);
    EXPECT_EQ(list.GetEntry(1).X, 0.0f);  // not adapting: no shift
}

TEST(AdaptSectionsToCrop, ShiftsClipsAndDropsSections)
{
    struct Case {
        uint32_t xs, xc, ys, yc;
        bool clip;
        bool kept;
        uint32_t exs, exc, eys, eyc;
    };
    // Widening the left crop by 2 (dx = -2) and cutting 10 on the right:
    // the new picture is 100 - 12 = 88 wide (raw 100) and 80 high.
    const Case cases[] = {
        {10, 20, 5, 10, true, true, 8, 20, 5, 10},
        {1, 20, 5, 10, true, true, 0, 20, 5, 10},      // clipped at 0
        {80, 30, 5, 10, true, true, 78, 10, 5, 10},    // cut at the right edge
        {90, 3, 5, 10, true, false, 0, 0, 0, 0},       // at the new edge: dropped
        {95, 3, 5, 10, true, false, 0, 0, 0, 0},       // past it: dropped
        {95, 3, 5, 10, false, true, 93, 3, 5, 10},     // shifted only
    };
    const CropChange c = CropChange::Between(M(0, 0, 0, 0), M(2, 10, 0, 0));
    ASSERT_EQ(c.dx, -2);
    for (const Case& k : cases) {
        SectionSet sections;
        SubFieldRange r[2];
        r[0].start = k.xs;
        r[0].count = k.xc;
        r[1].start = k.ys;
        r[1].count = k.yc;
        sections.Set(2, r);
        AdaptSectionsToCrop(sections, c, true, k.clip, 88, 80);
        const SubFieldRange* got = sections.Get(2);
        ASSERT_EQ(got != nullptr, k.kept) << k.xs;
        if (!got)
            continue;
        EXPECT_EQ(got[0].start, k.exs);
        EXPECT_EQ(got[0].count, k.exc);
        EXPECT_EQ(got[1].start, k.eys);
        EXPECT_EQ(got[1].count, k.eyc);
    }
    // Not shifting leaves every section as it was, clipped or not.
    SectionSet sections;
    SubFieldRange r[2];
    r[0].start = 95;
    r[0].count = 3;
    r[1].start = 0;
    r[1].count = 3;
    sections.Set(0, r);
    AdaptSectionsToCrop(sections, c, false, true, 88, 80);
    ASSERT_NE(sections.Get(0), nullptr);
    EXPECT_EQ(sections.Get(0)[0].start, 95u);
}

TEST(WidenCutMaster, OnlyAMasterCutToTheOldMargins)
{
    Arry flat = GreyDocImage(100, 80, 100);
    SubFieldRange cut[2];
    cut[0].start = 2;
    cut[0].count = 100 - 2 - 3;
    cut[1].start = 5;
    cut[1].count = 80 - 5 - 4;
    flat.NarrowDims(cut);
    // Other margins: left as it is.
    EXPECT_FALSE(WidenCutMaster(flat, M(2, 3, 5, 4), 100, 80));
    EXPECT_EQ(flat.GetDimSize(0), 95u);
    EXPECT_TRUE(WidenCutMaster(flat, M(2, 3, 4, 5), 100, 80));
    EXPECT_EQ(flat.GetDimSize(0), 100u);
    EXPECT_EQ(flat.GetDimSize(1), 80u);
    Arry empty;
    EXPECT_FALSE(WidenCutMaster(empty, M(2, 3, 4, 5), 100, 80));
}

}  // namespace ORV_UNITY_ID
