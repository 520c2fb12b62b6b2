// One diagram read from a plot file: by its number, the last one, the one
// chosen among several (or none when the choice is cancelled), only the
// parts asked for, and the messages for files without it.
#include "diagram/DiagramFromFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagram/Diagram.h"
#include "diagram/PlotFile.h"
#include "plot/PlotPageFile.h"
#include "support/PlotPageFixtures.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

// Writes plot files into the temp directory and reads single diagrams back, checking the diagram,
// the error text and the chooser callback. SavePlotFile answers null on success. The page filled
// here holds a 2D, a 3D and a contour diagram in that order, which the indexes in the tests rely
// on. Each test writes its own file before reading it.
std::string ThreeDiagramFile()
{
    DiagWindow w;
    DiagList list;
    plot_fixture::FillPage(w, list);
    const std::string path = TestTempPath("drei_vorlagen.dgm");
    EXPECT_EQ(SavePlotFile(path.c_str(), w, list), nullptr);
    return path;
}

}  // namespace

TEST(DiagramFromFile, TakesTheDiagramAskedFor)
{
    const std::string path = ThreeDiagramFile();
    struct Case {
        int32_t index;
        int32_t chosen;   // the user's answer when asked
        int type;         // 0: no diagram
        bool asked;
        const char* error;
    };
    // An index from 0 picks directly, -2 takes the last diagram unasked and -1 leaves the choice
    // to the callback. A callback answer of -1 cancels: no diagram, but no error text either.
    // Index 3 is one past the last of three and yields the message.
    const Case cases[] = {
        {0, 0, DT_2D, false, ""},
        {1, 0, DT_3D, false, ""},
        {-2, 0, DT_Contour, false, ""},
        {-1, 1, DT_3D, true, ""},
        {-1, -1, 0, true, ""},
        {3, 0, 0, false, "Die Datei enthält das gewünschte Diagramm nicht!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // Stays 0 unless the callback runs, so one comparison checks both that it was called and
        // that it was told of three diagrams.
        int32_t askedCount = 0;
        DiagramFromFile r = ReadDiagramFromFile(path.c_str(), PlotFile::kEverything, c.index, [&](int32_t count) {
            askedCount = count;
            return c.chosen;
        });
        EXPECT_EQ(askedCount, c.asked ? 3 : 0);
        EXPECT_EQ(r.error, c.error);
        ASSERT_EQ(r.diagram != nullptr, c.type != 0);
        if (r.diagram) {
            EXPECT_EQ(r.diagram->Type(), c.type);
        }
    }
}

TEST(DiagramFromFile, ATemplateTakesAxesAndTheTemplateCurveWithoutCurves)
{
    const std::string path = ThreeDiagramFile();
    // The chooser may be null here because a fixed index never asks.
    DiagramFromFile contour = ReadDiagramFromFile(path.c_str(), 133, 2, nullptr);
    ASSERT_NE(contour.diagram, nullptr);
    EXPECT_EQ(contour.diagram->CurveCount(), 0);
    EXPECT_NE(contour.diagram->TemplateCurve(), nullptr);
    EXPECT_NE(contour.diagram->GetAxisAt(2, 0), nullptr);
    DiagramFromFile full = ReadDiagramFromFile(path.c_str(), PlotFile::kEverything, 0, nullptr);
    ASSERT_NE(full.diagram, nullptr);
    EXPECT_EQ(full.diagram->CurveCount(), 1);
}

TEST(DiagramFromFile, FilesWithoutDiagramsSaySo)
{
    DiagWindow w;
    DiagList none;
    const std::string empty = TestTempPath("leer.dgm");
    ASSERT_EQ(SavePlotFile(empty.c_str(), w, none), nullptr);
    // Index -1 would ask for a choice, but with nothing to choose from the message comes back,
    // even with a null chooser.
    DiagramFromFile r = ReadDiagramFromFile(empty.c_str(), 133, -1, nullptr);
    EXPECT_EQ(r.diagram, nullptr);
    EXPECT_EQ(r.error, "Die Datei enthält keine Diagramme!");
    DiagramFromFile missing = ReadDiagramFromFile(TestTempPath("fehlt.dgm").c_str(), 133, -1, nullptr);
    EXPECT_EQ(missing.diagram, nullptr);
    // Only the presence of a text is checked, not its wording.
    EXPECT_FALSE(missing.error.empty());
}

}  // namespace ORV_UNITY_ID
