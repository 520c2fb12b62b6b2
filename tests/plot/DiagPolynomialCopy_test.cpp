// Copying a marked polynomial, or a curve whose polynomial changes what is
// drawn, puts the data set "Polynomfit an Kurve" on the clipboard: the
// curve's X with the values the polynomial mode leaves, also in mode 1.
#include "plot/DiagWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/ClipFormat.h"
#include "data/FakeClipboard.h"
#include "data/XtdClipbdFile.h"
#include "data/XdfEntryType.h"
#include "diagram/ArryValues.h"
#include "diagram/Diagram.h"
#include "diagram/DiagramPainter.h"
#include "diagram/PlotFile.h"
#include "support/DiagramFixtures.h"
#include "support/RecordingWindow.h"

namespace ORV_UNITY_ID {

namespace {

struct Case {
    const char* what;
    int kind;
    int mode;
    int32_t format;              // -1: nothing on the clipboard
    std::vector<double> y;       // the copied data set's second array
};

// y = 1 + 2x at x = 0, 1, 2 over the data 4, 1, 9.
std::vector<Case> Cases()
{
    return {
        {"curve, polynomial instead of it", DOK_Curve, 7, ClipDataSet, {1, 3, 5}},
        {"polynomial beside the curve", DOK_Polynomial, 1, ClipDataSet, {1, 3, 5}},
        {"polynomial as lower bound", DOK_Polynomial, 2, ClipDataSet, {4, 3, 9}},
        {"curve minus polynomial", DOK_Curve, 6, ClipDataSet, {3, -2, 4}},
        {"curve with its polynomial beside it", DOK_Curve, 1, ClipCurve, {}},
        {"polynomial switched off", DOK_Polynomial, 0, -1, {}},
    };
}

}  // namespace

TEST(DiagPolynomialCopy, DataSetOfThePolynomialByMode)
{
    for (const Case& k : Cases()) {
        Diagram d{DT_2D};
        AddPlainAxes(d, 2);
        Curve* c = d.AddCurve(ValuesArry({0, 1, 2}).release(), ValuesArry({4, 1, 9}).release(), nullptr, 1, true,
                              false);
        c->poly.order = 1;
        c->poly.coeffs[0] = 1;
        c->poly.coeffs[1] = 2;
        c->poly.mode = static_cast<int16_t>(k.mode);
        RecordingWindow window;
        window.SetCurrentDiagram(&d);
        window.Attach(d);
        DrawDiagram(d, &window.Page(), 0, false);
        DiagObjRef r;
        r.Set(k.kind, 0, 0);
        ASSERT_TRUE(window.MarkObject(r, false)) << k.what;
        FakeClipboard clip;
        EXPECT_EQ(window.CopyMarkedObject(clip), nullptr) << k.what;
        EXPECT_EQ(GetPastableClipFormat(clip), k.format) << k.what;
        if (k.format != ClipDataSet)
            continue;
        XtdClipbdFile in(clip, ClipDataSet);
        ASSERT_EQ(in.CheckOpen(), nullptr) << k.what;
        Arry* out[3];
        std::string title;
        ASSERT_EQ(ReadDataObject(in, 0, XdfDataSet, out, &title), nullptr) << k.what;
        std::unique_ptr<Arry> owned[3] = {std::unique_ptr<Arry>(out[0]), std::unique_ptr<Arry>(out[1]),
                                          std::unique_ptr<Arry>(out[2])};
        EXPECT_EQ(title, "Polynomfit an Kurve") << k.what;
        ASSERT_TRUE(out[0] && out[1]) << k.what;
        EXPECT_EQ(ArryToVector(*out[0]), (std::vector<double>{0, 1, 2})) << k.what;
        EXPECT_EQ(ArryToVector(*out[1]), k.y) << k.what;
        EXPECT_EQ(out[2], nullptr) << k.what;
        // The curve itself keeps its data.
        EXPECT_EQ(ArryToVector(*c->GetArray(1)), (std::vector<double>{4, 1, 9})) << k.what;
    }
}

}  // namespace ORV_UNITY_ID
