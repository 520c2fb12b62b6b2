// The diagram control takes diagrams from a plot stream: appended with
// their stored names, the first becoming current; the first record that
// fails ends the loading, the diagrams before it stay.
#include "plot/DiagControlCore.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/LeBytes.h"
#include "data/DataFileError.h"
#include "data/XdfEntryType.h"
#include "data/XtdMemFile.h"
#include "diagram/Diagram.h"
#include "support/PlotPageFixtures.h"

namespace ORV_UNITY_ID {

TEST(DiagControlLoad, AppendsTheDiagramsOfAStream)
{
    const std::vector<uint8_t> bytes = plot_fixture::FixturePageBytes();
    XtdMemFile f;
    ASSERT_EQ(f.AttachForeign(bytes.data(), bytes.size()), nullptr);

    DiagWindow w;
    DiagControlCore control(w);
    control.SetMaxPoints(500);
    EXPECT_EQ(control.LoadDiagrams(f, -1, 3), nullptr);
    EXPECT_EQ(control.LoadDiagrams(f, 0, 0), nullptr);
    EXPECT_EQ(control.diagrams.Count(), 0);
    ASSERT_EQ(control.LoadDiagrams(f, 1, 2), nullptr);
    ASSERT_EQ(control.diagrams.Count(), 2);
    EXPECT_EQ(control.diagrams.Node(0)->name, "Gitter");
    EXPECT_TRUE(control.diagrams.Node(1)->owned);
    EXPECT_EQ(control.GetCurrentDiagram(), control.diagrams.GetDiagram(0));
    EXPECT_EQ(w.CurrentDiagram(), control.diagrams.GetDiagram(0));
    EXPECT_EQ(control.diagrams.GetDiagram(1)->s.maxPoints, 500u);
    EXPECT_EQ(control.diagrams.GetDiagram(1)->Type(), DT_Contour);

    // Beyond the stream: the records before the failure stay.
    EXPECT_STREQ(control.LoadDiagrams(f, 2, 2), DataFileErrorText(DFE_UnknownObject));
    EXPECT_EQ(control.diagrams.Count(), 3);
}

}  // namespace ORV_UNITY_ID
