// A program's INPUT dialogs in the command-line window: numbered rows for
// numbers (a label's single leading dot dropped), the text dialog, and a
// cancel that stops the program.
#include "script/win/CmdInputDialogs.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <string>

#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "script/CmdSymbolTable.h"
#include "script/win/CmdEdit.h"
#include "script/win/CmdFrame.h"
#include "script/win/WinArtefacts.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "ui/FormulaScope.h"

namespace ORV_UNITY_ID {

namespace {

// Runs small programs whose INPUT opens modal dialogs and checks what PRINT makes of the entries.
// Because Run does not return while a dialog is open, each test first queues its dialog actions
// with the driver, which takes them in order. The destructor checks that the driver did not time
// out, then removes the frame before the area that holds it.
class CmdInputs : public testing::Test {
protected:
    CmdInputs() : scope(prompts)
    {
        area.resize(700, 500);
        area.show();
        frame = CmdFrame::Create(&area, CmdFrame::kTitle);
    }
    ~CmdInputs() override
    {
        EXPECT_FALSE(driver.TimedOut());
        delete frame;
        CmdClearAll();
    }
    std::string Text() const { return frame->Edit()->toPlainText().toStdString(); }
    static void Type(QWidget* dialog, int id, const char* text)
    {
        auto* e = FindCtrlAs<QLineEdit>(dialog, id);
        ASSERT_NE(e, nullptr) << id;
        e->setText(QString::fromUtf8(text));
        // Qt's setText clears the modified flag, so it is set by hand to make the entry look
        // typed.
        e->setModified(true);
    }

    FormulaScope formulas;
    ScriptedPrompts prompts;
    PromptsScope scope;
    ModalDriver driver;
    QMdiArea area;
    CmdFrame* frame;
};

}  // namespace

TEST_F(CmdInputs, NumbersAndATextAreAskedInTheirDialogs)
{
    driver.Then([](QWidget* w) {
        EXPECT_EQ(w->windowTitle().toStdString(), "Werte");
        EXPECT_EQ(FindCtrlAs<QLabel>(w, 1211)->text().toStdString(), "Breite:");
        EXPECT_EQ(FindCtrlAs<QLabel>(w, 1212)->text().toStdString(), "Höhe:");
        // With two variables there is no third row.
        EXPECT_EQ(FindCtrl(w, 1223), nullptr);
        Type(w, 1221, "12.5");
        // The field takes a formula: 3*4 is 12, and with 12.5 from the first row the program
        // prints 24.5.
        Type(w, 1222, "3*4");
        SaveWindowArtefact(*w, "cmd_input_numbers");
        ModalDriver::ClickCtrl(w, IDOK);
    });
    driver.Then([](QWidget* w) {
        const QList<QLineEdit*> edits = w->findChildren<QLineEdit*>();
        ASSERT_FALSE(edits.isEmpty());
        edits.front()->setText(QStringLiteral("Orion"));
        SaveWindowArtefact(*w, "cmd_input_text");
        ModalDriver::ClickCtrl(w, IDOK);
    });
    // QT already holds a text and gets the text dialog, while QW and QH have no value yet and get
    // number rows.
    frame->Run("@VAR QW; VAR QH; VAR QT; QT = \"\"\n"
               "@INPUT(QW, \"Breite:\", QH, \".Höhe:\", \"Zwei Maße\", 0, \"Werte\")\n"
               "@INPUT(QT, \"Name:\")\n"
               "@PRINT(QW + QH); PRINT(QT)\n",
               false, false);
    EXPECT_EQ(driver.Acted(), 2);
    EXPECT_NE(Text().find("24.5"), std::string::npos) << Text();
    EXPECT_NE(Text().find("Orion"), std::string::npos) << Text();
}

TEST_F(CmdInputs, CancelStopsTheProgram)
{
    driver.Then([](QWidget* w) { ModalDriver::ClickCtrl(w, IDCANCEL); });
    const int32_t code = frame->Run("@VAR QC\n@INPUT(QC, \"Wert:\")\n@PRINT(\"danach\")\n", false, false);
    // Cancelling gives the ordinary end code, so the missing "danach" is the proof that the
    // program stopped.
    EXPECT_EQ(code, kCmdRunEnded);
    EXPECT_EQ(Text().find("danach"), std::string::npos) << Text();
}

}  // namespace ORV_UNITY_ID
