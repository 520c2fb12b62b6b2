// A plot window takes objects of an xdf file as the file information asks:
// data objects and curves as curves (an empty page first gets a diagram),
// templates, axes into a chosen or a new group, diagrams, a whole page, or
// the diagrams of the file.
#include "plot/PlotWindow.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/XdfEntryType.h"
#include "data/XtdDataFile.h"
#include "diagram/ArryValues.h"
#include "diagram/Curve.h"
#include "diagram/Diagram.h"
#include "plot/PlotPageFile.h"
#include "support/DiagramFixtures.h"
#include "support/PlotPageFixtures.h"
#include "support/TestEnv.h"
#include "support/UndoDepthScope.h"

namespace ORV_UNITY_ID {

namespace {

// A window that answers its questions from groupAnswer and chosen and logs what it was asked,
// including error texts. An empty log is itself checked, as proof that a question or an error did
// not come up.
class LoadingPlot : public PlotWindow {
public:
    LoadingPlot() : PlotWindow("Plot 2") {}
    int32_t AskAxisGroup(int32_t groups, int32_t proposal) override
    {
        groupQuestions.push_back({groups, proposal});
        return groupAnswer;
    }
    std::vector<int32_t> ChooseFileDiagrams(int32_t count, const std::string& caption) override
    {
        listed.push_back(count);
        return chosen;
    }
    void ShowFileError(const std::string& path, const char* text) override { errors.push_back(text); }
    PlotAnswer Ask(const std::string& text, const std::string&, bool) override
    {
        questions.push_back(text);
        // No lets a page load go on without first saving the old one.
        return PlotAnswer::No;
    }

    // An index from 0 names an existing group, -2 asks for a new one and -1 takes none.
    int32_t groupAnswer = 0;
    std::vector<std::pair<int32_t, int32_t>> groupQuestions;
    std::vector<int32_t> chosen;
    std::vector<int32_t> listed;
    std::vector<std::string> errors, questions;
};

// The fixture page (2D, 3D grid and contour diagram with a template) with
// an array and a text object behind it.
struct ObjectFile {
    std::string path;
    std::map<int, std::vector<int32_t>> entries;  // directory indices by type

    ObjectFile()
    {
        const std::string dir = TestTempPath("objekte");
        std::filesystem::create_directories(dir);
        path = dir + "/objekte.dgm";
        XtdDataFile out;
        EXPECT_EQ(out.Create(path.c_str(), 0, "", 1), nullptr);
        DiagWindow page;
        DiagList list;
        plot_fixture::FillPage(page, list);
        EXPECT_EQ(WritePlot(out, page, list), nullptr);
        // Written after the page, so it is the last array in the directory and Last finds it. Its
        // three values set it apart from the fixture's curve of four points.
        EXPECT_EQ(out.WriteArray(*ValuesArry({3, 1, 2}), 0, 0), nullptr);
        EXPECT_EQ(out.WriteStringObject(nullptr, 0), nullptr);
        EXPECT_EQ(out.Close(true), nullptr);
        // The file is opened again because the tests address objects by directory index, and those
        // are read from the finished file instead of being assumed.
        XtdDataFile in;
        EXPECT_EQ(in.Open(path.c_str(), 0), nullptr);
        // LastEntry is itself a valid index, hence the <=. Free entries are left out, as they hold
        // no object.
        for (uint32_t k = 0; k <= in.LastEntry(); ++k)
            if (in.GetEntryType(k) != XdfFree)
                entries[in.GetEntryType(k)].push_back(static_cast<int32_t>(k));
        (void)in.Close(false);
    }
    // The at calls throw when the file has no such object, so a changed fixture shows up at once
    // and not as a wrong index.
    int32_t Entry(int type, size_t ordinal = 0) const { return entries.at(type).at(ordinal); }
    int32_t Last(int type) const { return entries.at(type).back(); }
};

// Built at the first call and then shared, so the tests must not write to this file.
const ObjectFile& File()
{
    static const ObjectFile file;
    return file;
}

// A page with one 2D diagram of one axis group.
void OneDiagram(LoadingPlot& w)
{
    auto d = std::make_unique<Diagram>(DT_2D);
    AddPlainAxes(*d, 2);
    w.AddDiagram(d.release(), true, "da", -1);
}

}  // namespace

TEST(PlotLoadObject, CurvesAndDataObjectsGoToTheCurrentDiagram)
{
    const undo_fixture::DepthScope depth(5);
    struct Case {
        int type;
        bool pageEmpty;
    };
    for (const Case k : {Case{XdfCurve, true}, Case{XdfCurve, false}, Case{XdfArray, true}, Case{XdfArray, false}}) {
        LoadingPlot w;
        if (!k.pageEmpty)
            OneDiagram(w);
        // The array behind the page (the page's own arrays are extra data).
        const int32_t entry = k.type == XdfArray ? File().Last(XdfArray) : File().Entry(k.type);
        EXPECT_TRUE(w.LoadObject(0, 2, entry, File().path)) << k.type;
        EXPECT_TRUE(w.errors.empty()) << k.type;
        ASSERT_EQ(w.diagrams.Count(), 1) << k.type;
        Diagram* d = w.diagrams.GetDiagram(0);
        EXPECT_EQ(d->Type(), DT_2D);
        ASSERT_EQ(d->CurveCount(), 1) << k.type;
        // Three points come from the array {3, 1, 2}, four from the curve in the fixture page.
        EXPECT_EQ(d->GetCurve(0)->PointCount(), k.type == XdfArray ? 3 : 4) << k.type;
        if (k.pageEmpty) {
            // The new diagram's axes were fitted to the curve.
            const Axis* x = d->GetAxisAt(0, 0);
            ASSERT_NE(x, nullptr);
            // The three values of the array need x from 0 to 2, the four points of the curve x up
            // to 3. The bounds are inequalities because a fitted axis may reach beyond the data.
            EXPECT_LE(x->scale.lower, 0.0);
            EXPECT_GE(x->scale.upper, k.type == XdfArray ? 2.0 : 3.0);
        }
        // One undo removes the curve only. The diagram that an empty page was given first is still
        // there, which is why index 0 can be read afterwards.
        EXPECT_TRUE(w.Undo()) << "the curve can be taken back";
        EXPECT_EQ(w.diagrams.GetDiagram(0)->CurveCount(), 0);
    }
}

TEST(PlotLoadObject, TemplateBecomesTheCurrentDiagramsTemplate)
{
    LoadingPlot w;
    OneDiagram(w);
    // Cleared after the diagram was added, so that the flag checked at the end can only come from
    // the template.
    w.SetModified(false);
    EXPECT_TRUE(w.LoadObject(0, 2, File().Entry(XdfCurveTemplate), File().path));
    Diagram* d = w.diagrams.GetDiagram(0);
    ASSERT_NE(d->TemplateCurve(), nullptr);
    EXPECT_EQ(d->TemplateCurve()->style.colorNumber, 5);
    EXPECT_EQ(d->CurveCount(), 0);
    EXPECT_TRUE(w.Modified());
}

TEST(PlotLoadObject, AxisGoesToTheChosenOrANewGroup)
{
    struct Case {
        int32_t answer;
        int32_t groups;  // afterwards
        bool taken;
    };
    // Answer 0 puts the axis into the existing group and the count stays 1, -2 raises it to 2, and
    // -1 takes nothing and returns false.
    for (const Case k : {Case{0, 1, true}, Case{-2, 2, true}, Case{-1, 1, false}}) {
        LoadingPlot w;
        OneDiagram(w);
        w.groupAnswer = k.answer;
        EXPECT_EQ(w.LoadObject(0, 2, File().Entry(XdfAxis), File().path), k.taken) << k.answer;
        ASSERT_EQ(w.groupQuestions.size(), 1u);
        EXPECT_EQ(w.groupQuestions[0], std::make_pair(1, 0)) << "one group, the last proposed";
        Diagram* d = w.diagrams.GetDiagram(0);
        EXPECT_EQ(d->Groups().Count(), k.groups) << k.answer;
        if (k.answer == -2) {
            const Axis* a = d->GetAxisAt(0, 1);
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(a->link, 0);
        }
        // Declining the question is not an error: the load returns false without a message.
        EXPECT_TRUE(w.errors.empty());
    }
    LoadingPlot empty;
    // On an empty page the load stops before the group question, so only the error is logged.
    EXPECT_FALSE(empty.LoadObject(0, 2, File().Entry(XdfAxis), File().path));
    EXPECT_EQ(empty.errors, std::vector<std::string>{"Bitte zuerst ein Diagramm erzeugen!"});
    EXPECT_TRUE(empty.groupQuestions.empty());
}

TEST(PlotLoadObject, DiagramsAndPages)
{
    LoadingPlot w;
    OneDiagram(w);
    // Ordinal 1 is the second diagram in the file, the 3D grid. It is appended, so the page's own
    // diagram stays at index 0.
    EXPECT_TRUE(w.LoadObject(0, 2, File().Entry(XdfDiagram, 1), File().path));
    ASSERT_EQ(w.diagrams.Count(), 2);
    EXPECT_EQ(w.diagrams.Node(1)->name, "Gitter");
    EXPECT_EQ(w.diagrams.GetDiagram(1)->Type(), DT_3D);

    // The page replaces the diagrams after the save question.
    w.SetModified(true);
    EXPECT_TRUE(w.LoadObject(0, 2, File().Entry(XdfPlot), File().path));
    EXPECT_EQ(w.questions, std::vector<std::string>{"Plot-Datei laden: sollen die Plotdaten zuvor gesichert werden?"});
    // Three and not five: the two diagrams from before are gone.
    ASSERT_EQ(w.diagrams.Count(), 3);
    // The two escaped bytes are the letter ö in UTF-8. The escape ends there because the next
    // letter, h, is not a hexadecimal digit.
    EXPECT_EQ(w.diagrams.Node(2)->name, "H\xC3\xB6henlinien");
    EXPECT_EQ(w.Page().Settings().Name(), "Seite mit drei Diagrammen");
    EXPECT_TRUE(w.NamedByFile());
    // The flag was set before the load and is cleared by it, since the page now matches its file.
    EXPECT_FALSE(w.Modified());
}

TEST(PlotLoadObject, RefusedObjectsLeaveThePage)
{
    struct Case {
        int32_t index;
        const char* error;
    };
    // A type that plots do not take, then one index below and one far beyond the directory. Each
    // has to fail with its own text and leave the page unmodified.
    const Case cases[] = {
        {File().Entry(XdfStrings), "Objekte dieses Typs können nicht in Plots aufgenommen werden!"},
        {-1, "Ungültiger Objektindex!"},
        {100000, "Ungültiger Objektindex!"},
    };
    for (const Case& k : cases) {
        LoadingPlot w;
        OneDiagram(w);
        w.SetModified(false);
        EXPECT_FALSE(w.LoadObject(0, 2, k.index, File().path));
        EXPECT_EQ(w.errors, std::vector<std::string>{k.error}) << k.index;
        EXPECT_EQ(w.diagrams.Count(), 1);
        EXPECT_EQ(w.diagrams.GetDiagram(0)->CurveCount(), 0);
        EXPECT_FALSE(w.Modified());
    }
    // A copy on the file information's behalf is not the window's.
    LoadingPlot w;
    // The first argument alone turns this call away: the entry is a diagram that could be loaded,
    // yet the result is false, and no error is shown.
    EXPECT_FALSE(w.LoadObject(2, 2, File().Entry(XdfDiagram), File().path));
    EXPECT_EQ(w.diagrams.Count(), 0);
    EXPECT_TRUE(w.errors.empty());
}

TEST(PlotLoadObject, WholeFileAppendsTheChosenDiagrams)
{
    LoadingPlot w;
    OneDiagram(w);
    w.chosen = {0, 2};
    // Index -1 names no single object, so the diagrams of the file are offered as a list of three.
    // The choices 0 and 2 land behind the page's own diagram, at 1 and 2.
    EXPECT_TRUE(w.LoadObject(1, 0, -1, File().path));
    EXPECT_EQ(w.listed, std::vector<int32_t>{3});
    ASSERT_EQ(w.diagrams.Count(), 3);
    EXPECT_EQ(w.diagrams.Node(1)->name, "Erstes");
    EXPECT_EQ(w.diagrams.Node(2)->name, "H\xC3\xB6henlinien");

    LoadingPlot none;
    none.chosen = {};
    // An empty choice counts as nothing loaded and gives false.
    EXPECT_FALSE(none.LoadObject(1, 0, -1, File().path));
    EXPECT_EQ(none.diagrams.Count(), 0);

    // A file of one diagram takes it without a list.
    const std::string dir = TestTempPath("objekte");
    std::filesystem::create_directories(dir);
    const std::string one = dir + "/eins.dgm";
    {
        DiagList list;
        list.Insert(plot_fixture::Grid3D().release(), true, "allein", -1);
        const char* error = SaveDiagramFile(one.c_str(), list, {0}, 27728);
        // The message is built only when the assertion fails, so the string is not made from the
        // null pointer that means success.
        ASSERT_EQ(error, nullptr) << std::string(error);
    }
    LoadingPlot single;
    EXPECT_TRUE(single.LoadObject(0, 0, -1, one));
    EXPECT_TRUE(single.listed.empty());
    ASSERT_EQ(single.diagrams.Count(), 1);
    EXPECT_EQ(single.diagrams.Node(0)->name, "allein");
}

}  // namespace ORV_UNITY_ID
