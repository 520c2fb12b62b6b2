// The menus as a user meets them right after the start: every popup of the
// main window and of a new image, plot and fit window opened, so that its
// enablers run, and each greyed item held against the rule that greys it;
// an item greyed without a rule, or a rule whose item shows enabled, fails.
// The filter menu's popups open, and "&Sortieren" sorts the active set.
#include "app/QuelmoApp.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "RoadFixtures.h"
#include "app/Quelmo.h"
#include "base/Arry.h"
#include "data/DataSetStore.h"
#include "diagram/ArryValues.h"
#include "data/QuelmoData.h"
#include "platform/Commands.h"
#include "platform/Controls.h"
#include "plotwin/PlotFrame.h"
#include "shell/DMDIChild.h"
#include "shell/WindowKind.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"

namespace ORV_UNITY_ID {

namespace {

// A greyed item as the walk found it: its command id (0 for none) and the
// texts of the popups on its way and its own.
struct Greyed {
    int id;
    std::string path;
};

// What a walk through a window's menus found: the greyed items and the ids
// of every item it passed.
struct MenuWalk {
    std::vector<Greyed> greyed;
    std::set<int> ids;
};

// Opens the popup as a user does (its enablers run) and every enabled popup
// inside it; greyed items and popups are collected.
void WalkPopup(QMenu* menu, const std::string& path, MenuWalk& out)
{
    emit menu->aboutToShow();
    for (QAction* a : menu->actions()) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        const std::string here = path + " > " + FromQ(a->text());
        out.ids.insert(ActionCommandId(a));
        if (!a->isEnabled()) {
            out.greyed.push_back({ActionCommandId(a), here});
            continue;
        }
        if (a->menu())
            WalkPopup(a->menu(), here, out);
    }
    emit menu->aboutToHide();
}

MenuWalk WalkMenuBar(QMenuBar* bar)
{
    MenuWalk out;
    for (QAction* a : bar->actions())
        if (a->menu() && a->isVisible())
            WalkPopup(a->menu(), FromQ(a->text()), out);
    return out;
}

// An enabler rule that greys the ids first to last in the state after
// the start.
struct GreyRule {
    int first;
    int last;
    const char* rule;
};

// Every greyed item has a rule, and every item of the menus that a rule
// names shows greyed.
void ExpectGreyedByRules(const MenuWalk& walk, const std::vector<GreyRule>& rules, const std::string& window)
{
    auto ruleOf = [&](int id) -> const GreyRule* {
        for (const GreyRule& r : rules)
            if (id >= r.first && id <= r.last)
                return &r;
        return nullptr;
    };
    std::set<int> greyed;
    for (const Greyed& g : walk.greyed) {
        EXPECT_TRUE(g.id != 0 && ruleOf(g.id)) << window << ": greyed without a rule: " << g.id << " " << g.path;
        greyed.insert(g.id);
    }
    for (const GreyRule& r : rules)
        for (int id = r.first; id <= r.last; ++id)
            if (walk.ids.count(id)) {
                EXPECT_TRUE(greyed.count(id)) << window << ": " << id << " shows enabled, though " << r.rule;
            }
}

// Greyed in every window's menus right after the start: the layer picks
// and the renaming at layer 0, and the optics window.
const std::vector<GreyRule> kClientRules = {
    {7464, 7465, "the current layer is 0"},
    {7467, 7467, "the current layer is 0"},
    {7498, 7498, "the optics window is never offered"},
};

// The filter menu's rules on the empty active set.
const std::vector<GreyRule> kMainRules = {
    {7131, 7133, "an empty set cannot be smoothed"},
    {7134, 7136, "needs a 2-D set"},
    {7139, 7140, "needs a 2-D set"},
    {7141, 7141, "needs a 2-D set and a 3-D list"},
    {7145, 7145, "needs Z present and one-dimensional"},
    {7148, 7148, "needs Z present and one-dimensional"},
    {7149, 7149, "needs a 2-D set"},
    {7152, 7153, "needs a grid"},
    {7154, 7154, "needs a 3-D list"},
    {7155, 7155, "needs a grid"},
    {7156, 7156, "needs a 3-D list"},
    {7157, 7157, "needs a 2-D set, a grid or a 3-D list"},
};

// The image window's rules in an empty window:
// no image, no image list, no masters, no sections or regions.
const std::vector<GreyRule> kImageRules = {
    {17851, 17859, "image"},
    {17885, 17885, "sections-marked: section 1 or 2 restricts"},
    {17886, 17888, "show-section-n: that section restricts"},
    {17891, 17891, "regions-marked: an image and regions"},
    {17892, 17894, "regions"},
    {17930, 17930, "image-regions"},
    {17932, 17938, "image-regions, then weights-regions"},
    {17950, 17950, "regions"},
    {17952, 17957, "regions, then weights-regions"},
    {17958, 17958, "image-regions"},
    {17970, 17970, "image-section"},
    {17972, 17978, "image-section, then weights-section"},
    {17985, 17985, "image"},
    {17987, 17992, "image, then weights"},
    {17993, 17993, "image"},
    {18070, 18070, "template"},
    {18072, 18072, "template"},
    {18074, 18074, "list-aligned"},
    {18075, 18075, "list-active"},
    {18129, 18129, "list"},
    {18130, 18131, "list-active"},
    {18133, 18136, "list-active"},
    {18143, 18148, "list-active"},
    {18149, 18149, "list-unaligned"},
    {18157, 18159, "list-active"},
    {18160, 18160, "list-active"},
    {18162, 18162, "list-use: enabled with entries"},
    {18163, 18165, "list-active"},
    {18167, 18171, "list-active"},
    {18224, 18224, "no handler: pasting weights is not offered"},
    {18250, 18252, "align: an image and an entry besides the master"},
    {18253, 18253, "list"},
    {18257, 18258, "list"},
    {18261, 18263, "section-n"},
    {18274, 18275, "curve"},
    {18285, 18288, "dark"},
    {18291, 18292, "dark"},
    {18293, 18293, "scaled-dark"},
    {18296, 18296, "dark-add"},
    {18309, 18309, "dark-popup"},
    {18325, 18327, "dark"},
    {18332, 18332, "bias"},
    {18336, 18336, "badpix"},
    {18337, 18337, "image-section"},
    {18338, 18340, "badpix-on-n"},
    {18405, 18408, "flat"},
    {18411, 18412, "flat"},
    {18415, 18415, "flat-add"},
    {18416, 18418, "flat"},
    {18434, 18434, "image"},
    {18438, 18438, "image"},
    {18446, 18447, "image"},
    {18448, 18448, "section"},
};

// The plot window's rules, by their letters, on an empty page.
const std::vector<GreyRule> kPlotRules = {
    {6671, 6674, "M: an object is marked"},
    {6675, 6675, "P: the clipboard holds something the page takes"},
    {6711, 6711, "CT: a curve or a curve template"},
    {6713, 6716, "C1: a curve"},
    {6717, 6717, "CR: a curve refers to a set of the store"},
    {6718, 6723, "C1: a curve"},
    {6742, 6744, "C1: a curve"},
    {6746, 6746, "C1: a curve"},
    {6747, 6747, "A: a diagram"},
    {6748, 6748, "C1: a curve"},
    {6749, 6749, "C2: two curves"},
    {6770, 6770, "C1: a curve"},
    {6771, 6771, "A: a diagram"},
    {6772, 6772, "CT2: curves and a curve template"},
    {6773, 6773, "T: a curve template"},
    {6780, 6780, "T: a curve template"},
    {6782, 6782, "IX: a 2D diagram with a curve"},
    {6785, 6786, "C1: a curve"},
    {6788, 6793, "C1: a curve"},
    {6819, 6819, "A: a diagram"},
    {6824, 6827, "A: a diagram"},
    {6830, 6830, "U: something to undo"},
    {6831, 6831, "R: something to redo"},
    {6836, 6836, "A: a diagram"},
    {6846, 6846, "A: a diagram"},
    {6891, 6891, "B: two diagrams"},
    {6897, 6897, "A: a diagram"},
    {6898, 6898, "B: two diagrams"},
    {6900, 6904, "A: a diagram"},
    {6941, 6941, "A: a diagram"},
    {6942, 6942, "C1: a curve"},
    {6944, 6946, "A: a diagram"},
    {6949, 6952, "A: a diagram"},
    {6954, 6960, "A: a diagram"},
};

std::vector<GreyRule> Joined(std::vector<GreyRule> a, const std::vector<GreyRule>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Arry Doubles(const std::vector<double>& v)
{
    Arry a;
    VectorToArry(a, v);
    return a;
}

class MenusAtStart : public testing::Test {
protected:
    void TearDown() override { EXPECT_FALSE(driver.TimedOut()); }
    Quelmo& Client() { return program.Client(); }

    ScriptedPrompts prompts;
    PromptsScope promptsScope{prompts};
    ModalDriver driver;
    RoadProgram program;
};

}  // namespace

TEST_F(MenusAtStart, SortingFromTheFilterMenuSortsTheActiveSet)
{
    // A measured curve whose points came in out of order, with a Y of its
    // own for each X.
    ASSERT_TRUE(Client().Sets().EnsureSet(0));
    QuelmoData& set = *Client().Sets().GetSet(0);
    set.X = Doubles({3.5, -1.0, 2.25, 0.0, 7.0});
    set.Y = Doubles({35, -10, 22.5, 0, 70});
    set.Set2D(true);
    Client().Sets().SelectActiveSet(0);
    for (const char* popup : {"&Äquidistant", "&Sortieren", "&Umformen"}) {
        QAction* a = RoadMenuItem(program.Menus(), {"F&ilter  ", popup});
        ASSERT_NE(a, nullptr) << popup;
        EXPECT_TRUE(a->isEnabled()) << popup;
    }
    ASSERT_TRUE(ClickRoadMenu(program.Menus(), {"F&ilter  ", "&Sortieren", "Aufsteigend nach &X"}));
    const QuelmoData& sorted = *Client().Sets().GetSet(0);
    EXPECT_EQ(ArryToVector(sorted.X), (std::vector<double>{-1.0, 0.0, 2.25, 3.5, 7.0}));
    EXPECT_EQ(ArryToVector(sorted.Y), (std::vector<double>{-10, 0, 22.5, 35, 70}));
    ASSERT_TRUE(ClickRoadMenu(program.Menus(), {"F&ilter  ", "&Sortieren", "&Reihenfolge in X,Y(,Z) invertieren"}));
    EXPECT_EQ(ArryToVector(Client().Sets().GetSet(0)->X), (std::vector<double>{7.0, 3.5, 2.25, 0.0, -1.0}));
    EXPECT_TRUE(prompts.Boxes().empty());
}

// The status-bar text while the item at the end of path is highlighted, the
// way there walked with the keyboard from the menu bar.
std::string HintWhileHighlighted(QMainWindow& main, const std::vector<std::string>& path)
{
    main.statusBar()->clearMessage();
    QMenuBar* bar = main.menuBar();
    QList<QAction*> actions = bar->actions();
    QMenu* open = nullptr;
    std::string hint = "(not reached)";
    for (size_t i = 0; i < path.size(); ++i) {
        QAction* found = nullptr;
        for (QAction* a : actions)
            if (FromQ(a->text()).substr(0, FromQ(a->text()).find('\t')) == path[i])
                found = a;
        if (!found)
            break;
        if (!open) {
            bar->setActiveAction(found);
        } else {
            open->setActiveAction(found);
            if (found->menu())
                QTest::keyClick(open, Qt::Key_Right);
        }
        QApplication::processEvents();
        if (i + 1 == path.size()) {
            hint = FromQ(main.statusBar()->currentMessage());
            break;
        }
        open = found->menu();
        if (!open || !QTest::qWaitForWindowExposed(open))
            break;
        actions = open->actions();
    }
    for (QMenu* m : bar->findChildren<QMenu*>())
        m->hide();
    bar->setActiveAction(nullptr);
    QApplication::processEvents();
    return hint;
}

// The client's import of I-V curves shows its hint in the status bar while
// it is highlighted, as the set commands do; the optics window, always
// greyed, carries its hint for the styles that highlight greyed items.
TEST_F(MenusAtStart, TheClientsOwnItemsShowTheirHintsWhenHighlighted)
{
    QMainWindow& main = *program.app.Frame();
    EXPECT_EQ(HintWhileHighlighted(main, {"&Datei  ", "&Import", "&Spire Kennlinien..."}),
              "Spire Kennliniendatei einlesen");
    EXPECT_EQ(HintWhileHighlighted(main, {"F&ilter  ", "&Umformen", "Felder auf Aus- und Querschnitt reduzieren"}),
              "Die Felder eines Datensatzes auf den aktuellen Aus- und Querschnitt reduzieren");
    QAction* optics = RoadMenuItem(program.Menus(), {"&Fenster", "Op&tikfenster"});
    ASSERT_NE(optics, nullptr);
    EXPECT_FALSE(optics->isEnabled());
    EXPECT_EQ(FromQ(optics->statusTip()), "Optische Messung laden und auswerten");
}

TEST_F(MenusAtStart, EveryGreyedItemHasItsRule)
{
    ExpectGreyedByRules(WalkMenuBar(program.Menus()), Joined(kClientRules, kMainRules), "main");
    // The filter menu's popups open whatever the active set holds.
    for (const char* popup : {"&Äquidistant", "&Sortieren", "&Umformen"}) {
        QAction* a = RoadMenuItem(program.Menus(), {"F&ilter  ", popup});
        ASSERT_NE(a, nullptr) << popup;
        EXPECT_TRUE(a->isEnabled()) << popup;
    }

    // A new image window from the window menu, in the menus it comes with
    // and in the other ones.
    ASSERT_TRUE(ClickRoadMenu(program.Menus(), {"&Fenster", "B&ildbearbeitungsfenster"}));
    ASSERT_NE(Client().ActiveChild(), nullptr);
    ASSERT_EQ(Client().ActiveChild()->Kind(), WK_IMAGE);
    const MenuWalk first = WalkMenuBar(program.Menus());
    EXPECT_GT(first.greyed.size(), 100u);
    ExpectGreyedByRules(first, Joined(kClientRules, kImageRules), "image");
    ASSERT_TRUE(ClickRoadMenu(program.Menus(), {"&Makro  ", "Men&üs auf Basisfunktionen reduzieren"}));
    QApplication::processEvents();
    const MenuWalk second = WalkMenuBar(program.Menus());
    EXPECT_NE(second.ids, first.ids) << "the other menus";
    ExpectGreyedByRules(second, Joined(kClientRules, kImageRules), "image, other menus");

    // A new fit window from the window menu: nothing of its own is greyed
    // before a model is chosen, its paste included.
    ASSERT_TRUE(ClickRoadMenu(program.Menus(), {"&Fenster", "Kurven&fit"}));
    ASSERT_NE(Client().ActiveChild(), nullptr);
    ASSERT_EQ(Client().ActiveChild()->Kind(), WK_FIT);
    const MenuWalk fit = WalkMenuBar(program.Menus());
    EXPECT_TRUE(fit.ids.count(9381));
    ExpectGreyedByRules(fit, kClientRules, "fit");

    // A new plot window with an empty page.
    int32_t id = 0;
    PlotFrame* plot = Client().NewPlotWindow(nullptr, nullptr, &id);
    ASSERT_NE(plot, nullptr);
    Client().ActivateChild(plot);
    QApplication::processEvents();
    ExpectGreyedByRules(WalkMenuBar(program.Menus()), Joined(kClientRules, kPlotRules), "plot");
}

}  // namespace ORV_UNITY_ID
