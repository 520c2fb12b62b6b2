// The fit document's state: initial values, the window title with its cuts,
// the simulation grid, the recomputation of the curves and the weights store.
#include "fit/FitDocument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "FitDocumentSupport.h"
#include "FitTestSupport.h"
#include "fit/FitArrays.h"
#include "fit/FitModel.h"

namespace ORV_UNITY_ID {

namespace {

// A single point has no step between two ends, so it is answered here with the start value alone.
std::vector<double> Ramp(int n, double from = 0.0, double to = 1.0)
{
    return n == 1 ? std::vector<double>{from} : FitTestRamp(from, to, n);
}

}  // namespace

// The two documents differ in the set number they are given, -5 and -1; the other state checked
// here must be the same for both.
TEST(FitDocumentState, BothStartsGiveTheDocumentedDefaults)
{
    RecordingFitView view;
    ScriptedFitQuestions questions;
    FitDocument restored(view, questions, -5);
    FitDocument fresh(view, questions, -1);
    EXPECT_EQ(restored.Data().setNumber, -5);
    EXPECT_EQ(fresh.Data().setNumber, -1);
    for (const FitDocument* d : {&restored, &fresh}) {
        EXPECT_EQ(d->Display().displayFlags, 4);
        EXPECT_EQ(d->Display().plotOptions, 1);
        EXPECT_EQ(d->Data().dataSource, 1);
        EXPECT_EQ(d->Data().dataDims, 2);
        EXPECT_EQ(d->Data().dataCheck, -1);
        EXPECT_EQ(d->Weighting().weightMode, 0);
        EXPECT_EQ(d->Curves().recomputeState, 0u);
        EXPECT_EQ(d->Model(), nullptr);
        EXPECT_STREQ(d->Files().fitFile.DefaultExtension().c_str(), "fmo");
        EXPECT_STREQ(d->Data().dataFile.DefaultExtension().c_str(), "xdf");
        // The size is asserted before the entries are indexed, so a missing filter ends the test
        // instead of reading past the list.
        ASSERT_EQ(d->Files().fitFile.Filters().size(), 3u);
        EXPECT_EQ(d->Files().fitFile.Filters()[0].first, "Fit-Modell (*.fmo)");
        ASSERT_EQ(d->Data().dataFile.Filters().size(), 5u);
        EXPECT_EQ(d->Data().dataFile.Filters()[2].second, "*.txt;*.asc;*.csv");
    }
}

// The second call runs on a document whose copy bit is already set, so it also shows that a source
// other than 0 clears the bit.
TEST(FitDocumentState, DataSourceKindSetsTheCopyBitOnlyForACopy)
{
    FitDocumentRig rig;
    rig.doc.SetDataSource(0);
    EXPECT_EQ(rig.doc.Display().displayFlags & FitDisplay::kDataCopy, FitDisplay::kDataCopy);
    rig.doc.SetDataSource(3);
    EXPECT_EQ(rig.doc.Display().displayFlags & FitDisplay::kDataCopy, 0);
}

// ---- title

struct TitleCase {
    const char* name;
    std::string viewTitle;
    int source;         // dataSource
    // Left empty, no title is registered with the client, whose SetTitle then returns false.
    std::string setTitle;
    std::string description;
    std::string expected;
};

class FitTitle : public testing::TestWithParam<TitleCase> {};

// The fields are written directly, so no notice or setter touches the title before UpdateTitle
// builds it. The returned string and the one sent to the window must both match.
TEST_P(FitTitle, IsBuiltByteForByte)
{
    const TitleCase& c = GetParam();
    FitDocumentRig rig;
    rig.view.title = c.viewTitle;
    rig.doc.Data().dataSource = static_cast<int16_t>(c.source);
    // Set numbers count from 0 and titles from 1, so 2 appears as D3.
    rig.doc.Data().setNumber = 2;
    if (!c.setTitle.empty())
        rig.client.titles[2] = c.setTitle;
    rig.doc.Files().description = c.description;
    EXPECT_EQ(rig.doc.UpdateTitle(), c.expected);
    EXPECT_EQ(rig.view.windowTitle, c.expected);
    // This bounds the table's own expectation; together with the equality above, it also holds the
    // built title to 169 bytes.
    EXPECT_LE(c.expected.size(), 169u);
}

// Each part has its own letter, h for the head, s for the set title and d for the description, so
// a failed comparison shows which part was cut wrongly.
const std::string k150(150, 'h');
const std::string k163(163, 'h');
const std::string k60(60, 'd');
const std::string k40(40, 's');

// DescriptionCut: head 100, ": " 2, "(Kopie D3)" 10, " - " 3, then 50 letters and "..." make 168
// bytes. DescriptionLeftOut would need 153 + 2 + 10 + 3 + 12 = 180, so the description goes and
// 165 remain. SourceCut keeps 150 + 2 + 13 + 3 = 168, without the closing bracket. In
// Utf8Description the 50th byte would be the first half of a two-byte character, so 49 letters
// stay.
INSTANTIATE_TEST_SUITE_P(
    Rules, FitTitle,
    testing::Values(
        TitleCase{"EmptyHead", "", 4, "", "", "KurvenFit: "},
        TitleCase{"Copy", "Kurvenfit 1", 0, "", "", "Kurvenfit 1: (Kopie D3)"},
        TitleCase{"ReferenceWithTitle", "Kurvenfit 1", 1, "Messung", "Gauss",
                  "Kurvenfit 1: (D3, Messung) - Gauss"},
        TitleCase{"ReferenceWithoutTitle", "Kurvenfit 1", 1, "", "", "Kurvenfit 1: (D3)"},
        // Rule 4: a long description is cut with "...".
        TitleCase{"DescriptionCut", std::string(100, 'h'), 0, "", k60,
                  std::string(100, 'h') + ": (Kopie D3) - " + std::string(50, 'd') + "..."},
        // Rule 5: a description not much longer than the excess is left out.
        TitleCase{"DescriptionLeftOut", std::string(153, 'h'), 0, "", std::string(12, 'd'),
                  std::string(153, 'h') + ": (Kopie D3)"},
        // Rule 6: S is cut.
        TitleCase{"SourceCut", k150, 1, k40, "", k150 + ": " + std::string("(D3, ssssssss") + "..."},
        // Rule 6, S too short to cut: the head alone.
        TitleCase{"HeadAlone", k163, 1, std::string(8, 's'), "", k163 + ": "},
        // A head that fills the buffer with S and D: the cut sizes would be
        // negative; they keep nothing.
        TitleCase{"ClampedHead", k163, 0, "", k60, k163 + ": "},
        // The cut ends before a character that would not fit whole.
        TitleCase{"Utf8Description", std::string(100, 'h'), 0, "",
                  std::string(49, 'd') + "\xC3\xA4" + std::string(20, 'e'),
                  std::string(100, 'h') + ": (Kopie D3) - " + std::string(49, 'd') + "..."}),
    [](const testing::TestParamInfo<TitleCase>& info) { return std::string(info.param.name); });

// The path has 163 bytes and the head "Kurvenfit 1: " 13, together 176 and over the limit of 169,
// so the directory is dropped.
TEST(FitTitleFile, ALongPathShrinksToItsFileName)
{
    FitDocumentRig rig;
    rig.doc.Data().dataSource = 3;
    const std::string path = "/" + std::string(150, 'p') + "/messung.xdf";
    rig.doc.Data().dataFile.SetName(path.c_str(), XFileData::kSetEmpty);
    EXPECT_EQ(rig.doc.UpdateTitle(), "Kurvenfit 1: messung.xdf");
    // With this flag set the fit file's name takes the place of the data file's. Its path is short
    // enough to stay whole.
    rig.doc.Files().fileFlag = 1;
    rig.doc.Files().fitFile.SetName("/tmp/modelle.fmo", XFileData::kSetEmpty);
    EXPECT_EQ(rig.doc.UpdateTitle(), "Kurvenfit 1: /tmp/modelle.fmo");
}

// ---- simulation grid

struct GridCase {
    // points is the number of data points and mode the argument of BuildSimulationGrid. The rest
    // is expected: the mode stored afterwards, the grid's size, and whether the grid lies on the
    // data's own x values.
    int points;
    int mode;
    int32_t pointMode;
    uint32_t gridSize;
    bool onData;
};

class FitGrid : public testing::TestWithParam<GridCase> {};

TEST_P(FitGrid, FollowsThePointCount)
{
    const GridCase& c = GetParam();
    FitDocumentRig rig;
    const std::vector<double> x = Ramp(c.points, -2.0, 3.0);
    rig.SetData(x, x);
    ASSERT_EQ(rig.doc.BuildSimulationGrid(c.mode), 1);
    EXPECT_EQ(rig.doc.Grid().pointMode, c.pointMode);
    const std::vector<double> grid = FitValues(rig.doc.Curves().modelX);
    // Must be an assertion that ends the test, since front and back below are undefined on an
    // empty vector.
    ASSERT_EQ(grid.size(), c.gridSize);
    // The limits come from the data, whose x values run from -2 to 3, as no range was committed
    // before.
    EXPECT_EQ(rig.doc.Grid().simFrom, -2.0);
    EXPECT_EQ(rig.doc.Grid().simTo, 3.0);
    if (c.onData) {
        EXPECT_EQ(grid, x);
    }
    EXPECT_DOUBLE_EQ(grid.front(), -2.0);
    EXPECT_DOUBLE_EQ(grid.back(), 3.0);
    EXPECT_EQ(FitValues(rig.doc.Curves().modelY).size(), c.gridSize);
    EXPECT_EQ(rig.doc.Curves().updateFlags, 3u);
}

// Mode -1 chooses by the number of data points: 49 give 50 even steps' worth of points, 50 to 200
// use the data's x values and store -2, and 201 give 200 spaced points. A stored -2 does not hold
// for 201 points and falls back to -1. Mode 0 takes the data's x values even for 7 points, and a
// positive mode is the point count itself.
INSTANTIATE_TEST_SUITE_P(Counts, FitGrid,
                         testing::Values(GridCase{49, -1, -1, 50, false}, GridCase{50, -1, -2, 50, true},
                                         GridCase{200, -1, -2, 200, true}, GridCase{201, -1, -1, 200, false},
                                         GridCase{201, -2, -1, 200, false}, GridCase{7, 0, 0, 7, true},
                                         GridCase{7, 12, 12, 12, false}));

TEST(FitGridLog, SpacesEvenlyInTheLogarithmUnlessALimitIsNotPositive)
{
    FitDocumentRig rig;
    rig.view.logX = true;
    rig.SetData({1.0, 100.0}, {1.0, 2.0});
    rig.doc.BuildSimulationGrid(3);
    const std::vector<double> g = FitValues(rig.doc.Curves().modelX);
    // Three points from 1 to 100 are one decade apart: 1, 10 and 100. The checks divide by the
    // expected value, which makes the tolerance relative.
    ASSERT_EQ(g.size(), 3u);
    EXPECT_NEAR(g[0], 1.0, 1e-12);
    EXPECT_NEAR(g[1] / 10.0, 1.0, 1e-12);
    EXPECT_NEAR(g[2] / 100.0, 1.0, 1e-12);
    // Zero has no logarithm, so the spacing becomes linear: 0, 50, 100. The grid starts at the
    // committed 0 and not at the data's smallest x of 1, so a rebuild keeps committed limits.
    SetFitSimRange(rig.doc, 0.0, rig.doc.Grid().simTo);
    rig.doc.BuildSimulationGrid(3);
    EXPECT_EQ(FitValues(rig.doc.Curves().modelX), (std::vector<double>{0.0, 50.0, 100.0}));
}

TEST(FitGridEmpty, NeedsDataUnlessACountIsGiven)
{
    FitDocumentRig rig;
    SetFitSimRange(rig.doc, 0.0, 1.0);
    // Modes -1 and 0 take their point count from the data, so without data there is nothing to
    // build: the result is 0 and the grid stays empty, although a range is set.
    EXPECT_EQ(rig.doc.BuildSimulationGrid(-1), 0);
    EXPECT_EQ(rig.doc.BuildSimulationGrid(0), 0);
    EXPECT_TRUE(rig.doc.Curves().modelX.IsEmpty());
    // The default data of a window without a set give ten points.
    rig.SetData({0.0, 1.0}, {0.0, 1.0});
    EXPECT_EQ(rig.doc.BuildSimulationGrid(10), 1);
    const std::vector<double> g = FitValues(rig.doc.Curves().modelX);
    ASSERT_EQ(g.size(), 10u);
    EXPECT_DOUBLE_EQ(g[9], 1.0);
    // Ten points span nine intervals, so index 3 lies at 3/9 of the range.
    EXPECT_DOUBLE_EQ(g[3], 1.0 / 3.0);
}

// ---- recomputation

TEST(FitRecompute, ARequestDuringAPassGivesExactlyOneMorePass)
{
    FitDocumentRig rig;
    rig.SetData(Ramp(5), Ramp(5));
    rig.doc.SetModel(FitTestModel(FitModelPolynomial, 2));
    {
        FitDisplay display = rig.doc.Display();
        display.displayFlags |= FitDisplay::kShowModel;
        rig.doc.CommitDisplay(display);
    }
    // Assigned and not added, so that the model curve alone is pending when the pass starts.
    rig.doc.Curves().updateFlags = FitCurveState::kModelStale;
    int asked = 0;
    // Called from SetBusy while the first pass runs. The asked counter keeps later passes from
    // requesting again; without it every pass would ask for another.
    rig.view.onPass = [&] {
        // Three requests in the first pass still make one more pass.
        if (asked++ == 0)
            for (int i = 0; i < 3; ++i)
                rig.doc.RecomputeCurves();
    };
    // The setup above may already have caused passes, so counting starts here.
    rig.view.passes = 0;
    rig.doc.RecomputeCurves();
    EXPECT_EQ(rig.view.passes, 2);
    EXPECT_EQ(rig.doc.Curves().recomputeState, 0u);
    EXPECT_EQ(rig.doc.Curves().curvesAttached, 1);
    // The second pass finds the curve attached and must not attach it again.
    EXPECT_EQ(std::count(rig.view.calls.begin(), rig.view.calls.end(), "attach1"), 1);
}

TEST(FitRecompute, AThrowingModelDetachesTheCurvesAndShowsItsTextOnce)
{
    FitDocumentRig rig;
    rig.SetData(Ramp(3), Ramp(3));
    // The model text is accepted here; index 700 lies far outside the three data points, so the
    // failure comes when the curves are computed.
    rig.doc.SetModel(std::make_unique<FitModel>("Var a=1; y = a*x + x[700]"));
    {
        FitDisplay display = rig.doc.Display();
        display.displayFlags |= FitDisplay::kShowModel | FitDisplay::kShowDiff;
        rig.doc.CommitDisplay(display);
    }
    rig.doc.BuildSimulationGrid(-1);
    // Drops the notices of the setup, so the list below holds what the failing pass alone sent.
    rig.view.calls.clear();
    rig.doc.RecomputeCurves();
    ASSERT_EQ(rig.questions.errors.size(), 1u);
    // Searching backwards from position 0 tests for a prefix. The caption is fixed, while the
    // model's own text after the bar is left open.
    EXPECT_EQ(rig.questions.errors[0].rfind("Fehler bei der Modellierung!|", 0), 0u);
    // The view gets one notice to show the data only, with no detach call for a single curve.
    // Model and difference were both switched on, yet one error is shown.
    EXPECT_EQ(rig.view.calls, std::vector<std::string>{"dataonly"});
    EXPECT_EQ(rig.doc.Curves().curvesAttached, 0);
    EXPECT_EQ(rig.doc.Curves().recomputeState, 0u);
    // The flag stays set because the curve was not computed, so the model still counts as out of
    // date.
    EXPECT_EQ(rig.doc.Curves().updateFlags & FitCurveState::kModelStale, FitCurveState::kModelStale);
}

TEST(FitRecompute, SwitchesOnlySetFlagsAndTheNextPassAttaches)
{
    FitDocumentRig rig;
    rig.SetData(Ramp(4), Ramp(4));
    rig.doc.ToggleFitCurve(false);  // no model: nothing
    EXPECT_EQ(rig.doc.Display().displayFlags & FitDisplay::kShowModel, 0);
    rig.doc.SetModel(FitTestModel(FitModelPolynomial, 2));
    rig.view.posts = 0;
    // Switching on sets the flag, posts one recomputation and writes the parameter text, but
    // attaches nothing itself. That happens in the RecomputeCurves call below, the model curve
    // before the difference.
    rig.doc.ShowFitCurve();
    EXPECT_EQ(rig.doc.Display().displayFlags & FitDisplay::kShowModel, FitDisplay::kShowModel);
    EXPECT_EQ(rig.view.posts, 1);
    EXPECT_EQ(rig.view.parameterTexts, 1);
    rig.doc.ToggleDifference();
    rig.view.calls.clear();
    rig.doc.RecomputeCurves();
    EXPECT_EQ(rig.view.calls, (std::vector<std::string>{"attach1", "attach2"}));
    rig.view.calls.clear();
    // Switching off takes effect at once, without a pass: the image is freed, the view falls back
    // to the data, and the difference goes together with the model curve.
    rig.doc.ToggleFitCurve(true);
    EXPECT_EQ(rig.doc.Display().displayFlags & 3, 0);
    EXPECT_EQ(rig.view.calls, (std::vector<std::string>{"free", "dataonly"}));
}

// ---- weights store

TEST(FitWeightsStore, ModeAboveTwoIsRefusedAndZeroFreesTheWeights)
{
    FitDocumentRig rig;
    rig.SetData(Ramp(3), {1, 2, 3});
    // Mode 3 is refused here but is the mode SetWeights stores when it is handed a vector.
    EXPECT_EQ(rig.doc.SetWeightMode(3), 0);
    rig.doc.SetWeights(FitTestVector({1, 2, 3}));
    EXPECT_EQ(rig.doc.Weighting().weightMode, 3);
    // Set by hand to something other than -1, so that the reset done by SetWeightMode becomes
    // visible.
    rig.doc.Data().dataCheck = 0;
    EXPECT_EQ(rig.doc.SetWeightMode(0), 1);
    EXPECT_TRUE(rig.doc.Weighting().weights.IsEmpty());
    EXPECT_EQ(rig.doc.Data().dataCheck, -1);
}

TEST(FitWeightsStore, WeightsOfTheDataShapeFollowTheDataSection)
{
    FitDocumentRig rig;
    rig.SetData(Ramp(5), {1, 2, 3, 4, 5});
    // The section takes elements 1 to 3, counted from 0, in y and x alike, so three weights match
    // the data's shape.
    rig.doc.Data().dataY.SetDimRangeArgs(1, 3, 1, 0);
    rig.doc.Data().dataX.SetDimRangeArgs(1, 3, 1, 0);
    rig.doc.SetWeights(FitTestVector({7, 8, 9}));
    EXPECT_EQ(FitValues(rig.doc.Weighting().weights), (std::vector<double>{7, 8, 9}));
    rig.doc.Data().dataY.ResetDims();
    rig.doc.Data().dataX.ResetDims();
    // With the sections gone the data has five points again. Rebuilding the grid brings the
    // weights to that shape: 7, 8 and 9 keep their places 1 to 3, and the points outside the old
    // section get weight 1.
    rig.doc.BuildSimulationGrid(-1);
    EXPECT_EQ(FitValues(rig.doc.Weighting().weights), (std::vector<double>{1, 7, 8, 9, 1}));
    // Weights of the same shape as the present ones are copied in.
    rig.doc.SetWeights(FitTestVector({2, 2, 2, 2, 2}));
    EXPECT_EQ(FitValues(rig.doc.Weighting().weights), (std::vector<double>{2, 2, 2, 2, 2}));
}

// ---- description and data notices

TEST(FitDescription, AnEmptyOneBecomesTheModelsNameAndIsMirroredIntoTheModel)
{
    FitDocumentRig rig;
    rig.doc.SetModel(FitTestModel(FitModelGauss));
    rig.doc.SetDescription("");
    EXPECT_EQ(rig.doc.Files().description, FindFitModel(FitModelGauss)->name);
    // 79 bytes at most, cut before a character that does not fit whole.
    rig.doc.SetDescription((std::string(78, 'x') + "\xC3\xA4").c_str());
    EXPECT_EQ(rig.doc.Files().description, std::string(78, 'x'));
    EXPECT_EQ(rig.doc.Model()->Name(), rig.doc.Files().description);
    EXPECT_TRUE(rig.doc.Modified());
    // No set was chosen, so the set number is still -1 and appears as D0.
    EXPECT_EQ(rig.view.windowTitle, "Kurvenfit 1: (D0) - " + std::string(78, 'x'));
}

struct NoticeCase {
    int source;
    int code;
    // Passed on as the notice's own word on whether the set concerned is the one this document
    // refers to.
    bool referenced;
    int transfers;
    int32_t setNumber;
};

class FitDataNotice : public testing::TestWithParam<NoticeCase> {};

TEST_P(FitDataNotice, ReactsOnlyForTheReferencedSet)
{
    const NoticeCase& c = GetParam();
    FitDocumentRig rig;
    rig.client.sets.push_back({{0, 1, 2}, {5, 6, 7}});
    rig.doc.Data().dataSource = static_cast<int16_t>(c.source);
    rig.doc.Data().setNumber = 2;
    // The last argument, 4, matters for code 5, where it becomes the document's new set number.
    rig.doc.DataNotify(c.code, c.referenced, 4);
    EXPECT_EQ(static_cast<int>(rig.client.transfers.size()), c.transfers);
    EXPECT_EQ(rig.doc.Data().setNumber, c.setNumber);
    if (c.transfers) {
        // The document asks with -2 and not with its stored 2. FakeFitClient ignores the number
        // and delivers its one set, so the y values below prove that the data arrived.
        EXPECT_EQ(rig.client.transfers[0], -2);
        EXPECT_EQ(FitValues(rig.doc.Data().dataY), (std::vector<double>{5, 6, 7}));
    }
}

// With source 1, codes 0, 3 and 4 fetch the data again if the set is referenced; code 4 without a
// reference and code 6 do nothing. Code 5 changes the set number from 2 to 4 without a transfer,
// even when not referenced. With source 0, a copy, codes 0 and 5 leave the document alone.
INSTANTIATE_TEST_SUITE_P(Codes, FitDataNotice,
                         testing::Values(NoticeCase{1, 0, true, 1, 2}, NoticeCase{1, 3, true, 1, 2},
                                         NoticeCase{1, 4, true, 1, 2}, NoticeCase{1, 4, false, 0, 2},
                                         NoticeCase{1, 6, true, 0, 2}, NoticeCase{1, 5, false, 0, 4},
                                         NoticeCase{0, 0, true, 0, 2}, NoticeCase{0, 5, true, 0, 2}));

}  // namespace ORV_UNITY_ID
