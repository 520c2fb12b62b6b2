// The image window's region list in the table input dialog (17892): enabled
// only with regions, the caption and header text, OK replacing the list with
// the edited table (clipped to the image), Cancel keeping it, and a
// screenshot of the dialog.
#include "imagewin/BitmapView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMdiArea>

#include <array>
#include <vector>

#include "ImageWindowOpen.h"
#include "base/Arry.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/ImageWindowCommands.h"
#include "platform/Commands.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "ui/grid/DblGrid.h"
#include "ui/grid/GridInputDialog.h"

namespace ORV_UNITY_ID {

namespace {

using Region = std::array<double, 4>;

// Gives an array of w by h doubles with the width in dimension 0. No element is written here,
// since the tests need just the extents that edited regions are clipped to.
Arry Field(int w, int h)
{
    Arry a;
    const int32_t ext[2] = {w, h};
    a.InitN(ArryElemType::Double, 2, ext);
    return a;
}

// Dimension 0 holds the four values of a region and dimension 1 counts the regions, so two regions
// give a 4 by 2 array. Regions() reads the same layout back, while the dialog shows it turned, one
// region to a row.
Arry Table(const std::vector<Region>& regions)
{
    Arry a;
    const int32_t ext[2] = {4, static_cast<int32_t>(regions.size())};
    a.InitN(ArryElemType::Double, 2, ext);
    for (size_t i = 0; i < regions.size(); ++i)
        for (uint32_t r = 0; r < 4; ++r) {
            const uint32_t idx[2] = {r, static_cast<uint32_t>(i)};
            *reinterpret_cast<double*>(a.ElemAddress(idx, 1)) = regions[i][r];
        }
    return a;
}

// Reads the document's list back for comparison. When RegionListToTable reports false the result
// is empty, so a lost list fails against expected regions.
std::vector<Region> Regions(BitmapView* view)
{
    Arry table;
    std::vector<Region> out;
    if (!view->Document().Sections().RegionListToTable(table))
        return out;
    for (uint32_t i = 0; i < table.GetDimSize(1); ++i) {
        Region c{};
        for (uint32_t r = 0; r < 4; ++r) {
            const uint32_t idx[2] = {r, i};
            c[r] = *reinterpret_cast<const double*>(table.ElemAddress(idx, 1));
        }
        out.push_back(c);
    }
    return out;
}

class RegionListEdit : public testing::Test {
protected:
    RegionListEdit() { client.resize(800, 600), client.show(); }

    BitmapView* Open()
    {
        BitmapView* view = MakeImageWindow(client, counter, "", 640, 480)->ImageView();
        view->Document().SetLocalImage(Field(300, 200), false);
        view->Redraw(true);
        QApplication::processEvents();
        return view;
    }

    static bool Enabled(BitmapView* view)
    {
        CommandEnabler ce(CM_REGIONSEDIT);
        view->EnableCommand(ce);
        return ce.enabled;
    }

    ScriptedPrompts prompts;
    // Built from prompts, so it must be declared after it. Members are destroyed in reverse order:
    // client with its windows goes before the scope and prompts.
    PromptsScope scope{prompts};
    QMdiArea client;
    int32_t counter = 20402;
};

}  // namespace

TEST_F(RegionListEdit, OkReplacesTheListWithTheEditedTable)
{
    BitmapView* view = Open();
    EXPECT_FALSE(Enabled(view)) << "no regions, nothing to edit";
    ASSERT_TRUE(view->Document().Sections().SetRegionsFromTable(Table({{10, 20, 30, 40}, {50, 60, 70, 80}}), false));
    EXPECT_TRUE(Enabled(view));

    ModalDriver driver;
    // The step is queued before the command, because HandleCommand does not return until the modal
    // dialog has closed. A failed ASSERT in the lambda leaves just the lambda, and the test body
    // goes on.
    driver.Then([](QWidget* modal) {
        auto* d = dynamic_cast<GridInputDialog*>(modal);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle().toStdString(), "Bereichsliste bearbeiten");
        EXPECT_EQ(CtrlText(d->Item(1275)),
                  "\r\n           Abstand zu:\r\n         linkem Rand  Oberkante        Breite     Höhe");
        DblGrid* grid = d->ArrayGrid();
        ASSERT_NE(grid, nullptr);
        // One row per region, its left edge, top, width and height across.
        EXPECT_EQ(grid->Model().rowCount, 2);
        EXPECT_EQ(grid->Model().columnCount, 4);
        // Rows count from 0 but the four values start at column 1: (1, 3) is the width of the
        // second region, 70.
        EXPECT_EQ(std::get<double>(grid->GetCell(1, 3)), 70.0);
        grid->SetCell(1, 3, 90.0);
        grid->SetCell(0, 1, 5.0);
        grid->SetCell(0, 4, 500.0);  // beyond the image: clipped
        QDir().mkpath("artefacts");
        EXPECT_TRUE(d->grab().save("artefacts/region_list_dialog.png"));
        ModalDriver::ClickCtrl(modal, IDOK);
    });
    view->HandleCommand(CM_REGIONSEDIT, 0, nullptr);
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_EQ(driver.Acted(), 1);
    // The first region's left edge went from 10 to 5, and its height of 500 was cut to 180, as the
    // image is 200 high and the top edge is at 20. The second region's width went from 70 to 90.
    const std::vector<Region> expected = {{5, 20, 30, 180}, {50, 60, 90, 80}};
    EXPECT_EQ(Regions(view), expected);
}

TEST_F(RegionListEdit, CancelKeepsTheList)
{
    BitmapView* view = Open();
    ASSERT_TRUE(view->Document().Sections().SetRegionsFromTable(Table({{10, 20, 30, 40}}), false));
    ModalDriver driver;
    driver.Then([](QWidget* modal) {
        auto* d = dynamic_cast<GridInputDialog*>(modal);
        ASSERT_NE(d, nullptr);
        // A real edit comes before Cancel; without it an unchanged list would prove nothing.
        d->ArrayGrid()->SetCell(0, 1, 99.0);
        ModalDriver::ClickCtrl(modal, IDCANCEL);
    });
    view->HandleCommand(CM_REGIONSEDIT, 0, nullptr);
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_EQ(Regions(view), (std::vector<Region>{{10, 20, 30, 40}}));
}

}  // namespace ORV_UNITY_ID
