// The image window's "&Kompatibilität mit ungeraden RAW-Bildgrößen": a
// camera RAW file whose visible area starts at an odd sensor row and column
// is shown one row and column smaller while the option is off, and at the
// size its file states once the option is switched on; the option is stored.
// A RAW image decoded with the window's raw dark is read again as well.
#include "imagewin/BitmapView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <tiffio.h>

#include "ImageWindowOpen.h"
#include "calib/MasterFrame.h"
#include "calib/MasterImages.h"
#include "calib/MasterSet.h"
#include "image/DngFixture.h"
#include "image/ImageFileInfo.h"
#include "image/RawOddCompatibility.h"
#include "imagedoc/ImageDocument.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/BmpViewSettings.h"
#include "imagewin/ImageWindowCommands.h"
#include "platform/WinDefs.h"
#include "settings/Edition.h"
#include "settings/ProfileSection.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

// A DNG of 27 x 25 sensor samples whose light-sensitive area starts at row 1
// and column 1.
std::string OddMarginDng()
{
    const uint8_t rggb[4] = {0, 1, 1, 2};
    const dngtest::Dng dng = dngtest::MakeDng(27, 25, rggb, 11);
    const std::string path = TestTempPath("ungerade.dng");
    EXPECT_TRUE(dngtest::WriteDng(path, dng));
    TIFF* t = TIFFOpen(path.c_str(), "r+");
    EXPECT_NE(t, nullptr);
    if (t) {
        const uint32_t area[4] = {1, 1, 25, 27};
        EXPECT_EQ(TIFFSetField(t, TIFFTAG_ACTIVEAREA, area), 1);
        EXPECT_EQ(TIFFRewriteDirectory(t), 1);
        TIFFClose(t);
    }
    return path;
}

}  // namespace

TEST(RawOddSizeCommand, SwitchingTheOptionReadsTheFileAgainAtItsOwnSize)
{
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    QMdiArea client;
    client.resize(800, 600);
    client.show();
    int32_t counter = 20302;
    ProfileSection(GetProductKey(), kBmpViewSection).WriteInt("LibRawOddCompatibility", 0);

    BitmapFrame* frame = OpenImageWindow(client, counter, OddMarginDng(), 640, 480);
    BitmapView* view = frame->ImageView();
    ASSERT_TRUE(prompts.Boxes().empty()) << prompts.Boxes()[0].text;
    EXPECT_EQ(view->Shown().size(), QSize(25, 23));

    frame->HandleCommand(CM_LIBRAWODD, 0, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(view->Shown().size(), QSize(26, 24));
    EXPECT_EQ(ProfileSection(GetProductKey(), kBmpViewSection).ReadInt("LibRawOddCompatibility", -1), 1);

    frame->HandleCommand(CM_LIBRAWODD, 0, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(view->Shown().size(), QSize(25, 23));
    EXPECT_EQ(GetRawOddCompatibility(), 0);
    EXPECT_TRUE(prompts.Boxes().empty());
}

// The format code of a RAW image whose raw dark was subtracted carries the
// bit 0x80 beside its kind: the switch reads it again all the same.
TEST(RawOddSizeCommand, AnImageDecodedWithItsRawDarkIsReadAgainToo)
{
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    QMdiArea client;
    client.resize(800, 600);
    client.show();
    int32_t counter = 20302;
    ProfileSection(GetProductKey(), kBmpViewSection).WriteInt("LibRawOddCompatibility", 0);

    BitmapFrame* frame = OpenImageWindow(client, counter, OddMarginDng(), 640, 480);
    BitmapView* view = frame->ImageView();
    ASSERT_EQ(view->Shown().size(), QSize(25, 23));
    // A raw dark of the frame's size, subtracted while the file is decoded.
    ImageDocument& doc = view->Document();
    doc.Masters().dark.image = GreyImage(25, 23, 40);
    doc.Masters().dark.flags = MasterFrame::kRawMark | MasterFrame::kConfirmed;
    doc.View().ownParams.correctionFlags = MasterSet::kDarkOn;
    doc.View().ownParams.rawFlags = MasterSet::kRawDark;
    ASSERT_TRUE(doc.ReloadImage());
    ASSERT_EQ(doc.FileImage().formatCode, static_cast<uint32_t>(kFormatCameraRawDark));

    frame->HandleCommand(CM_LIBRAWODD, 0, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(view->Shown().size(), QSize(26, 24));
    EXPECT_EQ(GetRawOddCompatibility(), 1);
    frame->HandleCommand(CM_LIBRAWODD, 0, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(view->Shown().size(), QSize(25, 23));
    // The dark of the smaller frame did not fit the larger one, as the
    // window said.
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].text, "Das Master-Dark passt nicht zum angezeigten Bild! Soll es abgeschaltet werden?");
}

}  // namespace ORV_UNITY_ID
