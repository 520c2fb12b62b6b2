// The client's commands on the list of sets through their dialogs: the
// proposals the dialogs show, the questions and warnings, the enablers, and
// the operations on whole sets.
#include "app/QuelmoApp.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <cstring>
#include <string>
#include <vector>

#include "app/ClientSetList.h"
#include "app/Quelmo.h"
#include "base/Arry.h"
#include "base/IndexList.h"
#include "data/DataSetStore.h"
#include "data/QuelmoData.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "shell/RecentMenu.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "ui/InputDescr.h"
#include "ui/InputDialogs.h"
#include "ui/NumEditClasses.h"

namespace ORV_UNITY_ID {

namespace {

// Returns "?" when there is no such line edit, which keeps a wrong id apart from an empty field.
std::string EditText(QWidget* dialog, int id)
{
    auto* edit = qobject_cast<QLineEdit*>(FindCtrl(dialog, id));
    return edit ? FromQ(edit->text()) : "?";
}

// Does nothing if the id has no line edit; the dialog then keeps its proposal.
void SetEdit(QWidget* dialog, int id, const char* text)
{
    if (auto* edit = qobject_cast<QLineEdit*>(FindCtrl(dialog, id)))
        edit->setText(text);
}

class SetListTest : public testing::Test {
protected:
    SetListTest() { app.InitMainWindow(); }
    void TearDown() override { EXPECT_FALSE(driver.TimedOut()); }

    DataSetStore& Sets() { return app.Client()->Sets(); }
    QuelmoData& S(int n) { return *Sets().GetSet(static_cast<uint32_t>(n)); }
    // Leaves exactly n sets, titled "1" to "n" so that Order() can show where each one went. The
    // numbers in withData count from 1. A failed ASSERT here leaves only this helper, not the
    // calling test.
    void Make(int n, std::vector<int> withData = {})
    {
        ASSERT_TRUE(Sets().EnsureSet(n - 1));
        if (Sets().SetCount() > static_cast<uint32_t>(n)) {
            // EnsureSet only guarantees a minimum, so the surplus is cut off: with 8 sets and n =
            // 5, three are deleted from index 5 on.
            ASSERT_TRUE(Sets().DeleteSets(static_cast<unsigned>(n), Sets().SetCount() - n));
        }
        for (int i = 0; i < n; ++i)
            S(i).SetTitle(std::to_string(i + 1).c_str());
        for (int k : withData) {
            // Two doubles, 16 bytes, zeroed below. The values do not matter, only that Y is no
            // longer empty and the set counts as holding data.
            S(k - 1).Y.InitN(ArryElemType::Double, 1, std::vector<int32_t>{2}.data());
            std::memset(S(k - 1).Y.Data(), 0, 16);
        }
    }
    // Joins the titles in list order, for example "1,2,3", so one string comparison checks both
    // the order and the number of sets.
    std::string Order()
    {
        std::string s;
        for (uint32_t i = 0; i < Sets().SetCount(); ++i)
            s += (i ? "," : "") + std::string(Sets().GetSet(i)->Title());
        return s;
    }
    void Run(int id) { app.Client()->HandleCommand(id, 0, nullptr); }
    bool Enabled(int id)
    {
        CommandEnabler ce(id);
        app.Client()->EnableCommand(ce);
        return ce.enabled;
    }

    // The prompts and driver precede app so that they exist before it is built and go only after
    // it is destroyed.
    ScriptedPrompts prompts;
    PromptsScope promptsScope{prompts};
    ModalDriver driver;
    QuelmoApp app{{"orvanex"}};
};

}  // namespace

TEST_F(SetListTest, DeleteAndMoveNeedMoreThanOneSet)
{
    Make(1);
    EXPECT_FALSE(Enabled(7190));
    EXPECT_FALSE(Enabled(7191));
    EXPECT_TRUE(Enabled(7185));
    EXPECT_TRUE(Enabled(7189));
    // The same two commands become available as soon as a second set exists.
    Make(2);
    EXPECT_TRUE(Enabled(7190));
    EXPECT_TRUE(Enabled(7191));
}

TEST_F(SetListTest, DeleteProposesTheSetBehindTheDataAndCountsWithinTheRest)
{
    Make(5, {1, 2, 3});
    std::string start, caption;
    driver.Then([&](QWidget* d) {
        caption = FromQ(d->windowTitle());
        start = FromQ(static_cast<IntInputDialog*>(d)->Edit()->text());
        ModalDriver::ClickCtrl(d, IDOK);
    });
    // The queued actions are used up in order: this one answers the second dialog, which asks how
    // many sets to delete.
    driver.Then([&](QWidget* d) {
        static_cast<IntInputDialog*>(d)->Edit()->setText("2");
        ModalDriver::ClickCtrl(d, IDOK);
    });
    Run(7190);
    EXPECT_EQ(caption, "Datensätze löschen");
    // Sets 1 to 3 hold data, so 4 is the first one behind them. Deleting two from there removes 4
    // and 5.
    EXPECT_EQ(start, "4");
    EXPECT_EQ(Order(), "1,2,3");
}

TEST_F(SetListTest, CreateAsksBeyondTenThousandAndNoReturnsToTheDialog)
{
    Make(10);
    std::string caption, position, again;
    driver.Then([&](QWidget* d) {
        caption = FromQ(d->windowTitle());
        // The second field is the position. With ten sets it proposes 11, so new sets are
        // appended.
        position = EditText(d, IDC_NEDIT_EDIT + 1);
        SetEdit(d, IDC_NEDIT_EDIT, "10001");
        ModalDriver::ClickCtrl(d, IDOK);
    });
    driver.Then([&](QWidget* d) {
        again = EditText(d, IDC_NEDIT_EDIT);
        SetEdit(d, IDC_NEDIT_EDIT, "3");
        ModalDriver::ClickCtrl(d, IDOK);
    });
    // Must be queued before Run, as the question comes up while the command is still running.
    prompts.QueueAnswer(IDNO);
    Run(7189);
    EXPECT_EQ(caption, "Neue Datensätze erzeugen:");
    EXPECT_EQ(position, "11");
    // Answering no keeps the refused count in the field for correction. The 3 entered next brings
    // ten sets to 13.
    EXPECT_EQ(again, "10001");
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_NE(prompts.Boxes()[0].text.find("Mehr als 10000 Datensätze erzeugen?"), std::string::npos);
    EXPECT_EQ(prompts.Boxes()[0].caption, "Neue Datensätze");
    EXPECT_EQ(Sets().SetCount(), 13u);
    // The first 20 characters are exactly "1" to "10" with their commas; the titles of the new
    // sets are not checked.
    EXPECT_EQ(Order().substr(0, 20), "1,2,3,4,5,6,7,8,9,10");
}

TEST_F(SetListTest, MoveIntoItsOwnBlockWarnsAndAsksAgain)
{
    Make(10);
    std::string target;
    driver.Then([&](QWidget* d) {
        SetEdit(d, IDC_NEDIT_EDIT, "2");
        SetEdit(d, IDC_NEDIT_EDIT + 1, "4");
        // The fields are first set, last set and target. Target 5, directly behind the block 2 to
        // 4, is already refused.
        SetEdit(d, IDC_NEDIT_EDIT + 2, "5");
        ModalDriver::ClickCtrl(d, IDOK);
    });
    driver.Then([&](QWidget* d) {
        target = EditText(d, IDC_NEDIT_EDIT + 2);
        SetEdit(d, IDC_NEDIT_EDIT + 2, "6");
        ModalDriver::ClickCtrl(d, IDOK);
    });
    Run(7191);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_NE(prompts.Boxes()[0].text.find("Das Ziel darf nicht innerhalb des zu verschiebenden Blocks liegen"),
              std::string::npos);
    EXPECT_EQ(prompts.Boxes()[0].caption, "Datensätze verschieben");
    // The dialog comes back with 1 as target, not with the refused 5.
    EXPECT_EQ(target, "1");
    // Target 6 puts the block in front of the old set 6, so only 5 moves ahead of it.
    EXPECT_EQ(Order(), "1,5,2,3,4,6,7,8,9,10");
}

TEST_F(SetListTest, ActiveSetChoiceAndItsCancel)
{
    Make(4);
    ASSERT_TRUE(Sets().SelectActiveSet(1));
    std::string caption, offered;
    driver.Then([&](QWidget* d) {
        caption = FromQ(d->windowTitle());
        offered = FromQ(static_cast<IntInputDialog*>(d)->Edit()->text());
        ModalDriver::ClickCtrl(d, IDCANCEL);
    });
    // Cancel is reported as -1, which cannot be mistaken for a set index, and the active set stays
    // as it was.
    EXPECT_EQ(ClientSetList(*app.Client()).ChooseActiveSetFrom(1), -1);
    EXPECT_EQ(Sets().ActiveSet(), 1);
    EXPECT_EQ(caption, "Datensatzauswahl");
    // The dialog counts from 1: index 1 is offered as 2, and the 4 typed below selects index 3.
    EXPECT_EQ(offered, "2");
    driver.Then([&](QWidget* d) {
        static_cast<IntInputDialog*>(d)->Edit()->setText("4");
        ModalDriver::ClickCtrl(d, IDOK);
    });
    Run(7185);
    EXPECT_EQ(Sets().ActiveSet(), 3);
}

TEST_F(SetListTest, WholeSetOperations)
{
    Make(3, {1});
    S(0).SetComment("a.xdf");
    S(0).flags |= CSF_Modified;
    // The target index comes first, then the source: set 0 goes to set 2 with its title, comment
    // and Y.
    ClientSetList(*app.Client()).CopySetArrays(2, 0, 7, -1, 0);
    EXPECT_STREQ(S(2).Title(), "1");
    EXPECT_STREQ(S(2).Comment(), "a.xdf");
    EXPECT_EQ(S(2).Y.GetElemCount(), 2u);

    ClientSetList(*app.Client()).SwapSets(0, 1);
    EXPECT_EQ(Order(), "2,1,1");
    // After the swap, index 1 holds the set with the data and the comment, so clearing it has
    // something to remove.
    ClientSetList(*app.Client()).ClearSet(1);
    EXPECT_STREQ(S(1).Title(), "");
    // A cleared comment is null, while a cleared title is an empty string.
    EXPECT_EQ(S(1).Comment(), nullptr);
    EXPECT_TRUE(S(1).Y.IsEmpty());
    EXPECT_FALSE(S(1).flags & CSF_Modified);

    // Set 0 is marked by hand and left out of the list, to show that SetSetsFile also takes the
    // mark from sets that are not listed.
    S(0).flags |= CSF_InSavedFile;
    IndexList list;
    list.Add(1);
    list.Add(2);
    ClientSetList(*app.Client()).SetSetsFile(list, "b.xdf");
    EXPECT_FALSE(S(0).flags & CSF_InSavedFile);
    EXPECT_TRUE(S(1).flags & CSF_InSavedFile);
    // The file name replaces the comment "a.xdf" that set 2 got from the copy.
    EXPECT_STREQ(S(2).Comment(), "b.xdf");
}

}  // namespace ORV_UNITY_ID
