// The weight dialog: its start from the window's mode, the rules, the
// formula over FX, FY and FW, and its acceptance questions.
#include "fit/win/FitWeightDialog.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <string>
#include <vector>

#include "fit/FitDocument.h"
#include "fit/FitModel.h"
#include "fit/FitModelDesc.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "support/ScriptedPrompts.h"
#include "../FitDocumentSupport.h"
#include "../FitTestSupport.h"
#include "FitDialogShots.h"

namespace ORV_UNITY_ID {

namespace {

// The Y values include a negative one and a fraction, so a rule or formula that mishandles sign or
// size shows in the weights. The prompts are declared before the scope that refers to them, as
// members are built in that order and destroyed in reverse.
struct FitWeightDialogTest : testing::Test {
    FitWeightDialogTest()
    {
        rig.SetData({1, 2, 3, 4}, {1.0, -2.0, 3.0, 0.5});
        rig.doc.SetModel(FitTestModel(FitModelGauss));
    }
    // Reads the weights the document holds. The dialog's own Weights() is the grid being edited,
    // which reaches the document through Accept.
    std::vector<double> Weights() { return FitTestValues(rig.doc.Weighting().weights); }
    ScriptedPrompts prompts;
    PromptsScope promptsScope{prompts};
    FitDocumentRig rig;
};

}  // namespace

TEST_F(FitWeightDialogTest, TheFormulaSquaresEachYAndBecomesTheIndividualWeights)
{
    FitWeightDialog d(nullptr, rig.doc);
    // Choice 0 locks the grid and offers filling by rule; choice 3, the individual weights, turns
    // both around.
    EXPECT_EQ(d.Choice(), 0);
    EXPECT_FALSE(d.Item(FitWeightDialog::kGrid)->isEnabled());
    EXPECT_TRUE(d.Item(FitWeightDialog::kFill)->isEnabled());
    d.SetChoice(3);
    EXPECT_TRUE(d.Item(FitWeightDialog::kGrid)->isEnabled());
    EXPECT_FALSE(d.Item(FitWeightDialog::kFill)->isEnabled());
    static_cast<QLineEdit*>(d.Item(FitWeightDialog::kFormula))->setText("FY*FY");
    // Computing writes the results into the grid, so it has to come before Accept. For y = -2 the
    // formula gives 4, for 0.5 it gives 0.25.
    d.HandleCommand(FitWeightDialog::kCompute, 0, nullptr);
    SaveFitDialogShot(&d, "fit_weight_dialog");
    EXPECT_TRUE(d.Accept());
    EXPECT_EQ(rig.doc.Weighting().weightMode, 3);
    EXPECT_EQ(Weights(), (std::vector<double>{1.0, 4.0, 9.0, 0.25}));
    EXPECT_EQ(FitWeightEdit::Formula(), "FY*FY");
}

TEST_F(FitWeightDialogTest, AFormulaErrorShowsWithTheDialogOpen)
{
    FitWeightDialog d(nullptr, rig.doc);
    d.SetChoice(3);
    for (const char* formula : {"MATRIX(1000000, 1)", "\"Text\""}) {
        // Emptied for each formula, so that exactly one box is counted per error.
        prompts.Clear();
        static_cast<QLineEdit*>(d.Item(FitWeightDialog::kFormula))->setText(formula);
        d.HandleCommand(FitWeightDialog::kCompute, 0, nullptr);
        ASSERT_EQ(prompts.Boxes().size(), 1u) << formula;
    }
    // The weight is still 1, so neither failed formula has written into the grid.
    EXPECT_EQ(d.Weights().Values()[1], 1.0);
}

TEST_F(FitWeightDialogTest, TheRulesFillTheGridAndSetTheMode)
{
    FitWeightDialog d(nullptr, rig.doc);
    d.SetChoice(1);
    d.HandleCommand(FitWeightDialog::kFill, 0, nullptr);
    // Element 1 has y = -2 and gets 0.5, the value of 1/|y|: the sign does not carry over into the
    // weight.
    EXPECT_EQ(d.Weights().Values()[1], 0.5);
    EXPECT_TRUE(d.Accept());
    EXPECT_EQ(rig.doc.Weighting().weightMode, 1);
    // A second dialog on the same document must start from the mode the first one stored.
    FitWeightDialog again(nullptr, rig.doc);
    EXPECT_EQ(again.Choice(), 1);
}

// The shape changed while the dialog was open: the question, and Cancel
// keeps the dialog.
TEST_F(FitWeightDialogTest, ChangedDataAskBeforeTheWeightsAreTaken)
{
    FitWeightDialog d(nullptr, rig.doc);
    d.SetChoice(3);
    // The document shrinks to three points while the dialog was built for four.
    rig.SetData({1, 2, 3}, {1, 2, 3});
    prompts.QueueAnswer(IDCANCEL);
    EXPECT_FALSE(d.Accept());
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].caption, "Fitgewichte übernehmen:");
    EXPECT_NE(prompts.Boxes()[0].text.find("Trotzdem beenden?"), std::string::npos);
    EXPECT_NE(rig.doc.Weighting().weightMode, 3);
    prompts.QueueAnswer(IDOK);
    EXPECT_TRUE(d.Accept());
    EXPECT_EQ(rig.doc.Weighting().weightMode, 3);
}

}  // namespace ORV_UNITY_ID
