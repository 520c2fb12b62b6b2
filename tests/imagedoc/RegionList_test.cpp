// The region list: taking arrays, editing, the table form with clipping,
// the command language's form with edges counted from the far side, and the
// document's region operations (kept after copying, scaled, shifted).
#include "imagedoc/RegionList.h"

#include "DocTestSupport.h"
#include "imagedoc/ImageDocument.h"
#include "support/CaseNames.h"
#include "data/ClipFormat.h"
#include "data/FakeClipboard.h"
#include "data/XdfEntryType.h"
#include "data/XtdClipbdFile.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

using Col = std::array<double, 4>;

// Builds a 4 x n array of doubles, one column for each Col. What the four rows mean depends on the
// receiver: x, top, width, height for a table, or start and count of x, then of y, for the stored
// and the command form.
Arry Table(const std::vector<Col>& cols)
{
    Arry a;
    const int32_t ext[2] = {4, static_cast<int32_t>(cols.size())};
    a.InitN(ArryElemType::Double, 2, ext);
    for (size_t i = 0; i < cols.size(); ++i)
        for (uint32_t r = 0; r < 4; ++r) {
            // The first index is the row within the region, the second the region. The last
            // argument of ElemAddress is the highest dimension used, here 1.
            const uint32_t idx[2] = {r, static_cast<uint32_t>(i)};
            *reinterpret_cast<double*>(a.ElemAddress(idx, 1)) = cols[i][r];
        }
    return a;
}

// Reads an array back for comparison. Anything that is not a region table gives an empty vector,
// and the elements are read as doubles without conversion.
std::vector<Col> Columns(const Arry& a)
{
    std::vector<Col> out;
    if (!IsRegionTable(a))
        return out;
    // A rank 1 array has no second extent to ask for and counts as one region.
    const uint32_t n = a.Rank() == 1 ? 1 : a.GetDimSize(1);
    for (uint32_t i = 0; i < n; ++i) {
        Col c{};
        for (uint32_t r = 0; r < 4; ++r) {
            const uint32_t idx[2] = {r, i};
            c[r] = *reinterpret_cast<const double*>(a.ElemAddress(idx, a.Rank() - 1));
        }
        out.push_back(c);
    }
    return out;
}

// The arguments come in the order of a stored column: x start, x count, y start, y count, with
// step 1 on both axes.
ImageSection Section(uint32_t xs, uint32_t xc, uint32_t ys, uint32_t yc)
{
    ImageSection s;
    s.range[0] = {xs, xc, 1};
    s.range[1] = {ys, yc, 1};
    return s;
}

// The flag chooses between appending (true) and replacing (false).
TEST(RegionListAppendArray, TakesOnlyFourRowTablesOfRankOneOrTwo)
{
    RegionList list;
    Arry vector4;
    // The source holds 32-bit integers, while Columns reads doubles, so the comparison below also
    // shows that the list converts what it takes in.
    vector4.Init1D(ArryElemType::Int, 4);
    for (uint32_t i = 0; i < 4; ++i)
        *reinterpret_cast<int32_t*>(vector4.Elem1D(i)) = static_cast<int32_t>(i + 1);
    EXPECT_TRUE(list.AppendArray(vector4, true));
    ASSERT_EQ(list.Count(), 1) << "a 4-vector is one region";
    EXPECT_EQ(Columns(list), (std::vector<Col>{{1, 2, 3, 4}}));

    Arry three;
    const int32_t ext3[2] = {3, 2};
    three.InitN(ArryElemType::Double, 2, ext3);
    // An array of the wrong shape is passed over without being an error: the call still returns
    // true.
    EXPECT_TRUE(list.AppendArray(three, true));
    EXPECT_EQ(list.Count(), 1) << "a first extent other than 4 is ignored";
    Arry cube;
    const int32_t ext4[3] = {4, 2, 2};
    cube.InitN(ArryElemType::Double, 3, ext4);
    // Replacement is asked for here, yet the earlier region survives, so an unusable array does
    // not empty the list.
    list.AppendArray(cube, false);
    EXPECT_EQ(list.Count(), 1) << "rank 3 is ignored";

    list.AppendArray(Table({{5, 6, 7, 8}, {9, 10, 11, 12}}), true);
    EXPECT_EQ(Columns(list), (std::vector<Col>{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}}));
    list.AppendArray(Table({{0, 1, 0, 1}}), false);
    EXPECT_EQ(Columns(list), (std::vector<Col>{{0, 1, 0, 1}}));
}

TEST(RegionListEditing, SetFindDeleteContains)
{
    RegionList list;
    list.AddRegion(Section(10, 20, 30, 40));
    list.AddRegion(Section(0, 5, 0, 5));
    // Find wants all ranges equal: a y count of 6 instead of 5 already gives -1.
    EXPECT_EQ(list.Find(Section(0, 5, 0, 5)), 1);
    EXPECT_EQ(list.Find(Section(0, 5, 0, 6)), -1);
    EXPECT_TRUE(list.Contains(10, 30));
    // The region covers x from 10 up to but not including 30, and y from 30 up to but not
    // including 70, so fractional positions just below the far edges are still inside.
    EXPECT_TRUE(list.Contains(29.5, 69.5));
    EXPECT_FALSE(list.Contains(30, 30)) << "the right edge is outside";
    EXPECT_TRUE(list.SetRegion(1, Section(1, 2, 3, 4)));
    // With two regions, index 2 is one past the end. SetRegion refuses it and does not append.
    EXPECT_FALSE(list.SetRegion(2, Section(1, 2, 3, 4)));
    ImageSection s;
    ASSERT_TRUE(list.GetRegion(1, s));
    EXPECT_EQ(s.range[0].start, 1u);
    EXPECT_EQ(s.range[1].count, 4u);
    EXPECT_FALSE(list.GetRegion(2, s));
    EXPECT_TRUE(list.DeleteRegion(0));
    // Deleting region 0 moves the next one down to index 0, so the same index is deleted again
    // below.
    EXPECT_EQ(Columns(list), (std::vector<Col>{{1, 2, 3, 4}}));
    EXPECT_TRUE(list.DeleteRegion(0));
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_FALSE(list.DeleteRegion(0));
    Arry copy;
    // An empty list has nothing to copy, and CopyTo says so by returning false.
    EXPECT_FALSE(list.CopyTo(copy));
}

// Stored y counts from the bottom, the table's from the top: 800 - 5 - 20 = 775. The width is cut
// to 1000 - 950 = 50 in the output only.
TEST(RegionListTable, StoredWidthPastTheEdgeShowsClippedAndStaysStored)
{
    RegionList list;
    list.AddRegion(Section(950, 100, 5, 20));
    const uint32_t size[2] = {1000, 800};
    Arry table;
    ASSERT_TRUE(list.ToTable(table, size));
    EXPECT_EQ(Columns(table), (std::vector<Col>{{950, 775, 50, 20}}));
    EXPECT_EQ(Columns(list), (std::vector<Col>{{950, 100, 5, 20}}));
    std::string text;
    list.Format(text, "; ", 1000, 800);
    // The separator follows every region, the last one included.
    EXPECT_EQ(text, "950,775  50x20; ");
    // A null size leaves the stored order too: start and count of x, then of y, with no clipping.
    ASSERT_TRUE(list.ToTable(table, nullptr));
    EXPECT_EQ(Columns(table), (std::vector<Col>{{950, 100, 5, 20}})) << "without an image: unconverted";
}

// The two columns differ in row order: column is x, top, width, height; stored is x start, x
// count, y start, y count.
struct FromTableCase {
    const char* name;
    Col column;
    Col stored;
};

// GoogleTest finds this overload by its name and prints the case name instead of the raw bytes.
void PrintTo(const FromTableCase& c, std::ostream* os)
{
    *os << c.name;
}

class RegionFromTable : public testing::TestWithParam<FromTableCase> {};

TEST_P(RegionFromTable, ClipsToTheImage)
{
    RegionList list;
    ASSERT_TRUE(list.SetFromTable(Table({GetParam().column}), false, 1000, 800));
    EXPECT_EQ(Columns(list), (std::vector<Col>{GetParam().stored}));
}

// With the 1000 x 800 image the y start is 800 - top - height, for example 800 - 775 - 20 = 5. A
// height of 50 at top 790 is first cut to 10, which gives 0. A left edge of -20 moves to 0 but the
// width stays 30; it is not shortened by the part outside.
INSTANTIATE_TEST_SUITE_P(
    Table, RegionFromTable,
    testing::Values(FromTableCase{"inside", {10, 775, 100, 20}, {10, 100, 5, 20}},
                    FromTableCase{"top 0 full height", {0, 0, 50, 800}, {0, 50, 0, 800}},
                    FromTableCase{"negative width is the rest of the row", {900, 0, -1, 10}, {900, 100, 790, 10}},
                    FromTableCase{"width 0 stays 0", {900, 0, 0, 10}, {900, 0, 790, 10}},
                    FromTableCase{"left before the edge", {-20, 0, 30, 10}, {0, 30, 790, 10}},
                    FromTableCase{"height 0 counts as 1", {0, 10, 5, 0}, {0, 5, 789, 1}},
                    FromTableCase{"taller than the rest", {0, 790, 5, 50}, {0, 5, 0, 10}}),
    PrintedCaseName());

// In append mode a column equal to a region in the list is skipped; replacing takes the columns as
// they come.
TEST(RegionFromTable, AppendSkipsRegionsAlreadyThere)
{
    RegionList list;
    list.SetFromTable(Table({{0, 0, 10, 10}}), false, 100, 100);
    // Answered Yes: extend; only the two new columns are added.
    list.SetFromTable(Table({{0, 0, 10, 10}, {20, 0, 5, 5}, {30, 0, 5, 5}}), true, 100, 100);
    EXPECT_EQ(list.Count(), 3);
    RegionList fresh;
    // The list starts out empty, so the second column can only be a duplicate of the one added
    // just before it.
    fresh.SetFromTable(Table({{1, 1, 2, 2}, {1, 1, 2, 2}}), true, 100, 100);
    EXPECT_EQ(fresh.Count(), 1) << "equal columns of one table are added once";
    // Answered No: replace; nothing is skipped.
    list.SetFromTable(Table({{1, 1, 2, 2}, {1, 1, 2, 2}}), false, 100, 100);
    EXPECT_EQ(list.Count(), 2);
    // An empty array is refused with false.
    EXPECT_FALSE(list.SetFromTable(Arry(), true, 100, 100));
}

// Columns here are start and count of x, then of y. A negative x start gives 1000 - 10 - 100 = 890
// and a positive y start 800 - 5 - 20 = 775. Zero and positive x stay, y 0 stays 0, and y -3
// becomes 3.
TEST(RegionCommandForm, NegativeXFromTheRightPositiveYFromTheTop)
{
    const uint32_t size[2] = {1000, 800};
    RegionList list;
    ASSERT_TRUE(list.AddCommandArray(Table({{-10, 100, 5, 20}, {0, 10, 0, 10}, {3, 10, -3, 10}}), false, size));
    EXPECT_EQ(Columns(list), (std::vector<Col>{{890, 100, 775, 20}, {0, 10, 0, 10}, {3, 10, 3, 10}}));
    // Appending converts only the new column.
    ASSERT_TRUE(list.AddCommandArray(Table({{-1, 1, 1, 1}}), true, size));
    EXPECT_EQ(Columns(list).back(), (Col{998, 1, 798, 1}));
    // Converting the whole list again would turn the stored y start 775 into 800 - 775 - 20 = 5,
    // so regions already in the list must be left alone.
    EXPECT_EQ(Columns(list).front(), (Col{890, 100, 775, 20}));
    EXPECT_FALSE(list.AddCommandArray(Arry(), true, size));
    RegionList raw;
    // The list keeps doubles, so an unconverted negative start survives as it is.
    raw.AddCommandArray(Table({{-10, 100, 5, 20}}), false, nullptr);
    EXPECT_EQ(Columns(raw), (std::vector<Col>{{-10, 100, 5, 20}})) << "without an image unconverted";
}

// Start and count are rounded separately: 5.5 to 6, 10.5 to 11, 2.5 to 3, 1.5 to 2. Shift
// subtracts its arguments: x 6 - 8 = -2 is cut to 0 and the count drops by those 2 from 11 to 9,
// while y 3 - 1 = 2 keeps its count.
TEST(RegionListScaleShift, RoundsHalvesUpAndCutsAtTheOrigin)
{
    RegionList list;
    list.AddRegion(Section(11, 21, 5, 3));
    list.Scale(0.5);
    EXPECT_EQ(Columns(list), (std::vector<Col>{{6, 11, 3, 2}}));
    list.Shift(8, 1);
    EXPECT_EQ(Columns(list), (std::vector<Col>{{0, 9, 2, 2}}));
}

TEST(DocumentRegions, CopyKeepsTheListAndCutsALongName)
{
    ScriptedImageQuestions questions;
    ImageDocument doc(questions);
    doc.SetLocalImage(GreyDocImage(100, 80, 1000), false);
    doc.Sections().Regions().AddRegion(Section(10, 20, 30, 40));
    doc.SetDescription(std::string(90, 'x'));
    Arry table;
    std::string name;
    ASSERT_TRUE(doc.Sections().CopyRegionList(table, name));
    EXPECT_EQ(doc.Sections().Regions().Count(), 1) << "the list stays after copying";
    EXPECT_EQ(Columns(table), (std::vector<Col>{{10, 10, 20, 40}}));
    // The 90 characters are cut to 62 plus three dots, which makes 79 with the prefix; a short
    // description is taken whole.
    EXPECT_EQ(name, "Bereichsliste " + std::string(62, 'x') + "...");
    doc.SetDescription("M 42");
    doc.Sections().CopyRegionList(table, name);
    EXPECT_EQ(name, "Bereichsliste M 42");
}

// Both calls convert y with the height of the document's image, so without an image the table is
// refused.
TEST(DocumentRegions, CommandFormAndTableNeedTheImageSize)
{
    ScriptedImageQuestions questions;
    ImageDocument doc(questions);
    EXPECT_FALSE(doc.Sections().SetRegionsFromTable(Table({{0, 0, 5, 5}}), false)) << "no image: nothing";
    doc.SetLocalImage(GreyDocImage(1000, 800, 0), false);
    ASSERT_TRUE(doc.Sections().AddRegionArray(Table({{-10, 100, 5, 20}}), false));
    std::string text;
    doc.Sections().FormatRegionList(text, nullptr);
    // The x start is 1000 - 10 - 100 = 890. The 5 from the top is stored as 775 from the bottom
    // and comes back as 5. With a null separator nothing follows the region.
    EXPECT_EQ(text, "890,5  100x20");
}

// Both documents share one questions object, so the empty texts after the first paste show that
// neither of them asked. The answer is set before each later paste, since the target list is no
// longer empty.
TEST(DocumentRegions, ClipboardRoundTripAsksExtendOrReplace)
{
    ScriptedImageQuestions questions;
    ImageDocument source(questions);
    source.SetLocalImage(GreyDocImage(100, 80, 1000), false);
    source.SetDescription("M 42");
    source.Sections().Regions().AddRegion(Section(10, 20, 30, 40));
    source.Sections().Regions().AddRegion(Section(0, 5, 0, 5));
    FakeClipboard clipboard;
    ASSERT_EQ(source.Sections().CopyRegionListTo(clipboard), nullptr);
    EXPECT_EQ(clipboard.text, "Bereichsliste M 42");
    EXPECT_EQ(source.Sections().Regions().Count(), 2) << "copying keeps the list";

    ImageDocument target(questions);
    target.SetLocalImage(GreyDocImage(100, 80, 1000), false);
    ASSERT_EQ(target.Sections().PasteRegionList(clipboard), nullptr);
    EXPECT_EQ(Columns(target.Sections().Regions()), Columns(source.Sections().Regions())) << "an empty list takes it without asking";
    EXPECT_TRUE(questions.texts.empty());

    questions.answers = {MasterQuestions::Yes};
    ASSERT_EQ(target.Sections().PasteRegionList(clipboard), nullptr);
    EXPECT_EQ(target.Sections().Regions().Count(), 2) << "extending skips regions already there";
    EXPECT_EQ(questions.texts.back(), "Soll die Bereichsliste erweitert statt ersetzt werden?");
    EXPECT_EQ(questions.captions.back(), "Bereichsliste einfügen:");
    questions.answers = {MasterQuestions::Cancel};
    // One region is removed first because extending and replacing would both bring the count back
    // to 2. A count of 1 therefore shows that cancelling changed nothing, and the null return that
    // it is not an error.
    target.Sections().Regions().DeleteRegion(0);
    ASSERT_EQ(target.Sections().PasteRegionList(clipboard), nullptr);
    EXPECT_EQ(target.Sections().Regions().Count(), 1) << "cancel leaves the list";
    questions.answers = {MasterQuestions::No};
    ASSERT_EQ(target.Sections().PasteRegionList(clipboard), nullptr);
    EXPECT_EQ(target.Sections().Regions().Count(), 2);
}

TEST(DocumentRegions, ClipboardWithoutATableSaysSo)
{
    ScriptedImageQuestions questions;
    ImageDocument doc(questions);
    doc.SetLocalImage(GreyDocImage(100, 80, 1000), false);
    FakeClipboard clipboard;
    // A clipboard without any array of the program's own is no error: the paste returns null and
    // does nothing.
    EXPECT_EQ(doc.Sections().PasteRegionList(clipboard), nullptr) << "nothing of ours on the clipboard";
    XtdClipbdFile file;
    // A 3 x 4 array can be read from the clipboard, but its first extent is not 4, so it is no
    // region table and the paste returns the message instead.
    ASSERT_EQ(file.WriteArray(GreyDocImage(3, 4, 0), 0, 11201), nullptr);
    ASSERT_EQ(file.PutOnClipboard(clipboard, nullptr, ClipArray), nullptr);
    const char* text = doc.Sections().PasteRegionList(clipboard);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "Die Zwischenablage enthält keine Bereichsliste!");
    EXPECT_EQ(doc.Sections().Regions().Count(), 0);
}

} // namespace

}  // namespace ORV_UNITY_ID
