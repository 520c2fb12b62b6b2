// The parameter display options: the template as lines, its two defaults,
// its limit, the plot switch and the curve buttons' seam.
#include "fit/win/FitPOptDialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPlainTextEdit>
#include <string>

#include "fit/FitModel.h"
#include "fit/FitModelDesc.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "support/ScriptedPrompts.h"
#include "../FitTestSupport.h"
#include "FitDialogShots.h"

namespace ORV_UNITY_ID {

TEST(FitPOptDialog, ATwoLineTemplateIsStoredWithBackslashNAndReopensAsTwoLines)
{
    auto model = FitTestModel(FitModelBoltzmann);
    int16_t options = 1;
    {
        FitPOptDialog d(nullptr, options, *model, nullptr);
        d.Template()->setPlainText("A = %2\nB = %4");
        d.ShowInPlots()->setChecked(false);
        EXPECT_TRUE(d.CanClose());
    }
    EXPECT_EQ(model->FormatText(), "A = %2\\nB = %4");
    EXPECT_EQ(options, 0);
    FitPOptDialog again(nullptr, options, *model, nullptr);
    EXPECT_EQ(FromQ(again.Template()->toPlainText()), "A = %2\nB = %4");
    EXPECT_FALSE(again.ShowInPlots()->isChecked());
    // A stored value with bit 1 set shows checked and is stored as 1.
    options = 2;
    FitPOptDialog third(nullptr, options, *model, nullptr);
    EXPECT_TRUE(third.ShowInPlots()->isChecked());
    third.CanClose();
    EXPECT_EQ(options, 1);
}

TEST(FitPOptDialog, TheDefaultsFillOneLineOrOneItemPerLine)
{
    auto model = FitTestModel(FitModelBoltzmann);
    int16_t options = 1;
    FitPOptDialog d(nullptr, options, *model, nullptr);
    d.HandleCommand(FitPOptDialog::kLineDefault, 0, nullptr);
    EXPECT_EQ(FromQ(d.Template()->toPlainText()), "y\\_0\\. = %1,  $2 = %2,  x\\_0\\. = %3,  $4 = %4");
    d.HandleCommand(FitPOptDialog::kColumnDefault, 0, nullptr);
    EXPECT_EQ(FromQ(d.Template()->toPlainText()), "y\\_0\\. = %1\n$2 = %2\nx\\_0\\. = %3\n$4 = %4");
    // Enter (the hidden default button) puts a line break into the template.
    d.Template()->moveCursor(QTextCursor::End);
    d.HandleCommand(IDOK, 0, nullptr);
    EXPECT_EQ(FromQ(d.Template()->toPlainText()).back(), '\n');
    // Without the curve dialog the three curve buttons stay disabled.
    for (int id : {FitPOptDialog::kDataCurve, FitPOptDialog::kModelCurve, FitPOptDialog::kDiffCurve})
        EXPECT_FALSE(d.Item(id)->isEnabled()) << id;
    SaveFitDialogShot(&d, "fit_parameter_options");
}

TEST(FitPOptDialog, ATemplateOf600CharactersKeeps511)
{
    auto model = FitTestModel(FitModelGauss);
    int16_t options = 1;
    FitPOptDialog d(nullptr, options, *model, nullptr);
    d.Template()->setPlainText(QString(300, 'a') + "\n" + QString(299, 'b'));
    // The line break counts two, as CR LF.
    EXPECT_EQ(d.Template()->toPlainText().size(), 510);
    EXPECT_TRUE(d.CanClose());
    EXPECT_EQ(model->FormatText().size(), 511u);
}

TEST(FitPOptDialog, TheCurveButtonsOpenTheCurveDialogWithTheirCaptions)
{
    auto model = FitTestModel(FitModelGauss);
    int16_t options = 1;
    std::vector<std::string> opened;
    FitPOptDialog d(nullptr, options, *model,
                    [&](int curve, const char* caption) { opened.push_back(std::to_string(curve) + caption); });
    d.HandleCommand(FitPOptDialog::kDiffCurve, 0, nullptr);
    d.HandleCommand(FitPOptDialog::kDataCurve, 0, nullptr);
    EXPECT_EQ(opened, (std::vector<std::string>{"2Muster für Differenzkurven in Plots",
                                                "0Muster für Datenkurven in Plots"}));
}

}  // namespace ORV_UNITY_ID
