/*
 * Runs short program texts against in-memory data sets and recording ports, then checks the arrays
 * they changed or the calls the ports logged. The fixture declares one handle variable per target:
 * D and CV lead to the sets in the context, FT and IW through the host's window registry. A text
 * reports failure by its return code and leaves the wording in the message. Handles live in the
 * global symbol table, so each fixture has to clear it before the next one declares the same
 * names.
 */
#include "script/CmdHostRequests.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CmdTestData.h"
#include "base/Errors.h"
#include "script/CmdHost.h"
#include "script/CmdRun.h"
#include "script/CmdSession.h"
#include "script/CmdSymbolTable.h"
#include "script/ImageWindowPort.h"
#include "script/WindowRegistry.h"
#include "support/FakeImagePort.h"
#include "support/RecordingFitPort.h"
#include "support/RecordingSetPort.h"

namespace ORV_UNITY_ID {

namespace {

// The port of an image window that keeps each new image's form.
struct DimImagePort : image_fake::FakeImagePort {
    std::vector<NewImageForm> forms;
    void NewImage(const NewImageForm& form) override { forms.push_back(form); }
};

// Serves no request of its own (a request would fail the run) and records
// the calls of the set port; its image window 20302 is reached through its
// registry.
class WindowHost : public CmdHost {
public:
    WindowHost() { windows.AddImageWindow(20302, image); }
    // Declared ahead of the registry that refers to it, so it is destroyed after the registry.
    DimImagePort image;

    // The fit and image windows the built-ins reach through the ports.
    WindowRegistry windows;
    set_fake::RecordingSetPort sets;
    CmdPorts Ports() override
    {
        // Built afresh on each call from pointers into this host, so the host must outlive the
        // ports it hands out.
        CmdPorts ports;
        ports.windows = &windows;
        ports.sets = &sets;
        return ports;
    }
};

// Data set 1: a 4 x 5 matrix set; data set 2: a curve of 6 points.
class CmdDataSetViewTest : public ::testing::Test {
protected:
    CmdDataSetViewTest() : sets(2)
    {
        FillRamp(sets.At(0, 0), {4});
        FillRamp(sets.At(0, 1), {5});
        // The matrix counts up from 0 with the last index fastest, so element (i, j) holds 5 * i +
        // j.
        FillRamp(sets.At(0, 2), {4, 5});
        FillRamp(sets.At(1, 0), {6});
        FillRamp(sets.At(1, 1), {6});
        context.SetDataSets(&sets);
        // A data set handle carries a zero-based index, while a window handle carries the id the
        // window is registered under.
        Handle("D", CmdValueKind::DataSet, 0);
        Handle("CV", CmdValueKind::DataSet, 1);
        Handle("FT", CmdValueKind::Fit, 10302);
        Handle("IW", CmdValueKind::ImageWindow, 20302);
    }
    ~CmdDataSetViewTest() override { CmdClearAll(); }

    void Handle(const char* name, CmdValueKind kind, int32_t number)
    {
        // A failed assertion returns from this helper only; the constructor still goes on to the
        // next handle.
        const int32_t row = CmdDeclareVariable(name, CmdValueKind::UndefHandle);
        ASSERT_GT(row, 0);
        CmdSymbolTable::Global().Row(row).value.SetHandle(kind, number);
    }

    int32_t Run(const char* text)
    {
        message.clear();
        return CmdRunText(text, &context, &host, false, &message);
    }

    double Value(const char* formula)
    {
        // Stays visible as the result if a failing formula never writes x, since the check below
        // does not stop the test.
        double x = -999;
        const char* failure = EvalExpression(formula, &context, &x, 0);
        EXPECT_EQ(failure, nullptr) << formula << ": " << (failure ? failure : "");
        return x;
    }

    // Comes before the context that is given its address, so it is constructed first and destroyed
    // last.
    TestDataSets sets;
    CmdContext context;
    WindowHost host;
    std::string message;
};

TEST_F(CmdDataSetViewTest, SliceOfAMatrixSetIsACurveAndUnsliceRestoresIt)
{
    // Fixes the first dimension at index 3: the 5-element axis becomes X and the values run from 5
    // * 3 + 0 = 15 to 5 * 3 + 4 = 19.
    ASSERT_EQ(Run("D.SLICE(0, 3)"), CMD_RUN_OK) << message;
    EXPECT_EQ(ValuesOf(sets.At(0, 0)), (std::vector<double>{0, 1, 2, 3, 4}));
    EXPECT_EQ(ValuesOf(sets.At(0, 1)), (std::vector<double>{15, 16, 17, 18, 19}));
    EXPECT_EQ(Value("DIMS(D)"), 2);
    EXPECT_TRUE(sets.Marked(0));
    ASSERT_EQ(Run("D.UNSLICE()"), CMD_RUN_OK) << message;
    EXPECT_EQ(sets.At(0, 0).GetElemCount(), 4u);
    EXPECT_EQ(sets.At(0, 1).GetElemCount(), 5u);
    EXPECT_EQ(sets.At(0, 2).Rank(), 2);
    EXPECT_EQ(Value("DIMS(D)"), 3);
    ASSERT_EQ(Run("D.SLICE(1, 2), D.UNSLICE()"), CMD_RUN_OK) << message;
    EXPECT_EQ(ValuesOf(sets.At(0, 0)), (std::vector<double>{0, 1, 2, 3}));
    EXPECT_EQ(Run("SLICE(D, 0, 1)"), CMD_RUN_MATH_ERROR);
    EXPECT_EQ(message, "Hier ist nur OO-Notation möglich!");
}

TEST_F(CmdDataSetViewTest, SubNarrowsTheColumnsOfACurve)
{
    // Both bounds are inclusive indexes, and every column of the curve is narrowed alike.
    ASSERT_EQ(Run("CV.SUB(1, 2)"), CMD_RUN_OK) << message;
    EXPECT_EQ(ValuesOf(sets.At(1, 0)), (std::vector<double>{1, 2}));
    EXPECT_EQ(ValuesOf(sets.At(1, 1)), (std::vector<double>{1, 2}));
    EXPECT_EQ(Value("CV.ISSUB()"), 1);
    ASSERT_EQ(Run("CV.UNSUB()"), CMD_RUN_OK) << message;
    EXPECT_EQ(Value("CV.ISSUB()"), 0);
    // Without an end the range runs to the last point, here 4 to 5 of 6 points.
    ASSERT_EQ(Run("CV.SUB(4)"), CMD_RUN_OK) << message;
    EXPECT_EQ(ValuesOf(sets.At(1, 1)), (std::vector<double>{4, 5}));
    // CV still covers 4 to 5 here, beyond the 4 elements of D's first axis, and what remains is
    // its last element, index 3.
    ASSERT_EQ(Run("D.SUB(CV)"), CMD_RUN_OK) << message;
    EXPECT_EQ(ValuesOf(sets.At(0, 0)), (std::vector<double>{3}));
    EXPECT_EQ(Run("SUB(CV, 1)"), CMD_RUN_MATH_ERROR);
    EXPECT_EQ(message, "Hier ist nur OO-Notation möglich!");
    EXPECT_EQ(Run("CV.SUB(1, 2, 1, 1)"), CMD_RUN_MATH_ERROR);
    EXPECT_EQ(message, "Ungültige Dimensionsangabe!");
}

TEST_F(CmdDataSetViewTest, DimSizesTheColumnsOfASet)
{
    ASSERT_EQ(Run("DIM(D, 10, 20)"), CMD_RUN_OK) << message;
    EXPECT_EQ(sets.At(0, 0).GetElemCount(), 10u);
    EXPECT_EQ(sets.At(0, 1).GetElemCount(), 20u);
    EXPECT_EQ(sets.At(0, 2).GetElemCount(), 200u);
    // DIMS gives 3, so 3 * 10 + 0 = 30 holds only if the last element of the resized matrix reads
    // 0.
    EXPECT_EQ(Value("DIMS(D) * 10 + Z1[9, 19]"), 30);
    EXPECT_EQ(Run("DIM(D, 1, 2, 3)"), CMD_RUN_MATH_ERROR);
    EXPECT_EQ(message, "Datensätze können nur 2D oder 3D dimensioniert werden!");
    // DIM(D) clears the set through the client's sets.
    ASSERT_EQ(Run("DIM(D)"), CMD_RUN_OK) << message;
    EXPECT_EQ(host.sets.calls, std::vector<std::string>{"ClearSet 0"});
}

TEST_F(CmdDataSetViewTest, FitAndImageWindowsGetTheirRecords)
{
    fit_fake::RecordingFitPort fit;
    host.windows.AddFitWindow(10302, fit);
    // Both calls go to the fit window's port, where ISSUB arrives as an Unsub with 0 and -1.
    ASSERT_EQ(Run("FT.SUB(2, 5, 1, 0, 1), FT.ISSUB()"), CMD_RUN_OK) << message;
    EXPECT_TRUE(host.sets.calls.empty());
    EXPECT_EQ(fit.calls, (std::vector<std::string>{"Sub 2 5 1 1 0", "Unsub 0 -1"}));
    ASSERT_EQ(Run("VAR RS, RS = 3, RS += DIM(IW, 100, 50)"), CMD_RUN_OK) << message;
    ASSERT_EQ(host.image.forms.size(), 1u);
    const NewImageForm& image = host.image.forms.back();
    EXPECT_EQ(image.width, 100);
    EXPECT_EQ(image.height, 50);
    // Comparing the 64-bit pattern makes the check exact, without the rules of floating-point
    // comparison.
    uint64_t fill;
    std::memcpy(&fill, &image.fill, sizeof fill);
    EXPECT_EQ(fill, uint64_t(0xBF8D) << 48);
    EXPECT_EQ(image.extra, 0);
    EXPECT_EQ(Value("RS"), 3);  // the window answers nothing
    EXPECT_EQ(Run("DIM(IW, 0, 5)"), CMD_RUN_MATH_ERROR);
    EXPECT_EQ(message, "Ungültige Bildgröße");
}

TEST_F(CmdDataSetViewTest, ReferOfDataSetsGoesToTheClientsSets)
{
    ASSERT_EQ(Run("D.REFER(CV)"), CMD_RUN_OK) << message;
    // Set 0 takes views (ArryCopyMode::Share) on set 1's arrays.
    EXPECT_EQ(host.sets.calls, std::vector<std::string>{"AssignSet 0 1 4"});
    EXPECT_EQ(Run("D.REFER(D)"), CMD_RUN_MATH_ERROR);
    EXPECT_EQ(message, "Datensätze können sich nicht selbst referenzieren!");
}

TEST(CmdDataSetTarget, AsksTheClientForAMissingDataSet)
{
    TestDataSets sets(1);
    CmdContext context;
    context.SetDataSets(&sets);
    WindowHost host;
    // With this answer the request for more sets leaves the wanted one missing.
    host.sets.answer = -1;
    CmdSession session(&context, "");
    session.SetHost(&host);
    // CmdDataSetTarget takes neither context nor host, so the session must be made current before
    // the calls below.
    CmdSessionScope scope(&session);
    CmdValue number;
    // A plain number counts sets from 1, so 1 gives index 0; the handle value 4 below is already
    // an index.
    number.SetNumber(1);
    const CmdSetTarget first = CmdDataSetTarget(number, true);
    EXPECT_TRUE(first.addressed);
    EXPECT_EQ(first.index, 0);
    CmdValue missing;
    missing.SetDataSet(4);
    // The flag decides how a missing set ends: false returns an unaddressed target, true throws.
    // The single logged call also shows that the set found first needed no request.
    EXPECT_FALSE(CmdDataSetTarget(missing, false).addressed);
    EXPECT_EQ(host.sets.calls, std::vector<std::string>{"CreateSets 4 0"});
    EXPECT_THROW(CmdDataSetTarget(missing, true), MathError);
}

}  // namespace

}  // namespace ORV_UNITY_ID
