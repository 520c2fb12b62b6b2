// A plot window's page in a project stream: written with its curves on data
// sets as references and the plot file's name, read back at the stream's
// current entry with those curves on the project's sets again, the stream
// left behind the name.
#include "plot/PlotWindow.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "data/XdfEntryType.h"
#include "data/XtdMemFile.h"
#include "data/d2DSet.h"
#include "data/d3DPtrSet.h"
#include "diagram/ArryValues.h"
#include "diagram/Curve.h"
#include "diagram/Diagram.h"
#include "support/DiagramFixtures.h"
#include "support/PlotPageFixtures.h"

namespace ORV_UNITY_ID {

namespace {

// A set of n points x = k, y = scale * k.
std::unique_ptr<d2DSet> Set(int n, double scale)
{
    auto set = std::make_unique<d2DSet>();
    std::vector<double> x, y;
    for (int k = 0; k < n; ++k) {
        x.push_back(k);
        y.push_back(scale * k);
    }
    set->SetArrays(ValuesArry(x).get(), ValuesArry(y).get(), nullptr, 0);
    return set;
}

// A project stream: an array, the page of a window whose second diagram
// shows set 3, then another array.
struct ProjectStream {
    std::vector<uint8_t> bytes;
    uint32_t pageEntry = 0;

    ProjectStream()
    {
        PlotWindow w("Plot 5");
        plot_fixture::SetPage(w);
        w.AddDiagram(plot_fixture::TwoD().release(), true, "Erstes", -1);
        auto d = std::make_unique<Diagram>(DT_2D);
        AddPlainAxes(*d, 2);
        const std::unique_ptr<d2DSet> set = Set(4, 2);
        Curve* c = d->AddCurve(ValuesArry({0, 1}).release(), ValuesArry({0, 1}).release(), nullptr, 1, true, false);
        c->SetEmptyData(3, false);
        EXPECT_TRUE(c->AttachArrays(set.get(), true));
        w.AddDiagram(d.release(), true, "Satz", -1);
        w.PlotFile().SetName("/daten/seite.dgm", 0);
        w.SetNamedByFile(true);
        w.outlineMode = 1;

        XtdMemFile f;
        f.InitForWriting(plot_fixture::kProject, "");
        EXPECT_EQ(f.WriteArray(*ValuesArry({1, 2}), 0, 0), nullptr);
        for (uint32_t k = 0; k <= f.LastEntry(); ++k)
            pageEntry = f.GetEntryType(k) != XdfFree ? k + 1 : pageEntry;
        EXPECT_EQ(w.WriteProjectPlot(f), nullptr);
        EXPECT_EQ(f.WriteArray(*ValuesArry({7, 8, 9}), 0, 0), nullptr);
        bytes = plot_fixture::Finished(f);
    }
};

}  // namespace

TEST(PlotProject, PageComesBackOnTheProjectsSets)
{
    const ProjectStream stream;
    XtdMemFile f;
    ASSERT_EQ(f.AttachForeign(stream.bytes.data(), stream.bytes.size()), nullptr);
    ASSERT_EQ(f.GetEntryType(stream.pageEntry), XdfPlot);

    const std::unique_ptr<d2DSet> set3 = Set(6, 5);
    PlotWindow w("Plot 9");
    w.AddDiagram(new Diagram(DT_3D), true, "alt", -1);
    w.SetModified(true);
    f.SetCursor(stream.pageEntry);
    ASSERT_EQ(w.ReadProjectPlot(f, [&](int32_t n) { return n == 3 ? set3.get() : nullptr; }), nullptr);
    ASSERT_EQ(w.diagrams.Count(), 2);
    EXPECT_EQ(w.diagrams.Node(0)->name, "Erstes");
    EXPECT_EQ(w.diagrams.Node(1)->name, "Satz");
    EXPECT_EQ(w.Page().Settings().Name(), "Seite mit drei Diagrammen");
    const Curve* c = w.diagrams.GetDiagram(1)->GetCurve(0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Data()->dataSetNumber, 3);
    EXPECT_EQ(c->PointCount(), 6) << "the project's set, not the one written";
    EXPECT_EQ(ArryToVector(*c->GetArray(1)).back(), 25);
    EXPECT_EQ(w.PlotFile().GetName(), std::string("/daten/seite.dgm"));
    EXPECT_FALSE(w.NamedByFile());
    EXPECT_FALSE(w.Modified());
    // The stream stands at the array written after the page.
    EXPECT_EQ(f.GetEntryType(f.Cursor()), XdfArray);
    Arry* next = nullptr;
    ASSERT_EQ(f.ReadArray(-1, next, 0, static_cast<int32_t>(ArryElemType::Double)), nullptr);
    std::unique_ptr<Arry> owned(next);
    EXPECT_EQ(ArryToVector(*owned), (std::vector<double>{7, 8, 9}));
}

TEST(PlotProject, CurveOfAMissingSetStaysEmpty)
{
    const ProjectStream stream;
    XtdMemFile f;
    ASSERT_EQ(f.AttachForeign(stream.bytes.data(), stream.bytes.size()), nullptr);
    f.SetCursor(stream.pageEntry);
    PlotWindow w("Plot 9");
    ASSERT_EQ(w.ReadProjectPlot(f, nullptr), nullptr);
    ASSERT_EQ(w.diagrams.Count(), 2);
    // The curve on set 3 stored no data of its own.
    EXPECT_EQ(w.diagrams.GetDiagram(1)->GetCurve(0)->PointCount(), 0);
    // Not at a page: the record's error, the page untouched.
    f.SetCursor(stream.pageEntry - 1);
    EXPECT_STREQ(w.ReadProjectPlot(f, nullptr), "Format nicht bekannt (Objekt-Index aus neuerer Programm-Version oder beschädigter Datei)");
    EXPECT_EQ(w.diagrams.Count(), 2);
}

}  // namespace ORV_UNITY_ID
