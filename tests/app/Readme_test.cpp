// The README as a user follows it: every menu item its quick starts name
// (bold, "Menu › Item") stands in the menus of the window the step works in,
// and every path and picture it names exists in the tree. A renamed menu item
// fails here, and the README is mended with it; the road tests walk the same
// steps (ImageRoad, PlotRoad).
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMdiSubWindow>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/RoadFixtures.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

std::string ReadmeText()
{
    std::ifstream in(TestSourcePath(__FILE__, "../../README.md"));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A menu text as the README writes it: no access mark, no key after the
// tab, no padding.
std::string Plain(const QString& menuText)
{
    std::string t = FromQ(menuText);
    t = t.substr(0, t.find('\t'));
    t.erase(std::remove(t.begin(), t.end(), '&'), t.end());
    while (!t.empty() && t.back() == ' ')
        t.pop_back();
    return t;
}

// Every item path of a menu bar, steps joined by " › ".
void CollectPaths(const QList<QAction*>& actions, const std::string& prefix, std::set<std::string>& out)
{
    for (QAction* a : actions) {
        if (a->isSeparator())
            continue;
        const std::string path = prefix.empty() ? Plain(a->text()) : prefix + " › " + Plain(a->text());
        out.insert(path);
        if (QMenu* popup = a->menu()) {
            emit popup->aboutToShow();
            CollectPaths(popup->actions(), path, out);
        }
    }
}

std::vector<std::string> QuotedMenuPaths(const std::string& readme)
{
    std::vector<std::string> paths;
    const std::regex bold(R"(\*\*([^*]+ › [^*]+)\*\*)");
    for (auto it = std::sregex_iterator(readme.begin(), readme.end(), bold); it != std::sregex_iterator(); ++it) {
        std::string p = (*it)[1];
        p = std::regex_replace(p, std::regex(R"(\s+)"), " ");
        paths.push_back(p);
    }
    return paths;
}

class Readme : public testing::Test {
protected:
    ScriptedPrompts prompts;
    PromptsScope promptsScope{prompts};
    RoadProgram program;
};

}  // namespace

TEST_F(Readme, QuickStartsNameMenuItemsThatExist)
{
    const std::vector<std::string> quoted = QuotedMenuPaths(ReadmeText());
    ASSERT_GE(quoted.size(), 10u) << "the quick starts name their menu items in bold";

    // The menus of the main window alone, over an image window and over a
    // plot window, as the steps find them.
    std::set<std::string> menus;
    CollectPaths(program.Menus()->actions(), "", menus);
    PressRoadKey(program.app.Frame(), Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_NE(program.Client().ActiveChild(), nullptr);
    CollectPaths(program.Menus()->actions(), "", menus);
    ASSERT_NE(program.Client().NewPlotWindow(nullptr, "Plot", nullptr), nullptr);
    QApplication::processEvents();
    CollectPaths(program.Menus()->actions(), "", menus);

    for (const std::string& path : quoted)
        EXPECT_TRUE(menus.count(path)) << "README names \"" << path << "\", which no menu shows";
}

TEST_F(Readme, PathsAndPicturesItNamesExist)
{
    const std::string readme = ReadmeText();
    const std::filesystem::path root = TestSourcePath(__FILE__, "../..");
    // The README and the developers' page it links to.
    std::ifstream page(root / "docs/developers.md");
    const std::string developers((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(developers.empty());
    const std::string both = readme + developers;
    int checked = 0;
    // `folder/file` in code spans, and pictures and links to files.
    const std::regex code(R"(`([A-Za-z0-9_./-]+/[A-Za-z0-9_./-]*)`)");
    const std::regex link(R"(\]\(([A-Za-z0-9_./-]+)\))");
    for (const std::regex* re : {&code, &link})
        for (auto it = std::sregex_iterator(both.begin(), both.end(), *re); it != std::sregex_iterator(); ++it) {
            const std::string p = (*it)[1];
            if (p.rfind("build", 0) == 0 || p.find("<") != std::string::npos || p.rfind("~", 0) == 0 ||
                p.rfind("/", 0) == 0)
                continue;  // made by the build, a pattern, or the user's own folder
            ++checked;
            EXPECT_TRUE(std::filesystem::exists(root / p)) << "README names " << p << ", which the tree lacks";
        }
    EXPECT_GE(checked, 20);
    EXPECT_LT(std::count(readme.begin(), readme.end(), '\n'), 150) << "the README stays a front page";
}

}  // namespace ORV_UNITY_ID
