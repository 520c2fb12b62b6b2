// The stack use case without a window: the job made from the dialog's
// answers on a document and started in one call runs in a plain loop, the
// full-area answer grows the output by the frames' shifts, and aligning on
// the fly without stars in the master gives no job.
#include "imagedoc/StackSetup.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DocTestSupport.h"
#include "imagedoc/ImageDocument.h"
#include "imagedoc/StackJob.h"
#include "stack/StackOptions.h"
#include "support/StackJobFixtures.h"

namespace ORV_UNITY_ID {

namespace {

struct AreaCase {
    const char* name;
    uint32_t extra;     // check boxes ticked beside the preset
    bool wider;         // the output is wider than a frame
};

void PrintTo(const AreaCase& c, std::ostream* os) { *os << c.name; }

const AreaCase kAreaCases[] = {
    {"FrameSize", 0, false},
    {"FullArea", StackOptFullArea, true},
};

class StackSetupArea : public testing::TestWithParam<AreaCase> {};

} // namespace

TEST_P(StackSetupArea, TheJobOfTheAnswersRunsInAPlainLoop)
{
    const AreaCase& c = GetParam();
    ImageList list = TextureList(std::string("setup_") + c.name, 5, -1);
    ScriptedImageQuestions questions;
    ImageDocument doc(questions);
    doc.LendList(&list);
    const Arry master = TextureMaster(list);
    ASSERT_FALSE(master.IsEmpty());
    Arry local;
    local.Assign(master, 0);
    doc.SetLocalImage(std::move(local), false);

    StackParams params;
    PrepareStackParams(doc, params);
    params.record.checked |= c.extra;
    ASSERT_EQ(ApplyStackParams(doc, params, false), "");
    HeadlessStackQuestions ask;
    std::unique_ptr<StackJob> job = StackSetup(doc, ask).MakeJob(master, params);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->accumulator.Width() > uint32_t(kTexW), c.wider) << job->accumulator.Width();
    EXPECT_GE(job->accumulator.Height(), uint32_t(kTexH));

    PlainPassEnds ends;
    ASSERT_TRUE(StartStack(*job, master, ends));
    EXPECT_EQ(RunJobLoop(*job), StepFinished);
    EXPECT_TRUE(ends.lastFileError.empty()) << ends.lastFileError;
    // Every frame of the list is added once.
    EXPECT_EQ(job->accumulator.frameCount, 5u);
    doc.LendList(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Answers, StackSetupArea, testing::ValuesIn(kAreaCases),
                         [](const testing::TestParamInfo<AreaCase>& info) { return std::string(info.param.name); });

TEST(StackSetup, AutoAlignmentWithoutMasterStarsGivesNoJob)
{
    ImageList list = TextureList("setup_noalign", 3, -1);
    // Frame 2 is not aligned yet: no shift, no mismatch.
    list.PutEntry(2, MarkedEntry(2));
    ASSERT_EQ(list.CountUnaligned(), 1);
    ScriptedImageQuestions questions;
    ImageDocument doc(questions);
    doc.LendList(&list);
    Arry flat;
    const int32_t ext[2] = {kTexW, kTexH};
    flat.InitN(ArryElemType::Double, 2, ext);
    Arry local;
    local.Assign(flat, 0);
    doc.SetLocalImage(std::move(local), false);
    StackParams params;
    PrepareStackParams(doc, params);
    params.record.checked |= StackOptAutoAlign;
    ASSERT_EQ(ApplyStackParams(doc, params, false), "");
    HeadlessStackQuestions ask;
    EXPECT_EQ(StackSetup(doc, ask).MakeJob(flat, params), nullptr);
    doc.LendList(nullptr);
}

}  // namespace ORV_UNITY_ID
