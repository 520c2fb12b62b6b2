// Loading a plot file of several pages: which page is taken, when the user
// is asked and what a cancelled question leaves.
#include "plot/PlotWindow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/XtdDataFile.h"
#include "diagram/DiagList.h"
#include "diagram/Diagram.h"
#include "plot/PlotPageFile.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

// A window that records the page question and answers it from a script.
class PagePlot : public PlotWindow {
public:
    PagePlot() : PlotWindow("Plot 1") {}
    int32_t AskPageIndex(int32_t count, int32_t proposal, const std::string& caption) override
    {
        asked.push_back({count, proposal});
        this->caption = caption;
        return answer;
    }
    void ShowError(const std::string& text, const std::string&) override { errors.push_back(text); }

    int32_t answer = 0;
    std::vector<std::pair<int32_t, int32_t>> asked;
    std::string caption;
    std::vector<std::string> errors;
};

// A file of pages; page p holds p + 1 diagrams named "S<p>D<i>".
std::string WritePages(const std::string& file, int pages)
{
    const std::string dir = TestTempPath("seiten");
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/" + file;
    XtdDataFile out;
    EXPECT_EQ(out.Create(path.c_str(), 0, "", 1), nullptr);
    for (int p = 0; p < pages; ++p) {
        DiagWindow page;
        page.Page().Settings().SetName("Seite " + std::to_string(p));
        DiagList list;
        for (int i = 0; i <= p; ++i)
            list.Insert(new Diagram(DT_2D), true, "S" + std::to_string(p) + "D" + std::to_string(i), -1);
        EXPECT_EQ(WritePlot(out, page, list), nullptr);
    }
    EXPECT_EQ(out.Close(true), nullptr);
    return path;
}

std::vector<std::string> Names(const PlotWindow& w)
{
    std::vector<std::string> names;
    for (int i = 0; i < w.diagrams.Count(); ++i)
        names.push_back(w.diagrams.Node(i)->name);
    return names;
}

}  // namespace

TEST(PlotLoadPage, ChoosesThePageOfSeveral)
{
    const std::string three = WritePages("drei.dgm", 3);
    const std::string one = WritePages("eine.dgm", 1);
    struct Case {
        const std::string* path;
        int32_t index, answer;
        bool asks;
        std::string page;  // the name of the page loaded
    };
    const Case cases[] = {
        {&three, -1, 0, true, "Seite 0"},  // asked, the last proposed
        {&three, 0, 1, true, "Seite 1"},   // 0 is no page of its own
        {&three, 5, 2, true, "Seite 2"},
        {&three, -2, 0, false, "Seite 2"},  // the last without asking
        {&three, 1, 0, false, "Seite 1"},
        {&one, -1, 0, false, "Seite 0"},  // one page is not asked for
    };
    for (const Case& k : cases) {
        PagePlot w;
        w.answer = k.answer;
        ASSERT_EQ(w.LoadPlot(k.path->c_str(), k.index), nullptr) << k.index;
        EXPECT_EQ(w.asked.empty(), !k.asks) << k.index;
        if (k.asks) {
            EXPECT_EQ(w.asked.front(), std::make_pair(3, 2));
            EXPECT_EQ(w.caption, *k.path);
        }
        EXPECT_EQ(w.Page().Settings().Name(), k.page) << k.index;
        const int p = k.page.back() - '0';
        EXPECT_EQ(w.diagrams.Count(), p + 1) << k.index;
        EXPECT_EQ(w.diagrams.Node(0)->name, "S" + std::to_string(p) + "D0");
    }
}

TEST(PlotLoadPage, CancelledQuestionKeepsThePage)
{
    const std::string path = WritePages("abbruch.dgm", 2);
    PagePlot w;
    w.AddDiagram(new Diagram(DT_2D), true, "bleibt", -1);
    w.SetModified(true);
    w.answer = -1;
    const char* result = w.LoadPlot(path.c_str(), -1);
    ASSERT_NE(result, nullptr);
    EXPECT_STREQ(result, "");
    EXPECT_TRUE(w.errors.empty());
    EXPECT_EQ(Names(w), std::vector<std::string>{"bleibt"});
    EXPECT_TRUE(w.Modified());
    EXPECT_FALSE(w.NamedByFile());
}

}  // namespace ORV_UNITY_ID
