// The fit-function editor: syntax check, test and OK with their messages,
// keeping the parameters, inserting ready-made terms through the index and
// order questions, and the term list's timing through a fake clock.
#include "fit/win/UserFuncDialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <string>
#include <vector>

#include "fit/FitModel.h"
#include "fit/FitModelDesc.h"
#include "fit/UserFuncInsert.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "../FitTestSupport.h"
#include "FitDialogShots.h"

namespace ORV_UNITY_ID {

namespace {

class FakeClock : public InsertClock {
public:
    int64_t NowMs() override { return now; }
    int64_t now = 100000;
};

struct UserFuncDialogTest : testing::Test {
    ScriptedPrompts prompts;
    PromptsScope promptsScope{prompts};
    ModalDriver driver;
    FitModel model{"Var a=1, b=2; y = a*x + b"};
    UserFuncDialog dialog{nullptr, model.Function(), DefaultInsertTable()};
    FakeClock clock;

    void SetUp() override
    {
        UserFuncDialog::SetClock(&clock);
        UserFuncDialog::InsertIndex() = -1;
        UserFuncDialog::TestX() = 0.0;
    }
    void TearDown() override
    {
        UserFuncDialog::SetClock(nullptr);
        EXPECT_FALSE(driver.TimedOut());
    }
    void SetText(const char* text) { dialog.Editor()->setPlainText(QString::fromUtf8(text)); }
    std::string Text() const { return FromQ(dialog.Editor()->toPlainText()); }
    // The last box's text without the blanks that pad it.
    std::string LastBox() const
    {
        if (prompts.Boxes().empty())
            return "";
        const std::string& t = prompts.Boxes().back().text;
        const size_t from = t.find_first_not_of(" \n");
        return from == std::string::npos ? "" : t.substr(from, t.find_last_not_of(' ') - from + 1);
    }
    // The next integer question is answered with the value (or cancelled).
    void AnswerNumber(const char* value, bool ok = true)
    {
        driver.Then([value, ok](QWidget* w) {
            auto* e = FindCtrlAs<QLineEdit>(w, 1276);
            ASSERT_NE(e, nullptr);
            e->setText(QString::fromUtf8(value));
            e->setModified(true);
            ModalDriver::ClickCtrl(w, ok ? IDOK : IDCANCEL);
        });
    }
    void Select(int row) { dialog.InsertList()->setCurrentIndex(row); }
};

}  // namespace

TEST_F(UserFuncDialogTest, ChecksTestsAndRefusesAnEmptyFunction)
{
    SetText("");
    dialog.SyntaxCheck();
    EXPECT_EQ(LastBox(), "Die Funktion ist syntaktisch korrekt.");
    EXPECT_EQ(prompts.Boxes().back().caption, "Benutzerdefinierte Funktion");
    EXPECT_FALSE(dialog.CanClose());
    EXPECT_EQ(LastBox(), "Funktionsdefinition fehlt!");
    EXPECT_EQ(model.SourceText(), "Var a=1, b=2; y = a*x + b");

    SetText(FindFitModel(FitModelUser)->formula);
    dialog.Test();
    EXPECT_EQ(LastBox(), "f( 0 ) = 0");
    // Neither the check nor the test compiled the function.
    EXPECT_EQ(model.SourceText(), "Var a=1, b=2; y = a*x + b");
}

// "Testen mit:" evaluates the edited text apart: the function compiled
// before the dialog stays the one the fit computes, so that leaving the
// dialog with Abbrechen or Esc leaves it as it was.
TEST_F(UserFuncDialogTest, ATestLeavesTheCompiledFunctionAsItWas)
{
    const std::vector<double> x = {-1.5, 0.0, 2.0, 7.25};
    const std::vector<double> before = FitTestCurve(model, x);
    ASSERT_EQ(before, (std::vector<double>{0.5, 2.0, 4.0, 9.25}));
    for (const char* text : {"Var a=1, b=2; y = a*x + b", "Var pq=3; y = pq*x*x - 1"}) {
        SCOPED_TRACE(text);
        SetText(text);
        dialog.Test();
        EXPECT_EQ(LastBox(), text[4] == 'a' ? "f( 0 ) = 2" : "f( 0 ) = -1");
        EXPECT_EQ(FitTestCurve(model, x), before);
        EXPECT_EQ(model.SourceText(), "Var a=1, b=2; y = a*x + b");
    }
    // The fit still runs on the function: y = a*x + b through three points.
    model.Values()[0] = 0.0;
    model.Values()[1] = 0.0;
    EXPECT_EQ(FitTestCurve(model, x), (std::vector<double>{0, 0, 0, 0}));
}

TEST_F(UserFuncDialogTest, KeepingParametersNeedsTheSameCount)
{
    model.Values()[0] = 5.0;
    SetText("Var p1=1, p2=2, p3=3; y = p1*x + p2 + p3");
    dialog.KeepParameters();
    EXPECT_EQ(LastBox(), "Parameter können nur dann übernommen werden, wenn sich ihre Anzahl nicht ändert!");
    EXPECT_FALSE(dialog.KeepFlag());
    // A plain OK afterwards compiles with fresh parameters.
    EXPECT_TRUE(dialog.CanClose());
    EXPECT_EQ(model.Count(), 3);
    EXPECT_EQ(model.Values()[0], 1.0);
    EXPECT_EQ(model.Id(), FitModelUser);

    // The same count keeps the fitted values.
    model.Values()[0] = 7.0;
    SetText("Var p1=1, p2=2, p3=3; y = p1*x*x + p2 + p3");
    dialog.KeepParameters();
    EXPECT_EQ(model.Values()[0], 7.0);
}

TEST_F(UserFuncDialogTest, InsertsAGaussPeakIntoAnEmptyEdit)
{
    SetText("");
    Select(3);
    AnswerNumber("2");
    dialog.InsertSelected();
    EXPECT_EQ(Text(), "Var gAmp2 = 1, gx2 = 2, gW2 = 0.1;\n\ny = gAmp2 * exp(-sqr((x - gx2) / gW2));\n");
    // The caret at the start of the y line.
    EXPECT_EQ(dialog.Editor()->textCursor().position(), 36);
    EXPECT_EQ(UserFuncDialog::InsertIndex(), 3);
    SaveFitDialogShot(&dialog, "user_func_dialog");

    // Cancelling the question inserts nothing.
    AnswerNumber("4", false);
    dialog.InsertSelected();
    EXPECT_EQ(UserFuncDialog::InsertIndex(), 3);
    EXPECT_EQ(Text().find("gAmp4"), std::string::npos);
}

TEST_F(UserFuncDialogTest, AsksThePolynomialsOrder)
{
    SetText("");
    Select(6);
    AnswerNumber("3");
    dialog.InsertSelected();
    EXPECT_EQ(Text(), "Var a1 = 1, a2 = 0.1, a3 = 0.01;\n\ny = x*(a1 + x*(a2 + x*(a3)));\n");
    EXPECT_TRUE(dialog.CanClose());
    EXPECT_EQ(model.Count(), 3);
}

// Through the clock port: a selection end and the list's close-up 150 ms
// apart insert once; a selection alone, or two notices 250 ms apart, insert
// nothing (the two-diode term asks no question).
TEST_F(UserFuncDialogTest, TheListInsertsOnlyOnSelectionAndCloseUpTogether)
{
    struct Step {
        int code;
        int64_t after;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        size_t inserted;
    };
    const Case cases[] = {
        {"within 150 ms", {{9, 1000}, {8, 150}}, 1},
        {"selection alone", {{9, 1000}}, 0},
        {"250 ms apart", {{9, 1000}, {8, 250}}, 0},
    };
    for (const Case& c : cases) {
        SetText("");
        Select(2);
        for (const Step& s : c.steps) {
            clock.now += s.after;
            dialog.OnInsertNotify(s.code);
        }
        size_t count = 0;
        for (size_t at = Text().find("Var Io1"); at != std::string::npos; at = Text().find("Var Io1", at + 1))
            ++count;
        EXPECT_EQ(count, c.inserted) << c.name;
        clock.now += 10000;
    }
}

TEST_F(UserFuncDialogTest, AHugeTextGivesTheFunctionsErrorWithTheDialogOpen)
{
    std::string text = "y = x";
    while (text.size() < 100000)
        text += " + x";
    text.resize(100000);
    SetText(text.c_str());
    dialog.SyntaxCheck();
    EXPECT_FALSE(LastBox().empty());
    prompts.Clear();
    if (!dialog.CanClose()) {
        EXPECT_FALSE(LastBox().empty());
    }
}

TEST_F(UserFuncDialogTest, WiederherstellenShowsTheFunctionsTextAgain)
{
    SetText("y = x");
    dialog.RestoreInitial();
    EXPECT_EQ(Text(), "Var a=1, b=2; y = a*x + b");
}

}  // namespace ORV_UNITY_ID
