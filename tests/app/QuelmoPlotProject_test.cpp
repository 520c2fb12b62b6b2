// A plot window in a project stream: the frame reports its view modes and
// writes its page; the client builds the window again from the stream with
// the stored id and modes, its curves on the client's data sets.
#include "app/QuelmoApp.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/DecMDIFrame.h"
#include "app/Quelmo.h"
#include "data/QuelmoData.h"
#include "data/XdfEntryType.h"
#include "data/XtdMemFile.h"
#include "data/d3DPtrSet.h"
#include "diagram/ArryValues.h"
#include "diagram/Curve.h"
#include "diagram/Diagram.h"
#include "plotwin/PlotFrame.h"
#include "plotwin/PlotWidget.h"
#include "shell/ProjectWindowRecord.h"
#include "support/DiagramFixtures.h"
#include "support/PlotPageFixtures.h"
#include "support/ScriptedPrompts.h"
#include "support/UndoDepthScope.h"

namespace ORV_UNITY_ID {

// The page and its window record travel separately: WriteProjectData fills the memory file, while
// kind, placement, layer word and mode descriptor go into the record by hand. LoadPlotWindow then
// needs both, with the input's cursor already on the plot entry. Locals are destroyed in reverse,
// so the app goes first, while the scripted prompts and the undo depth are still in place.
TEST(QuelmoPlotProject, PlotWindowComesBackFromTheProjectStream)
{
    undo_fixture::DepthScope unsetDepth{-1};
    ScriptedPrompts prompts;
    PromptsScope promptsScope{prompts};
    QuelmoApp app{{"orvanex"}};
    app.InitMainWindow();
    Quelmo& client = *app.Client();
    DataSetStore& store = client.Sets();
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(store.EnsureSet(i));
        QuelmoData* set = store.GetSet(static_cast<uint32_t>(i));
        set->X.InitCopy(*ValuesArry({0, 1, 2, 3}), ArryElemType::Double, 0);
        // Set 1 starts with Y = {2, 2, 3, 4}, because i + 1.0 is 2 there; set 0 gets {1, 2, 3, 4}.
        set->Y.InitCopy(*ValuesArry({i + 1.0, 2, 3, 4}), ArryElemType::Double, 0);
    }

    // A page with a curve on set 1, drawn in outline mode 1 and zoomed.
    PlotFrame* frame = client.NewPlotWindow(nullptr, "Projektplot", nullptr);
    ASSERT_NE(frame, nullptr);
    PlotWidget& view = *frame->PlotView();
    auto d = std::make_unique<Diagram>(DT_2D);
    AddPlainAxes(*d, 2);
    // release() gives up the two small arrays, so the test no longer frees them. They are only a
    // start: the next two calls empty the curve and put set 1 behind it.
    Curve* c = d->AddCurve(ValuesArry({0, 1}).release(), ValuesArry({0, 1}).release(), nullptr, 1, true, false);
    c->SetEmptyData(1, false);
    ASSERT_TRUE(c->AttachArrays(store.GetSet(1), true));
    view.AddDiagram(d.release(), true, "Satz 2", -1);
    view.outlineMode = 1;
    view.zoom = true;
    view.PlotFile().SetName("/daten/projekt.dgm", 0);
    view.SetNamedByFile(true);

    ProjectWindowRecord record;
    record.kind = WK_PLOT;
    record.placement = {20, 30, 400, 300, 0};
    record.layerWord = 0x00010003;
    int32_t pair[2] = {0, 0};
    EXPECT_EQ(frame->ReportState(pair), PlotFrame::kStateMarker);
    EXPECT_EQ(pair[0], 1);
    record.descriptor[0] = pair[0];
    // Both reported words go into the record, since the reload gets them from there.
    record.descriptor[1] = pair[1];

    XtdMemFile f;
    f.InitForWriting(plot_fixture::kProject, "");
    ASSERT_EQ(frame->WriteProjectData(f), nullptr);
    // Declared before the input file, so the bytes outlive the object that reads them.
    const std::vector<uint8_t> bytes = plot_fixture::Finished(f);

    // The set's values change before the project is read again.
    store.GetSet(1)->Y.InitCopy(*ValuesArry({9, 8, 7, 6}), ArryElemType::Double, 0);
    XtdMemFile in;
    ASSERT_EQ(in.AttachForeign(bytes.data(), bytes.size()), nullptr);
    // LastEntry is an index, not a count, hence the inclusive bound. The break keeps the cursor on
    // the first plot entry.
    for (uint32_t k = 0; k <= in.LastEntry(); ++k) {
        if (in.GetEntryType(k) == XdfPlot) {
            in.SetCursor(k);
            break;
        }
    }
    // The first window is still open in the same client, so the loaded one needs an id of its own
    // to be found by.
    const int32_t id = PlotWindow::kFirstWindowId + 7;
    ASSERT_EQ(client.LoadPlotWindow(record, in, id), nullptr);
    PlotFrame* loaded = nullptr;
    for (DMDIChild* child : client.Children())
        if (child->WindowId() == id)
            loaded = dynamic_cast<PlotFrame*>(child);
    ASSERT_NE(loaded, nullptr);
    PlotWidget& back = *loaded->PlotView();
    ASSERT_EQ(back.diagrams.Count(), 1);
    EXPECT_EQ(back.diagrams.Node(0)->name, "Satz 2");
    const Curve* curve = back.diagrams.GetDiagram(0)->GetCurve(0);
    ASSERT_NE(curve, nullptr);
    // {2, 2, 3, 4} was in the set when the page was written. Reading {9, 8, 7, 6} shows that the
    // curve is tied to the set again and not to values kept in the stream.
    EXPECT_EQ(ArryToVector(*curve->GetArray(1)), (std::vector<double>{9, 8, 7, 6}));
    EXPECT_EQ(back.outlineMode, 1);
    EXPECT_TRUE(back.zoom);
    EXPECT_EQ(back.PlotFile().GetName(), std::string("/daten/projekt.dgm"));
    // The file name comes back, but the flag set before writing does not.
    EXPECT_FALSE(back.NamedByFile());
    EXPECT_FALSE(back.Modified());
    EXPECT_EQ(loaded->LayerWord(), 0x00010003u);
}

}  // namespace ORV_UNITY_ID
