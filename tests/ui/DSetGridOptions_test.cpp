// The data-set grid's options: the context menu of each layout with its
// texts and commands, the row commands at the current cell, the limits
// dialogs bound to each other, the digits dialog, and a screenshot of the
// menu.
#include "ui/grid/DSetGrid.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QTest>

#include <string>
#include <vector>

#include "base/Arry.h"
#include "platform/Commands.h"
#include "platform/WinDefs.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "ui/HDialog.h"
#include "ui/InputDialogs.h"
#include "ui/NumEditClasses.h"
#include "ui/grid/GEdit.h"
#include "ui/grid/GridModel.h"

namespace ORV_UNITY_ID {

namespace {

// Counts up in steps of one, so Ramp(4, -2) holds -2, -1, 0, 1. Writing through the raw element
// pointer relies on the array having been set up as Double.
Arry Ramp(uint32_t n, double from = 0)
{
    Arry a;
    a.Init1D(ArryElemType::Double, n);
    for (uint32_t i = 0; i < n; ++i)
        *reinterpret_cast<double*>(a.Elem1D(i)) = from + i;
    return a;
}

// The first extent runs along X and the second along Y. The elements get no values here, so a test
// may rely on the shape only.
Arry Matrix(int32_t nx, int32_t ny)
{
    Arry z;
    const int32_t extents[2] = {nx, ny};
    z.InitN(ArryElemType::Double, 2, extents);
    return z;
}

// "id text" per item, submenus after their title, "[x]" for a checked item.
std::vector<std::string> Items(QMenu* menu)
{
    std::vector<std::string> out;
    for (QAction* a : menu->actions()) {
        // The command id leads the line, so a right text wired to the wrong command still fails
        // the comparison.
        std::string line = std::to_string(ActionCommandId(a)) + " " + a->text().toStdString();
        if (a->isChecked())
            line += " [x]";
        if (!a->isEnabled())
            line += " (aus)";
        out.push_back(line);
        // Each level of recursion adds two more blanks in front, which is how the expected lists
        // tell a submenu entry from a top-level one.
        if (a->menu())
            for (const std::string& s : Items(a->menu()))
                out.push_back("  " + s);
    }
    return out;
}

// The member order matters: scope_ refers to prompts_, so it must come after it. dialog_, the
// parent handed to each grid, is destroyed first, while the scripted prompts are still in place.
class DSetGridOptions : public ::testing::Test {
protected:
    DSetGrid* Make(Arry* x, Arry* y, Arry* z)
    {
        auto* g = new DSetGrid(&dialog_, 500, x, y, z, true);
        g->setGeometry(0, 0, 300, 200);
        dialog_.resize(320, 220);
        dialog_.show();
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this
        // method has to return the grid.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog_, 30000));
        QApplication::processEvents();
        return g;
    }
    ScriptedPrompts prompts_;
    PromptsScope scope_{prompts_};
    QWidget dialog_;
};

}  // namespace

TEST_F(DSetGridOptions, EachLayoutHasItsMenu)
{
    Arry x = Ramp(5), y = Ramp(5);
    DSetGrid* g = Make(&x, &y, nullptr);
    const std::vector<std::string> options = {
        "  15425 &Format, Stellenzahl...", "  15429 Sch&riftart...", "  15428 &Oberer Grenzwert...",
        "  15427 &Unterer Grenzwert...", "  15420 &Scroller anzeigen"};
    // head is taken by value, so each call extends its own list. The parts shared by the layouts
    // are written down once, and only the leading commands and the row-wise item vary.
    auto expected = [&](std::vector<std::string> head, bool rowItem, bool checked) {
        head.push_back("0 &Anzeigeoptionen");
        if (rowItem)
            head.push_back(std::string("  15426 &Zeilenförmige Anzeige") + (checked ? " [x]" : ""));
        head.insert(head.end(), options.begin(), options.end());
        head.push_back("15419 &Hilfe zu Eingabefeldern");
        return head;
    };
    // The test deletes each menu it gets, and builds a new one after every change of layout
    // because the items depend on it.
    QMenu* menu = g->BuildContextMenu(nullptr);
    EXPECT_EQ(Items(menu), expected({"15421 &Wert einfügen\tStrg+Ins", "15423 Wert &löschen\tStrg+Del"}, true, false));
    delete menu;
    // Elements now run along the columns, so inserting and deleting switch from 15421 and 15423 to
    // 15422 and 15424 while their texts stay the same.
    g->ToggleRowWise();
    menu = g->BuildContextMenu(nullptr);
    EXPECT_EQ(Items(menu), expected({"15422 &Wert einfügen\tStrg+Ins", "15424 Wert &löschen\tStrg+Del"}, true, true));
    delete menu;
    Arry mx = Ramp(3), my = Ramp(2), mz = Matrix(3, 2);
    g->SetData(&mx, &my, &mz, true, true);
    menu = g->BuildContextMenu(nullptr);
    // A matrix can grow both ways, so both pairs of commands appear at once, and the row-wise item
    // is gone although the mode was on before.
    EXPECT_EQ(Items(menu), expected({"15421 &Zeile einfügen\tStrg+Ins", "15423 Zeile &löschen\tStrg+Del",
                                     "15422 &Spalte einfügen", "15424 Spalte lös&chen"},
                                    false, false));
    delete menu;
}

TEST_F(DSetGridOptions, RowCommandsActAtTheCurrentCell)
{
    Arry x = Ramp(4), y = Ramp(4, 10);
    DSetGrid* g = Make(&x, &y, nullptr);
    // The row commands carry no position of their own; they take row 2 from the current cell.
    g->Model().SetCurrentCell(2, 1);
    g->HandleCommand(CM_DSETGRID_INSERTROW, 0, nullptr);
    EXPECT_EQ(g->dataRows, 5);
    EXPECT_EQ(g->Get(1)->GetDouble1D(2), 12.0);
    EXPECT_EQ(g->Get(1)->GetDouble1D(3), 12.0);
    // The current row has to stay at 2 throughout. X goes from 0, 1, 2, 2, 3 to 0, 1, 2, 3 and
    // then to 0, 1, 3, which leaves 3 at index 2.
    g->HandleCommand(CM_DSETGRID_DELETEROW, 0, nullptr);
    g->HandleCommand(CM_DSETGRID_DELETEROW, 0, nullptr);
    EXPECT_EQ(g->dataRows, 3);
    EXPECT_EQ(g->Get(0)->GetDouble1D(2), 3.0);
    // A column insertion in column mode is no operation.
    g->HandleCommand(CM_DSETGRID_INSERTCOLUMN, 0, nullptr);
    EXPECT_EQ(g->dataColumns, 2);
    g->HandleCommand(CM_DSETGRID_ROWWISE, 0, nullptr);
    EXPECT_TRUE(g->rowWise);
}

TEST_F(DSetGridOptions, TheLimitsAreBoundToEachOtherAndEqualLimitsSwitchOffTheHighlight)
{
    Arry x = Ramp(4, -2);
    DSetGrid* g = Make(&x, nullptr, nullptr);
    g->upperLimit = 5;
    // The steps are queued before the command is sent, since HandleCommand returns only once the
    // dialog has been closed.
    ModalDriver driver;
    // A lower limit above the upper one is refused; the upper one is taken.
    driver.Then([](QWidget* modal) {
        auto* d = static_cast<DblInputDialog*>(modal);
        d->Edit()->setText("6");
        ModalDriver::ClickCtrl(modal, IDOK);
        EXPECT_TRUE(modal->isVisible());
        d->Edit()->setText("5");
        ModalDriver::ClickCtrl(modal, IDOK);
    });
    g->HandleCommand(CM_DSETGRID_LOWERLIMIT, 0, nullptr);
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_EQ(g->lowerLimit, 5.0);
    // The one box comes from the refused 6; accepting 5, which equals the upper limit, shows none.
    EXPECT_EQ(prompts_.Boxes().size(), 1u);
    // Row 0 holds -2, which lies below the lower limit of 5, yet its text colour stays as passed
    // in because both limits are now 5.
    uint32_t back = 0, text = 0x123;
    g->AdjustCellColors(0, 1, back, text);
    EXPECT_EQ(text, 0x123u);
}

TEST_F(DSetGridOptions, DigitsComeFromTheScrollDialog)
{
    Arry x = Ramp(4);
    DSetGrid* g = Make(&x, nullptr, nullptr);
    ModalDriver driver;
    driver.Then([](QWidget* modal) {
        EXPECT_EQ(modal->windowTitle().toStdString(), "Genauigkeit der Anzeige einstellen");
        // The sign is reversed between dialog and editor: -3 typed here arrives as 3 in Digits().
        static_cast<IntInputDialog*>(modal)->Edit()->setText("-3");
        ModalDriver::ClickCtrl(modal, IDOK);
    });
    g->HandleCommand(CM_DSETGRID_DIGITS, 0, nullptr);
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_EQ(g->ValueEditor()->Digits(), 3);
}

TEST_F(DSetGridOptions, ScreenshotOfTheMenu)
{
    Arry x = Ramp(4);
    DSetGrid* g = Make(&x, nullptr, nullptr);
    ModalDriver driver;
    // The handler must close the menu itself, as ShowContextMenu does not come back while it is
    // open. The folder is created first because saving an image does not create one.
    driver.Then([](QWidget* modal) {
        QDir().mkpath("artefacts");
        EXPECT_TRUE(modal->grab().save("artefacts/dsetgrid_menu.png"));
        modal->close();
    });
    g->ShowContextMenu(g->mapToGlobal(QPoint(40, 40)), nullptr);
    EXPECT_FALSE(driver.TimedOut());
}

}  // namespace ORV_UNITY_ID
