// The table input dialog: a matrix shown with its first index across and
// written back in its own layout on OK, a vector as one column, an empty
// array as one cell, Cancel leaving the caller's array, a data set edited in
// a data-set grid, and a screenshot.
#include "ui/grid/GridInputDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTest>

#include <string>

#include "data/d2DSet.h"
#include "platform/WinDefs.h"
#include "ui/DialogCatalog.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "ui/grid/DSetGrid.h"
#include "ui/grid/DblGrid.h"
#include "ui/grid/GridModel.h"

namespace ORV_UNITY_ID {

namespace {

double& At(Arry& a, uint32_t i0, uint32_t i1)
{
    const uint32_t idx[2] = {i0, i1};
    return *reinterpret_cast<double*>(a.ElemAddress(idx, 1));
}

// A 3 by 4 matrix with A[c, r] = 10 c + r.
Arry Matrix()
{
    Arry a;
    const int32_t extents[2] = {3, 4};
    a.InitN(ArryElemType::Double, 2, extents);
    for (uint32_t c = 0; c < 3; ++c)
        for (uint32_t r = 0; r < 4; ++r)
            At(a, c, r) = 10.0 * c + r;
    return a;
}

// Runs the dialog modally, edits the cell (row, column) through the grid and
// closes it with the button.
int RunAndEdit(GridInputDialog& d, int row, int column, double value, int button)
{
    ModalDriver driver;
    driver.Then([&](QWidget* modal) {
        if (d.ArrayGrid())
            d.ArrayGrid()->SetCell(row, column, value);
        else
            d.SetGrid()->SetCell(row, column, value);
        ModalDriver::ClickCtrl(modal, button);
    });
    const int code = d.Execute();
    EXPECT_FALSE(driver.TimedOut());
    return code;
}

}  // namespace

TEST(GridInputDialog, AMatrixShowsItsFirstIndexAcrossAndIsWrittenBackInItsLayout)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    Arry a = Matrix();
    GridInputDialog d(nullptr, "Tabelle", "Werte:", a, nullptr);
    ASSERT_NE(d.ArrayGrid(), nullptr);
    EXPECT_EQ(d.ArrayGrid()->Model().rowCount, 4);
    EXPECT_EQ(d.ArrayGrid()->Model().columnCount, 3);
    EXPECT_EQ(std::get<double>(d.ArrayGrid()->GetCell(1, 3)), 21.0);
    // Titles count from 1.
    EXPECT_EQ(d.ArrayGrid()->GetColumnTitle(3), "3");
    EXPECT_EQ(d.ArrayGrid()->GetRowTitle(1), " 2 ");
    EXPECT_EQ(d.Item(1113), nullptr);
    EXPECT_EQ(RunAndEdit(d, 3, 2, -7, IDOK), IDOK);
    EXPECT_EQ(At(a, 1, 3), -7.0);
    EXPECT_EQ(At(a, 2, 1), 21.0);
    EXPECT_EQ(a.GetDimSize(0), 3u);
}

TEST(GridInputDialog, CancelLeavesTheCallersArray)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    Arry a = Matrix();
    GridInputDialog d(nullptr, "Tabelle", "Werte:", a, 7715);
    EXPECT_NE(d.Item(1113), nullptr);
    EXPECT_EQ(RunAndEdit(d, 0, 1, 99, IDCANCEL), IDCANCEL);
    EXPECT_EQ(At(a, 0, 0), 0.0);
}

TEST(GridInputDialog, AVectorIsOneColumnAndAnEmptyArrayOneCell)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    Arry v;
    v.Init1D(ArryElemType::Float, 5);
    GridInputDialog d(nullptr, "Tabelle", "Werte:", v, nullptr);
    EXPECT_EQ(d.ArrayGrid()->Model().rowCount, 5);
    EXPECT_EQ(d.ArrayGrid()->Model().columnCount, 1);
    EXPECT_EQ(RunAndEdit(d, 4, 1, 2.5, IDOK), IDOK);
    // Written back into the caller's own element type.
    EXPECT_EQ(v.ElemType(), ArryElemType::Float);
    EXPECT_EQ(v.GetDouble1D(4), 2.5);

    Arry empty;
    GridInputDialog e(nullptr, "Tabelle", "Werte:", empty, nullptr);
    EXPECT_EQ(e.ArrayGrid()->Model().rowCount, 1);
    EXPECT_EQ(e.ArrayGrid()->Model().columnCount, 1);
    EXPECT_EQ(RunAndEdit(e, 0, 1, 4, IDCANCEL), IDCANCEL);
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(RunAndEdit(e, 0, 1, 4, IDOK), IDOK);
    ASSERT_EQ(empty.GetElemCount(), 1u);
    EXPECT_EQ(empty.GetDouble1D(0), 4.0);
}

TEST(GridInputDialog, ADataSetIsEditedInADataSetGridAndHandedBackOnOk)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    d2DSet set;
    set.SetSize(3, 0);
    for (uint32_t i = 0; i < 3; ++i)
        *reinterpret_cast<double*>(set.X.Elem1D(i)) = *reinterpret_cast<double*>(set.Y.Elem1D(i)) = 0;
    GridInputDialog d(nullptr, "Tabelle", "Werte:", set, nullptr);
    ASSERT_NE(d.SetGrid(), nullptr);
    EXPECT_NE(d.Item(1113), nullptr);
    EXPECT_EQ(RunAndEdit(d, 1, 2, 8, IDCANCEL), IDCANCEL);
    EXPECT_EQ(set.Y.GetDouble1D(1), 0.0);
    EXPECT_EQ(RunAndEdit(d, 1, 2, 8, IDOK), IDOK);
    EXPECT_EQ(set.Y.GetDouble1D(1), 8.0);
}

TEST(GridInputDialog, Screenshot)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    Arry a = Matrix();
    GridInputDialog d(nullptr, "Tabelle", "Werte der Tabelle:", a, 7715);
    d.resize(360, 240);
    ASSERT_TRUE(d.Create());
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d, 30000));
    QApplication::processEvents();
    QDir().mkpath("artefacts");
    ASSERT_TRUE(d.grab().toImage().save("artefacts/grid_input_dialog.png"));
    EXPECT_EQ(d.Item(1275)->property("text").toString().toStdString(), "Werte der Tabelle:");
}

// The grids' dialogs in the catalogue run and close (the program's test of
// every dialog sees them once the program uses them).
TEST(GridInputDialog, TheGridDialogsOfTheCatalogueRunAndClose)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    QWidget parent;
    int run = 0;
    QDir().mkpath("artefacts");
    for (const CatalogEntry& e : DialogCatalog()) {
        if (std::string(e.name).rfind("grid_", 0) != 0)
            continue;
        ModalDriver driver;
        driver.Then([&](QWidget* modal) {
            EXPECT_TRUE(modal->grab().save(QString("artefacts/catalogue_") + e.name + ".png"));
            EXPECT_TRUE(ModalDriver::ClickCtrl(modal, IDCANCEL)) << e.name;
        });
        e.run(&parent);
        EXPECT_FALSE(driver.TimedOut()) << e.name;
        ++run;
    }
    EXPECT_EQ(run, 3);
}

}  // namespace ORV_UNITY_ID
