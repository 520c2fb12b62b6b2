// The command language as the evaluator of diagram expressions: label
// formats with expressions and error values, rich-text arguments, and the
// arrays of a curve offered as X, Y and Z.
#include "script/DiagExprEval.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "diagram/Axis.h"
#include "diagram/Diagram.h"
#include "diagram/DiagramPainter.h"
#include "diagram/LabelFormat.h"
#include "diagram/RichText.h"
#include "diagram/TextPlacement.h"
#include "support/RecordingWindow.h"

namespace ORV_UNITY_ID {

namespace {

// Checks one expression evaluator through its two kinds of caller: the label factory, and the
// rich-text parser and painter. The fixture installs the evaluator before each test and removes it
// afterwards. Label checks go through Format, which prepares a format and then prints it with x =
// 1 and y = 2; the others parse or draw text, and one calls the evaluator directly with an array.
// The class here supplies fixed error values, so that signed formats have known results.
class ErrorValues : public LabelFactory {
public:
    using LabelFactory::LabelFactory;
    double GetErrorValue(int i, bool axisUnits, char sign) override
    {
        // For y (i = 1) outside axis units '+' gives 0.5 * 2 * 10 = 10 and '-' gives -0.25 * 2 *
        // 10 = -5, so a mixed-up sign, axis or unit changes the result.
        return (sign == '+' ? 0.5 : -0.25) * (i + 1) * (axisUnits ? 1 : 10);
    }
};

class DiagExpressions : public testing::Test {
protected:
    DiagExpressions() : x(&diagram), y(&diagram), factory(&diagram)
    {
        InstallDiagExprEvaluator();
        factory.coords[0].axis = &x;
        factory.coords[1].axis = &y;
        factory.SetAxisValue(0, 1);
        factory.SetAxisValue(1, 2);
        factory.pointIndex[0] = 4;
    }
    // The evaluator is held outside the fixture, so without this it would stay installed for later
    // tests.
    ~DiagExpressions() override { SetDiagExprEvaluator(nullptr); }

    std::string Format(const char* format, bool signedMode = false)
    {
        int32_t flags = 0;
        // When Prepare refuses the format, the factory's output holds the message instead of a
        // label.
        if (!factory.Prepare(flags, format, signedMode ? "-xXyY" : "xXyY"))
            return "error: " + factory.Output();
        return factory.Format(format, signedMode);
    }

    Diagram diagram{DT_2D};
    Axis x, y;
    ErrorValues factory;
};

}  // namespace

TEST_F(DiagExpressions, LabelFormatsEvaluateTheirExpressions)
{
    EXPECT_EQ(Format("%(x+y).1f"), "3.0");
    EXPECT_EQ(Format("%(x*y+I).2f"), "7.00");
    EXPECT_EQ(Format("s=%(sqrt(y*8)).0f"), "s=4");
    EXPECT_EQ(Format("%(foo).1f!"), "foo!");   // a failed expression prints its text
    EXPECT_EQ(Format("%(foo"), "error: Ungültiger Ausdruck: foo!");
    // Signed mode: +y and -y are y's error values; signs that meet merge.
    EXPECT_EQ(Format("%(1-+y).1f", true), "-9.0");
    // The first minus is the operator and the second selects the error value: 1 - (-5) = 6.
    EXPECT_EQ(Format("%(1--y).1f", true), "6.0");
    y.scale.factor = 10;
    factory.SetAxisValue(1, 2);
    EXPECT_EQ(Format("%(y).1f|%(Y).1f"), "20.0|2.0");
}

TEST_F(DiagExpressions, RichTextArgumentsAndCurveArrays)
{
    double v = 0;
    // ParseArg returns the text behind the closing parenthesis, or null when the expression fails.
    EXPECT_STREQ(RichText::ParseArg("c(1+1)x", false, nullptr, &v), "x");
    EXPECT_EQ(v, 2);
    EXPECT_EQ(RichText::ParseArg("c(nothing_known)", false, nullptr, &v), nullptr);
    RichText::ArrowArgs arrow;
    ASSERT_TRUE(RichText::ParseArrow(">(,2*1,0)t", nullptr, arrow));
    EXPECT_EQ(arrow.flags, 3);
    EXPECT_EQ(arrow.dx, 2);
    EXPECT_STREQ(arrow.end, "t");
    EXPECT_FALSE(RichText::ParseArrow(">(,zzz,0)", nullptr, arrow));

    Arry values;
    values.Init1D(ArryElemType::Double, 3);
    for (uint32_t i = 0; i < 3; ++i) {
        const double d = 2.0 * (i + 1);
        std::memcpy(values.Elem1D(i), &d, sizeof d);
    }
    CmdDiagExprEvaluator evaluator;
    std::string error;
    // The array holds 2, 4, 6 and indices count from 0, so X[1]+1 is 4 + 1 = 5.
    const char* text = "X[1]+1";
    ASSERT_TRUE(evaluator.Evaluate(text, std::strlen(text), &values, nullptr, nullptr, v, error)) << error;
    EXPECT_EQ(v, 5);
    EXPECT_FALSE(evaluator.Evaluate("1+", 2, nullptr, nullptr, nullptr, v, error));
    EXPECT_FALSE(error.empty());
}

TEST_F(DiagExpressions, ColourCodeEvaluatesItsNumber)
{
    RecordingWindow window;
    window.Attach(diagram);
    DiagramPainter painter(diagram, &window.Page());
    RecordingSurface& surface = window.surface;
    TextPlacement placement;
    placement.SetPage(0.5, 0.5);
    placement.color = -1;
    // The failed second code draws nothing and leaves the colour alone, so both pieces arrive as
    // one red text.
    ASSERT_TRUE(painter.DrawRichText("\\c(1+1)red\\c(nothing)x", placement, false, nullptr));
    EXPECT_EQ(surface.textColors, (std::vector<uint32_t>{0x0000FF}));   // palette 2, red
    EXPECT_EQ(surface.texts, (std::vector<std::string>{"redx"}));
    // The curve's arrays reach rich-text expressions.
    Arry values;
    values.Init1D(ArryElemType::Double, 2);
    const double v[2] = {0.5, 3};
    std::memcpy(values.Elem1D(0), &v[0], sizeof(double));
    std::memcpy(values.Elem1D(1), &v[1], sizeof(double));
    RichText::ExprContext context;
    context.y = &values;
    painter.SetTextContext(&context);
    surface.Clear();
    painter.DrawRichText("\\c(Y[1])z", placement, false, nullptr);
    EXPECT_EQ(surface.textColors, (std::vector<uint32_t>{0x00FF00}));   // palette 3, green
    // The context dies before the painter, which was declared earlier, so the painter must let go
    // of it here.
    painter.SetTextContext(nullptr);
}

}  // namespace ORV_UNITY_ID
