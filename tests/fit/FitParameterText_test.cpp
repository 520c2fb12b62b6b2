/*
 * Checks how a format text converts between its edit form with real line breaks and its one-line
 * form, and how the filled-in text lands in a curve's text entries.
 */
#include "fit/FitParameterText.h"

#include <gtest/gtest.h>

#include <string>

#include "diagram/Curve.h"
#include "diagram/Diagram.h"
#include "fit/FitModel.h"
#include "fit/FitModelDesc.h"
#include "FitTestSupport.h"

namespace ORV_UNITY_ID {

TEST(FitParameterText, TwoLinesBecomeOneFormatTextAndBack)
{
    const std::string edited = "y\\_0\\. = %1\r\nA = %2";
    // The CR LF pair becomes two characters, a backslash and an n, while the backslashes already
    // in the text stay as they are.
    EXPECT_EQ(FormatTextFromEdit(edited), "y\\_0\\. = %1\\nA = %2");
    EXPECT_EQ(FormatTextForEdit(FormatTextFromEdit(edited)), edited);
    EXPECT_EQ(FormatTextForEdit("no break"), "no break");
}

// A text that would run to 900 characters is cut to 765 and spread over the
// curve's first three text entries, all switched on.
TEST(FitParameterText, ALongTextSpreadsOverThreeEntriesCutAtTheCapacity)
{
    auto model = FitTestModel(FitModelGauss);
    std::string templ;
    // Seven fields 100 wide make 700 characters, and the 200 x's below bring them to 900.
    for (int i = 0; i < 7; ++i)
        templ += "%1(100.3f)";
    templ += std::string(200, 'x');
    model->SetFormatText(templ.c_str());
    Diagram diagram(2);
    auto* curve = new Curve(2);
    diagram.AppendCurve(curve);
    EXPECT_EQ(AddFitParameterText(*model, *curve, diagram), -1);
    std::string all;
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(curve->textPlace.flags & (1u << i)) << i;
        all += curve->GetText(i).text;
    }
    EXPECT_EQ(all.size(), 765u);
    EXPECT_DOUBLE_EQ(curve->GetText(0).x, 0.05);
    EXPECT_DOUBLE_EQ(curve->GetText(0).y, 0.45);

    // The same curve is used again, so the exact match below also shows that the short text
    // replaces the long one in entry 0.
    model->SetFormatText("A = %1");
    EXPECT_GT(AddFitParameterText(*model, *curve, diagram), 0);
    EXPECT_EQ(curve->GetText(0).text, "A = 1");
}

}  // namespace ORV_UNITY_ID
