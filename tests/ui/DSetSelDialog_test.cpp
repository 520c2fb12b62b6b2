// The data-set choosers driven as a user would: texts and key legend, the
// buttons that select all, none or the unsaved sets, the result lists in
// row order, and -1 for a single choice left empty.
#include "ui/DSetSelDialog.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QListWidget>
#include <QPixmap>
#include <string>
#include <vector>

#include "base/IndexList.h"
#include "data/DataSetStore.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "ui/DListBox.h"

namespace ORV_UNITY_ID {

namespace {

// Gives the tests three sets with three-element X and Y, numbered 0 to 2, of which set 1 alone is
// flagged as modified. The chooser scripts run while Execute blocks, so a test queues its script
// on driver first and calls Execute afterwards.
struct SetChoosers : testing::Test {
    SetChoosers()
    {
        (void)store.InsertSets(0, 3);
        for (uint32_t n = 0; n < 3; ++n) {
            store.GetSet(n)->X.Init1D(ArryElemType::Double, 3);
            store.GetSet(n)->Y.Init1D(ArryElemType::Double, 3);
        }
        store.GetSet(1)->flags |= CSF_Modified;
    }
    // A script that ran into the driver's time limit would otherwise go unnoticed, since its
    // checks may simply not have run.
    void TearDown() override { EXPECT_FALSE(driver.TimedOut()); }
    ScriptedPrompts prompts;
    // Takes prompts by reference, so it must stay declared after it: members are built in this
    // order and destroyed in reverse.
    PromptsScope promptsScope{prompts};
    ModalDriver driver;
    DataSetStore store;
};

void Shoot(QWidget* w, const char* name)
{
    const QString dir = QCoreApplication::applicationDirPath() + "/artefacts";
    QDir().mkpath(dir);
    EXPECT_TRUE(w->grab().save(dir + "/" + name, "PNG"));
}

// Walks the rows by index, so the result is in ascending row order whatever the order of
// selection.
std::vector<int> SelectedRows(QWidget* w)
{
    auto* list = FindCtrlAs<QListWidget>(w, DSetSelIds::kList);
    std::vector<int> rows;
    for (int r = 0; r < list->count(); ++r)
        if (list->item(r)->isSelected())
            rows.push_back(r);
    return rows;
}

}  // namespace

TEST(DSetKeyLegend, ThreeCharactersPerRowAtMostTen)
{
    // A row gives a digit key and a space, as in "&1 ". The tenth key is 0 and has no space after
    // it, so ten rows make 29 characters, and 12 rows give the same text as ten.
    const struct {
        int rows;
        const char* legend;
    } cases[] = {{0, ""}, {1, "&1 "}, {3, "&1 &2 &3 "}, {10, "&1 &2 &3 &4 &5 &6 &7 &8 &9 &0"},
                 {12, "&1 &2 &3 &4 &5 &6 &7 &8 &9 &0"}};
    for (const auto& c : cases)
        EXPECT_EQ(DSetKeyLegend(c.rows), c.legend) << c.rows;
}

TEST_F(SetChoosers, SeveralSetsByTheButtonsInRowOrder)
{
    IndexList result;
    // The 7 is there to be lost: the final list is {0, 2}, which shows that OK replaces the
    // caller's contents instead of appending.
    result.Add(7);
    DSetSelDialog dialog(nullptr, &store, result, 1);
    driver.Then([&](QWidget* w) {
        EXPECT_EQ(CtrlText(w), "Datensätze speichern");
        EXPECT_EQ(CtrlText(FindCtrl(w, DSetSelIds::kPrompt)),
                  "Datensätze, die gemeinsam in eine Datei gespeichert (oder exportiert) werden sollen:");
        EXPECT_EQ(CtrlText(FindCtrl(w, DSetSelIds::kLegend)), "&1 &2 &3 ");
        EXPECT_EQ(CtrlText(FindCtrl(w, DSetSelIds::kUnsaved)), "&Ungesicherte");
        auto* list = FindCtrlAs<QListWidget>(w, DSetSelIds::kList);
        // Stops the script before item(1) is taken from a list that is too short.
        ASSERT_EQ(list->count(), 3);
        EXPECT_TRUE(list->item(1)->text().contains(" *"));
        EXPECT_FALSE(list->item(0)->text().contains(" *"));
        ModalDriver::ClickCtrl(w, DSetSelIds::kUnsaved);
        EXPECT_EQ(SelectedRows(w), std::vector<int>{1});
        Shoot(w, "set_choice_17080.png");
        ModalDriver::ClickCtrl(w, DSetSelIds::kAll);
        EXPECT_EQ(SelectedRows(w), (std::vector<int>{0, 1, 2}));
        // After All this leaves a gap in the selection, so the answer {0, 2} must come from the
        // rows as they stand at OK.
        list->item(1)->setSelected(false);
        ModalDriver::ClickCtrl(w, IDOK);
    });
    EXPECT_EQ(dialog.Execute(), IDOK);
    EXPECT_EQ(result.Items(), (std::vector<int32_t>{0, 2}));
}

TEST_F(SetChoosers, UnsavedWithoutUnsavedSetsClearsAndOkGivesAnEmptyList)
{
    // The cast comes before the complement so that the mask is a 32-bit unsigned value. Set 1 was
    // the one modified set, so none is left.
    store.GetSet(1)->flags &= ~uint32_t(CSF_Modified);
    IndexList result;
    DSetSelDialog dialog(nullptr, &store, result, 1);
    driver.Then([&](QWidget* w) {
        // Everything is selected first; an empty selection after the next click then means that it
        // was cleared.
        ModalDriver::ClickCtrl(w, DSetSelIds::kAll);
        ModalDriver::ClickCtrl(w, DSetSelIds::kUnsaved);
        EXPECT_TRUE(SelectedRows(w).empty());
        ModalDriver::ClickCtrl(w, DSetSelIds::kAll);
        ModalDriver::ClickCtrl(w, DSetSelIds::kNone);
        EXPECT_TRUE(SelectedRows(w).empty());
        ModalDriver::ClickCtrl(w, IDOK);
    });
    EXPECT_EQ(dialog.Execute(), IDOK);
    EXPECT_EQ(result.Count(), 0);
}

TEST_F(SetChoosers, OneSetOrMinusOne)
{
    int32_t chosen = 5;
    DSetSmplSelDialog dialog(nullptr, &store, &chosen, 1, "Datensatz für den Transfer auswählen:");
    // The constructor already overwrites the 5 with -1, before the dialog runs.
    EXPECT_EQ(chosen, -1);
    driver.Then([&](QWidget* w) {
        EXPECT_EQ(CtrlText(w), "Datensatz für den Transfer auswählen:");
        EXPECT_EQ(CtrlText(FindCtrl(w, DSetSelIds::kLegend)), "&1 &2 &3 ");
        FindCtrlAs<QListWidget>(w, DSetSelIds::kList)->item(2)->setSelected(true);
        Shoot(w, "set_choice_17081.png");
        ModalDriver::ClickCtrl(w, IDOK);
    });
    EXPECT_EQ(dialog.Execute(), IDOK);
    EXPECT_EQ(chosen, 2);

    // Sets that fit no row of the kind (two-dimensional Z): an empty list,
    // and OK answers -1.
    DSetSmplSelDialog empty(nullptr, &store, &chosen, 4, nullptr);
    driver.Then([&](QWidget* w) {
        // A null title falls back to this caption.
        EXPECT_EQ(CtrlText(w), "Datensatz auswählen");
        EXPECT_EQ(FindCtrlAs<QListWidget>(w, DSetSelIds::kList)->count(), 0);
        ModalDriver::ClickCtrl(w, IDOK);
    });
    EXPECT_EQ(empty.Execute(), IDOK);
    // The first dialog left 2 here, so the -1 was written by the second one.
    EXPECT_EQ(chosen, -1);
}

}  // namespace ORV_UNITY_ID
