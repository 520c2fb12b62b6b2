// Command-line image files of the "Links" type 80: the first opens an image
// window, every further one joins that window's image list.
#include "app/QuelmoApp.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "ImageWindows.h"
#include "app/DecMDIFrame.h"
#include "app/Quelmo.h"
#include "imagedoc/ImageDocument.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/BitmapView.h"
#include "imagewin/StarFieldFits.h"
#include "settings/Edition.h"
#include "settings/ProfileSection.h"
#include "stack/ImageList.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

// The files hold real star fields in FITS format but carry an ending of their own, so the type the
// program gives them comes from the "Links" entry written below.
TEST(CommandLineImageList, TypeEightyFilesJoinTheFirstWindowsList)
{
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    std::vector<std::string> files;
    for (int i = 0; i < 3; ++i) {
        const std::string fits = TestTempPath(("liste" + std::to_string(i) + ".fits").c_str());
        ASSERT_EQ(WriteStarField(fits, 48, 32, 4), nullptr);
        const std::string renamed = TestTempPath(("liste" + std::to_string(i) + ".lbild").c_str());
        ASSERT_EQ(std::rename(fits.c_str(), renamed.c_str()), 0);
        files.push_back(renamed);
    }
    {
        ProfileSection links(GetProductKey(), "Links");
        links.WriteInt("lbild", 80);
    }
    // The entry for "lbild" has to be stored before the program looks up the types of its start
    // files.
    QuelmoApp app{{"orvanex", files[0], files[1], files[2]}};
    app.InitMainWindow();
    app.Frame()->show();
    app.ProcessStartFiles();
    std::vector<BitmapFrame*> windows = ClientImageWindows(*app.Client());
    ASSERT_EQ(windows.size(), 1u);
    ImageList& list = *windows[0]->ImageView()->OwnList();
    // Three files make one window and two list entries: files[0] is the window's own image and is
    // not listed, so list index 0 holds files[1].
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Name(0), files[1]);
    EXPECT_EQ(list.Name(1), files[2]);
    // The entry is in the profile store, which outlives the program object, so it is deleted for
    // the tests that follow.
    ProfileSection links(GetProductKey(), "Links");
    links.Store().Delete(links.KeyPath(), "lbild");
}

}  // namespace ORV_UNITY_ID
