// Fit plots without windows: the packed word of ADDTOPLOT, and the diagram
// made of the document's curves.
#include "fit/FitPlots.h"

#include <gtest/gtest.h>

#include "FitDocumentSupport.h"
#include "FitTestSupport.h"
#include "diagram/Axis.h"
#include "diagram/Curve.h"
#include "diagram/Diagram.h"
#include "fit/FitModelDesc.h"

namespace ORV_UNITY_ID {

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

TEST(FitPlots, ADiagramOfTheShownCurvesOrTheRefusal)
{
    FitDocumentRig rig;
    rig.SetData({0, 1, 2, 3}, {1, 3, 5, 7});
    std::string error;
    EXPECT_EQ(MakeFitDiagram(rig.doc, kFitPlotSimulation, error), nullptr);
    EXPECT_EQ(error, kFitPlotNoModel);
    EXPECT_EQ(MakeFitDiagram(rig.doc, 0, error), nullptr);
    EXPECT_EQ(error, "");
    auto d = MakeFitDiagram(rig.doc, FitPlotCurvesShown(rig.doc), error);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->CurveCount(), 1);
    EXPECT_FALSE(d->ShowLegend(-1));

    rig.doc.SetModel(FitTestModel(FitModelPolynomial, 1));
    rig.doc.SetDescription(std::string(120, 'x').c_str());
    d = MakeFitDiagram(rig.doc, kFitPlotData | kFitPlotSimulation, error);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->CurveCount(), 2);
    // The description holds 79 bytes.
    EXPECT_EQ(d->GetCurve(1)->legendText, "Simulation " + std::string(79, 'x'));
    EXPECT_TRUE(d->ShowLegend(-1));
    EXPECT_EQ(FitPlotTitle(2, "Kurvenfit 1: (D1)"), "Fit-Plot (2): Kurvenfit 1: (D1)");
}

}  // namespace ORV_UNITY_ID
