// A plot of selected data sets: a new plot window named after the sets, a
// target plot that has gone, a target diagram of the wrong dimension, axis
// groups per set or shared, curves by reference or as copies.
#include "plot/PlotMaker.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/ColorPalette.h"
#include "data/DataSetStore.h"
#include "data/PlotSelection.h"
#include "data/QuelmoData.h"
#include "diagram/ArryValues.h"
#include "diagram/AxisGroup.h"
#include "diagram/Curve.h"
#include "diagram/Diagram.h"
#include "plot/PlotWindow.h"
#include "support/DiagramFixtures.h"
#include "support/UndoDepthScope.h"

namespace ORV_UNITY_ID {

namespace {

class HostStandIn : public PlotMakerHost {
public:
    PlotWindow* FindPlotWindow(int32_t id) override { return id == existingId ? existing : nullptr; }
    void ShowError(const std::string& text) override { errors.push_back(text); }
    bool Ask(const std::string& text, const std::string& caption) override
    {
        questions.push_back(caption + "|" + text);
        return answer;
    }
    std::unique_ptr<Diagram> NewDiagram(int type) override
    {
        ++dialogs;
        if (!makeDiagram)
            return nullptr;
        auto d = std::make_unique<Diagram>(type);
        AddPlainAxes(*d, type == DT_2D ? 2 : 3);
        return d;
    }
    PlotWindow* NewPlotWindow(std::unique_ptr<Diagram> d) override
    {
        made = std::make_unique<PlotWindow>("Plot 4");
        made->AddDiagram(d.release(), true, nullptr, -1);
        return made.get();
    }

    PlotWindow* existing = nullptr;
    int32_t existingId = 15303;
    std::unique_ptr<PlotWindow> made;
    std::vector<std::string> errors, questions;
    bool answer = true;
    bool makeDiagram = true;
    int dialogs = 0;
};

// Sets 1 to n (numbered from 1) of two or three arrays each.
void FillStore(DataSetStore& store, int n, bool grids)
{
    for (int i = 0; i < n; ++i) {
        ASSERT_TRUE(store.EnsureSet(i));
        QuelmoData* set = store.GetSet(static_cast<uint32_t>(i));
        set->X.InitCopy(*ValuesArry({0, 1, 2}), ArryElemType::Double, 0);
        set->Y.InitCopy(*ValuesArry({1, 2, 3.0 + i}), ArryElemType::Double, 0);
        if (grids) {
            auto z = std::make_unique<Arry>();
            VectorToMatrix(*z, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 3, 3);
            set->Z.InitCopy(*z, ArryElemType::Double, 0);
        }
        set->SetTitle(("Messreihe " + std::to_string(i + 1)).c_str());
    }
}

void Select(PlotSelection& sel, int n, uint32_t flags, int color = 3)
{
    sel.MoveTo(n);
    sel.CurrentWord() = PSW_Selected | flags | (static_cast<uint32_t>(color) << 16);
}

}  // namespace

TEST(PlotMaker, NewPlotWindowIsNamedAfterItsSetsWithAnAxisGroupEach)
{
    undo_fixture::DepthScope depth{0};
    DataSetStore store;
    FillStore(store, 9, false);
    PlotSelection sel(&store);
    sel.ResetWords();
    sel.SetAllFlagWords(0);
    for (int n : {0, 1, 2, 3, 4, 5, 6, 8})
        Select(sel, n, 0, n + 1);
    HostStandIn host;
    int32_t target[2] = {0, 0};
    ColorPalette palette;
    palette.SetColor(1, 0x00112233);
    PlotWindow* w = MakePlot(sel, target, &palette, false, host);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Page().Settings().Name(), "Plot 4: D1 - D7, D9");
    EXPECT_EQ(target[1], 1);
    EXPECT_EQ(w->Page().Settings().Palette().GetColor(1), 0x00112233u);
    Diagram* d = w->diagrams.GetDiagram(0);
    ASSERT_EQ(d->CurveCount(), 8);
    // One group per set, from 0.
    EXPECT_EQ(d->Groups().Count(), 8);
    const Curve* c = d->FirstCurve();
    EXPECT_EQ(c->legend.text, "Messreihe 1");
    EXPECT_EQ(c->style.colorNumber, 1);
    // The curves in the order of their sets, each over its own set's values.
    for (int n : {0, 1, 2, 3, 4, 5, 6, 8}) {
        ASSERT_NE(c, nullptr) << n;
        const Arry* y = c->GetArray(1);
        ASSERT_NE(y, nullptr) << n;
        ASSERT_EQ(y->GetSize1D(), 3u) << n;
        EXPECT_EQ(y->GetDouble1D(2), 3.0 + n) << n;
        EXPECT_EQ(c->GetArray(0)->GetDouble1D(1), 1.0) << n;
        c = c->next;
    }
    EXPECT_TRUE(host.errors.empty());
}

TEST(PlotMaker, OneSetNamesThePageByItsTitleAndSharedAxesStartAtTheSecondGroup)
{
    undo_fixture::DepthScope depth{0};
    DataSetStore store;
    FillStore(store, 3, false);
    PlotSelection sel(&store);
    sel.ResetWords();
    sel.SetAllFlagWords(0);
    Select(sel, 1, kPlotByReference);
    HostStandIn host;
    int32_t target[2] = {0, 0};
    PlotWindow* w = MakePlot(sel, target, nullptr, false, host);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Page().Settings().Name(), "Plot 4: Messreihe 2");
    EXPECT_EQ(w->diagrams.GetDiagram(0)->FirstCurve()->dataSet, store.GetSet(1));

    sel.SetAllFlagWords(0);
    Select(sel, 1, 0);
    Select(sel, 2, kPlotSharedAxes);
    host.made.reset();
    w = MakePlot(sel, target, nullptr, false, host);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Page().Settings().Name(), "Plot 4: D2, D3");
    // Copies leave the sets their arrays, and hold the sets' values.
    const auto values = [](const Arry* a) {
        std::vector<double> v;
        for (uint32_t i = 0; a && i < a->GetSize1D(); ++i)
            v.push_back(a->GetDouble1D(i));
        return v;
    };
    EXPECT_EQ(values(&store.GetSet(2)->Y), (std::vector<double>{1, 2, 5}));
    EXPECT_EQ(w->diagrams.GetDiagram(0)->FirstCurve()->dataSet, nullptr);
    const Curve* first = w->diagrams.GetDiagram(0)->FirstCurve();
    ASSERT_NE(first->next, nullptr);
    EXPECT_EQ(values(first->GetArray(0)), (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(values(first->GetArray(1)), (std::vector<double>{1, 2, 4}));
    EXPECT_EQ(values(first->next->GetArray(0)), (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(values(first->next->GetArray(1)), (std::vector<double>{1, 2, 5}));
    EXPECT_NE(first->next->GetArray(1), &store.GetSet(2)->Y);
    EXPECT_EQ(first->next->form.groupMask, 1);  // the shared set on the first group
    EXPECT_EQ(first->form.groupMask, 2);        // the other from group 1 on
}

TEST(PlotMaker, TargetsThatHaveGoneOrDoNotFitGiveWay)
{
    undo_fixture::DepthScope depth{0};
    DataSetStore store;
    FillStore(store, 2, true);
    PlotSelection sel(&store);
    sel.ResetWords();
    sel.SetAllFlagWords(0);
    Select(sel, 0, 0);
    Select(sel, 1, 0);
    HostStandIn host;
    PlotWindow existing;
    auto twoD = std::make_unique<Diagram>(DT_2D);
    AddPlainAxes(*twoD, 2);
    existing.AddDiagram(twoD.release(), true, nullptr, -1);
    host.existing = &existing;

    // A vanished plot window: a new one.
    int32_t gone[2] = {15999, 1};
    ASSERT_NE(MakePlot(sel, gone, nullptr, false, host), nullptr);
    EXPECT_EQ(gone[0], 0);
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0], "Ziel-Plot nicht gefunden - es wird ein neuer Plot erzeugt!");

    // 3D data for a 2D target diagram, answered Yes: a new 3D diagram on
    // the target page, its groups from 0.
    int32_t target[2] = {15303, 1};
    ASSERT_EQ(MakePlot(sel, target, nullptr, false, host), &existing);
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions[0], "Plotauswahl:|Die Dimensionalität des Zieldiagramms passt nicht zu den "
                                 "Daten!\nSoll ein neues Diagramm erzeugt werden?");
    ASSERT_EQ(existing.diagrams.Count(), 2);
    EXPECT_EQ(target[1], 2);
    Diagram* added = existing.diagrams.GetDiagram(1);
    EXPECT_EQ(added->Type(), DT_3D);
    EXPECT_EQ(added->FirstCurve()->form.groupMask, 1);
    EXPECT_EQ(added->FirstCurve()->next->form.groupMask, 2);

    // Answered No: the curves join the 2D diagram after its groups.
    host.answer = false;
    int32_t kept[2] = {15303, 1};
    ASSERT_EQ(MakePlot(sel, kept, nullptr, false, host), &existing);
    Diagram* first = existing.diagrams.GetDiagram(0);
    EXPECT_EQ(first->CurveCount(), 2);
    EXPECT_EQ(first->FirstCurve()->form.groupMask, 2);
    EXPECT_EQ(existing.diagrams.Count(), 2);

    // A missing diagram number, and a dialog that makes none.
    host.makeDiagram = false;
    int32_t noDiagram[2] = {15303, 9};
    EXPECT_EQ(MakePlot(sel, noDiagram, nullptr, false, host), nullptr);
    EXPECT_EQ(host.errors.back(), "Ziel-Diagramm nicht gefunden - es wird ein neues Diagramm erzeugt!");
    // No set for a target plot: nothing at all.
    sel.SetAllFlagWords(0);
    const int dialogs = host.dialogs;
    int32_t empty[2] = {15303, 1};
    EXPECT_EQ(MakePlot(sel, empty, nullptr, false, host), nullptr);
    EXPECT_EQ(host.dialogs, dialogs);
}

}  // namespace ORV_UNITY_ID
