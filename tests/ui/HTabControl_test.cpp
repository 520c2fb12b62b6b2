// The tab control on a dialog of plain controls: key letters and their Alt
// commands, the first ShowPage after set-up and the later ones.
#include "ui/HTabControl.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QKeyEvent>
#include <string>
#include <vector>

#include "platform/Controls.h"
#include "ui/HDialog.h"

namespace ORV_UNITY_ID {

namespace {

class TabDialog : public HDialog {
public:
    TabDialog() : HDialog(nullptr, DialogDescr{})
    {
        for (int id = 100; id < 109; ++id)
            AddCtrl(new QCheckBox(QString::number(id), this), id);
    }
    void HandleCommand(int id, int code, QObject* sender) override { commands.push_back(id); }
    std::vector<int> commands;
};

const int16_t kAxes[] = {100, 101, 102};
const int16_t kCurves[] = {103, 104};
const int16_t kTexts[] = {105, 106, 107, 999};
const HTabPage kPages[] = {{kAxes, 3, "&Achsen"}, {kCurves, 2, "Kurven"}, {kTexts, 4, "&Texte"}};

// "s" shown and enabled, "h" hidden and disabled, other states spelled out.
std::string States(TabDialog& d)
{
    std::string s;
    for (int id = 100; id < 108; ++id) {
        QWidget* w = d.Item(id);
        const bool shown = !w->isHidden(), on = w->isEnabled();
        s += shown && on ? 's' : !shown && !on ? 'h' : shown ? 'd' : 'x';
    }
    return s;
}

}  // namespace

TEST(HTabControl, KeyLetters)
{
    EXPECT_EQ(HTabControl::KeyLetter("&Achsen"), "A");
    EXPECT_EQ(HTabControl::KeyLetter("Kurven"), "");
    EXPECT_EQ(HTabControl::KeyLetter("x&"), "");
    EXPECT_EQ(HTabControl::KeyLetter("a&&b"), "&");
    EXPECT_EQ(HTabControl::KeyLetter("&Übersicht"), "Ü");
    EXPECT_EQ(HTabControl::KeyLetter(nullptr), "");
}

TEST(HTabControl, LettersBecomeTheDialogsAltCommands)
{
    TabDialog d;
    auto* tabs = new HTabControl(&d, 1400, kPages, 3);
    EXPECT_EQ(tabs->Letters(), "AT");
    EXPECT_EQ(tabs->count(), 3);
    EXPECT_EQ(FromQ(tabs->tabText(2)), "&Texte");
    for (int key : {Qt::Key_A, Qt::Key_T, Qt::Key_K}) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::AltModifier);
        d.PreProcessKey(e);
    }
    EXPECT_EQ(d.commands, (std::vector<int>{CM_FIRST_HOTKEY, CM_FIRST_HOTKEY + 1}));
}

TEST(HTabControl, AtMostTwentyLetters)
{
    TabDialog d;
    std::vector<std::string> titles;
    for (int i = 0; i < 21; ++i)
        titles.push_back(std::string("&") + static_cast<char>('A' + i));
    std::vector<HTabPage> pages;
    for (const std::string& t : titles)
        pages.push_back({kAxes, 0, t.c_str()});
    auto* tabs = new HTabControl(&d, 1400, pages.data(), 21);
    EXPECT_EQ(tabs->Letters(), "ABCDEFGHIJKLMNOPQRST");
    QKeyEvent u(QEvent::KeyPress, Qt::Key_U, Qt::AltModifier);
    d.PreProcessKey(u);
    EXPECT_TRUE(d.commands.empty());
}

TEST(HTabControl, ShowPageFirstHidesEveryOtherPageThenOnlyTheLastShown)
{
    TabDialog d;
    auto* tabs = new HTabControl(&d, 1400, kPages, 3);
    EXPECT_EQ(tabs->ShownPage(), -1);
    tabs->ShowPage(-1);
    EXPECT_EQ(States(d), "ssshhhhh");
    EXPECT_EQ(tabs->ShownPage(), 0);
    // A control of page 3 changed by the dialog stays: only page 0 is touched.
    d.ShowCtrl(107, true);
    d.EnableCtrl(107, true);
    tabs->setCurrentIndex(1);
    tabs->ShowPage(-1);
    EXPECT_EQ(States(d), "hhhsshhs");
    // ShowPage(2) on the page shown last shows its first two and leaves the rest.
    tabs->setCurrentIndex(2);
    tabs->ShowPage(-1);
    d.ShowCtrl(107, false);
    tabs->ShowPage(2);
    EXPECT_EQ(States(d), "hhhhhssx");
}

TEST(HTabControl, FirstShowPageWithACountLeavesTheFirstControlsAsTheyAre)
{
    TabDialog d;
    d.EnableCtrl(101, false);
    auto* tabs = new HTabControl(&d, 1400, kPages, 3);
    tabs->ShowPage(2);
    EXPECT_EQ(States(d), "sdhhhhhh");
}

}  // namespace ORV_UNITY_ID
