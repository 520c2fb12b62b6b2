/*
 * Answers the two questions of a spreadsheet import as a user would and checks what reaches the
 * caller. Each question is modal, so the driver gets its handler before the call and runs it while
 * the call waits. The answer comes back as the return value, the option box or the number through
 * a reference argument.
 */
#include "ui/SheetQuestionDialogs.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include <cmath>

#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "ui/FormulaScope.h"
#include "ui/InputDescr.h"

namespace ORV_UNITY_ID {

namespace {

// The scope refers to the prompts and so must be declared after them. TearDown runs after each
// test while the members still exist and fails the test if the driver had to give up waiting.
class SheetQuestionDialogsTest : public ::testing::Test {
protected:
    FormulaScope formulas;
    ScriptedPrompts prompts;
    PromptsScope promptsScope{prompts};
    ModalDriver driver;
    SheetQuestionDialogs questions{nullptr};
    void TearDown() override { EXPECT_FALSE(driver.TimedOut()); }
};

}  // namespace

TEST_F(SheetQuestionDialogsTest, TheDateQuestionGivesTheAnswerAndTheBox)
{
    struct Case {
        bool boxBefore;
        bool clickBox;   // flip the box before answering
        int button;      // 0: closed without an answer
        // The buttons 1286, 1287 and 1288 give 1, 2 and 3; closing the window gives 0.
        int answer;
        bool boxAfter;
    } cases[] = {{true, false, 1287, 2, true}, {true, true, 1287, 2, false}, {false, false, 1288, 3, false},
                 {false, true, 1286, 1, true}, {true, false, 0, 0, true}};
    for (const auto& c : cases) {
        // Capturing the case by reference is fine here, because the handler runs inside
        // AskDateBase in the same pass of the loop.
        driver.Then([&](QWidget* w) {
            EXPECT_EQ(w->windowTitle().toStdString(), "Datumswerte importieren:");
            auto* box = FindCtrlAs<QCheckBox>(w, IDC_INPUT_OPTION);
            EXPECT_EQ(box->isChecked(), c.boxBefore);
            EXPECT_EQ(box->text().toStdString(), "&Für alle Datumswerte in diesem Importvorgang so verfahren");
            EXPECT_EQ(FindCtrl(w, 1287)->property("text").toString().toStdString(), "Basisjahr 190&4");
            if (c.clickBox)
                box->setChecked(!box->isChecked());
            if (c.button)
                ModalDriver::ClickCtrl(w, c.button);
            else
                w->close();  // no answer
        });
        bool box = c.boxBefore;
        EXPECT_EQ(questions.AskDateBase(box), c.answer);
        EXPECT_EQ(box, c.boxAfter);
    }
}

TEST_F(SheetQuestionDialogsTest, TheReplacementIsTakenOnlyWhenConfirmed)
{
    for (bool confirm : {true, false}) {
        driver.Then([&](QWidget* w) {
            EXPECT_EQ(w->windowTitle().toStdString(), "Fehler bei der Datenübernahme aus Excel");
            auto* edit = FindCtrlAs<QLineEdit>(w, 1276);
            edit->setText("-7,5");
            // setText clears the modified flag of a line edit, so it is set by hand to make the
            // text count as typed.
            edit->setModified(true);
            ModalDriver::ClickCtrl(w, confirm ? IDOK : IDCANCEL);
        });
        // NaN differs from whatever number could be entered, so it shows whether a cancelled
        // question left the value alone. It is unequal even to itself, hence isnan below.
        double value = std::nan("");
        EXPECT_EQ(questions.AskReplacement(value), confirm);
        if (confirm) {
            // The decimal comma is read as such, and -7.5 has an exact binary form, so comparing
            // for equality works.
            EXPECT_EQ(value, -7.5);
        } else {
            EXPECT_TRUE(std::isnan(value));
        }
    }
}

}  // namespace ORV_UNITY_ID
