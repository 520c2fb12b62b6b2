// The data view's project record: its bytes written by hand from the table,
// a round trip through a project-kind xdf stream with own palette, type and
// legend mode, sets gone meanwhile, version-0 words and lists whose counts
// exceed their block.
#include "plot/DataViewList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/LeBytes.h"
#include "data/ColorPalette.h"
#include "data/DataFileError.h"
#include "data/DataSetStore.h"
#include "data/QuelmoData.h"
#include "data/XtdMemFile.h"
#include "diagram/ArryValues.h"
#include "plot/DataWindow.h"
#include "diagram/PlotFile.h"
#include "fuzz/DataViewListReadAll.h"
#include "support/DiagramFixtures.h"

namespace ORV_UNITY_ID {

namespace {

// The client of the views: the one the record's fuzz target uses.
using Client = DataViewListFuzzClient;

void FillStore(DataSetStore& store, int n)
{
    for (int i = 0; i < n; ++i) {
        ASSERT_TRUE(store.EnsureSet(i));
        QuelmoData* set = store.GetSet(static_cast<uint32_t>(i));
        set->X.InitCopy(*ValuesArry({0, 1, 2}), ArryElemType::Double, 0);
        set->Y.InitCopy(*ValuesArry({1, 2, 3.0 + i}), ArryElemType::Double, 0);
        set->Set2D(true);
    }
}

struct View {
    explicit View(DataSetStore& store) : prn(win), view(prn, &store, client, -1) {}
    Client client;
    DiagWindow win;
    DiagPrnWin prn;
    DataWindow view;
};

std::vector<uint8_t> Words(const std::vector<uint32_t>& words)
{
    std::vector<uint8_t> out(words.size() * 4);
    for (size_t i = 0; i < words.size(); ++i)
        PutU32LE(&out[i * 4], words[i]);
    return out;
}

// Sets 0 and 2 shown with own words, type 3D, limits fixed, automatic legend,
// own settings with a palette whose entries are 0x10 * (i + 1).
void MakeOwnView(View& v)
{
    v.view.SetShownSets(std::vector<int32_t>{0, 2}.data(), 2, 1012);
    v.view.SetTypeCommand(DVT_3D);
    v.view.MoveTo(0);
    v.view.CurrentWord() = (3u << 16) | PSW_Selected | PSW_Line;
    v.view.MoveTo(2);
    v.view.CurrentWord() = (5u << 16) | PSW_Selected | PSW_Symbols | PSW_DataLabels;
    v.prn.options = DPO_FixedLimits;
    v.prn.options |= DVO_AutoLayoutDone | DVO_AutoLegend | DVO_OwnSettings;
    ColorPalette palette;
    for (int i = 0; i < ColorPalette::kSize; ++i)
        palette.SetColor(i, 0x10u * static_cast<uint32_t>(i + 1));
    v.win.Page().Settings().SetPalette(&palette);
}

}  // namespace

TEST(DataViewList, BytesFollowTheTable)
{
    DataSetStore store;
    FillStore(store, 3);
    View v(store);
    MakeOwnView(v);
    std::vector<uint32_t> expected = {25, 2, 7, 0, 0x00110003, 2, 0x00290005, 0x1C27 | 0x10000 | 0x40000, 16};
    for (uint32_t i = 0; i < 16; ++i)
        expected.push_back(0x10 * (i + 1));
    EXPECT_EQ(MakeViewList(v.view).Encode(), Words(expected));

    // Without own settings no palette; the layout not yet done sets 0x20000.
    v.prn.options = 0;
    v.view.typeCommand = DVT_Automatic;
    EXPECT_EQ(MakeViewList(v.view).Encode(), Words({8, 2, 7, 0, 0x00110003, 2, 0x00290005, 0x1C29 | 0x20000}));
}

TEST(DataViewList, ProjectRoundTripRestoresSetsColoursPaletteTypeAndLegendMode)
{
    DataSetStore store;
    FillStore(store, 3);
    View a(store);
    MakeOwnView(a);
    a.prn.options &= ~DVO_AutoLegend;
    int32_t words[7] = {};
    const int32_t positions[5] = {kNoDialogPos, kNoDialogPos, 0x00100020, kNoDialogPos, kNoDialogPos};
    ASSERT_EQ(DataViewStateWords(a.view, positions, 5, words, 7), 7);
    EXPECT_EQ(words[0], DVT_3D);
    EXPECT_EQ(static_cast<uint32_t>(words[1]) >> 24, 5u);

    XtdMemFile w;
    w.InitForWriting(PlotFile::kProjectKind | 1, "");
    ASSERT_EQ(WriteDataViewData(w, a.view, "Messung D1, D3"), nullptr);
    ASSERT_EQ(w.Close(true), nullptr);
    const std::vector<uint8_t> bytes(w.Bytes(), w.Bytes() + w.DataLength());
    EXPECT_EQ(a.view.diagram().s.title, "");

    XtdMemFile r;
    ASSERT_EQ(r.AttachForeign(bytes.data(), bytes.size()), nullptr);
    View b(store);
    std::string caption;
    ASSERT_EQ(ReadDataViewData(r, b.view, words, 7, caption), nullptr);
    EXPECT_EQ(caption, "Messung D1, D3");
    EXPECT_TRUE(b.view.IsShown(0));
    EXPECT_FALSE(b.view.IsShown(1));
    EXPECT_TRUE(b.view.IsShown(2));
    EXPECT_EQ(b.view.Word(0), a.view.Word(0));
    EXPECT_EQ(b.view.Word(2), a.view.Word(2));
    EXPECT_EQ(b.view.typeCommand, DVT_3D);
    EXPECT_TRUE(b.view.Own());
    EXPECT_FALSE(b.prn.options & DVO_AutoLegend);
    EXPECT_TRUE(b.prn.options & DPO_FixedLimits);
    for (int i = 0; i < ColorPalette::kSize; ++i)
        EXPECT_EQ(b.win.Page().Settings().Palette().GetColor(i), 0x10u * static_cast<uint32_t>(i + 1)) << i;
    EXPECT_EQ(b.view.diagram().Type(), DT_3D);
    ASSERT_EQ(b.view.diagram().CurveCount(), 2);
    EXPECT_EQ(b.view.diagram().GetCurve(1)->RawArray(1), &store.GetSet(2)->Y);
}

TEST(DataViewList, SetsGoneMeanwhileAreIgnored)
{
    DataSetStore big;
    FillStore(big, 4);
    View a(big);
    a.view.SetShownSets(std::vector<int32_t>{1, 3}.data(), 2, 1012);
    const DataViewList list = MakeViewList(a.view);

    DataSetStore small;
    FillStore(small, 2);
    View b(small);
    ApplyViewList(b.view, list);
    EXPECT_FALSE(b.view.IsShown(0));
    EXPECT_TRUE(b.view.IsShown(1));
    b.view.Setup();
    EXPECT_EQ(b.view.diagram().CurveCount(), 1);
    EXPECT_EQ(b.client.caption, "Datenansicht D2");
}

TEST(DataViewList, VersionZeroWordsWithoutTheNewBitsReadAsFlags)
{
    DataSetStore store;
    FillStore(store, 2);
    View v(store);
    v.view.MoveTo(0);
    const uint32_t colour0 = v.view.CurrentWord() >> 16;
    DataViewList list;
    ASSERT_EQ(list.Decode(Words({8, 0, 7, 0, 0x00010004, 1, 0x00080006, DVT_2D}).data(), 32), nullptr);
    EXPECT_EQ(list.version, 0);
    ApplyViewList(v.view, list);
    // (value >> 16) | 8, the colour number kept.
    EXPECT_EQ(v.view.Word(0), (colour0 << 16) | 0x1u | 0x8u);
    // A word with a bit of 0x380000 is a packed word.
    EXPECT_EQ(v.view.Word(1), (6u << 16) | 0x8u);
    EXPECT_EQ(v.view.typeCommand, DVT_2D);
}

TEST(DataViewList, CountsBeyondTheBlockAreRefused)
{
    const char* bad = DataFileErrorText(DFE_BadObjectSize);
    const std::vector<std::vector<uint32_t>> lists = {
        {25, 2, 7, 0, 0x00110003},              // more entries than bytes
        {8, 2, 99, 0, 0x00110003, 2, 0, 0},     // type word beyond the list
        {8, 2, 6, 0, 0x00110003, 2, 0, 0},      // half a pair
        {3, 2, 3},                              // no type word
    };
    for (const auto& words : lists) {
        DataViewList list;
        list.pairs.push_back({9, 9});
        const std::vector<uint8_t> bytes = Words(words);
        EXPECT_STREQ(list.Decode(bytes.data(), bytes.size()), bad) << words[0] << " " << words[2];
        EXPECT_EQ(list.pairs.size(), 1u);
    }
    // Through the file: the block's own size bounds the list.
    XtdMemFile w;
    w.InitForWriting(PlotFile::kProjectKind | 1, "");
    const std::vector<uint8_t> bytes = Words(lists[0]);
    ASSERT_EQ(w.WriteBlock(DataViewList::kXdfType, bytes.data(), bytes.size(), 1), nullptr);
    ASSERT_EQ(w.Close(true), nullptr);
    const std::vector<uint8_t> file(w.Bytes(), w.Bytes() + w.DataLength());
    XtdMemFile r;
    ASSERT_EQ(r.AttachForeign(file.data(), file.size()), nullptr);
    DataViewList list;
    EXPECT_STREQ(ReadViewList(r, list), bad);
}

}  // namespace ORV_UNITY_ID
