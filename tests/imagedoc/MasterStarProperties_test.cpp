// The master frame's star counts and mean shape stored into the image
// list's master entry, and the cases that store nothing.
#include "imagedoc/ImageDocument.h"

#include <gtest/gtest.h>

#include <string>

#include "DocTestSupport.h"
#include "base/Arry.h"
#include "imagedoc/ManualAlignment.h"
#include "stack/ImageList.h"
#include "stack/ImageListEntry.h"

namespace ORV_UNITY_ID {

namespace {

// Position and Number agree for both entries (0 and 1), and Master_Index 0 makes master.fit the
// master.
ImageList TwoFrames()
{
    ImageList list;
    for (const char* name : {"master.fit", "frame.fit"}) {
        const int32_t p = list.Count();
        list.SetEntry(p, name);
        ImageListEntry e = GetDefaultEntry();
        e.Number = p;
        list.PutEntry(p, e);
    }
    list.Master_Index = 0;
    return list;
}

void GiveMasterStars(ImageDocument& doc)
{
    StarList& stars = doc.Alignment().masterStars;
    stars.Allocate(3);
    for (int32_t k = 0; k < 3; ++k)
        stars.Star(k) = StarRecord{};
    // The values differ from one another, so a mean stored in the wrong field would show. They are
    // exact in binary, which lets the test compare with EXPECT_EQ.
    stars.sectionCount = 2;
    stars.meanFwhm = 3.25;
    stars.meanEccentricity = 0.125;
    stars.meanAngle = 0.5;
    stars.meanDeformation = 0.75;
    stars.drift = 0.0625;
}

} // namespace

TEST(MasterStarProperties, GoIntoTheMasterEntryOnly)
{
    ImageList list = TwoFrames();
    ScriptedImageQuestions questions;
    ImageDocument doc(questions);
    // The document gets a pointer to the list, so the list is declared first and outlives it; the
    // stored values are read back from the list itself.
    doc.LendList(&list);
    GiveMasterStars(doc);
    ASSERT_TRUE(StoreMasterStarProperties(doc));
    const ImageListEntry master = list.GetEntry(0), frame = list.GetEntry(1);
    // Nsub comes from sectionCount, N from the number of allocated stars.
    EXPECT_EQ(master.Nsub, 2);
    EXPECT_EQ(master.N, 3);
    EXPECT_EQ(master.FWHM, 3.25);
    EXPECT_EQ(master.Ex, 0.125);
    EXPECT_EQ(master.phi, 0.5);
    EXPECT_EQ(master.Chi2, 0.75);
    EXPECT_EQ(master.Drift, 0.0625);
    EXPECT_EQ(frame.N, 0);
    EXPECT_EQ(frame.FWHM, 0.0);
}

TEST(MasterStarProperties, NothingWithoutAMasterOrWithALocalImage)
{
    ScriptedImageQuestions questions;
    ImageDocument noList(questions);
    GiveMasterStars(noList);
    EXPECT_FALSE(StoreMasterStarProperties(noList));

    ImageList list = TwoFrames();
    // Stars are present and the list is lent, so the missing master index is the one reason left
    // to refuse.
    list.Master_Index = -1;
    ImageDocument noMaster(questions);
    noMaster.LendList(&list);
    GiveMasterStars(noMaster);
    EXPECT_FALSE(StoreMasterStarProperties(noMaster));
    EXPECT_EQ(list.GetEntry(0).N, 0);

    // With the master index valid again, the local image set below is what makes the store return
    // false.
    list.Master_Index = 0;
    ImageDocument local(questions);
    local.LendList(&list);
    GiveMasterStars(local);
    Arry image;
    const int32_t extents[2] = {4, 4};
    image.InitN(ArryElemType::Double, 2, extents);
    local.SetLocalImage(std::move(image), true);
    EXPECT_FALSE(StoreMasterStarProperties(local));
    EXPECT_EQ(list.GetEntry(0).N, 0);
}

}  // namespace ORV_UNITY_ID
