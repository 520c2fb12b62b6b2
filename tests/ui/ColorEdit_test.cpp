// The colour-number edits in a dialog: the range 0 .. 16 on Commit, the text
// drawn in its palette colour, the check box carried as the sign, the colour
// button with and without a palette, stepping, the single validation while a
// box holds the focus, and a picture of both edits.
#include "ui/ColorEdit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFocusEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <utility>
#include <vector>

#include "data/ColorPalette.h"
#include "support/ScriptedPrompts.h"
#include "platform/Controls.h"
#include "ui/DialogMessages.h"
#include "ui/FileComboBox.h"
#include "ui/HDialog.h"
#include "ui/NumberText.h"
#include "ui/RecordingDialog.h"

namespace ORV_UNITY_ID {

namespace {

QColor ColorOf(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

struct ColorEdits : testing::Test {
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    ColorPalette palette;
    RecordingDialog dlg;

    void Type(ColorEdit* e, const char* text)
    {
        e->setText(text);
        e->setModified(true);
    }
    QColor TextColor(const ColorEdit* e) const { return e->palette().color(QPalette::Active, QPalette::Text); }
};

}  // namespace

TEST_F(ColorEdits, CommitKeepsTheRangeAndReportsChanges)
{
    auto* e = new ColorEdit(&dlg, 300, &palette, 0);
    dlg.show();
    e->Display(2);
    Type(e, "17");
    EXPECT_EQ(e->Commit(), 0);
    EXPECT_EQ(e->GetValue(), 2);  // the refused number is not kept
    EXPECT_TRUE(dlg.Previews().empty());
    Type(e, "3");
    EXPECT_EQ(e->Commit(), 2);
    EXPECT_EQ(e->GetValue(), 3);
    EXPECT_EQ(dlg.Previews(), std::vector<int>{300});
    EXPECT_EQ(e->Commit(), 1);
    EXPECT_EQ(dlg.Previews().size(), 1u);
}

TEST_F(ColorEdits, TheTextTakesThePaletteColourOfItsNumber)
{
    auto* e = new ColorEdit(&dlg, 300, &palette, 0);
    auto* bare = new ColorEdit(&dlg, 310, nullptr, 0);
    dlg.show();
    const QColor normal = QPalette().color(QPalette::Text);
    e->Display(0);
    EXPECT_EQ(TextColor(e), normal);
    e->Display(3);
    EXPECT_EQ(TextColor(e), ColorOf(palette.GetColor(2)));
    bare->Display(3);
    EXPECT_EQ(TextColor(bare), normal);
    // A palette set later colours the text.
    bare->SetPalette(&palette);
    EXPECT_EQ(TextColor(bare), ColorOf(palette.GetColor(2)));
    EXPECT_TRUE(bare->ColorButton()->isEnabled());
}

TEST_F(ColorEdits, TheCheckBoxTravelsAsTheSign)
{
    auto* e = new ColChkEdit(&dlg, 300, &palette, 0);
    dlg.show();
    ASSERT_NE(e->CheckBox(), nullptr);
    EXPECT_EQ(e->EnableMode(), -1);
    e->Display(-5);
    EXPECT_TRUE(e->CheckBox()->isChecked());
    EXPECT_EQ(e->text(), "5");
    EXPECT_FALSE(e->isEnabled());
    EXPECT_FALSE(e->ColorButton()->isEnabled());
    // A checked value draws in the normal colour.
    EXPECT_EQ(TextColor(e), QPalette().color(QPalette::Text));

    e->CheckBox()->click();
    EXPECT_TRUE(e->isEnabled());
    EXPECT_TRUE(e->ColorButton()->isEnabled());
    EXPECT_EQ(e->Commit(), 2);
    EXPECT_EQ(e->GetValue(), 5);
    EXPECT_EQ(e->Parse(), 5);

    // Disabled from outside, the box goes off too; enabled again, the edit
    // stays off while the box is checked.
    e->Display(-2);
    e->EnableWindow(false);
    EXPECT_FALSE(e->CheckBox()->isEnabled());
    e->EnableWindow(true);
    EXPECT_TRUE(e->CheckBox()->isEnabled());
    EXPECT_FALSE(e->isEnabled());
}

TEST_F(ColorEdits, WithoutAPaletteTheButtonDoesNothing)
{
    auto* e = new ColorEdit(&dlg, 300, nullptr, 0);
    dlg.show();
    EXPECT_FALSE(e->ColorButton()->isEnabled());
    EXPECT_EQ(CtrlId(e->ColorButton()), 301);
    e->HandleCommand(CM_ASSOCIATED, 0, nullptr);
    EXPECT_TRUE(prompts.Questions().empty());
    // Disabling and enabling the edit leaves the button off.
    e->EnableWindow(false);
    e->EnableWindow(true);
    EXPECT_FALSE(e->ColorButton()->isEnabled());
    EXPECT_TRUE(e->isEnabled());
}

TEST_F(ColorEdits, ThePaletteEntryChosenInTheDialogIsTheNumber)
{
    auto* e = new ColChkEdit(&dlg, 300, &palette, 4242);
    dlg.show();
    e->Display(1);
    prompts.QueueColor(palette.GetColor(6));
    e->ColorButton()->click();
    QApplication::processEvents();
    EXPECT_EQ(e->GetValue(), 7);
    EXPECT_EQ(e->text(), "7");
    EXPECT_EQ(dlg.Previews(), std::vector<int>{300});
    ASSERT_EQ(prompts.ColorQuestions().size(), 1u);
    EXPECT_EQ(prompts.ColorQuestions()[0].helpTopic, 4242);
    // Cancelled, or a colour none of the 16: nothing changes.
    e->HandleCommand(CM_ASSOCIATED, 0, nullptr);
    prompts.QueueColor(0x00010203);
    e->HandleCommand(CM_ASSOCIATED, 0, nullptr);
    EXPECT_EQ(e->GetValue(), 7);
    EXPECT_EQ(dlg.Previews().size(), 1u);
}

TEST_F(ColorEdits, ScrollingStepsAndMakesTheValuePositive)
{
    auto* e = new ColChkEdit(&dlg, 300, &palette, 0);
    dlg.show();
    e->Display(-5);
    e->Scroll(SB_LINEUP);
    EXPECT_EQ(e->GetValue(), 6);
    EXPECT_FALSE(e->CheckBox()->isChecked());
    EXPECT_EQ(dlg.Previews(), std::vector<int>{300});
    e->Display(16);
    e->Scroll(SB_LINEUP);
    EXPECT_EQ(e->GetValue(), 16);
}

namespace {

// A formula evaluator that takes the focus from the edit while it runs, as a
// box shown from inside the validation would, and counts how deep it runs.
ColorEdit* g_edit = nullptr;
int g_depth = 0;
int g_deepest = 0;

const char* BoxingEvaluator(const char* text, double& result)
{
    ++g_depth;
    g_deepest = std::max(g_deepest, g_depth);
    if (g_edit) {
        QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QCoreApplication::sendEvent(g_edit, &out);
    }
    result = 4;
    --g_depth;
    return nullptr;
}

}  // namespace

TEST_F(ColorEdits, AFocusChangeDuringABoxValidatesOnce)
{
    auto* e = new ColorEdit(&dlg, 300, &palette, 0);
    dlg.show();
    e->Display(1);
    const FormulaEvaluator previous = SetFormulaEvaluator(BoxingEvaluator);
    g_edit = e;
    g_deepest = 0;
    Type(e, "2*2");
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(e, &out);
    g_edit = nullptr;
    SetFormulaEvaluator(previous);
    EXPECT_EQ(g_deepest, 1);
    EXPECT_EQ(e->GetValue(), 4);
    EXPECT_EQ(dlg.Previews(), std::vector<int>{300});
}

TEST_F(ColorEdits, PictureOfBothEdits)
{
    auto* grid = new QGridLayout(&dlg);
    auto* plain = new ColorEdit(&dlg, 300, &palette, 0);
    auto* checked = new ColChkEdit(&dlg, 310, &palette, 0);
    auto* open = new ColChkEdit(&dlg, 320, &palette, 0);
    auto* none = new ColorEdit(&dlg, 330, nullptr, 0);
    const std::pair<const char*, ColorEdit*> rows[] = {
        {"Farbe:", plain}, {"Rand:", checked}, {"Fläche:", open}, {"Ohne Palette:", none}};
    int row = 0;
    for (const auto& [label, edit] : rows) {
        grid->addWidget(new QLabel(label), row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(edit->ColorButton(), row, 2);
        if (edit->CheckBox()) {
            edit->CheckBox()->setText("aus");
            grid->addWidget(edit->CheckBox(), row, 3);
        }
        ++row;
    }
    dlg.show();
    plain->Display(2);
    checked->Display(-5);
    open->Display(4);
    none->Display(3);
    dlg.adjustSize();
    QApplication::processEvents();
    const QString dir = QCoreApplication::applicationDirPath() + "/artefacts/controls";
    QDir().mkpath(dir);
    EXPECT_TRUE(dlg.grab().save(dir + "/ColorEdits.png", "PNG"));
}

}  // namespace ORV_UNITY_ID
