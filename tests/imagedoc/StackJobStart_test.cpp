// The start of a stack against an external start mean: the master is only
// added (and kept for later passes), unless it is only a template.
#include "imagedoc/StackJob.h"

#include <gtest/gtest.h>

#include <string>

#include "data/UnknownFile.h"
#include "image/FitsWriter.h"
#include "image/ImageFileIter.h"
#include "image/ImageViewParams.h"
#include "stack/StackOptions.h"
#include "support/TestEnv.h"
#include "support/ListEntries.h"

namespace ORV_UNITY_ID {

namespace {

constexpr int kW = 24, kH = 16;

ImageList FlatFrames(const std::string& stem, uint16_t level)
{
    ImageList list;
    for (int f = 0; f < 3; ++f) {
        const std::string path = TestTempPath(stem + std::to_string(f) + ".fits");
        EXPECT_EQ(WriteFitsPlanes(path.c_str(), kW, kH, 1, false, false, [&](int, void* s) {
            std::fill_n(static_cast<uint16_t*>(s), kW * kH, static_cast<uint16_t>(level + f));
        }, nullptr), nullptr);
        list.SetEntry(f, path);
        ImageListEntry e = MarkedEntry(f);
        list.PutEntry(f, e);
    }
    list.Master_Index = 0;
    list.StackOptions = kStackOptionsDefault | StackOptVarianceClip;
    return list;
}

} // namespace

TEST(StackJobStart, AnExternalStartAddsAndKeepsTheMasterUnlessItIsOnlyATemplate)
{
    for (const bool templateOnly : {false, true}) {
        ImageList list = FlatFrames(templateOnly ? "start_tpl" : "start_add", 900);
        if (templateOnly)
            list.StackOptions = static_cast<uint16_t>(list.StackOptions | StackOptMasterTemplate);
        ImageViewParams view;
        StackJob job(list, view);
        job.BuildFrameList();
        job.SetReference(list.GetEntry(0), false);
        job.accumulator.SetSizeUnit(kW, kH);
        ImageFileIter it;
        ASSERT_TRUE(it.Open(list.Name(0).c_str(), 0, true, FileKindUnknown));
        Arry master;
        ASSERT_TRUE(it.ReadInto(master));
        job.PrepareMaster(master, true);
        EXPECT_FALSE(job.masterPending);
        if (templateOnly) {
            EXPECT_EQ(job.accumulator.frameCount, 0u);
            EXPECT_TRUE(job.masterCopy.IsEmpty());
            continue;
        }
        EXPECT_EQ(job.accumulator.frameCount, 1u);
        EXPECT_EQ(job.masterCopy.GetElemCount(), master.GetElemCount());
        EXPECT_TRUE(job.list->GetEntry(job.masterIndex).Select & ImageListEntry::kStacked);
        // Later passes start from the kept master again.
        job.accumulator.Clear(false);
        job.RestartPass();
        EXPECT_EQ(job.accumulator.frameCount, 1u);
    }
}

// A clipping stack of grey frames keeps a grey master as its samples, not
// as a copy of its packed pixels, and every later pass adds the same master
// from them; a stack that mixes in the master keeps its pixels.
TEST(StackJobStart, AGreyMasterIsKeptAsItsSamplesForLaterPasses)
{
    for (const bool mix : {false, true}) {
        ImageList list = FlatFrames(mix ? "keep_mix" : "keep_grey", 900);
        list.StackOptions = StackOptSigmaClip | (mix ? StackOptCombineMaster : 0u);
        ImageViewParams view;
        StackJob job(list, view);
        job.BuildFrameList();
        job.SetReference(list.GetEntry(0), false);
        job.accumulator.SetSizeUnit(kW, kH);
        job.combine.Begin(2, job.accumulator);
        ImageFileIter it;
        ASSERT_TRUE(it.Open(list.Name(0).c_str(), 0, true, FileKindUnknown));
        Arry master;
        ASSERT_TRUE(it.ReadInto(master));
        job.PrepareMaster(master);
        ASSERT_TRUE(job.HasKeptMaster());
        EXPECT_EQ(job.masterCopy.IsEmpty(), !mix) << mix;
        if (mix)
            continue;
        ASSERT_NE(job.accumulator.Colour(), nullptr);
        const uint32_t* cell = job.accumulator.Colour()->Cell(5, 7);
        EXPECT_EQ(cell[0], 900u);
        EXPECT_EQ(job.accumulator.Colour()->frameCount, 1u);
        job.accumulator.Clear(false);
        job.RestartPass();
        EXPECT_EQ(job.accumulator.Colour()->frameCount, 1u);
        EXPECT_EQ(job.accumulator.Colour()->Cell(5, 7)[0], 900u);
    }
}

}  // namespace ORV_UNITY_ID
