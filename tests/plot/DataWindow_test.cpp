// The data view's core on a store: the automatic diagram type, sets that
// cannot be shown, the automatic legend, contour curves, the caption, the
// client's notices, the selection dialog's result and the commands that hide
// or show sets.
#include "plot/DataWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/ColorPalette.h"
#include "data/DataSetStore.h"
#include "data/MoveRecord.h"
#include "data/QuelmoData.h"
#include "diagram/ArryValues.h"
#include "diagram/Curve.h"
#include "diagram/DiagObjRef.h"
#include "support/DiagramFixtures.h"

namespace ORV_UNITY_ID {

namespace {

// Stands in for the client of the view: it carries nothing out, it only stores or counts what the
// view asks for, so a test can compare the lists and counters afterwards. Notices are not sent
// back to the view, so a test that needs one calls Notice itself.
class FakeClient : public DataViewHost {
public:
    const ColorPalette& ClientPalette() const override { return palette; }
    // Stores the palette and counts the call. The stored palette is what ClientPalette returns
    // next, and the count shows whether a palette went to the client at all.
    void SetViewPalette(const ColorPalette& p) override
    {
        palette = p;
        ++paletteSets;
    }
    void NotifyDisplayChanged(int32_t n) override { displayNotices.push_back(n); }
    void SelectSet(int32_t n, bool) override { selected.push_back(n); }
    void SetSetName(int32_t n, const std::string& name) override { names.push_back(std::to_string(n) + ":" + name); }
    void MarkModified() override { ++modified; }
    void SetCaption(const std::string& c) override { caption = c; }
    std::string Caption() const override { return caption; }
    void RefreshDialogs() override { ++refreshes; }
    void PostCommand(int id) override { posted.push_back(id); }
    // Records the question and returns the preset answer, which is yes unless a test changes it.
    bool AskYesNo(const std::string& text, const std::string&) override
    {
        questions.push_back(text);
        return answer;
    }

    ColorPalette palette;
    int paletteSets = 0, modified = 0, refreshes = 0;
    bool answer = true;
    // Starts with a text that differs from an empty caption, so a caption never set can be told
    // from one set to nothing.
    std::string caption = "unset";
    std::vector<int32_t> displayNotices, selected, posted;
    std::vector<std::string> names, questions;
};

// A pair set (kind 2), a grid set (kind 3) or a set of X only (kind 0).
enum SetShape { Pair, Grid, Broken };

// Fills store slot i with X = 0, 1, 2 and a Y whose last value is 3 + i. Broken gives Y only two
// values against three of X, which makes the set impossible to show. An ASSERT that fails in here
// leaves only this helper, not the calling test.
void AddSet(DataSetStore& store, int i, SetShape shape, const char* title = "")
{
    ASSERT_TRUE(store.EnsureSet(i));
    QuelmoData* set = store.GetSet(static_cast<uint32_t>(i));
    set->X.InitCopy(*ValuesArry({0, 1, 2}), ArryElemType::Double, 0);
    if (shape != Broken)
        set->Y.InitCopy(*ValuesArry({1, 2, 3.0 + i}), ArryElemType::Double, 0);
    else
        set->Y.InitCopy(*ValuesArry({1, 2}), ArryElemType::Double, 0);
    // The 3 x 3 matrix matches the three X and three Y values. Set2D(false) goes with the grid;
    // the other shapes are marked as 2D.
    if (shape == Grid) {
        auto z = std::make_unique<Arry>();
        VectorToMatrix(*z, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 3, 3);
        set->Z.InitCopy(*z, ArryElemType::Double, 0);
        set->Set2D(false);
    } else {
        set->Set2D(true);
    }
    set->SetTitle(title);
}

// A complete view over an empty store. Tests add sets after construction and then call Show, so a
// mask passed here finds no sets yet.
struct View {
    explicit View(int32_t mask = -1) : prn(win), view(prn, &store, client, mask)
    {
        // A page mapping lets the window mark objects.
        win.Page().SetupPage(DevRect{0, 0, 500, 400}, nullptr);
    }
    // Shows exactly the listed sets (store indices) and rebuilds.
    void Show(std::vector<int32_t> sets) { view.SetShownSets(sets.data(), static_cast<int>(sets.size()), 1012); }

    // The order of the members matters: they are constructed from top to bottom, and view takes
    // prn, the store and the client, while prn takes win. Destruction runs the other way, so the
    // view goes before everything it refers to.
    DataSetStore store;
    FakeClient client;
    DiagWindow win;
    DiagPrnWin prn;
    DataWindow view;
};

} // namespace

TEST(DataWindowRebuild, AutomaticTypeFollowsTheShownSetsUnlessTheLimitsAreFixed)
{
    View v;
    AddSet(v.store, 0, Pair);
    AddSet(v.store, 1, Grid);
    v.view.Setup();
    v.Show({0, 1});
    EXPECT_EQ(v.view.diagram().Type(), DT_3D);
    EXPECT_EQ(v.view.diagram().CurveCount(), 2);
    v.Show({0});
    EXPECT_EQ(v.view.diagram().Type(), DT_2D);
    EXPECT_EQ(v.view.diagram().CurveCount(), 1);

    // The same two sets gave 3D above. With fixed limits the grid set no longer changes the type,
    // yet the command itself remains automatic.
    v.prn.options |= DPO_FixedLimits;
    v.Show({0, 1});
    EXPECT_EQ(v.view.diagram().Type(), DT_2D);
    EXPECT_EQ(v.view.typeCommand, DVT_Automatic);
}

// Compares addresses, not values: a curve refers to the Y array inside the set and holds no copy.
// That is why moved or deleted sets need a rebuild. A set with an empty title gets its one-based
// number as legend text, so index 0 reads D1.
TEST(DataWindowRebuild, CurvesReferToTheSetsArraysAndCarryTheirIndex)
{
    View v;
    AddSet(v.store, 0, Pair);
    AddSet(v.store, 1, Pair, "Probe");
    v.Show({0, 1});
    ASSERT_EQ(v.view.diagram().CurveCount(), 2);
    const Curve* c0 = v.view.diagram().GetCurve(0);
    const Curve* c1 = v.view.diagram().GetCurve(1);
    EXPECT_EQ(c0->RawArray(1), &v.store.GetSet(0)->Y);
    EXPECT_EQ(c1->Data()->dataSetNumber, 1);
    EXPECT_EQ(c0->legend.text, "D1");
    EXPECT_EQ(c1->legend.text, "Probe");
}

TEST(DataWindowRebuild, SetOfShapeKindZeroLosesItsShownBit)
{
    View v;
    AddSet(v.store, 0, Pair);
    AddSet(v.store, 1, Broken);
    v.view.SetShownSets(std::vector<int32_t>{0}.data(), 1, 1012);
    // A set shown before it broke: the rebuild drops it.
    v.view.MoveTo(1);
    // CurrentWord acts on the set chosen by the last MoveTo. Setting the bit directly goes round
    // SetShownSets, so the rebuild is what has to notice that set 1 cannot be shown.
    v.view.CurrentWord() |= PSW_Selected;
    v.view.Rebuild();
    EXPECT_FALSE(v.view.IsShown(1));
    EXPECT_TRUE(v.view.IsShown(0));
    EXPECT_EQ(v.view.diagram().CurveCount(), 1);
    EXPECT_EQ(v.client.caption, "Datenansicht D1");
}

// The cases run in order on one view, so they test both directions: the legend appears on going
// from one curve to two and disappears again on going from three to one.
TEST(DataWindowRebuild, AutomaticLegendShowsExactlyWithTwoCurvesOrMore)
{
    View v;
    for (int i = 0; i < 3; ++i)
        AddSet(v.store, i, Pair);
    ASSERT_TRUE(v.prn.options & DVO_AutoLegend);
    const struct {
        std::vector<int32_t> sets;
        bool legend;
    } cases[] = {{{0}, false}, {{0, 1}, true}, {{0, 1, 2}, true}, {{2}, false}};
    for (const auto& c : cases) {
        v.Show(c.sets);
        EXPECT_EQ(v.view.diagram().ShowLegend(-1), c.legend) << c.sets.size();
    }
    // Without the option the legend stays as it is.
    v.prn.options &= ~DVO_AutoLegend;
    // The last case left one curve and no legend. Two curves would now switch it on if the option
    // were still set.
    v.Show({0, 1});
    EXPECT_FALSE(v.view.diagram().ShowLegend(-1));
}

// AddSet gives the set no contour parameters, so those found on the curve come from the rebuild.
TEST(DataWindowRebuild, GridCurveInContourViewGetsDefaultContourAndNoMesh)
{
    View v;
    AddSet(v.store, 0, Grid);
    v.Show({0});
    v.view.SetTypeCommand(DVT_Contour);
    ASSERT_EQ(v.view.diagram().Type(), DT_Contour);
    const Curve* c = v.view.diagram().GetCurve(0);
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c->GetContourParams(), nullptr);
    EXPECT_EQ(c->style.surfaceMesh, 0);
    // The same set in 3D draws its mesh in both directions.
    v.view.SetTypeCommand(DVT_3D);
    EXPECT_EQ(v.view.diagram().GetCurve(0)->style.surfaceMesh, 3);
}

// The values lie on axis 2 in 3D and on axis 1 in 2D, so the logarithmic scale has to move with
// them when the type changes. A type code above 0 means logarithmic; axis 0 must stay linear.
TEST(DataWindowRebuild, LogarithmicZOf3DBecomesLogarithmicYIn2D)
{
    View v;
    AddSet(v.store, 0, Grid);
    AddSet(v.store, 1, Pair);
    v.Show({0});
    ASSERT_EQ(v.view.diagram().Type(), DT_3D);
    v.prn.ToggleLogAxis(2);
    ASSERT_GT(v.prn.GetAxisTypeCode(2, -1), 0);
    v.Show({1});
    ASSERT_EQ(v.view.diagram().Type(), DT_2D);
    EXPECT_GT(v.prn.GetAxisTypeCode(1, -1), 0);
    EXPECT_LE(v.prn.GetAxisTypeCode(0, -1), 0);
}

TEST(DataWindowTitle, ComposedCaptions)
{
    const std::string messung = "Messung %s roh";
    const std::string percent = "100%% %s";
    const std::string plain = "Eigener Titel";
    // The shown indices count from 0, the numbers in the caption from 1. Three or more neighbours
    // become a range, two are listed singly: 0, 1, 3, 4, 5 gives D1, D2, D4 - D6. In an own title
    // %s stands for that list and %% for one percent sign.
    const struct {
        const std::string* own;
        bool fromUser;
        std::vector<int32_t> shown;
        std::string single;
        bool changes;
        std::string caption;
    } cases[] = {
        {nullptr, false, {0, 1, 3, 4, 5}, "", true, "Datenansicht D1, D2, D4 - D6"},
        {nullptr, false, {0, 1, 2, 4}, "", true, "Datenansicht D1 - D3, D5"},
        {nullptr, false, {2}, "Probe", true, "Datenansicht D3: Probe"},
        {nullptr, false, {}, "", true, "Datenansicht "},
        {&messung, false, {0}, "", true, "Messung D1 roh"},
        {&percent, false, {0}, "", true, "100% D1"},
        {&plain, true, {0}, "", true, "Eigener Titel"},
        {&plain, false, {0}, "", false, ""},
    };
    // When the function returns false the caption is not to be changed, so the output is compared
    // only in the other cases.
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(ComposeDataViewTitle(c.own, c.fromUser, c.shown, c.single, out), c.changes) << c.caption;
        if (c.changes) {
            EXPECT_EQ(out, c.caption);
        }
    }
}

// Only even indices are used, so no neighbours merge into a range. The prefix takes 13 characters,
// D1 to D9 take 18 and every two-digit entry 5, so the text first passes 200 at D77 with 201
// characters. The upper bound proves that the remaining numbers are left out.
TEST(DataWindowTitle, LongSelectionsStopAddingNumbersAt200Characters)
{
    std::vector<int32_t> every;
    for (int32_t i = 0; i < 400; i += 2)
        every.push_back(i);
    std::string out;
    ASSERT_TRUE(ComposeDataViewTitle(nullptr, false, every, "", out));
    EXPECT_GE(out.size(), 200u);
    EXPECT_LT(out.size(), 210u);
}

TEST(DataWindowTitle, OwnTitleAndItsRemoval)
{
    View v;
    AddSet(v.store, 0, Pair);
    AddSet(v.store, 2, Pair, "Probe");
    v.Show({2});
    EXPECT_EQ(v.client.caption, "Datenansicht D3: Probe");
    v.Show({0});
    v.view.SetTitle("Messung %s roh");
    EXPECT_EQ(v.client.caption, "Messung D1 roh");
    EXPECT_TRUE(v.prn.options & DVO_OwnTitle);
    v.view.SetTitle("");
    EXPECT_FALSE(v.prn.options & DVO_OwnTitle);
    EXPECT_EQ(v.client.caption, "Datenansicht D1");
    // 80 characters are kept, counted as characters.
    v.view.SetTitle(std::string(100, 'a'));
    // size() counts bytes, which equals the number of characters here because each is a plain a.
    EXPECT_EQ(v.view.OwnTitle().size(), 80u);
}

// For notice 4 the second argument is 0 to suspend and 1 to resume, and the third is the set's
// index. The first call therefore suspends set 1, which is not shown, and drawing goes on.
TEST(DataWindowNotices, SuspendStopsDrawingOnlyForAShownSet)
{
    View v;
    AddSet(v.store, 0, Pair);
    AddSet(v.store, 1, Pair);
    v.Show({0});
    ASSERT_FALSE(v.prn.drawingStopped);
    v.view.Notice(4, 0, 1, nullptr);
    EXPECT_FALSE(v.prn.drawingStopped);
    v.view.Notice(4, 0, 0, nullptr);
    EXPECT_TRUE(v.prn.drawingStopped);
    v.view.Notice(4, 1, 0, nullptr);
    EXPECT_FALSE(v.prn.drawingStopped);
}

// Notice 5 answers a question by its return value. Option 1 asks whether every flagged set is
// shown and tolerates others beside them: with 0 flagged and 0 and 2 shown it is true.
TEST(DataWindowNotices, ShowsFlaggedSetsWithBothOptions)
{
    View v;
    for (int i = 0; i < 3; ++i)
        AddSet(v.store, i, Pair);
    v.store.GetSet(0)->flags |= kDataViewMarkFlag;
    v.Show({0, 2});
    EXPECT_TRUE(v.view.Notice(5, kDataViewMarkFlag, 1, nullptr));
    // Option 2: no other set may be shown.
    EXPECT_FALSE(v.view.Notice(5, kDataViewMarkFlag, 2, nullptr));
    v.Show({0});
    EXPECT_TRUE(v.view.Notice(5, kDataViewMarkFlag, 2, nullptr));
    v.store.GetSet(1)->flags |= kDataViewMarkFlag;
    // Set 1 is flagged but not shown, so one shown flagged set is not enough.
    EXPECT_FALSE(v.view.Notice(5, kDataViewMarkFlag, 1, nullptr));
}

TEST(DataWindowNotices, PaletteNoticeOnlyWithoutOwnSettings)
{
    View v;
    AddSet(v.store, 0, Pair);
    v.Show({0});
    // The colour is changed directly in the fake, so only the notice can carry it to the page.
    v.client.palette.SetColor(1, 0x123456);
    v.view.Notice(7, 0, 0, nullptr);
    EXPECT_EQ(v.win.Page().Settings().Palette().GetColor(1), 0x123456u);
    v.prn.options |= DVO_OwnSettings;
    v.client.palette.SetColor(1, 0x654321);
    v.view.Notice(7, 0, 0, nullptr);
    EXPECT_EQ(v.win.Page().Settings().Palette().GetColor(1), 0x123456u);
}

// The store is changed first and the notice with the matching record follows, so the view handles
// it with the sets already in their new places. The client's refresh count serves as the sign of a
// rebuild.
TEST(DataWindowNotices, MovesRebuildOnlyWhenAShownSetMoved)
{
    View v;
    for (int i = 0; i < 4; ++i)
        AddSet(v.store, i, Pair);
    v.Show({0});
    // Sets 2 and 3 exchange: set 0 stays where it is.
    const int before = v.client.refreshes;
    ASSERT_TRUE(v.store.MoveSets(2, 3, 0));
    MoveRecord apart{2, 3, 0};
    v.view.Notice(9, 0, 0, &apart);
    EXPECT_EQ(v.client.refreshes, before);
    // Sets 0 and 1 exchange: the shown set is now set 1.
    MoveRecord swap{0, 1, 0};
    ASSERT_TRUE(v.store.MoveSets(0, 1, 0));
    v.view.Notice(9, 0, 0, &swap);
    EXPECT_GT(v.client.refreshes, before);
    // The shown state follows the set to its new index, and the curve must now refer to the array
    // in slot 1.
    EXPECT_TRUE(v.view.IsShown(1));
    EXPECT_EQ(v.client.caption, "Datenansicht D2");
    EXPECT_EQ(v.view.diagram().GetCurve(0)->RawArray(1), &v.store.GetSet(1)->Y);
}

// Curves refer to the sets' own arrays, so a curve left over for set 2 would point to data that is
// no longer there.
TEST(DataWindowNotices, DeletedShownSetLeavesNoCurveOverItsArrays)
{
    View v;
    for (int i = 0; i < 3; ++i)
        AddSet(v.store, i, Pair);
    v.Show({0, 2});
    ASSERT_EQ(v.view.diagram().CurveCount(), 2);
    ASSERT_TRUE(v.store.DeleteSets(2, 1));
    MoveRecord removal{2, 2, 1};
    v.view.Notice(9, 0, 0, &removal);
    ASSERT_EQ(v.view.diagram().CurveCount(), 1);
    EXPECT_EQ(v.view.diagram().GetCurve(0)->RawArray(1), &v.store.GetSet(0)->Y);
}

// The notice names no set; the view finds the changed ones by their DSF_Changed flag.
TEST(DataWindowNotices, ChangedDataRebuildsOnlyForAShownSet)
{
    View v;
    AddSet(v.store, 0, Pair);
    AddSet(v.store, 1, Pair);
    v.Show({0});
    const int before = v.client.refreshes;
    v.store.GetSet(1)->flags |= DSF_Changed;
    v.view.Notice(2, 0, 0, nullptr);
    EXPECT_EQ(v.client.refreshes, before);
    v.store.GetSet(0)->flags |= DSF_Changed;
    v.view.Notice(2, 0, 0, nullptr);
    EXPECT_EQ(v.client.refreshes, before + 1);
}

// The last argument decides where the palette goes: false hands it to the client, true keeps it in
// the page settings and turns own settings on. The count staying at 1 shows that the second
// palette never reached the client.
TEST(DataWindowSelection, SharedPaletteGoesToTheClientOwnPaletteStaysInTheView)
{
    View v;
    AddSet(v.store, 0, Pair);
    AddSet(v.store, 1, Pair);
    PlotSelection chosen(&v.store);
    chosen.Refresh(0);
    chosen.MoveTo(1);
    chosen.CurrentWord() |= PSW_Selected;
    ColorPalette palette;
    palette.SetColor(0, 0xABCDEF);

    v.view.ApplySelection(chosen, palette, false);
    EXPECT_EQ(v.client.paletteSets, 1);
    EXPECT_EQ(v.client.palette.GetColor(0), 0xABCDEFu);
    EXPECT_TRUE(v.view.IsShown(1));
    EXPECT_EQ(v.view.diagram().CurveCount(), 1);

    palette.SetColor(0, 0x010203);
    v.view.ApplySelection(chosen, palette, true);
    EXPECT_EQ(v.client.paletteSets, 1);
    EXPECT_EQ(v.win.Page().Settings().Palette().GetColor(0), 0x010203u);
    EXPECT_TRUE(v.view.Own());
}

TEST(DataWindowSelection, ChangedStyleWithoutOwnSettingsGoesToTheSetsLayout)
{
    View v;
    AddSet(v.store, 0, Pair);
    v.Show({0});
    PlotSelection chosen(&v.store);
    chosen.Refresh(0);
    chosen.MoveTo(0);
    const bool line = (chosen.CurrentWord() & PSW_Line) != 0;
    // The exclusive or flips only the line bit, so the test works whichever way the layout starts;
    // the set is then marked as shown.
    chosen.CurrentWord() = (chosen.CurrentWord() ^ PSW_Line) | PSW_Selected;
    v.view.ApplySelection(chosen, v.client.palette, false);
    EXPECT_EQ(v.store.GetSet(0)->line.density > 0, !line);
    ASSERT_EQ(v.client.displayNotices.size(), 1u);
    // Applying a selection reports -1 in place of a set's index, whereas switching the style of
    // one curve reports that set.
    EXPECT_EQ(v.client.displayNotices[0], -1);
}

TEST(DataWindowSetup, EmptyViewAsksForTheSelectionOnce)
{
    View v(0);
    AddSet(v.store, 0, Pair);
    EXPECT_TRUE(v.prn.drawingStopped);
    v.view.Setup();
    v.view.Setup();
    EXPECT_EQ(v.client.posted, std::vector<int32_t>{7203});
    EXPECT_EQ(v.client.caption, "Datenansicht ");
}

// Built by hand instead of with View, because the sets must exist and carry the flag before the
// view is constructed with its mask.
TEST(DataWindowSetup, MaskShowsTheFlaggedSetsOfKindAboveZero)
{
    DataSetStore store;
    AddSet(store, 0, Pair);
    AddSet(store, 1, Broken);
    AddSet(store, 2, Grid);
    for (int i = 0; i < 3; ++i)
        store.GetSet(static_cast<uint32_t>(i))->flags |= kDataViewMarkFlag;
    FakeClient client;
    DiagWindow win;
    DiagPrnWin prn(win);
    DataWindow view(prn, &store, client, kDataViewMarkFlag);
    view.Setup();
    EXPECT_TRUE(view.IsShown(0));
    EXPECT_FALSE(view.IsShown(1));
    EXPECT_TRUE(view.IsShown(2));
    EXPECT_EQ(view.diagram().Type(), DT_3D);
    EXPECT_EQ(client.caption, "Datenansicht D1, D3");
    EXPECT_TRUE(client.posted.empty());
}

TEST(DataWindowCommands, DeletingTheMarkedDataAreaHidesEverySet)
{
    View v;
    AddSet(v.store, 0, Pair);
    AddSet(v.store, 1, Pair);
    v.Show({0, 1});
    DiagObjRef area;
    area.Set(DOK_Box, 0, 0);
    // Marking needs the page mapping that View sets up in its constructor.
    ASSERT_TRUE(v.win.MarkObject(area, false));
    v.view.DeleteMarked();
    EXPECT_FALSE(v.view.IsShown(0));
    EXPECT_FALSE(v.view.IsShown(1));
    EXPECT_EQ(v.view.diagram().CurveCount(), 0);
    EXPECT_TRUE(v.prn.drawingStopped);
    EXPECT_EQ(v.client.caption, "Datenansicht ");
    EXPECT_EQ(v.win.GetMarkedObject(), nullptr);
}

TEST(DataWindowCommands, DeletingAMarkedCurveHidesItsSet)
{
    View v;
    for (int i = 0; i < 3; ++i)
        AddSet(v.store, i, Pair);
    v.Show({0, 2});
    DiagObjRef curve;
    // Index 1 is the second curve, not set 1: with sets 0 and 2 shown it belongs to set 2.
    curve.Set(DOK_Curve, 1, 0);
    ASSERT_TRUE(v.win.MarkObject(curve, false));
    EXPECT_EQ(v.view.FindMarkedCurveSet(), 2);
    v.view.DeleteMarked();
    EXPECT_TRUE(v.view.IsShown(0));
    EXPECT_FALSE(v.view.IsShown(2));
    EXPECT_EQ(v.client.caption, "Datenansicht D1");
}

TEST(DataWindowCommands, PasteAndDropMessages)
{
    View v;
    AddSet(v.store, 0, Pair);
    AddSet(v.store, 1, Broken);
    AddSet(v.store, 2, Grid);
    EXPECT_STREQ(v.view.PasteSet(1), "Der Datensatz in der Zwischenablage ist nicht in Datenansichten darstellbar!");
    // An index without a set gets the same message as a set that cannot be shown. Success is a
    // null pointer.
    EXPECT_STREQ(v.view.PasteSet(7), "Der Datensatz in der Zwischenablage ist nicht in Datenansichten darstellbar!");
    EXPECT_EQ(v.view.PasteSet(0), nullptr);
    EXPECT_TRUE(v.view.IsShown(0));
    EXPECT_STREQ(v.view.DropSets({1}), "Der oder die übergebenen Datensätze sind nicht in Datenansichten darstellbar!");
    // A partial success still returns a message, but the sets that can be shown are shown, as the
    // next check proves for set 2.
    EXPECT_STREQ(v.view.DropSets({1, 2}), "Nicht alle übergebenen Datensätze sind in Datenansichten darstellbar!");
    EXPECT_TRUE(v.view.IsShown(2));
    EXPECT_EQ(v.view.DropSets({0, 2}), nullptr);
}

TEST(DataWindowCommands, FilesDroppedOnTheViewShowTheImportedSets)
{
    View v;
    AddSet(v.store, 0, Pair);
    AddSet(v.store, 1, Grid);
    AddSet(v.store, 2, Broken);
    v.Show({0});
    // Only the flag tells which sets were imported. They join set 0, which stays shown, and the
    // broken one is left out without a message.
    for (int i = 1; i < 3; ++i)
        v.store.GetSet(static_cast<uint32_t>(i))->flags |= CSF_Imported;
    v.view.ShowImportedSets();
    EXPECT_TRUE(v.view.IsShown(1));
    EXPECT_FALSE(v.view.IsShown(2));
    EXPECT_EQ(v.view.diagram().Type(), DT_3D);
    EXPECT_EQ(v.client.caption, "Datenansicht D1, D2");
}

TEST(DataWindowCommands, CurveStyleSwitchesUseTheNamedWordBits)
{
    View v;
    AddSet(v.store, 0, Pair);
    v.Show({0});
    DiagObjRef curve;
    curve.Set(DOK_Curve, 0, 0);
    ASSERT_TRUE(v.win.MarkObject(curve, false));
    // Without own settings the set's layout switches and the client tells
    // every window.
    const bool line = v.store.GetSet(0)->line.density > 0;
    EXPECT_EQ(v.view.CurveStyleChecked(PSW_Line), line);
    v.view.ToggleCurveStyle(PSW_Line);
    EXPECT_EQ(v.store.GetSet(0)->line.density > 0, !line);
    EXPECT_EQ(v.client.displayNotices, std::vector<int32_t>{0});
    // The fake only recorded the display notice, so the test delivers the follow-up to the view by
    // hand before reading the style.
    v.view.Notice(8, 0, 0, nullptr);
    EXPECT_EQ(v.view.CurveStyleChecked(PSW_Line), !line);

    // With own settings only the word changes.
    v.view.ToggleOwnSettings();
    ASSERT_TRUE(v.view.Own());
    const bool symbols = v.store.GetSet(0)->symbol > 0;
    v.view.ToggleCurveStyle(PSW_Symbols);
    EXPECT_EQ(v.store.GetSet(0)->symbol > 0, symbols);
    EXPECT_EQ(v.view.CurveStyleChecked(PSW_Symbols), !symbols);
    // The curve follows the word at once, without a notice in between.
    EXPECT_EQ(v.view.diagram().GetCurve(0)->style.symbol > 0, !symbols);

    // Leaving own settings asks and takes the layouts again.
    v.view.ToggleOwnSettings();
    EXPECT_EQ(v.client.questions, std::vector<std::string>{"Alle lokalen Einstellungen zur Kurvendarstellung überschreiben?"});
    // The fake answers yes, so the local switch of the symbols is given up and the word again
    // agrees with the set's layout.
    EXPECT_FALSE(v.view.Own());
    EXPECT_EQ(v.view.CurveStyleChecked(PSW_Symbols), symbols);
}

// With a single curve the automatic legend would be off. The command must therefore clear the
// option too, or the next rebuild would hide the legend again.
TEST(DataWindowCommands, LegendCommandEndsTheAutomaticLegend)
{
    View v;
    AddSet(v.store, 0, Pair);
    v.Show({0});
    ASSERT_FALSE(v.view.diagram().ShowLegend(-1));
    v.view.ToggleLegend();
    EXPECT_TRUE(v.view.diagram().ShowLegend(-1));
    EXPECT_FALSE(v.prn.options & DVO_AutoLegend);
    EXPECT_DOUBLE_EQ(v.view.diagram().s.legendX, 0.995);
    EXPECT_EQ(v.view.diagram().s.legendFlags & 0xF0, 0x50);
}

}  // namespace ORV_UNITY_ID
