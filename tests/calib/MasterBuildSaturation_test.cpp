// A master whose sums reached their 32-bit limit says so in its
// description; one whose sums did not says nothing.
#include "calib/MasterBuild.h"

#include "MasterImages.h"
#include "base/Arry.h"
#include "calib/FrameAccumulator.h"
#include "calib/MasterFrame.h"

#include <gtest/gtest.h>

#include <string>

namespace ORV_UNITY_ID {

namespace {

TEST(MasterBuildSaturation, HeldSumsAreNotedInTheDescription)
{
    struct Case {
        int frames;
        bool noted;
    };
    // 65,538 frames of 65535 pass 2^32 - 1; two do not.
    for (const Case c : {Case{2, false}, Case{65538, true}}) {
        FrameAccumulator acc;
        const Arry frame = GreyImage(1, 1, 65535);
        for (int i = 0; i < c.frames; ++i)
            ASSERT_EQ(acc.AddArray(frame), nullptr);
        EXPECT_EQ(acc.saturated, c.noted);
        MasterBuild build(acc, -1);
        MasterFrame master;
        build.Merge(master, 0.0);
        EXPECT_EQ(build.params.find(kSaturatedSumsNote) != std::string::npos, c.noted) << c.frames;
    }
}

} // namespace

}  // namespace ORV_UNITY_ID
