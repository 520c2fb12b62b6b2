// The command-line window's popup "&Bearbeiten" for the frame's menu: every
// item with its id, text and status hint, as built for the frame, and the
// status hints of the command window's commands.
#include "script/win/CmdMenus.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QPlainTextEdit>
#include <string>
#include <vector>

#include "platform/Commands.h"
#include "script/win/CmdEdit.h"
#include "script/win/CmdFrame.h"
#include "support/ScriptedPrompts.h"

namespace ORV_UNITY_ID {

namespace {

// Compares the window's edit popup and the status hints with fixed tables, then triggers the
// popup's items on a real window to see them change its text. Both tables use this row type and
// are compared entry by entry, so a changed id, text or hint shows up as a failure that names its
// row.
struct Row {
    int id;  // 0: separator
    const char* text;
    const char* hint;
};

// In menu order, since the test compares by position. Moving an item in the menu means moving its
// row here.
const Row kExpectedPopup[] = {
    {24321, "&Rückgängig\tStrg+Z", ""},
    {24329, "&Wiederherstellen\tStrg+Y", ""},
    {0, "", ""},
    {24322, "&Ausschneiden\tStrg+X", ""},
    {24323, "&Kopieren\tStrg+C", ""},
    {24324, "&Einfügen\tStrg+V", ""},
    {24325, "&Löschen\tEntf", ""},
    {24326, "Alles l&öschen", ""},
    {0, "", ""},
    {16218, "Alles &markieren", ""},
    {1140, "&Schriftart wählen\t(Strg+ +/-)", ""},
};

std::string Utf8(const QString& s)
{
    return s.toStdString();
}

}  // namespace

TEST(CmdMenus, ThePopupCarriesEveryItemWithItsTextAndHint)
{
    QWidget parent;
    const MenuDescr descr = BuildCmdWindowMenu(&parent, nullptr);
    ASSERT_EQ(descr.popups.size(), 1u);
    // One number of popups per menu group. They add up to the size of popups, here a single one in
    // the edit group.
    EXPECT_EQ((std::array<int, MG_COUNT>{0, 1, 0, 0, 0, 0}), descr.groups);
    QMenu* popup = descr.popups[0];
    EXPECT_EQ(Utf8(popup->title()), "&Bearbeiten");
    const QList<QAction*> actions = popup->actions();
    // Stops the test on a different length, because the loop below indexes the actions by table
    // row.
    ASSERT_EQ(static_cast<size_t>(actions.size()), std::size(kExpectedPopup));
    for (size_t i = 0; i < std::size(kExpectedPopup); ++i) {
        const Row& e = kExpectedPopup[i];
        SCOPED_TRACE(e.text);
        EXPECT_EQ(actions[static_cast<qsizetype>(i)]->isSeparator(), e.id == 0);
        // Separators must report command id 0, the same value that marks them in the table.
        EXPECT_EQ(ActionCommandId(actions[static_cast<qsizetype>(i)]), e.id);
        EXPECT_EQ(Utf8(actions[static_cast<qsizetype>(i)]->text()), e.text);
        EXPECT_EQ(Utf8(actions[static_cast<qsizetype>(i)]->statusTip()), e.hint);
    }
}

TEST(CmdMenus, TheCommandsOfTheWindowCarryTheirStatusHints)
{
    // The text column is unused here. The last three rows stand for ids without a hint, including
    // 0.
    const Row expected[] = {
        {7181, "", "Datei im Befehlszeilenfenster ausführen lassen"},
        {7266, "", "Alle Datenansichtsfenster neu zeichnen"},
        {7267, "", "Löscht den Inhalt des Befehlszeilenfensters"},
        {7494, "", "Befehlszeilenfenster öffnen/aktivieren"},
        {7182, "", ""},
        {1140, "", ""},
        {0, "", ""},
    };
    for (const Row& e : expected) {
        const char* hint = CmdStatusHint(e.id);
        // A null hint is read as "", so the table need not tell null from empty.
        EXPECT_EQ(std::string(hint ? hint : ""), e.hint) << e.id;
    }
}

TEST(CmdMenus, TheFrameShowsThePopupAndItsItemsWorkOnTheText)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    QMdiArea area;
    CmdFrame* frame = CmdFrame::Create(&area, CmdFrame::kTitle);
    const MenuDescr* descr = frame->MenuDescriptor();
    ASSERT_NE(descr, nullptr);
    ASSERT_EQ(descr->Group(MG_EDIT).size(), 1u);
    EXPECT_TRUE(descr->Group(MG_FILE).empty());
    QMenu* popup = descr->Group(MG_EDIT)[0];
    // Returns false when no item has the id, so that a missing item fails the ASSERT_TRUE around
    // the call instead of passing as a command without effect.
    auto trigger = [popup](int id) {
        for (QAction* a : popup->actions())
            if (ActionCommandId(a) == id)
                return a->trigger(), true;
        return false;
    };
    CmdEdit* edit = frame->Edit();
    edit->setPlainText(QStringLiteral("eins zwei"));
    ASSERT_TRUE(trigger(16218));
    EXPECT_EQ(Utf8(edit->textCursor().selectedText()), "eins zwei");
    ASSERT_TRUE(trigger(24325));
    EXPECT_EQ(Utf8(edit->toPlainText()), "");
    // Undo brings back the deleted text, and the redo below deletes it again. Both depend on the
    // deletion just before.
    ASSERT_TRUE(trigger(24321));
    EXPECT_EQ(Utf8(edit->toPlainText()), "eins zwei");
    ASSERT_TRUE(trigger(24329));
    EXPECT_EQ(Utf8(edit->toPlainText()), "");
    edit->setPlainText(QStringLiteral("drei"));
    // Nothing is selected after setPlainText, so this item has to clear the whole text by itself,
    // unlike 24325, which followed a select-all.
    ASSERT_TRUE(trigger(24326));
    EXPECT_EQ(Utf8(edit->toPlainText()), "");
}

}  // namespace ORV_UNITY_ID
