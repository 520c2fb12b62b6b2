/*
 * Exercises an edit of fit weights built on a document with four data points. The tests change the
 * edit's values by a numbered rule, an array or a formula and read them back as a plain vector.
 * Accepting takes two steps: AcceptQuestion gives null or the text of a question, depending on
 * what changed in the document since the edit was built, and Accept puts a weight mode into the
 * document. Whether a change comes before or after building the edit therefore decides what a
 * block tests.
 */
#include "fit/FitWeightEdit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fit/FitArrays.h"
#include "fit/FitDocument.h"
#include "fit/FitModel.h"
#include "fit/FitModelDesc.h"
#include "script/CmdContext.h"
#include "FitDocumentSupport.h"
#include "FitTestSupport.h"

namespace ORV_UNITY_ID {

namespace {

struct FitWeightEditTest : testing::Test {
    FitWeightEditTest()
    {
        // The y values include a zero and a negative number, the cases where the fill rules can't
        // simply take a reciprocal.
        rig.SetData({1, 2, 3, 4}, {0.0, -2.0, 3.0, 0.5});
        rig.doc.SetModel(FitTestModel(FitModelGauss));
    }
    std::vector<double> Values(FitWeightEdit& e) { return std::vector<double>(e.Values(), e.Values() + e.Count()); }
    FitDocumentRig rig;
    CmdContext context;
};

}  // namespace

TEST_F(FitWeightEditTest, StartsAtOneAndFillsByTheRules)
{
    FitWeightEdit e(rig.doc);
    EXPECT_EQ(Values(e), (std::vector<double>{1, 1, 1, 1}));
    e.Fill(1);
    // Rule 1 is 1/|y|: -2 gives 0.5 and 0.5 gives 2. For y = 0 the weight is 100 instead of a
    // division by zero.
    EXPECT_EQ(Values(e), (std::vector<double>{100.0, 0.5, 1.0 / 3.0, 2.0}));
    e.Fill(2);
    EXPECT_DOUBLE_EQ(e.Values()[1], std::exp(-2.0));
    e.Fill(0);
    EXPECT_EQ(Values(e), (std::vector<double>{1, 1, 1, 1}));
    EXPECT_TRUE(e.TakeFrom(FitArrayOf({4, 3, 2, 1})));
    // Three values for four points are refused, and the four taken before must stay.
    EXPECT_FALSE(e.TakeFrom(FitArrayOf({4, 3, 2})));
    EXPECT_EQ(Values(e), (std::vector<double>{4, 3, 2, 1}));
}

TEST_F(FitWeightEditTest, TheFormulaWorksOnFxFyAndFw)
{
    FitWeightEdit e(rig.doc);
    struct Case {
        const char* formula;
        bool ok;
        std::vector<double> values;
    };
    // The rows share one edit and depend on their order: the refused formulas expect the 2.5 left
    // by the row before them.
    const Case cases[] = {
        {"FY*FY", true, {0.0, 4.0, 9.0, 0.25}},
        {"FX + FW", true, {1.0, 3.0, 5.0, 7.0}},
        {"2.5", true, {2.5, 2.5, 2.5, 2.5}},
        {"MATRIX(1000000, 1)", false, {2.5, 2.5, 2.5, 2.5}},
        {"\"Text\"", false, {2.5, 2.5, 2.5, 2.5}},
        {"FQ * 2", false, {2.5, 2.5, 2.5, 2.5}},
    };
    // FX + FW after FY*FY: FW holds the squares.
    for (const Case& c : cases) {
        // FW is replaced here, so the sum is {1,2,3,4} + {0,1,2,3} = {1,3,5,7}.
        if (std::string(c.formula) == "FX + FW")
            e.TakeFrom(FitArrayOf({0, 1, 2, 3}));
        const char* error = e.Compute(c.formula, context);
        EXPECT_EQ(error == nullptr, c.ok) << c.formula << ": " << (error ? error : "");
        EXPECT_EQ(Values(e), c.values) << c.formula;
        // The formula text belongs to the class, not to one edit, and a refused formula is kept as
        // well.
        EXPECT_EQ(FitWeightEdit::Formula(), c.formula);
    }
    EXPECT_EQ(context.ArgCount(), 0);
}

TEST_F(FitWeightEditTest, AsksTheRightQuestionBeforeAccepting)
{
    {
        FitWeightEdit e(rig.doc);
        EXPECT_EQ(e.AcceptQuestion(), nullptr);
        e.Fill(1);
        e.Accept(3);
        EXPECT_EQ(rig.doc.Weighting().weightMode, 3);
    }
    {
        // The data changed their shape while the dialog was open.
        FitWeightEdit e(rig.doc);
        // Shrinks the data from four points to three after the edit took its four weights.
        rig.SetData({1, 2, 3}, {1, 2, 3});
        EXPECT_STREQ(e.AcceptQuestion(),
                     "Die Form der Fitdaten wurde geändert und passt nicht mehr zu den Gewichten!\n"
                     "                    Trotzdem beenden? (Die Gewichte gehen dabei verloren!)");
    }
    rig.SetData({1, 2, 3, 4}, {0.0, -2.0, 3.0, 0.5});
    rig.doc.SetWeights(FitArrayOf({1, 2, 3, 4}));
    {
        // The window's weights were replaced meanwhile.
        FitWeightEdit e(rig.doc);
        rig.doc.SetWeights(FitArrayOf({5, 6, 7}));
        // Four weights again match the data in number, so the question is about the replacement
        // and not about the shape.
        rig.doc.SetWeights(FitArrayOf({5, 6, 7, 8}));
        EXPECT_STREQ(e.AcceptQuestion(),
                     "Die Fitdaten oder -einstellungen wurden geändert: Die (neuen) Gewichte trotzdem übernehmen?)");
    }
    {
        // Another section of the same shape.
        rig.SetData({1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6});
        rig.doc.Data().dataX.SetDimRangeArgs(0, 4, 1, 0);
        rig.doc.Data().dataY.SetDimRangeArgs(0, 4, 1, 0);
        rig.doc.SetWeights(FitArrayOf({1, 2, 3, 4}));
        FitWeightEdit e(rig.doc);
        EXPECT_EQ(e.AcceptQuestion(), nullptr);
        // Only the start moves, from 0 to 2; the length stays 4, so the weights would still fit in
        // number.
        rig.doc.Data().dataY.SetDimRangeArgs(2, 4, 1, 0);
        EXPECT_STREQ(e.AcceptQuestion(), "Der Ausschnitt der Fitdaten wurde geändert!\nSollen die Gewichte auf den "
                                         "neuen Ausschnitt übertragen werden?)");
    }
    // The other choices set the weight mode.
    FitWeightEdit e(rig.doc);
    e.Accept(2);
    EXPECT_EQ(rig.doc.Weighting().weightMode, 2);
}

}  // namespace ORV_UNITY_ID
