// The curve commands without a screen: the set-sequence rule, data of sets
// into curves, curves out into sets, the choice of curves and axes, blank
// curves, the template rules, the styles of all curves, changes of sets
// reaching the curves, drops of sets and the curve editors' rules.
#include "plot/CurveCommands.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "data/CurveLayoutX.h"
#include "diagram/Diagram.h"
#include "plot/PlotWindow.h"
#include "support/DiagramFixtures.h"

namespace ORV_UNITY_ID {

namespace {

double At(const Arry* a, uint32_t i)
{
    return a->GetDouble1D(i);
}

// Every value of a one-dimensional array (none for no array).
std::vector<double> AllOf(const Arry* a)
{
    std::vector<double> v;
    for (uint32_t i = 0; a && i < a->GetSize1D(); ++i)
        v.push_back(a->GetDouble1D(i));
    return v;
}

// A page whose list choices and questions come from a script.
class CurvePlot : public PlotWindow {
public:
    CurvePlot() : PlotWindow("Plot 1") {}
    // Records the question and then answers it from the front of picks. An empty entry is used up
    // and cancels; an empty queue cancels each time. With {{1}, {}} the first question gets entry
    // 1 and the second is cancelled, which leaves choice.chosen untouched.
    bool ChooseFromList(ListChoice& choice) override
    {
        choices.push_back(choice.caption + "|" + choice.prompt);
        preselected.push_back(choice.preselect);
        if (picks.empty() || picks.front().empty()) {
            if (!picks.empty())
                picks.pop_front();
            return false;
        }
        choice.chosen.Reset();
        for (int i : picks.front())
            choice.chosen.Add(i);
        picks.pop_front();
        return true;
    }
    PlotAnswer Ask(const std::string& text, const std::string&, bool) override
    {
        questions.push_back(text);
        return answer;
    }
    void ShowError(const std::string& text, const std::string&) override { errors.push_back(text); }

    std::deque<std::vector<int>> picks;   // an empty entry cancels
    std::vector<std::string> choices, questions, errors;
    std::vector<int> preselected;
    PlotAnswer answer = PlotAnswer::Yes;
};

// The client with a store of sets (X, Y and maybe Z) and the editors.
class FakeHost : public CurveHost, public WindowSetPort {
public:
    // Owns the arrays of a set. The transfers hand out plain pointers to them, so a curve can
    // refer to the very arrays of the store.
    struct Set {
        std::unique_ptr<Arry> x, y, z;
    };
    void AddSet(int index, std::vector<double> x, std::vector<double> y)
    {
        sets[index] = Set{ValuesArry(x), ValuesArry(y), nullptr};
    }
    WindowSetPort* Sets() override { return this; }
    int32_t SetCount() override { return static_cast<int32_t>(sets.size()); }
    // A negative number asks for a new set, which gets the next index from nextNew on; any other
    // number writes the set with that index, creating it if needed. The values are copied, and the
    // returned pointers lead to the stored copies, so an exporting curve can be made to refer to
    // them.
    bool StoreArrays(int32_t set, const SetArrays& arrays, SetTransfer& r) override
    {
        codes.push_back(set);
        const int index = set < 0 ? nextNew++ : set;
        Set& s = sets[index];
        s.x = ValuesArry(AllOf(arrays.x));
        s.y = ValuesArry(AllOf(arrays.y));
        r.x = s.x.get(), r.y = s.y.get(), r.z = nullptr;
        r.index = index;
        r.code = 0x100;
        return true;
    }
    // A negative number means that the user chooses, played by chosenSets. No choice left gives
    // code -1 with a successful return, a missing set gives -2 with a failed one.
    bool ReadSet(int32_t set, CurveLayoutX* layout, SetTransfer& r) override
    {
        codes.push_back(set);
        int index = set;
        r.code = set;
        if (set < 0) {
            if (chosenSets.empty()) {
                r.code = -1;
                return true;
            }
            index = chosenSets.front();
            chosenSets.pop_front();
        }
        auto it = sets.find(index);
        if (it == sets.end()) {
            // The index is filled in on failure too, so that the message can name the set.
            r.index = index;
            r.code = -2;
            return false;
        }
        r.x = it->second.x.get(), r.y = it->second.y.get(), r.z = it->second.z.get();
        r.index = index;
        // Combines bits of the data's shape with the flag by which the user asks to keep the
        // sequence.
        r.code = static_cast<int32_t>(GetSetShape(r.x, r.y, r.z) & 0x700) | (keepSequence ? kKeepSequence : 0);
        // Titles count from 1: index 9 becomes "Satz 10".
        r.title = "Satz " + std::to_string(index + 1);
        // A recognisable value, by which a test sees that the layout of the set reached the curve.
        if (layout)
            layout->symbol = 7;
        return true;
    }
    // The requests that carry a set number: whether the sets have input
    // windows (asked at once), a set's input window and a set shown (posted);
    // the port's other calls keep their "nothing done" answers.
    bool HasInputWindows() override
    {
        // The value -1 and post = false mark the question that is answered at once; the posted
        // requests below carry their set number and true.
        values.push_back({16, -1, false});
        return true;
    }
    void OpenSetInputLater(int32_t set) override { values.push_back({16, set, true}); }
    void ShowSetLater(int32_t set) override { values.push_back({22, set, true}); }
    bool HasEditor(const Curve& c) const override { return editors.count(&c) > 0; }
    void FocusEditor(Curve& c) override { focused.push_back(&c); }
    bool EditorMayClose(Curve& c) override { return !refuse; }
    void CloseEditor(Curve& c) override { editors.erase(&c); }
    bool OpenEditor(Curve& c, const std::string& title) override
    {
        editors[&c] = title;
        return true;
    }
    int EditorState(const Curve&) const override { return 0; }
    void EditorDataChanged(Curve& c, int) override { refreshed.push_back(&c); }

    struct Value {
        int type;
        intptr_t value;
        bool post;
    };
    // The order of the map plays no part; tests address the sets by index, and indexes from 50 on
    // come from exports.
    std::map<int, Set> sets;
    std::deque<int> chosenSets;
    bool keepSequence = false;
    bool refuse = false;
    int nextNew = 50;
    std::vector<int32_t> codes;
    std::vector<Value> values;
    std::map<const Curve*, std::string> editors;
    std::vector<const Curve*> focused, refreshed;
};

// A page of one 2D diagram with curves referring to the given sets (-1:
// own data).
Diagram* AddDiagramWithCurves(PlotWindow& w, const std::vector<int>& sets)
{
    // The diagram is handed over to the window, and the returned pointer is only for looking at
    // it.
    auto* d = new Diagram(DT_2D);
    for (int set : sets) {
        // The arrays are released because the curve takes them over.
        Curve* c = d->AddCurve(ValuesArry({0, 1}).release(), ValuesArry({0, 1}).release(), nullptr, 1, true, false);
        // Only the number is set. The curve keeps its own values, so the set does not have to
        // exist in a store.
        c->Data()->dataSetNumber = set;
    }
    w.AddDiagram(d, true, nullptr, -1);
    // Makes the new diagram the current one, on which the commands work.
    w.SelectDiagram(w.diagrams.Count() - 1, false);
    return d;
}

}  // namespace

TEST(CurveCommands, KeptSequenceFollowsTheGapsOfTheCurvesSets)
{
    CurvePlot w;
    FakeHost host;
    for (int i = 0; i < 20; ++i)
        host.AddSet(i, {1, 2}, {3, 4});
    Diagram* d = AddDiagramWithCurves(w, {2, 3, 6});   // sets 3, 4 and 7
    host.chosenSets = {9};                               // the user starts at set 10
    host.keepSequence = true;
    // The curves are given out of order but treated from first to last. The old sets 2, 3, 6 have
    // the gaps 1 and 3, so from the chosen index 9 the requests go on with 10 and then 13. The
    // first one, -4, asks the user.
    ReplaceByDataSets(w, host, {2, 0, 1}, true);
    EXPECT_EQ(host.codes, (std::vector<int32_t>{-4, 10, 13}));
    std::vector<int> got;
    // Adds 1 to compare the numbers as the user counts them.
    for (int i = 0; i < 3; ++i)
        got.push_back(d->GetCurve(i)->Data()->dataSetNumber + 1);
    EXPECT_EQ(got, (std::vector<int>{10, 11, 14}));
    EXPECT_TRUE(w.errors.empty());
    EXPECT_EQ(d->GetCurve(0)->legend.text, "Satz 10");
    EXPECT_EQ(d->GetCurve(0)->textPlace.texts[0].text, "\\{Satz 10");

    // Consecutive sets ask with -2; without the kept sequence each next
    // curve takes the set after the one used.
    FakeHost plain;
    for (int i = 0; i < 20; ++i)
        plain.AddSet(i, {1, 2}, {3, 4});
    CurvePlot w2;
    Diagram* d2 = AddDiagramWithCurves(w2, {2, 3, 6});
    plain.chosenSets = {9};
    // The same old sets, but the user did not ask to keep the sequence: after 9 come 10 and 11,
    // whatever the gaps were.
    ReplaceByDataSets(w2, plain, {0, 1, 2}, false);
    EXPECT_EQ(plain.codes, (std::vector<int32_t>{-4, 10, 11}));
    EXPECT_EQ(d2->GetCurve(2)->Data()->dataSetNumber, -1);   // copied: the curve owns its data
    EXPECT_EQ(SequenceStartCode(*d2, {0, 1}), -2);
}

TEST(CurveCommands, SetTransferErrorsNameSetAndCurve)
{
    CurvePlot w;
    FakeHost host;
    Diagram* d = AddDiagramWithCurves(w, {-1, -1});
    // Index 4 is not in the store, so the read fails. The message counts from 1 and names set 5
    // and, for curve index 1, curve 2.
    host.chosenSets = {4};   // missing
    ReplaceByDataSets(w, host, {1}, false);
    ASSERT_EQ(w.errors.size(), 1u);
    EXPECT_EQ(w.errors[0], "Übernahme von Datensatz 5 in Kurve 2: Datentransfer nicht möglich!");

    // A cancelled choice ends silently.
    ReplaceByDataSets(w, host, {0}, false);
    EXPECT_EQ(w.errors.size(), 1u);

    // A set of the wrong form is refused with the program's text.
    SetTransfer r;
    // Calls the attaching step directly, since the store does not deliver this code.
    r.code = 0x40;
    EXPECT_STREQ(AttachSetData(*d->GetCurve(0), r, false), "Die Daten haben eine ungegeignete Form!");
    r.code = -2;
    EXPECT_STREQ(AttachSetData(*d->GetCurve(0), r, false), "Datensatz nicht verfügbar!");
}

TEST(CurveCommands, ExportWritesSetsAndMoveOutRefersToThem)
{
    CurvePlot w;
    FakeHost host;
    Diagram* d = AddDiagramWithCurves(w, {-1, -1});
    d->GetCurve(1)->legend.text = "Zweite";
    // Gives curve 1 three values of its own, so that mixed-up sets would show below.
    d->GetCurve(1)->ReplaceData(ValuesArry({2, 4, 6}).get(), ValuesArry({-1, 5, 0.25}).get(), nullptr, false, false);
    // Curve 0 is written first although it is listed second. It asks for a new set with -2 and
    // gets index 50; curve 1 then takes the following index, 51.
    ExportCurves(w, host, {1, 0}, true);
    EXPECT_EQ(host.codes, (std::vector<int32_t>{-2, 51}));
    EXPECT_EQ(d->GetCurve(0)->Data()->dataSetNumber, 50);
    EXPECT_EQ(d->GetCurve(1)->Data()->dataSetNumber, 51);
    // Compares the pointers and not the values: after moving out, the curve refers to the array in
    // the store.
    EXPECT_EQ(d->GetCurve(0)->RawArray(0), host.sets[50].x.get());
    // Each set holds the values of its own curve.
    EXPECT_EQ(AllOf(host.sets[50].x.get()), (std::vector<double>{0, 1}));
    EXPECT_EQ(AllOf(host.sets[50].y.get()), (std::vector<double>{0, 1}));
    EXPECT_EQ(AllOf(host.sets[51].x.get()), (std::vector<double>{2, 4, 6}));
    EXPECT_EQ(AllOf(host.sets[51].y.get()), (std::vector<double>{-1, 5, 0.25}));
}

TEST(CurveCommands, ReplacingByAnotherCurveReportsACancelledSource)
{
    CurvePlot w;
    FakeHost host;
    AddDiagramWithCurves(w, {-1, -1, -1});
    // The first entry chooses curve 1 as the target, the empty one cancels the choice of the
    // source.
    w.picks = {{1}, {}};
    ReplaceByCurve(w, host, false);
    ASSERT_EQ(w.errors.size(), 1u);
    // The cancelled source appears as curve 0, while the target with index 1 appears as curve 2.
    EXPECT_EQ(w.errors[0], "Übernahme der Daten von Kurve 0 in Kurve 2: Datentransfer nicht möglich!");
    EXPECT_EQ(w.choices[0], "Kurvenauswahl|Kurve, deren Daten ersetzt werden sollen, aus&wählen:");

    // A chosen source gives the target copies of its arrays.
    Diagram* d = w.GetCurrentDiagram();
    d->GetCurve(2)->ReplaceData(ValuesArry({7, 8}).get(), ValuesArry({9, 10}).get(), nullptr, false, false);
    w.picks = {{0}, {2}};
    ReplaceByCurve(w, host, false);
    EXPECT_EQ(At(d->GetCurve(0)->RawArray(0), 1), 8);
    // Different pointers show that the target got copies, so later changes to one curve do not
    // reach the other.
    EXPECT_NE(d->GetCurve(0)->RawArray(0), d->GetCurve(2)->RawArray(0));
}

TEST(CurveCommands, ChoicesPreselectAndNameTheDiagram)
{
    CurvePlot w;
    EXPECT_EQ(w.ChooseCurve(nullptr, "p", nullptr), nullptr);   // no diagram
    AddDiagramWithCurves(w, {-1, -1, -1});
    int key = 2;
    w.picks = {{1}};
    // The key works in both directions: it goes in as the preselected entry 2 and comes back as
    // the chosen entry 1.
    EXPECT_EQ(w.ChooseCurve(&key, "p", nullptr), w.GetCurrentDiagram()->GetCurve(1));
    EXPECT_EQ(key, 1);
    EXPECT_EQ(w.preselected.back(), 2);
    AddDiagramWithCurves(w, {-1});
    key = -1;
    // The script is used up, so the choice is cancelled and the key keeps its value.
    EXPECT_EQ(w.ChooseCurve(&key, "p", "Kurvenvorlage"), nullptr);
    // With two diagrams on the page the caption names the one concerned, even when the caller gave
    // a caption of its own.
    EXPECT_EQ(w.choices.back(), "Kurvenvorlage aus Diagramm 2|p");
    EXPECT_EQ(key, -1);

    // Axes: none, then the default caption with the diagram's number.
    EXPECT_EQ(w.SelectAxis(&key, "a", nullptr), nullptr);
    EXPECT_EQ(w.choices.size(), 2u);
    AxisSpec s;
    s.Init(0, 0);
    w.GetCurrentDiagram()->AddAxis(s);
    s.Init(1, 0);
    w.GetCurrentDiagram()->AddAxis(s);
    int axis = 1;
    w.picks = {{1}};
    EXPECT_EQ(w.SelectAxis(&axis, "a", nullptr), w.GetCurrentDiagram()->GetAxis(1));
    EXPECT_EQ(w.choices.back(), "Achsenauswahl aus Diagramm 2|a");
    w.picks = {{0}};
    // For axes a caption given by the caller is used as it is, without the diagram's number.
    w.SelectAxis(&axis, "a", "Eigene");
    EXPECT_EQ(w.choices.back(), "Eigene|a");
}

TEST(CurveCommands, BlankCurvesMoveOnByTwoHundredths)
{
    // The position of the next blank curve is kept in shared settings. It is reset before and
    // after, so the result does not depend on other tests.
    CurveSettings().blankX = 0;
    Diagram d(DT_2D);
    Curve* a = AddBlankCurve(d, 0);
    Curve* b = AddBlankCurve(d, 0);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(At(a->RawArray(0), 0), 0);
    EXPECT_EQ(At(a->RawArray(0), 1), 1);
    // The second curve runs from 0.02 to 1.02. Only X moves, Y still ends at 1, so the new curve
    // does not hide the one before it.
    EXPECT_DOUBLE_EQ(At(b->RawArray(0), 0), 0.02);
    EXPECT_DOUBLE_EQ(At(b->RawArray(0), 1), 1.02);
    EXPECT_EQ(At(b->RawArray(1), 1), 1);

    Diagram contour(DT_Contour);
    Curve* c = AddBlankCurve(contour, 1);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->form.dimension, 3);
    // The blank contour has a grid of four nodes.
    EXPECT_EQ(c->RawArray(2)->GetElemCount(), 4u);
    EXPECT_NE(c->GetContourParams(), nullptr);
    CurveSettings().blankX = 0;
}

TEST(CurveCommands, StylesOfAllCurvesFollowTheSymbolRules)
{
    // Each case gives a command, the symbol before it and the symbol expected after it. Command
    // 6791 turns 4 into 14 and 10 into 20 but leaves 14 alone; 6792 turns 20 into 10 and leaves 4
    // alone.
    struct Case {
        int command;
        int before, after;
    } cases[] = {
        {6788, 0, 14}, {6788, -5, 5}, {6789, 5, -5}, {6789, -5, -5},
        {6791, 14, 14}, {6791, 4, 14}, {6791, 10, 20}, {6792, 20, 10}, {6792, 4, 4},
    };
    for (const Case& c : cases) {
        // A new diagram for each case, so that no symbol left by an earlier command enters the
        // next one.
        Diagram d(DT_2D);
        Curve* curve = AddBlankCurve(d, 0);
        curve->style.symbol = static_cast<int16_t>(c.before);
        StyleAllCurves(d, c.command, 0);
        EXPECT_EQ(curve->style.symbol, c.after) << c.command << " on " << c.before;
    }
    Diagram d(DT_2D);
    Curve* a = AddBlankCurve(d, 0);
    Curve* b = AddBlankCurve(d, 0);
    a->style.symbolSize = 100;
    // Doubling 30000 gives 60000, which a 16-bit number cannot hold, so the size stops at 32767.
    // The other curve goes from 100 to 200.
    b->style.symbolSize = 30000;
    StyleAllCurves(d, 6790, 200);
    EXPECT_EQ(a->style.symbolSize, 200);
    EXPECT_EQ(b->style.symbolSize, 32767);
    StyleAllCurves(d, kBorderColorCommand, 0x123456);
    EXPECT_EQ(b->colors.fillColor, 0x123456u);
    // The sign of the density is what is checked: this command makes it negative, the next one
    // positive again.
    StyleAllCurves(d, 6786, 0);
    EXPECT_LT(a->line.density, 0);
    StyleAllCurves(d, 6785, 0);
    EXPECT_GT(a->line.density, 0);
    CurveSettings().blankX = 0;
}

TEST(CurveCommands, TemplateRulesStepEveryPatternWithoutFailing)
{
    for (int pattern : {1100, 10000, 20000, 30000, -1111, 1111}) {
        Diagram d(DT_2D);
        d.SetTemplateCurve(std::make_unique<Curve>(DT_2D));
        Curve* t = d.TemplateCurve();
        t->line.pattern = static_cast<int16_t>(pattern);
        // Number 16 lies at the end of the range, so the step has to begin again at 1.
        t->style.colorNumber = 16;
        ApplyTemplateRules(d, 31, nullptr);
        EXPECT_EQ(t->style.colorNumber, 1) << pattern;
        // A diagram with the template pattern draws a new curve too.
        Curve* c = AddBlankCurve(d, 0);
        ASSERT_TRUE(c);
        // The new curve takes the pattern that the rules have just set, not the one from before.
        EXPECT_EQ(c->line.pattern, t->line.pattern);
    }
    Diagram none(DT_2D);
    ApplyTemplateRules(none, 31, nullptr);   // no template: nothing
    CurveSettings().blankX = 0;
}

TEST(CurveCommands, SetChangesReachTheCurvesThatShowThem)
{
    CurvePlot w;
    FakeHost host;
    host.AddSet(3, {1, 2, 3}, {4, 5, 6});
    Diagram* d = AddDiagramWithCurves(w, {-1});
    Curve* shown = d->AddCurve(ValuesArry({0, 1}).release(), ValuesArry({0, 1}).release(), nullptr, 1, true, false);
    // The curve refers to the arrays in the store. The notices are matched against such curves,
    // while the first curve has data of its own and stays out of them.
    shown->ReplaceData(host.sets[3].x.get(), host.sets[3].y.get(), nullptr, true, false);
    shown->Data()->dataSetNumber = 3;
    // Entered directly, without opening an editor, so that the notices have one to refresh and to
    // close.
    host.editors[shown] = "Editor";

    SetChangeNotice n;
    n.code = 15;
    n.x = host.sets[3].x.get(), n.y = host.sets[3].y.get();
    EXPECT_EQ(DataNotify(w, host, n), 1);

    n.code = 8;   // same shape: the editor shows the data again
    EXPECT_EQ(DataNotify(w, host, n), 0);
    EXPECT_EQ(host.refreshed.size(), 1u);

    n.code = 17;
    // Maps old set numbers to new ones: 3 becomes 1 and the others stay.
    n.renumber = [](int32_t s) { return s == 3 ? 1 : s; };
    // Cleared first, so that the flag checked below can only come from the renumbering.
    w.SetModified(false);
    DataNotify(w, host, n);
    EXPECT_EQ(shown->Data()->dataSetNumber, 1);
    EXPECT_TRUE(w.Modified());

    // Emptied arrays (shape 0) delete the curve and its editor.
    host.sets[3].x->Free();
    n.code = 8;
    n.renumber = nullptr;
    DataNotify(w, host, n);
    // The curve with its own data remains.
    EXPECT_EQ(d->CurveCount(), 1);
    EXPECT_TRUE(host.editors.empty());
}

TEST(CurveCommands, DropsReportOneAllOrSomeFailingSets)
{
    // Only sets 1 and 2 exist. One failing set, several failing sets and a mixture each have their
    // own text; in the mixture {1, 9, 2} the two good sets still become curves.
    struct Case {
        std::vector<int32_t> sets;
        const char* error;
        int curves;
    } cases[] = {
        {{9}, "Der übergebene Datensatz ist nicht in Diagrammen darstellbar!", 0},
        {{8, 9}, "Die übergebenen Datensätze sind nicht in Diagrammen darstellbar!", 0},
        {{1, 9, 2}, "Nicht alle übergebenen Datensätze sind in Diagrammen darstellbar!", 2},
        {{1, 2}, "", 2},
    };
    for (const Case& c : cases) {
        CurvePlot w;
        FakeHost host;
        host.AddSet(1, {1, 2}, {3, 4});
        host.AddSet(2, {1, 2}, {5, 6});
        // No target diagram is given, so a new one is created, provided that at least one set can
        // be drawn.
        const DropResult r = DropSets(w, host, nullptr, c.sets, true);
        EXPECT_EQ(r.error, c.error);
        Diagram* d = w.GetCurrentDiagram();
        EXPECT_EQ(d ? d->CurveCount() : 0, c.curves);
        if (c.curves > 0) {
            EXPECT_EQ(r.created, d);
            EXPECT_EQ(d->GetCurve(0)->Data()->dataSetNumber, 1);
            // The symbol 7 comes from the layout that the store fills in, so the layout was asked
            // for and applied.
            EXPECT_EQ(d->GetCurve(0)->style.symbol, 7);
            EXPECT_EQ(d->GetCurve(0)->legend.text, "Satz 2");
        }
    }
}

TEST(CurveCommands, EditorsOpenOnceAndSharedSetsGoToTheirInputWindow)
{
    CurvePlot w;
    FakeHost host;
    Diagram* d = AddDiagramWithCurves(w, {-1, 4});
    // The first call opens an editor. The same call again finds it and only brings it to the
    // front, so a curve has at most one.
    EditCurveData(w, host, *d, 0);
    ASSERT_EQ(host.editors.size(), 1u);
    EXPECT_EQ(host.editors.begin()->second, w.BuildTitle(nullptr, true) + ", Kurve 1");
    EditCurveData(w, host, *d, 0);
    EXPECT_EQ(host.focused.size(), 1u);

    // A curve sharing a set's arrays: the set's own input window.
    host.AddSet(4, {1, 2}, {3, 4});
    d->GetCurve(1)->ReplaceData(host.sets[4].x.get(), host.sets[4].y.get(), nullptr, true, false);
    d->GetCurve(1)->Data()->dataSetNumber = 4;
    // The set has its own window, so no curve editor opens. The host is first asked at once
    // whether input windows exist, and then the window of set 4 is requested by post.
    EditCurveData(w, host, *d, 1);
    ASSERT_EQ(host.values.size(), 2u);
    EXPECT_EQ(host.values[0].value, -1);
    EXPECT_FALSE(host.values[0].post);
    EXPECT_EQ(host.values[1].value, 4);
    EXPECT_TRUE(host.values[1].post);
    EXPECT_EQ(host.editors.size(), 1u);

    // A refused close question keeps every editor.
    host.refuse = true;
    EXPECT_FALSE(CloseCurveEditorList(host, d, {0, 1}));
    // With an editor open and closing refused, the deletion is given up as a whole and both curves
    // remain.
    EXPECT_FALSE(DeleteCurves(w, host, {0}));
    EXPECT_EQ(d->CurveCount(), 2);
    host.refuse = false;
    // The deletion closes the editor first, so no editor is left that points to a curve already
    // gone.
    EXPECT_TRUE(DeleteCurves(w, host, {0}));
    EXPECT_EQ(w.GetCurrentDiagram()->CurveCount(), 1);
    EXPECT_TRUE(host.editors.empty());
}

TEST(CurveCommands, DataToCurveFillsTargetsWithinItsLimit)
{
    Diagram d(DT_Contour);
    // Without a diagram there is no target kind of its own; it stays 0 until a wanted dimension of
    // 3 turns it into -3, and data cannot be taken either way.
    DataToCurve none(nullptr, -2);
    EXPECT_EQ(none.TargetKind(), 0);
    none.wantedDimension = 3;
    EXPECT_EQ(none.TargetKind(), -3);
    EXPECT_STREQ(none.Take(nullptr, nullptr), "Die Daten konnten nicht übernommen werden!");

    DataToCurve take(&d, -1);
    EXPECT_EQ(take.TargetKind(), 3);
    const int32_t extents[2] = {2, 2};
    auto x = ValuesArry({0, 1});
    auto y = ValuesArry({0, 1});
    // The members get copies, so x and y still belong to the test.
    take.X.AssignCopy(*x, 0);
    take.Y.AssignCopy(*y, 0);
    take.Z.InitN(ArryElemType::Double, 2, extents);
    // Four different values, so that a lost or exchanged node of the grid would show.
    for (int k = 0; k < 4; ++k)
        reinterpret_cast<double*>(take.Z.Data())[k] = 10.0 + k;
    // Null means success; a failure would return its text.
    EXPECT_EQ(take.Take("Titel", "Text"), nullptr);
    ASSERT_EQ(d.CurveCount(), 1);
    EXPECT_EQ(d.GetCurve(0)->legend.text, "Titel");
    EXPECT_NE(d.GetCurve(0)->GetContourParams(), nullptr);
    // The curve holds the data taken: both axes and every node of the grid.
    EXPECT_EQ(AllOf(d.GetCurve(0)->GetArray(0)), (std::vector<double>{0, 1}));
    EXPECT_EQ(AllOf(d.GetCurve(0)->GetArray(1)), (std::vector<double>{0, 1}));
    const Arry* z = d.GetCurve(0)->GetArray(2);
    ASSERT_NE(z, nullptr);
    ASSERT_EQ(z->GetElemCount(), 4u);
    Arry zCopy;
    // Converted to double, so the pointer below reads correctly whatever element type the curve
    // uses for its grid.
    zCopy.InitCopy(*z, ArryElemType::Double, 0);
    const double* zv = reinterpret_cast<const double*>(zCopy.Data());
    EXPECT_EQ(std::vector<double>(zv, zv + 4), (std::vector<double>{10, 11, 12, 13}));
    // The same object refuses a second transfer after its first one.
    EXPECT_STREQ(take.Take(nullptr, nullptr), "Die Daten konnten nicht übernommen werden!");

    std::string error;
    DataToCurve fresh(nullptr, DataToCurve::kAppendAll);
    // Without a diagram the object accepts dimension 2 and then refuses 3, filling the text only
    // on refusal.
    EXPECT_TRUE(fresh.CheckDimension(2, error));
    EXPECT_FALSE(fresh.CheckDimension(3, error));
    EXPECT_EQ(error, kDimensionError);
}

}  // namespace ORV_UNITY_ID
