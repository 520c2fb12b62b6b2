/*
 * Runs ChooseFitModel and EditFitFunction on a test document, with a scripted port standing in for
 * the model list, the order prompt, the function editor and the fit dialog. A test sets the port's
 * answers first, makes the call, then checks both the document's model and description and what
 * the port logged. The port keeps its answers and logs between calls, so a test with several steps
 * has to set again whatever should differ.
 */
#include "fit/FitModelChoice.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "fit/FitDocument.h"
#include "fit/FitModel.h"
#include "fit/FitModelDesc.h"
#include "FitDocumentSupport.h"
#include "FitTestSupport.h"

namespace ORV_UNITY_ID {

namespace {

// Walks the null-terminated table, because the port answers with a list position and not an id. An
// id that is not in the table gives -1, which is also the port's answer for a cancelled list.
int TablePosition(int id)
{
    for (int i = 0; FitModelTable[i]; ++i)
        if (FitModelTable[i]->id == id)
            return i;
    return -1;
}

class ScriptedChoice : public FitModelChoicePort {
public:
    int ChooseFromList(int currentId) override
    {
        listedWith.push_back(currentId);
        return position;
    }
    bool AskCount(const char* caption, const char* prompt, int32_t& value, int32_t min, int32_t max) override
    {
        // The value is logged before it is overwritten, so the entry shows the default that the
        // caller offered.
        counts.push_back(std::string(caption) + "|" + prompt + "|" + std::to_string(value) + "|" +
                         std::to_string(min) + ".." + std::to_string(max));
        // A negative count plays the cancelled prompt and leaves the caller's value untouched.
        if (count < 0)
            return false;
        value = count;
        return true;
    }
    bool EditFunction(UserFitFunction& function) override
    {
        ++edits;
        // Empty text plays a cancelled editor. Otherwise the edit succeeds only if the text
        // compiles.
        if (editText.empty())
            return false;
        return function.Compile(editText.c_str(), false);
    }
    void ShowErrorCaption(const char* text, const char* caption) override
    {
        errors.push_back(std::string(caption) + "|" + text);
    }
    void SwitchMenu() override { ++menus; }
    bool FitDialogOpen() const override { return dialogOpen; }
    void ShowFitDialog() override { ++dialogsShown; }

    int position = -1;
    int32_t count = 1;
    std::string editText;
    bool dialogOpen = false;
    std::vector<int> listedWith;
    std::vector<std::string> counts, errors;
    int edits = 0, menus = 0, dialogsShown = 0;
};

// The reference doc is bound to a member of rig, so rig has to be declared before it.
struct FitModelChoiceTest : testing::Test {
    FitDocumentRig rig;
    ScriptedChoice port;
    FitDocument& doc = rig.doc;
};

}  // namespace

TEST_F(FitModelChoiceTest, ThePolynomialAsksItsOrderAndStartsAtOneTenthSteps)
{
    port.position = TablePosition(FitModelPolynomial);
    port.count = 2;
    ASSERT_TRUE(ChooseFitModel(doc, port, false));
    // The document has no model yet, so the list opens with id 0.
    EXPECT_EQ(port.listedWith, std::vector<int>{0});
    ASSERT_EQ(port.counts.size(), 1u);
    EXPECT_EQ(port.counts[0], "Polynom n-ter Ordnung in X|Ordnung des Polynoms|1|0..29");
    ASSERT_NE(doc.Model(), nullptr);
    ASSERT_EQ(doc.Model()->Count(), 3);
    // Order 2 gives three coefficients, and coefficient k starts at 10^-k: 1, 0.1, 0.01.
    EXPECT_EQ(doc.Model()->Values()[0], 1.0);
    EXPECT_EQ(doc.Model()->Values()[1], 0.1);
    EXPECT_EQ(doc.Model()->Values()[2], 0.01);
    EXPECT_EQ(port.menus, 1);
    EXPECT_EQ(port.edits, 0);
    EXPECT_EQ(doc.Files().description, "Polynom n-ter Ordnung in X");
}

TEST_F(FitModelChoiceTest, CancellingTheListOrTheCountKeepsTheOldModel)
{
    port.position = TablePosition(FitModelGauss);
    ASSERT_TRUE(ChooseFitModel(doc, port, false));
    FitModel* old = doc.Model();
    // Step 0 cancels the list itself; step 1 picks the polynomial and then cancels its order
    // prompt.
    for (int step = 0; step < 2; ++step) {
        port.position = step == 0 ? -1 : TablePosition(FitModelPolynomial);
        port.count = -1;
        EXPECT_FALSE(ChooseFitModel(doc, port, false));
        // Comparing the pointer shows that the old model object itself stays, not an equal
        // replacement.
        EXPECT_EQ(doc.Model(), old);
        EXPECT_EQ(doc.Model()->Id(), FitModelGauss);
    }
    EXPECT_EQ(port.listedWith.back(), FitModelGauss);
}

// A description the user typed stays and names the new model; the old
// model's own name is replaced by the new one's.
TEST_F(FitModelChoiceTest, ATypedDescriptionSurvivesAModelChange)
{
    port.position = TablePosition(FitModelGauss);
    ASSERT_TRUE(ChooseFitModel(doc, port, false));
    const std::string gaussName = FindFitModel(FitModelGauss)->name;
    EXPECT_EQ(doc.Files().description, gaussName);

    port.position = TablePosition(FitModelBoltzmann);
    ASSERT_TRUE(ChooseFitModel(doc, port, false));
    EXPECT_EQ(doc.Files().description, FindFitModel(FitModelBoltzmann)->name);

    doc.SetDescription("Stern 12");
    port.position = TablePosition(FitModelSine);
    ASSERT_TRUE(ChooseFitModel(doc, port, false));
    EXPECT_EQ(doc.Files().description, "Stern 12");
    // The model takes the kept description as its name instead of the table's name for the sine.
    EXPECT_EQ(doc.Model()->Name(), "Stern 12");
}

TEST_F(FitModelChoiceTest, TheUserDefinedFunctionOpensTheEditorAtOnce)
{
    port.position = TablePosition(FitModelUser);
    port.editText = "Var a=1, b=0; y = a*x + b";
    ASSERT_TRUE(ChooseFitModel(doc, port, false));
    EXPECT_EQ(port.edits, 1);
    EXPECT_EQ(doc.Model()->Count(), 2);
    EXPECT_EQ(port.dialogsShown, 1);

    // A built-in model compiled in the editor becomes the user-defined one.
    port.position = TablePosition(FitModelGauss);
    port.editText = "Var slope7=2; y = slope7*x";
    // With true as the last argument the editor opens for the Gauss model too, and the compiled
    // text replaces its three parameters by the single slope7.
    ASSERT_TRUE(ChooseFitModel(doc, port, true));
    EXPECT_EQ(doc.Model()->Id(), FitModelUser);
    EXPECT_EQ(doc.Model()->Count(), 1);

    // Editing without a model chooses one first.
    doc.CloseModel();
    port.position = TablePosition(FitModelBoltzmann);
    port.editText.clear();
    // The empty text cancels the edit, so the Boltzmann model picked on the way stays built-in.
    EditFitFunction(doc, port);
    EXPECT_EQ(doc.Model()->Id(), FitModelBoltzmann);
}

TEST_F(FitModelChoiceTest, AModifiedModelIsOfferedForSavingFirst)
{
    port.position = TablePosition(FitModelGauss);
    ASSERT_TRUE(ChooseFitModel(doc, port, false));
    doc.SetModified(true);
    rig.questions.yesNoCancel = FitQuestions::Answer::Cancel;
    // The list would deliver a valid model, so only the cancelled question can stop the change.
    port.position = TablePosition(FitModelBoltzmann);
    EXPECT_FALSE(ChooseFitModel(doc, port, false));
    ASSERT_FALSE(rig.questions.asked.empty());
    EXPECT_EQ(rig.questions.asked.back(), "Neues Fit-Modell wählen: aktuelles Modell speichern?");
    EXPECT_EQ(doc.Model()->Id(), FitModelGauss);
}

}  // namespace ORV_UNITY_ID
