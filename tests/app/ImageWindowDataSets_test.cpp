// An image window of the program exports its image into a data set the user
// chooses in "Datensatzauswahl" (with the overwrite box), the set is named
// after the description, and a second window shows that set.
#include "app/QuelmoApp.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>

#include "ImageWindows.h"
#include "RoadFixtures.h"
#include "app/DecMDIFrame.h"
#include "app/Quelmo.h"
#include "calib/MasterImages.h"
#include "data/DataSetStore.h"
#include "data/QuelmoData.h"
#include "imagedoc/ImageDocument.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/BitmapView.h"
#include "imagewin/ImageWindowCommands.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "support/ArtefactShot.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"
#include "imagewin/StarFieldFits.h"

namespace ORV_UNITY_ID {

TEST(ImageWindowDataSets, ExportIntoAChosenSetAndShowItInAnotherWindow)
{
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    ModalDriver driver;
    QuelmoApp app{{"orvanex"}};
    app.InitMainWindow();
    app.Frame()->resize(900, 700);
    app.Frame()->show();
    Quelmo& client = *app.Client();
    BitmapFrame* frame = client.CreateImageWindow(-1, nullptr, false, nullptr);
    ASSERT_TRUE(frame);
    BitmapView* view = frame->ImageView();
    view->Document().SetLocalImage(GreyImage(5, 4, 4321), false);
    view->Document().SetDescription("Mond");
    view->Redraw(true);
    QApplication::processEvents();

    std::string caption;
    driver.Then([&](QWidget* d) {
        caption = FromQ(d->windowTitle());
        SaveArtefactShot(d, "data_set_choice");
        ModalDriver::ClickCtrl(d, IDOK);
    });
    view->HandleCommand(CM_EXPORTRAW16, 0, nullptr);
    EXPECT_EQ(driver.Acted(), 1);
    EXPECT_EQ(caption, "Datensatzauswahl");
    const DataSetStore& sets = client.Sets();
    int32_t target = -1;
    for (uint32_t n = 0; n < sets.SetCount(); ++n)
        if (sets.GetSet(n)->Z.Rank() == 2)
            target = static_cast<int32_t>(n);
    ASSERT_GE(target, 0);
    EXPECT_STREQ(sets.GetSet(static_cast<uint32_t>(target))->Title(), "Mond");
    EXPECT_EQ(PixelAt(sets.GetSet(static_cast<uint32_t>(target))->Z, 4, 3).Red(), 4321);

    // A window made for that set shows it.
    BitmapFrame* shown = client.CreateImageWindow(target, nullptr, false, nullptr);
    ASSERT_TRUE(shown);
    const Arry* image = shown->ImageView()->Document().GetImageArray();
    ASSERT_TRUE(image);
    EXPECT_EQ(PixelAt(*image, 1, 1).Red(), 4321);
    EXPECT_TRUE(prompts.Boxes().empty());
    EXPECT_FALSE(driver.TimedOut());
}

// The dark and flat popups hold the exchange with data sets: the export of
// a master is greyed until the master is there, its import is always
// offered, and the items chosen in the window's menu move the master into a
// set and a set into the other master.
TEST(ImageWindowDataSets, TheMasterPopupsExportAndImportTheirMasterThroughASet)
{
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    ModalDriver driver;
    RoadProgram program;
    PressRoadKey(program.app.Frame(), Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(ClientImageWindows(program.Client()).size(), 1u);
    ImageDocument& doc = ClientImageWindows(program.Client()).front()->ImageView()->Document();
    const std::vector<std::string> dark = {"&Bearbeiten  ", "&Korrekturbilder + Crop", "&Dark"};
    const std::vector<std::string> flat = {"&Bearbeiten  ", "&Korrekturbilder + Crop", "&Flat"};
    auto item = [](std::vector<std::string> path, const char* text) {
        path.push_back(text);
        return path;
    };
    const auto darkExport = item(dark, "Master-Dark e&xportieren in Datensatz, 16 Bit pro Farbe");
    const auto darkExport8 = item(dark, "D&arkframe in Datensatz, 8 Bit pro Farbe");
    const auto flatImport = item(flat, "Master-Flat &importieren aus Datensatz");
    for (const auto& path : {darkExport, darkExport8, item(flat, "Master-Flat e&xportieren in Datensatz, 16 Bit pro Farbe"),
                             item(flat, "F&lat in Datensatz, 8 Bit pro Farbe")}) {
        QAction* a = RoadMenuItem(program.Menus(), path);
        ASSERT_NE(a, nullptr) << path.back();
        EXPECT_FALSE(a->isEnabled()) << path.back();
    }
    for (const auto& path : {flatImport, item(dark, "Master-Dark &importieren aus Datensatz")}) {
        QAction* a = RoadMenuItem(program.Menus(), path);
        ASSERT_NE(a, nullptr) << path.back();
        EXPECT_TRUE(a->isEnabled()) << path.back();
    }

    // A dark read from a file, exported into the set chosen in the dialog.
    const std::string file = TestTempPath("dunkel.fits");
    ASSERT_EQ(WriteStarField(file, 50, 40, 3), nullptr);
    prompts.QueueFiles({file});
    ASSERT_TRUE(ClickRoadMenu(program.Menus(), item(dark, "Master-&Dark laden...")));
    ASSERT_TRUE(doc.Masters().dark.HasImage());
    driver.Then([](QWidget* d) { ModalDriver::ClickCtrl(d, IDOK); });
    ASSERT_TRUE(ClickRoadMenu(program.Menus(), darkExport));
    EXPECT_EQ(driver.Acted(), 1);
    const DataSetStore& sets = program.Client().Sets();
    int32_t target = -1;
    for (uint32_t n = 0; n < sets.SetCount(); ++n)
        if (sets.GetSet(n)->Z.Rank() == 2)
            target = static_cast<int32_t>(n);
    ASSERT_GE(target, 0);
    const Arry& z = sets.GetSet(uint32_t(target))->Z;
    ASSERT_EQ(z.GetDimSize(0), 50u);
    EXPECT_EQ(PixelAt(z, 7, 9).Red(), PixelAt(doc.Masters().dark.image, 7, 9).Red());

    // The set becomes the flat through the flat popup.
    driver.Then([](QWidget* d) { ModalDriver::ClickCtrl(d, IDOK); });
    ASSERT_TRUE(ClickRoadMenu(program.Menus(), flatImport));
    ASSERT_TRUE(doc.Masters().flat.HasImage());
    EXPECT_EQ(PixelAt(doc.Masters().flat.image, 7, 9).Red(), PixelAt(z, 7, 9).Red());
    EXPECT_TRUE(RoadMenuItem(program.Menus(), item(flat, "F&lat in Datensatz, 8 Bit pro Farbe"))->isEnabled());
    EXPECT_FALSE(driver.TimedOut());
}

}  // namespace ORV_UNITY_ID
