// An image window of the program exports its image into a data set the user
// chooses in "Datensatzauswahl" (with the overwrite box), the set is named
// after the description, and a second window shows that set.
#include "app/QuelmoApp.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>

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

}  // namespace ORV_UNITY_ID
