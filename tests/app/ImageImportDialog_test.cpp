// The image import of the client: dialog 17180 preselects the start, offers
// the weighted grey only for colour frames and gives the choice or -1; a
// bitmap file loaded by name goes through the dialog into a data set named
// "Bitmap (name)", and the set's bitmap (Quelmo::DataSetToDib) is the file's
// picture again; the window choice opens an image window instead; a set
// whose only two-dimensional array is Y gives its bitmap, one without none.
#include "app/ImageImportDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QRadioButton>
#include <QTest>
#include <cstring>
#include <string>
#include <vector>

#include "ImageWindows.h"
#include "app/Quelmo.h"
#include "app/QuelmoApp.h"
#include "app/DecMDIFrame.h"
#include "base/Arry.h"
#include "image/BmpFile.h"
#include "image/Dib.h"
#include "image/DibConvert.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/DialogMemory.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "support/ArtefactShot.h"
#include "support/ModalDriver.h"
#include "support/RecordingHelpPort.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

using Ids = ImageImportDialogIds;

// The client's tests run in one process in any order: each starts with what
// the dialogs remember (the import's target format among them) as a fresh
// process has it.
const EachTestReset forgetImageDialogs([] { RememberedDialogs() = DialogMemory{}; });

struct ImportDialogTest : testing::Test {
    void TearDown() override { EXPECT_FALSE(driver.TimedOut()); }

    ScriptedPrompts prompts;
    PromptsScope promptsScope{prompts};
    RecordingHelpPort help;
    HelpScope helpScope{help};
    ModalDriver driver;
};

int CheckedChoice(QWidget* dialog)
{
    for (int i = 0; i < 5; ++i)
        if (auto* b = FindCtrlAs<QRadioButton>(dialog, Ids::k24Bit + i); b && b->isChecked())
            return i;
    return -1;
}

// A 3 x 2 picture with a different colour in every pixel.
std::unique_ptr<Dib> Picture()
{
    std::unique_ptr<Dib> dib = NewDib24(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int i = 0; i < 9; ++i)
            dib->Row(y)[i] = static_cast<uint8_t>(20 * y + 7 * i + 1);
    return dib;
}

std::vector<uint8_t> Pixels(const Dib& dib)
{
    std::vector<uint8_t> out;
    for (int32_t y = 0; y < dib.Height(); ++y)
        out.insert(out.end(), dib.Row(y), dib.Row(y) + 3 * dib.Width());
    return out;
}

struct DialogCase {
    const char* name;
    int start;
    bool offerWeighted;
    int click;   // a radio button's id, or 0
    int close;
    int result;
};

void PrintTo(const DialogCase& c, std::ostream* os)
{
    *os << c.name;
}

class ImportDialogCases : public ImportDialogTest, public testing::WithParamInterface<DialogCase> {};

}  // namespace

TEST_P(ImportDialogCases, StartsAtTheChoiceAndGivesTheOneMade)
{
    const DialogCase& c = GetParam();
    int shown = -2;
    bool weighted = true;
    driver.Then([&](QWidget* d) {
        shown = CheckedChoice(d);
        weighted = FindCtrl(d, Ids::kWeightedGrey)->isEnabled();
        if (c.click)
            ModalDriver::ClickCtrl(d, c.click);
        ModalDriver::ClickCtrl(d, c.close);
    });
    EXPECT_EQ(AskImportFormat(nullptr, c.start, c.offerWeighted), c.result);
    EXPECT_EQ(shown, c.start);
    EXPECT_EQ(weighted, c.offerWeighted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImportDialogCases,
    testing::Values(DialogCase{"StartAsIs", kImportMeanGrey, true, 0, Ids::kOk, kImportMeanGrey},
                    DialogCase{"ColourChoosesWeightedGrey", kImport48Bit, true, Ids::kWeightedGrey, Ids::kOk,
                               kImportWeightedGrey},
                    DialogCase{"GreyFrameWindow", kImport24Bit, false, Ids::kWindow, Ids::kOk, kImportWindow},
                    DialogCase{"CancelGivesMinusOne", kImport48Bit, true, Ids::k24Bit, IDCANCEL, -1}),
    [](const testing::TestParamInfo<DialogCase>& info) { return std::string(info.param.name); });

TEST_F(ImportDialogTest, ShowsItsTextsAndHelpTopic)
{
    std::string caption, group, weighted;
    driver.Then([&](QWidget* d) {
        caption = FromQ(d->windowTitle());
        if (auto* g = FindCtrlAs<QGroupBox>(d, Ids::kGroup))
            group = FromQ(g->title());
        weighted = FromQ(FindCtrlAs<QRadioButton>(d, Ids::kWeightedGrey)->text());
        SaveArtefactShot(d, "image_import_format");
        QTest::keyClick(d, Qt::Key_F1);
        ModalDriver::ClickCtrl(d, IDCANCEL);
    });
    EXPECT_EQ(AskImportFormat(nullptr, kImport48Bit, true), -1);
    EXPECT_EQ(caption, "Zielformat für Bild-Import:");
    EXPECT_EQ(group, "Format, in das die Pixelwerte umgerechnet werden sollen");
    EXPECT_EQ(weighted, "Graustufen aus ge&wichtetem Mittel (8 Bit + Nachkommastellen)");
    ASSERT_EQ(help.requests.size(), 1u);
    EXPECT_EQ(help.requests[0].topic, Ids::kHelpTopic);
}

TEST_F(ImportDialogTest, ABitmapFileLoadedByNameBecomesASetWhoseBitmapIsThePicture)
{
    const std::unique_ptr<Dib> picture = Picture();
    const std::string path = TestTempPath("bild.bmp");
    ASSERT_EQ(WriteBmpFile(*picture, path.c_str()), nullptr);
    QuelmoApp app{{"orvanex"}};
    app.InitMainWindow();
    app.Client()->SetStartupStage(2);  // the start-up sequence has run
    app.Frame()->show();
    Quelmo& client = *app.Client();

    int shown = -2;
    driver.Then([&](QWidget* d) {
        shown = CheckedChoice(d);
        ModalDriver::ClickCtrl(d, Ids::k24Bit);
        ModalDriver::ClickCtrl(d, Ids::kOk);
    });
    EXPECT_EQ(client.Loader().LoadDataFileByName(12, path.c_str(), 0), 1);
    EXPECT_EQ(shown, kImport48Bit);
    ASSERT_GE(client.Sets().SetCount(), 1u);
    const QuelmoData& set = *client.Sets().GetSet(0);
    EXPECT_EQ(std::string(set.Title()), "Bitmap (" + path.substr(path.rfind('/') + 1) + ")");
    ASSERT_EQ(set.Z.Rank(), 2);
    const std::unique_ptr<Dib> back = client.DataSetToDib(0);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Pixels(*back), Pixels(*picture));
    EXPECT_EQ(client.DataSetToDib(7), nullptr);
    EXPECT_TRUE(prompts.Boxes().empty());

    // The window choice: no set, a new image window on the file.
    const size_t sets = client.Sets().SetCount();
    driver.Then([&](QWidget* d) {
        ModalDriver::ClickCtrl(d, Ids::kWindow);
        ModalDriver::ClickCtrl(d, Ids::kOk);
    });
    EXPECT_EQ(client.Loader().LoadDataFileByName(12, path.c_str(), 1), 0);
    EXPECT_EQ(client.Sets().SetCount(), sets);
    ASSERT_EQ(ClientImageWindows(client).size(), 1u);
    EXPECT_TRUE(prompts.Boxes().empty());
}

TEST_F(ImportDialogTest, TheBitmapOfASetIsItsImageArrayWhereverItIs)
{
    QuelmoApp app{{"orvanex"}};
    app.InitMainWindow();
    app.Client()->SetStartupStage(2);  // the start-up sequence has run
    Quelmo& client = *app.Client();
    ASSERT_TRUE(client.Sets().EnsureSet(1));
    // Set 0: only Y is two-dimensional; set 1: one-dimensional arrays only.
    const int32_t extents[2] = {2, 1};
    QuelmoData& onlyY = *client.Sets().GetSet(0);
    onlyY.Y.InitN(ArryElemType::Double, 2, extents);
    const double values[2] = {double(0x9A5612), -1.0};
    std::memcpy(onlyY.Y.FirstElemAddress(), values, sizeof values);
    client.Sets().GetSet(1)->X.Init1D(ArryElemType::Double, 4);
    const std::unique_ptr<Dib> dib = client.DataSetToDib(0);
    ASSERT_NE(dib, nullptr);
    const uint8_t* p = dib->Row(0);
    EXPECT_EQ(std::vector<uint8_t>(p, p + 6), (std::vector<uint8_t>{0x9A, 0x56, 0x12, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(client.DataSetToDib(1), nullptr);
    EXPECT_TRUE(prompts.Boxes().empty());
}

}  // namespace ORV_UNITY_ID
