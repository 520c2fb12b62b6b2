// Data-set built-ins: a recording host checks the exact calls (views, zoom
// words, counts, the set port's operations), a host whose set port is served
// from a store checks what happens to the sets (creating, removing, writing
// through X(D), exchanging X and Y, grids, rasters and triangulations).
#include "script/CmdBuiltins.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "CmdCaseTable.h"
#include "StoreSetsFixture.h"
#include "data/DataSetStore.h"
#include "data/QuelmoData.h"
#include "script/CmdHost.h"
#include "script/CmdStoreDataSets.h"
#include "script/ImageWindowPort.h"
#include "script/WindowRegistry.h"
#include "support/FakeImagePort.h"
#include "support/RecordingFitPort.h"
#include "support/RecordingSetPort.h"
#include "support/RegistryCmdHost.h"
#include "support/RecordingWindowPort.h"
#include "support/RecordingCmdHost.h"

namespace ORV_UNITY_ID {

namespace {

// Test host whose ports are all recorders, so a test can read back which port was asked and with
// what numbers, and can check that the general request list of the base class stayed empty.
class RecordingHost : public host_fake::RecordingCmdHost {
public:
    // The fit windows the built-ins reach through the ports, and the
    // client's windows: data view 100.
    WindowRegistry registry;
    window_fake::RecordingWindowPort windows;
    set_fake::RecordingSetPort sets;

    // The struct is filled anew on each call but points at the host's own members. An answer set
    // between two runs therefore reaches the next one, and the host must outlive whatever holds
    // the ports.
    CmdPorts Ports() override
    {
        CmdPorts ports;
        ports.windows = &registry;
        ports.clientWindows = &windows;
        ports.sets = &sets;
        return ports;
    }

};

// Declares the variable as a number first, since only that gives it a row in the global table,
// then overwrites the row's value with the handle. It stays there until CmdClearAll.
void SetHandleVariable(const char* name, CmdValueKind kind, int32_t number)
{
    const int32_t row = CmdDeclareVariable(name, CmdValueKind::NumberRef);
    CmdSymbolTable::Global().Row(row).value.SetHandle(kind, number);
}

class CmdDataSetRequests : public testing::Test {
protected:
    // Three sets exist, so the numbers 1 to 3 name real ones in the programs below. The context
    // gets a pointer to the member, which is declared before it and so outlives it.
    CmdDataSetRequests() : sets(3) { context.SetDataSets(&sets); }
    // Variables live in a global symbol table. Without this, names such as DV would still be
    // defined in the next test.
    ~CmdDataSetRequests() override { CmdClearAll(); }

    CmdProgramValue Run(const char* program) { return CmdEvalProgram(program, &context, &host); }

    TestDataSets sets;
    CmdContext context;
    RecordingHost host;
};

// Programs count sets from 1 and the port from 0, so VIEW(1, 2) must arrive as the indices 0 and
// 1.
TEST_F(CmdDataSetRequests, ViewOfSetsOpensADataViewWithTheirIndices)
{
    const CmdProgramValue v = Run("VIEW(1, 2)");
    ASSERT_EQ(v.error, "");
    EXPECT_EQ(host.windows.calls, std::vector<std::string>{"ShowSets 0,1, 10"});
    EXPECT_EQ(v.handleNumber, 100);
    SetHandleVariable("DV", CmdValueKind::DataView, 100);
    // No window has the number 7, which makes GONE a handle of the right kind that leads nowhere.
    SetHandleVariable("GONE", CmdValueKind::DataView, 7);
    struct Case {
        const char* program;
        std::string call;
        std::vector<int32_t> sets;
    };
    // The second number in each call is the length of the list. The last one tells the operations
    // apart: 1010 for ADD, 1011 for REMOVE, 1012 for VIEW. ADD(3, VECTOR(1, 2)) must flatten its
    // vector and keep the order of the arguments, giving 2, 0, 1.
    const Case cases[] = {
        {"DV.ADD(3, VECTOR(1, 2))", "ShownSets 1 3 1010", {2, 0, 1}},
        {"VIEW(DV, 2)", "ShownSets 1 1 1012", {1}},
        {"DV.REMOVE(1)", "ShownSets 1 1 1011", {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        host.windows.calls.clear();
        const CmdProgramValue w = Run(c.program);
        ASSERT_EQ(w.error, "");
        EXPECT_EQ(w.number, 1);
        EXPECT_EQ(host.windows.calls, std::vector<std::string>{c.call});
        EXPECT_EQ(host.windows.shownSets, c.sets);
    }
    host.windows.calls.clear();
    // A handle without a window gives 0 and no error text, while a missing argument is an error.
    // Neither may reach the client.
    EXPECT_EQ(Run("GONE.ADD(1)").number, 0);
    EXPECT_EQ(Run("DV.ADD()").error, "Zu wenige Parameter!");
    EXPECT_TRUE(host.windows.calls.empty());
    EXPECT_EQ(Run("VIEW()").handleNumber, 100);
    // VIEW without arguments still opens a window. Its index list is empty, which leaves the two
    // blanks side by side in the recorded text.
    EXPECT_EQ(host.windows.calls, std::vector<std::string>{"ShowSets  00"});
    EXPECT_TRUE(host.requests.empty());
}

// A number below 1, NaN or beyond the index range (and the invalid handle)
// names no set: refused before the client is asked for anything.
TEST_F(CmdDataSetRequests, SetListsRefuseNumbersThatNameNoSet)
{
    SetHandleVariable("DV", CmdValueKind::DataView, 100);
    // 0/0 is NaN, 3e9 lies above the largest 32-bit index and 0.5 is below 1. Some lists start
    // with a good number, such as ADD(2, -1e20): one bad entry must refuse the whole list, not
    // just be dropped.
    const char* const programs[] = {
        "VIEW(0/0)",       "VIEW(3e9)",          "VIEW(0)",      "VIEW(-1)",        "VIEW(0.5)",
        "VIEW(1, -2)",     "VIEW(VECTOR(1, 0))", "VIEW(DS())",   "DV.ADD(3e9)",     "DV.ADD(0/0)",
        "DV.ADD(2, -1e20)", "DV.REMOVE(-4)",     "VIEW(DV, 0)",  "DV.REMOVE(1 / 0)",
    };
    for (const char* program : programs) {
        SCOPED_TRACE(program);
        host.windows.calls.clear();
        EXPECT_EQ(Run(program).error, "Ungültiger Datensatzindex!");
        EXPECT_TRUE(host.windows.calls.empty());
    }
    // Both ends of the accepted range: 1.9 is cut to 1 and becomes index 0, and 2147483647 becomes
    // 2147483646. The number is checked for its range only, since this context holds just three
    // sets.
    EXPECT_EQ(Run("VIEW(1.9, 2147483647)").error, "");
    EXPECT_EQ(host.windows.calls, std::vector<std::string>{"ShowSets 0,2147483646, 10"});
}

TEST_F(CmdDataSetRequests, ImageWindowViewSendsTheZoomAsAnUnsignedWord)
{
    // The image window's view is a typed call on its port.
    struct ViewPort : image_fake::FakeImagePort {
        std::vector<ImageViewChange> views;
        // Keeps the whole change instead of a text, so that the zoom can be compared bit by bit.
        bool SetView(const ImageViewChange& change) override
        {
            views.push_back(change);
            return true;
        }
    } port;
    window_fake::RegistryCmdHost images;
    // The window is found by its number, so the 4 here and the 4 in the handle variable must
    // agree.
    images.windows.AddImageWindow(4, port);
    SetHandleVariable("IW", CmdValueKind::ImageWindow, 4);
    struct ZoomCase {
        const char* program;
        uint32_t word;
    };
    // The zoom is sent in units of 1/65536: 2.5 * 65536 = 163840. 65535.99 gives 4294966640.64 and
    // is rounded up to ...641. 70000 does not fit in 32 bits and stops at the largest word. 1e-9
    // would round to 0, but 0 is what a zoom that was not given sends, so the smallest word 1 goes
    // out instead.
    const ZoomCase cases[] = {
        {"VIEW(IW, 1, 2, 3, 0, 2.5)", 163840u},
        {"VIEW(IW, , , , , 70000)", 0xFFFFFFFFu},
        {"VIEW(IW, , , , , 65535.99)", 4294966641u},
        {"VIEW(IW, , , , , 1e-9)", 1u},
        {"VIEW(IW, 1)", 0u},
    };
    for (const ZoomCase& c : cases) {
        port.views.clear();
        const CmdProgramValue v = CmdEvalProgram(c.program, &context, &images);
        ASSERT_EQ(v.error, "") << c.program;
        EXPECT_EQ(v.number, 1);
        ASSERT_EQ(port.views.size(), 1u);
        // Words such as 4294966641 have the top bit set, so the comparison is made unsigned.
        EXPECT_EQ(static_cast<uint32_t>(port.views[0].zoom), c.word) << c.program;
    }
    // The list is emptied in each round, so this looks at the last case, VIEW(IW, 1). The set
    // number arrives as written and the missing kind as -1.
    EXPECT_EQ(port.views[0].dataSet, 1);
    EXPECT_EQ(port.views[0].kind, -1);
    // Five values after the window are the most this form takes; the sixth is refused.
    EXPECT_EQ(CmdEvalProgram("VIEW(IW, 1, 2, 3, 4, 5, 6)", &context, &images).error, "Zu viele Parameter!");
    // A fit window takes its three switches, the ones not given -1.
    fit_fake::RecordingFitPort fit;
    host.registry.AddFitWindow(10304, fit);
    SetHandleVariable("FW", CmdValueKind::Fit, 10304);
    EXPECT_EQ(Run("VIEW(FW, 1, 2, 3, 4)").error, "Zu viele Parameter!");
    // Emptied so that the check below speaks only of the call with two switches: it must go to the
    // fit window's port and leave no general request.
    host.requests.clear();
    ASSERT_EQ(Run("VIEW(FW, 1, 2)").number, 1);
    EXPECT_TRUE(host.requests.empty());
    EXPECT_EQ(fit.calls, std::vector<std::string>{"View 1 2 -1"});
}

TEST_F(CmdDataSetRequests, HandlesAndCountsGiveTheirTexts)
{
    // DS without a number is no error but the invalid handle, which has a text of its own.
    EXPECT_EQ(Run("DS()").handle, "Datensatz (ungültig)");
    EXPECT_EQ(Run("DS(2)").handleNumber, 1);
    for (const char* n : {"0", "3e9", "-2e52", "+NAN"})
        EXPECT_EQ(Run((std::string("DS(") + n + ")").c_str()).error, "Ungültiger Datensatzindex!") << n;
    // Count and position are checked apart, each with its own error text.
    EXPECT_EQ(Run("CREATE(2, 0)").error, "Ungültige Anzahl von Datensätzen!");
    EXPECT_EQ(Run("CREATE(0)").error, "Ungültiger Datensatzindex!");
    // The recorder gives this value back as the index of the new set, which shows that the handle
    // comes from the port and is not worked out by the built-in.
    host.sets.answer = 5;
    EXPECT_EQ(Run("CREATE(, 3)").handleNumber, 5);
    // A position left out is passed on as -1, next to the count 3.
    EXPECT_EQ(host.sets.calls, std::vector<std::string>{"CreateSets -1 3"});
    host.sets.calls.clear();
    // Set 2 is already there, so CREATE just names it with index 1 and the port is not asked.
    EXPECT_EQ(Run("CREATE(2)").handleNumber, 1);
    EXPECT_TRUE(host.sets.calls.empty());
    EXPECT_EQ(Run("DS(1).ARRAY(3)").error, "Ungültiger Wertebereich!");
    host.sets.answer = 2;
    SetHandleVariable("HD", CmdValueKind::DataSet, 0);
    // GETACTIVE does more than answer: it also stores the active set in the variable it is called
    // on, so HD changes from set 0 to set 2.
    EXPECT_EQ(Run("HD.GETACTIVE()").handleNumber, 2);
    EXPECT_EQ(host.sets.calls, std::vector<std::string>{"ActiveSet"});
    EXPECT_EQ(Run("HD").handleNumber, 2);
    EXPECT_EQ(Run("DS(1).MOVETO(3, 2)").number, 1);
    // Source and target are turned into indices (1 to 0, 3 to 2), while the count 2 is passed as
    // it is.
    EXPECT_EQ(host.sets.calls.back(), "MoveSets 0 2 2");
    EXPECT_TRUE(host.requests.empty());
}

// Runs the programs against a real store, so the tests read the results from the sets themselves
// and not from recorded calls.
class CmdStoreSets : public testing::Test {
protected:
    CmdStoreSets()
    {
        store.InsertSets(0, 5);
        context.SetDataSets(&list);
        const int32_t row = CmdDeclareVariable("D", CmdValueKind::NumberRef);
        // D refers to index 1, the set a program would call DS(2). The tests below use D in
        // programs and Set(1) in C++ for the same set.
        CmdSymbolTable::Global().Row(row).value.SetDataSet(1);
    }
    ~CmdStoreSets() override { CmdClearAll(); }

    CmdProgramValue Run(const char* program) { return CmdEvalProgram(program, &context, &host); }
    // Takes the index counted from 0. The pointer is dereferenced unchecked, so the set must
    // exist.
    QuelmoData& Set(uint32_t i) { return *store.GetSet(i); }
    // Writes an array directly, past the language. Without extents the array gets one dimension as
    // long as the values; with them, their product must equal the number of values, because the
    // copy goes by the latter.
    static void Values(Arry& a, const std::vector<double>& v, std::vector<int32_t> extents = {})
    {
        if (extents.empty())
            extents.push_back(static_cast<int32_t>(v.size()));
        a.InitN(ArryElemType::Double, static_cast<int>(extents.size()), extents.data());
        std::memcpy(a.Data(), v.data(), sizeof(double) * v.size());
    }

    // The order of these members matters: the store reference, the list and the host are all
    // initialised from the fixture, so it has to come first.
    StoreSetsFixture f;
    DataSetStore& store = f.store;
    CmdStoreDataSets list{store};
    SetPortHost host{f.sets};
    CmdContext context;
};

TEST_F(CmdStoreSets, CreateAppendsAndRemoveKeepsTheLastSet)
{
    const CmdProgramValue v = Run("CREATE(, 3)");
    ASSERT_EQ(v.error, "");
    // The five sets have the indices 0 to 4, so the first appended one is 5. The next CREATE finds
    // eight sets and answers 8.
    EXPECT_EQ(v.handleNumber, 5);
    EXPECT_EQ(store.SetCount(), 8u);
    EXPECT_EQ(Run("CREATE()").handleNumber, 8);
    EXPECT_EQ(store.SetCount(), 9u);
    // Removes two sets starting at D, which takes nine down to seven.
    EXPECT_EQ(Run("D.REMOVE(2)").number, 1);
    EXPECT_EQ(store.SetCount(), 7u);
    // A count beyond the end is cut, and one set is kept: of seven sets six go. Asking to remove
    // that last one answers 0.
    EXPECT_EQ(Run("DS(1).REMOVE(100)").number, 1);
    EXPECT_EQ(store.SetCount(), 1u);
    EXPECT_EQ(Run("DS(1).REMOVE()").number, 0);
    EXPECT_EQ(store.SetCount(), 1u);
    // The client refuses more than a million sets and answers the invalid handle.
    EXPECT_EQ(Run("CREATE(2000000)").handle, "Datensatz (ungültig)");
    // The refusal is reported through the set port's failures, and the store keeps its single set.
    EXPECT_EQ(f.sets.failures, std::vector<std::string>{"Zu viele Datensätze!"});
    EXPECT_EQ(store.SetCount(), 1u);
}

TEST_F(CmdStoreSets, ActiveSetAndMovesGoToTheStore)
{
    // The answer is not the set just made active: index 2 becomes active while the handle says 0.
    EXPECT_EQ(Run("DS(3).SETACTIVE()").handleNumber, 0);
    EXPECT_EQ(store.ActiveSet(), 2);
    EXPECT_EQ(Run("D.GETACTIVE()").handleNumber, 2);
    // As with the recording host, GETACTIVE has moved the variable itself, so D now stands for
    // index 2.
    EXPECT_EQ(Run("D").handleNumber, 2);
    // The value 42 marks the set, so that it can be found again after the moves.
    Values(Set(0).X, {42});
    // The set goes before set 4, and a move onto its own place keeps it
    // and answers that nothing moved.
    EXPECT_EQ(Run("DS(1).MOVETO(4)").number, 1);
    // Before set 4 means before index 3. Taking the set out of index 0 shifts the others down by
    // one, so it ends at index 2.
    EXPECT_EQ(ValuesOf(Set(2).X), (std::vector<double>{42}));
    EXPECT_EQ(Run("DS(3).MOVETO(3)").number, 0);
    EXPECT_EQ(store.SetCount(), 5u);
    EXPECT_EQ(ValuesOf(Set(2).X), (std::vector<double>{42}));
    EXPECT_EQ(Run("DS(9).SETACTIVE()").error, "Ungültiger Datensatzindex!");
    // A target that names no position moves nothing.
    for (const char* program : {"DS(1).MOVETO(0)", "DS(1).MOVETO(0/0)", "DS(1).MOVETO(-2)", "DS(1).MOVETO(DS())"}) {
        EXPECT_EQ(Run(program).error, "Ungültiger Datensatzindex!") << program;
        EXPECT_EQ(store.SetCount(), 5u);
        EXPECT_EQ(ValuesOf(Set(2).X), (std::vector<double>{42}));
    }
}

TEST_F(CmdStoreSets, ColumnReferenceWritesTheSetAndMarksIt)
{
    // The length of the array decides how FILL spaces its values: three elements from 0 to 1 give
    // steps of 1 / (3 - 1) = 0.5.
    Values(Set(1).X, {5, 5, 5});
    ASSERT_EQ(Run("FILL(X(D), 0, 1)").error, "");
    EXPECT_EQ(ValuesOf(Set(1).X), (std::vector<double>{0, 0.5, 1}));
    EXPECT_TRUE(Set(1).flags & CSF_Changed);
    EXPECT_TRUE(Set(1).flags & CSF_Modified) << "a set a program wrote has unsaved changes";
    // The empty Y is the set's own array too, so a program can fill it.
    ASSERT_EQ(Run("Y(D) = VECTOR(2, 4, 8)").error, "");
    // Y had no elements before, so the assignment must also give it the length of the vector.
    EXPECT_EQ(ValuesOf(Set(1).Y), (std::vector<double>{2, 4, 8}));
}

TEST_F(CmdStoreSets, ExchangeTransposesTheMatrix)
{
    Values(Set(1).X, {1, 2});
    Values(Set(1).Y, {7, 8, 9});
    // Two X values and three Y values need a 2 by 3 matrix: the first index follows X, the second
    // Y, and the element (i, j) holds 3 i + j.
    Values(Set(1).Z, {0, 1, 2, 3, 4, 5}, {2, 3});
    ASSERT_EQ(Run("EXCHXY(D)").error, "");
    EXPECT_EQ(ValuesOf(Set(1).X), (std::vector<double>{7, 8, 9}));
    EXPECT_EQ(ValuesOf(Set(1).Y), (std::vector<double>{1, 2}));
    ASSERT_EQ(Set(1).Z.Rank(), 2);
    EXPECT_EQ(Set(1).Z.GetDimSize(0), 3u);
    // After the exchange the first index follows the old Y, so element (j, i) holds 3 i + j. Read
    // row by row that is 0, 3, then 1, 4, then 2, 5.
    EXPECT_EQ(ValuesOf(Set(1).Z), (std::vector<double>{0, 3, 1, 4, 2, 5}));
}

TEST_F(CmdStoreSets, MakeLineOfASetWithoutRasterChangesNothing)
{
    Values(Set(1).X, {1, 2, 3});
    Values(Set(1).Y, {4, 5, 6});
    // Without a matrix in Z there is nothing to unroll. The answer is 0, and the changed flag must
    // stay clear as well as the data.
    EXPECT_EQ(Run("D.MAKELINE()").number, 0);
    EXPECT_EQ(ValuesOf(Set(1).X), (std::vector<double>{1, 2, 3}));
    EXPECT_FALSE(Set(1).flags & CSF_Changed);
    Values(Set(1).X, {1, 2});
    Values(Set(1).Y, {7, 8, 9});
    Values(Set(1).Z, {0, 1, 2, 3, 4, 5}, {2, 3});
    EXPECT_EQ(Run("MAKELINE(D)").number, 1);
    // Z becomes a plain list like X and Y, six entries each, one for each node of the former
    // matrix.
    EXPECT_EQ(Set(1).Z.Rank(), 1);
    // Node (x_i, y_j) holds 3 i + j; the list runs X by X along each Y.
    EXPECT_EQ(ValuesOf(Set(1).X), (std::vector<double>{1, 2, 1, 2, 1, 2}));
    EXPECT_EQ(ValuesOf(Set(1).Y), (std::vector<double>{7, 7, 8, 8, 9, 9}));
    EXPECT_EQ(ValuesOf(Set(1).Z), (std::vector<double>{0, 3, 1, 4, 2, 5}));
}

TEST_F(CmdStoreSets, RasterOfADiamondIsExactInsideAndMissingOutside)
{
    // z = x + y at the corners of a diamond around (1, 1).
    Values(Set(2).X, {0, 1, 2, 1});
    Values(Set(2).Y, {1, 0, 1, 2});
    Values(Set(2).Z, {1, 1, 3, 3});
    Values(Set(1).X, {0, 0, 0, 0, 0});
    Values(Set(1).Y, {0, 0, 0, 0, 0});
    // The target's own shape sets the size of the raster: five X, five Y and a 5 by 5 matrix. The
    // zeros are placeholders to be overwritten.
    Values(Set(1).Z, std::vector<double>(25, 0.0), {5, 5});
    EXPECT_EQ(Run("RASTERIZE(D, 3, 0, 0, 3)").error, "Ungültiger Optionsparameter!");
    // Here set 3 is its own target. It holds four plain points and no matrix, so it has no raster
    // to fill.
    EXPECT_EQ(Run("RASTERIZE(3, 3, 0, 0, 1)").error, "Der Zieldatensatz hat keine geeignete Form!");
    ASSERT_EQ(Run("RASTERIZE(D, 3, 0, 0, 1)").error, "");
    // The node positions are read back from the target instead of being assumed, so the checks
    // hold for whatever grid the call chose.
    const std::vector<double> x = ValuesOf(Set(1).X), y = ValuesOf(Set(1).Y), z = ValuesOf(Set(1).Z);
    ASSERT_EQ(x.size(), 5u);
    ASSERT_EQ(z.size(), 25u);
    for (size_t i = 0; i < 5; ++i) {
        for (size_t j = 0; j < 5; ++j) {
            // Distance from the centre measured along the axes, which is 1 on the diamond's edge.
            // The centre has d = 0 and must give 1 + 1 = 2; a node at (0, 0) would have d = 2 and
            // must be NaN.
            const double d = std::fabs(x[i] - 1) + std::fabs(y[j] - 1);
            const double v = z[i * 5 + j];
            // Nodes on the edge itself are left unchecked, since rounding may put them on either
            // side. Inside, the four corners lie on one plane, so linear interpolation has to
            // reproduce x + y.
            if (d < 1 - 1e-9) {
                EXPECT_NEAR(v, x[i] + y[j], 1e-12) << i << ", " << j;
            } else if (d > 1 + 1e-9) {
                EXPECT_TRUE(std::isnan(v)) << i << ", " << j;
            }
        }
    }
    EXPECT_TRUE(Set(1).flags & CSF_Changed);
}

TEST_F(CmdStoreSets, TriangulatedSquareGivesItsFiveEdgesAsSegments)
{
    Values(Set(2).X, {0, 1, 0, 1});
    Values(Set(2).Y, {0, 0, 1, 1});
    ASSERT_EQ(Run("TRIANGULATE(D, 3, 0, 0, 0)").error, "");
    const std::vector<double> x = ValuesOf(Set(1).X), y = ValuesOf(Set(1).Y);
    ASSERT_EQ(x.size(), y.size());
    // Segments of two points between NaN rows, each with its lower end first.
    using Corner = std::pair<double, double>;
    // Starts with one open segment for the points before the first NaN row. A NaN row at the very
    // end would leave an empty segment behind and fail the size check below.
    std::vector<std::vector<Corner>> segments(1);
    for (size_t i = 0; i < y.size(); ++i) {
        if (std::isnan(y[i]))
            segments.emplace_back();
        else
            segments.back().push_back({x[i], y[i]});
    }
    std::vector<std::pair<Corner, Corner>> edges;
    for (const auto& seg : segments) {
        ASSERT_EQ(seg.size(), 2u);
        // Puts the smaller corner first, so an edge compares equal whichever way it was drawn. The
        // pair from minmax holds references, which are copied into the list here while the segment
        // is still alive.
        edges.push_back(std::minmax(seg[0], seg[1]));
    }
    std::sort(edges.begin(), edges.end());
    // The four sides of the square and one of its diagonals.
    std::vector<std::pair<Corner, Corner>> want = {
        {{0, 0}, {0, 1}}, {{0, 0}, {1, 0}}, {{0, 1}, {1, 1}}, {{1, 0}, {1, 1}}};
    const std::pair<Corner, Corner> falling{{0, 0}, {1, 1}}, rising{{0, 1}, {1, 0}};
    // Either diagonal splits the square into two valid triangles, so the expectation takes the one
    // that was drawn. If neither was, the comparison below fails.
    want.push_back(std::find(edges.begin(), edges.end(), falling) != edges.end() ? falling : rising);
    std::sort(want.begin(), want.end());
    EXPECT_EQ(edges, want);
    // The result is a line drawing, so the target must be left without Z values.
    EXPECT_EQ(Set(1).Z.RecordCount(), 0);
}

}  // namespace

}  // namespace ORV_UNITY_ID
