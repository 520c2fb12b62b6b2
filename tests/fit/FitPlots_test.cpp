// Fit plots without windows: the packed word of ADDTOPLOT, and the diagram
// made of the document's curves.
#include "fit/FitPlots.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "base/Errors.h"

#include "FitDocumentSupport.h"
#include "FitTestSupport.h"
#include "diagram/Axis.h"
#include "diagram/Curve.h"
#include "diagram/Diagram.h"
#include "fit/FitModelDesc.h"

namespace ORV_UNITY_ID {

namespace {

// Plot windows by id, each a page of diagrams; new windows count up from
// 15303. A window may refuse diagrams or throw.
class FakePlots : public FitPlotHost {
public:
    bool PlotExists(int32_t id) override { return pages.count(id) != 0; }
    Diagram* PlotDiagram(int32_t id, int32_t n) override
    {
        auto it = pages.find(id);
        return it != pages.end() && n >= 1 && n <= int32_t(it->second.size()) ? it->second[n - 1].get() : nullptr;
    }
    void CurvesAdded(int32_t id) override { changed.push_back(id); }
    int32_t AddDiagram(int32_t id, std::unique_ptr<Diagram> d) override
    {
        if (throwText)
            throw AnyError(throwText);
        if (throwMemory)
            throw std::bad_alloc();
        if (refuse)
            return 0;
        pages[id].push_back(std::move(d));
        return int32_t(pages[id].size());
    }
    int32_t NewPlot(std::unique_ptr<Diagram> d) override
    {
        if (refuse)
            return 0;
        const int32_t id = next++;
        pages[id].push_back(std::move(d));
        return id;
    }
    std::map<int32_t, std::vector<std::unique_ptr<Diagram>>> pages;
    std::vector<int32_t> changed;   // the windows told of curves added
    int32_t next = 15303;
    bool refuse = false;
    bool throwMemory = false;
    const char* throwText = nullptr;
};

// A page with one diagram of one curve.
void OneDiagram(FakePlots& plots, int32_t id)
{
    auto d = std::make_unique<Diagram>(DT_2D);
    AxisSpec axis;
    axis.InitDefault(0, 0);
    d->AddAxis(axis);
    axis.InitDefault(1, 0);
    d->AddAxis(axis);
    d->AddCurve(new Arry(FitArrayOf({0, 1})), new Arry(FitArrayOf({5, 6})), nullptr, 1, true, false);
    plots.pages[id].push_back(std::move(d));
}

}  // namespace

TEST(FitPlots, TheAddToPlotWordAsksKeepsOrSets)
{
    struct Case {
        int32_t plot;
        uint32_t word;
        bool model;
        bool asks;
        uint32_t curves;
        int32_t diagram;
    };
    const Case cases[] = {
        {15303, 0, true, true, 3, 0},               // 0 asks
        {0, 0xFFFFFF, true, true, 3, 0},             // plot 0 asks
        {15303, 0xFFFFFF, true, false, 3, 0},        // keeps both
        {15303, 0xFFFF01, true, false, kFitPlotData, 0},        // curves 1: the data
        {15303, 0xFFFF02, true, false, kFitPlotSimulation, 0},  // curves 2: the simulation
        {15303, 0xFFFF04, true, false, kFitPlotDifference, 0},
        {15303, 0x000205, true, false, kFitPlotData | kFitPlotDifference, 2},
        {15303, 0xFFFF02, false, false, kFitPlotData, 0},       // no model: the data alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        FitPlotOptions r;
        EXPECT_EQ(ApplyAddToPlotWord(r, c.plot, c.word, c.model), c.asks);
        EXPECT_EQ(r.curves, c.curves);
        EXPECT_EQ(r.diagram, c.diagram);
        EXPECT_EQ(r.enabled, c.model ? 0xFFFFFFFFu : uint32_t(kFitPlotData));
        if (c.plot) {
            EXPECT_EQ(r.plot, c.plot);
        }
    }
}

TEST(FitPlots, TheCurvesOfAFreshDiagramOrTheRefusal)
{
    FitDocumentRig rig;
    rig.SetData({0, 1, 2, 3}, {1, 3, 5, 7});
    std::string error;
    EXPECT_FALSE(PrepareFitCurves(rig.doc, kFitPlotSimulation, error));
    EXPECT_EQ(error, kFitPlotNoModel);
    EXPECT_TRUE(PrepareFitCurves(rig.doc, kFitPlotData, error));
    Diagram d(DT_2D);
    EXPECT_EQ(AddFitCurves(rig.doc, kFitPlotData, d, true), "");
    ASSERT_EQ(d.CurveCount(), 1);
    EXPECT_EQ(FitTestValues(*d.GetCurve(0)->GetArray(0)), (std::vector<double>{0, 1, 2, 3}));
    EXPECT_EQ(FitTestValues(*d.GetCurve(0)->GetArray(1)), (std::vector<double>{1, 3, 5, 7}));
    EXPECT_FALSE(d.ShowLegend(-1));

    rig.doc.SetModel(FitTestModel(FitModelPolynomial, 1));
    rig.doc.SetDescription(std::string(120, 'x').c_str());
    ASSERT_TRUE(PrepareFitCurves(rig.doc, kFitPlotData | kFitPlotSimulation, error));
    Diagram e(DT_2D);
    EXPECT_EQ(AddFitCurves(rig.doc, kFitPlotData | kFitPlotSimulation, e, true), "");
    ASSERT_EQ(e.CurveCount(), 2);
    // The description holds 79 bytes.
    EXPECT_EQ(e.GetCurve(1)->legend.text, "Simulation " + std::string(79, 'x'));
    EXPECT_TRUE(e.ShowLegend(-1));
    // The simulation carries the parameter text (plot options 1).
    EXPECT_FALSE(e.GetCurve(1)->textPlace.texts[0].text.empty());
    EXPECT_TRUE(e.GetCurve(0)->textPlace.texts[0].text.empty());
    EXPECT_EQ(FitPlotTitle(2, "Kurvenfit 1: (D1)"), "Fit-Plot (2): Kurvenfit 1: (D1)");
}

TEST(FitPlots, TheFitGoesToTheTargetDiagramANewDiagramOrANewPlot)
{
    FitDocumentRig rig;
    rig.SetData({0, 1, 2, 3}, {1, 3, 5, 7});
    // The line 0.5 + 1.5 x: the data lie 0.5 + 0.5 x above it.
    auto line = FitTestModel(FitModelPolynomial, 1);
    for (int i = 0; i < line->Count(); ++i)
        line->Values()[i] = i == 0 ? 0.5 : i == 1 ? 1.5 : 0.0;
    rig.doc.SetModel(std::move(line));
    rig.doc.SetDescription("Gerade");
    FakePlots plots;
    OneDiagram(plots, 15400);
    const std::string gone = "|Ziel-Plot nicht gefunden - es wird ein neuer Plot erzeugt!";
    struct Case {
        const char* name;
        int32_t plot, diagram;
        uint32_t curves;
        int32_t result, plotAfter, diagramAfter;
        size_t pageSize;          // of the plot the fit went to
        int32_t curvesInTarget;   // in the diagram it went to
        bool goneMessage;
    };
    const Case cases[] = {
        {"into diagram 1", 15400, 1, kFitPlotData | kFitPlotSimulation, 1, 15400, 1, 1, 3, false},
        {"a new diagram", 15400, 0, kFitPlotData, 1, 15400, 2, 2, 1, false},
        {"diagram 9 is none: a new one", 15400, 9, kFitPlotDifference, 1, 15400, 3, 3, 1, false},
        {"no plot: a new one", 0, 4, kFitPlotData | kFitPlotSimulation | kFitPlotDifference, 1, 15303, 1, 1, 3, false},
        {"the plot gone", 15999, 2, kFitPlotData, 1, 15304, 1, 1, 1, true},
        {"no curve", 15400, 1, 0, 0, 15400, 1, 3, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.questions.errors.clear();
        FitPlotOptions r;
        r.plot = c.plot;
        r.diagram = c.diagram;
        r.curves = c.curves;
        EXPECT_EQ(MakeFitPlot(rig.doc, r, plots), c.result);
        EXPECT_EQ(r.plot, c.plotAfter);
        EXPECT_EQ(r.diagram, c.diagramAfter);
        ASSERT_EQ(plots.pages[r.plot].size(), c.pageSize);
        const Diagram* target = plots.PlotDiagram(r.plot, r.diagram);
        EXPECT_EQ(target->CurveCount(), c.curvesInTarget);
        // Every curve carries its data.
        for (int i = 0; i < target->CurveCount(); ++i)
            EXPECT_TRUE(target->GetCurve(i)->IsValid()) << i;
        if (c.goneMessage) {
            ASSERT_EQ(rig.questions.errors.size(), 1u);
            EXPECT_NE(rig.questions.errors[0].find(gone), std::string::npos) << rig.questions.errors[0];
        } else {
            EXPECT_TRUE(rig.questions.errors.empty());
        }
    }
    // Only the window whose diagram took the curves hears of it; new
    // diagrams and plots are the window's own.
    EXPECT_EQ(plots.changed, std::vector<int32_t>{15400});
    // The curves added to diagram 1 keep its axes and curve, and the legend
    // shows now that it holds three curves.
    const Diagram* first = plots.PlotDiagram(15400, 1);
    EXPECT_EQ(first->GetCurve(1)->legend.text, "Gerade");
    EXPECT_EQ(first->GetCurve(2)->legend.text, "Simulation Gerade");
    EXPECT_TRUE(const_cast<Diagram*>(first)->ShowLegend(-1));
    // A new diagram has no grid lines; the one it went into keeps its own.
    EXPECT_EQ(plots.PlotDiagram(15400, 2)->GetAxisAt(0, 0)->sides[0].grid, 0);
    EXPECT_NE(first->GetAxisAt(0, 0)->sides[0].grid, 0);

    // Wherever they went, the curves hold the data, the line on the
    // simulation's abscissae from the first to the last datum, and the data
    // less the line at the data's abscissae.
    const auto values = [](const Curve* c, int d) { return FitTestValues(*c->GetArray(d)); };
    const auto expectData = [&](const Curve* c) {
        EXPECT_EQ(values(c, 0), (std::vector<double>{0, 1, 2, 3}));
        EXPECT_EQ(values(c, 1), (std::vector<double>{1, 3, 5, 7}));
    };
    const auto expectSimulation = [&](const Curve* c) {
        const std::vector<double> x = values(c, 0), y = values(c, 1);
        ASSERT_GE(x.size(), 2u);
        ASSERT_EQ(y.size(), x.size());
        EXPECT_EQ(x.front(), 0);
        EXPECT_EQ(x.back(), 3);
        for (size_t i = 0; i < x.size(); ++i)
            EXPECT_NEAR(y[i], 0.5 + 1.5 * x[i], 1e-12) << "at " << x[i];
    };
    const auto expectDifference = [&](const Curve* c) {
        EXPECT_EQ(values(c, 0), (std::vector<double>{0, 1, 2, 3}));
        const std::vector<double> y = values(c, 1), want = {0.5, 1, 1.5, 2};
        ASSERT_EQ(y.size(), want.size());
        for (size_t i = 0; i < y.size(); ++i)
            EXPECT_NEAR(y[i], want[i], 1e-12) << i;
    };
    expectData(first->GetCurve(1));
    expectSimulation(first->GetCurve(2));
    expectData(plots.PlotDiagram(15400, 2)->GetCurve(0));
    expectDifference(plots.PlotDiagram(15400, 3)->GetCurve(0));
    const Diagram* all = plots.PlotDiagram(15303, 1);
    ASSERT_EQ(all->CurveCount(), 3);
    expectData(all->GetCurve(0));
    expectSimulation(all->GetCurve(1));
    expectDifference(all->GetCurve(2));
    expectData(plots.PlotDiagram(15304, 1)->GetCurve(0));
}

TEST(FitPlots, AFailedPlotShowsItsTextAndLeavesTheTargetAlone)
{
    FitDocumentRig rig;
    rig.SetData({0, 1, 2, 3}, {1, 3, 5, 7});
    FakePlots plots;
    OneDiagram(plots, 15400);
    struct Case {
        const char* name;
        int32_t plot;
        uint32_t curves;
        bool refuse, throwMemory;
        const char* throwText;
        std::string error;
    };
    const Case cases[] = {
        {"no model for the simulation", 15400, kFitPlotSimulation, false, false, nullptr, kFitPlotNoModel},
        {"no model for the difference", 0, kFitPlotData | kFitPlotDifference, false, false, nullptr, kFitPlotNoModel},
        {"the window refused", 0, kFitPlotData, true, false, nullptr, "Kann Plotfenster nicht erzeugen!"},
        {"the plot refused", 15400, kFitPlotData, true, false, nullptr, "Kann Plotfenster nicht erzeugen!"},
        {"out of memory", 15400, kFitPlotData, false, true, nullptr, "Nicht genug Speicher für neuen Plot!"},
        {"an error of its own", 15400, kFitPlotData, false, false, "Seite voll", "Seite voll"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.questions.errors.clear();
        plots.refuse = c.refuse;
        plots.throwMemory = c.throwMemory;
        plots.throwText = c.throwText;
        FitPlotOptions r;
        r.plot = c.plot;
        r.curves = c.curves;
        EXPECT_EQ(MakeFitPlot(rig.doc, r, plots), 0);
        ASSERT_EQ(rig.questions.errors.size(), 1u);
        EXPECT_EQ(rig.questions.errors[0].substr(rig.questions.errors[0].find('|') + 1), c.error);
        // The target plot holds its one diagram of one curve; no new plot.
        ASSERT_EQ(plots.pages.size(), 1u);
        ASSERT_EQ(plots.pages[15400].size(), 1u);
        EXPECT_EQ(plots.PlotDiagram(15400, 1)->CurveCount(), 1);
        EXPECT_TRUE(plots.changed.empty());
    }
}

}  // namespace ORV_UNITY_ID
