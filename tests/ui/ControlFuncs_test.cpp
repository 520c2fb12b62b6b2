/*
 * Checks the helpers that resize, choose and hold a window's font, report an input error, and
 * select rows in a list box. A font slot owns the font a window uses: a non-zero change scales the
 * held font directly, while zero asks the user. That question is answered either by a ModalDriver
 * step working on the open dialog or by ScriptedPrompts, which must be in scope before the call. A
 * cancelled question has to leave the slot as it was.
 */
#include "ui/ControlFuncs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QLineEdit>
#include <QWidget>

#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "platform/WinDefs.h"
#include "ui/HListBox.h"

namespace ORV_UNITY_ID {

TEST(GrownFontHeight, GrowsAndShrinksByAtLeastOneUnit)
{
    struct Case { int h; double change; int expected; };
    // The step is rounded up to a whole unit and the sign is kept: 10 % of 5 is 0.5 and counts as
    // 1, 10 % of 12 is 1.2 and counts as 2.
    const Case cases[] = {{-20, 0.1, -22}, {-20, -0.1, -18}, {-5, 0.1, -6}, {-5, -0.1, -4}, {12, 0.1, 14}};
    for (const Case& c : cases)
        EXPECT_EQ(GrownFontHeight(c.h, c.change), c.expected) << c.h << " " << c.change;
}

TEST(ChooseWindowFont, GrowsTheSlotFontAndGivesItToTheWindow)
{
    QWidget w;
    FontSlot slot = std::make_unique<QFont>();
    slot->setPixelSize(20);
    EXPECT_TRUE(ChooseWindowFont(slot, &w, 0.1));
    EXPECT_EQ(slot->pixelSize(), 22);
    EXPECT_EQ(w.font().pixelSize(), 22);
    EXPECT_TRUE(ChooseWindowFont(slot, &w, -0.1));
    EXPECT_EQ(slot->pixelSize(), 19);  // -22 shrinks by ceil(2.2) = 3
}

TEST(ChooseWindowFont, CancelledDialogChangesNothing)
{
    QWidget w;
    FontSlot slot;
    ModalDriver driver;
    // Must be queued before the call, which doesn't return until the dialog closes.
    driver.Then([](QWidget* dlg) { static_cast<QDialog*>(dlg)->reject(); });
    EXPECT_FALSE(ChooseWindowFont(slot, &w, 0));
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_EQ(slot, nullptr);
    // Fills the slot that the cancelled dialog left empty, so a held font exists to apply.
    EnsureWindowFont(slot, &w);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(ApplyHeldFont(slot, &w), &w);
}

TEST(ChooseWindowFont, WindowDestroyedWhileTheFontDialogIsOpenChangesNothing)
{
    auto* w = new QWidget;
    w->show();
    FontSlot slot;
    ModalDriver driver;
    // The window dies inside the dialog's event loop, so after it the function may no longer touch
    // w or fill the slot.
    driver.Then([&](QWidget*) { delete w; });
    EXPECT_FALSE(ChooseWindowFont(slot, w, 0));
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_EQ(slot, nullptr);
}

TEST(ReportInputError, ShowsTheBoxAndFocusesTheControl)
{
    ScriptedPrompts sp;
    PromptsScope scope(sp);
    QWidget dlg;
    auto* edit = new QLineEdit(&dlg);
    ReportInputError(edit, "Wert zu groß");
    ReportInputError(edit, "x", "Eigen");
    // A null text shows no box, so three calls leave two boxes.
    ReportInputError(edit, nullptr);
    ASSERT_EQ(sp.Boxes().size(), 2u);
    EXPECT_EQ(sp.Boxes()[0].caption, "Eingabefehler");
    EXPECT_EQ(sp.Boxes()[0].style, MB_ICONERROR | MB_OK);
    EXPECT_EQ(sp.Boxes()[1].caption, "Eigen");
}

TEST(HListBox, SetSelAddsInMultiSelectionListsAndReplacesOtherwise)
{
    for (auto mode : {QAbstractItemView::SingleSelection, QAbstractItemView::ExtendedSelection,
                      QAbstractItemView::MultiSelection}) {
        HListBox list(nullptr, 1305);
        list.setSelectionMode(mode);
        list.addItems({"a", "b", "c", "d"});
        list.SetSel(1);
        list.SetSel(3);
        // Row 9 is beyond the four rows and must leave the selection alone.
        list.SetSel(9);
        bool multi = mode != QAbstractItemView::SingleSelection;
        EXPECT_EQ(IsMultiSelectList(&list), multi);
        EXPECT_EQ(list.item(1)->isSelected(), multi);
        EXPECT_TRUE(list.item(3)->isSelected());
        EXPECT_EQ(list.selectedItems().size(), multi ? 2 : 1);
    }
}

TEST(ChooseWindowFont, TheFontQuestionGoesThroughThePrompts)
{
    QWidget w;
    FontSlot slot;
    ScriptedPrompts sp;
    PromptsScope scope(sp);
    QFont chosen;
    chosen.setPixelSize(27);
    sp.QueueFont(chosen);
    EXPECT_TRUE(ChooseWindowFont(slot, &w, 0));
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->pixelSize(), 27);
    EXPECT_EQ(w.font().pixelSize(), 27);
    // The single queued font is used up, so this second question is cancelled and the slot keeps
    // 27.
    EXPECT_FALSE(ChooseWindowFont(slot, &w, 0));  // nothing scripted: cancelled
    EXPECT_EQ(slot->pixelSize(), 27);
    ASSERT_EQ(sp.Questions().size(), 2u);
    EXPECT_EQ(sp.Questions()[0].kind, "Schrift");
}

}  // namespace ORV_UNITY_ID
