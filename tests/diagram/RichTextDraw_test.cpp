// Drawing rich texts on a recording surface with fixed metrics (line height
// 0.04, characters 0.02 wide): raising and sizes, Greek letters and
// symbols, backslashes and unknown codes, lines, alignment, arrows and
// measuring; hostile texts never overrun.
#include "diagram/RichText.h"
#include "diagram/DiagramPainter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "diagram/DiagExprEvaluator.h"
#include "diagram/Diagram.h"
#include "diagram/TextPlacement.h"
#include "support/RecordingWindow.h"

namespace ORV_UNITY_ID {

namespace {

class RichTextDrawing : public testing::Test {
protected:
    RichTextDrawing()
    {
        window.Attach(diagram);
        placement.SetPage(0.5, 0.5);
        placement.color = -1;
        SetDiagExprEvaluator(nullptr);
    }

    std::vector<std::string> Draw(const char* text)
    {
        surface.Clear();
        painter.DrawRichText(text, placement, false, &bounds);
        return surface.Calls("text");
    }

    Diagram diagram{DT_2D};
    RecordingWindow window;
    RecordingSurface& surface = window.surface;
    DiagramPainter painter{diagram, &window.Page()};
    TextPlacement placement;
    DiagRect bounds;
};

}  // namespace

TEST_F(RichTextDrawing, SuperscriptRaisesAndReturns)
{
    EXPECT_EQ(Draw("x\\^2\\v3"),
              (std::vector<std::string>{"text 0.5000 0.5000 x", "text 0.5200 0.5180 2", "text 0.5360 0.5000 3"}));
    // Fonts of 256 units at size 0.8 and 320 at 1, made as the text needs
    // them (the diagram's font of 320 was made when it was prepared).
    EXPECT_EQ(surface.Calls("font"), (std::vector<std::string>{"font 256 0 400 000 0", "font 320 0 400 000 0"}));
    // Two superscripts end in one step.
    EXPECT_EQ(Draw("a\\^\\^b\\.c"), (std::vector<std::string>{"text 0.5000 0.5000 a", "text 0.5200 0.5324 b",
                                                             "text 0.5328 0.5000 c"}));
    EXPECT_EQ(painter.TextScale(), 1);
    // Subscripts lower by the raise factor of the full size.
    EXPECT_EQ(Draw("H\\_2\\~O"), (std::vector<std::string>{"text 0.5000 0.5000 H", "text 0.5200 0.4820 2",
                                                          "text 0.5360 0.5000 O"}));
}

TEST_F(RichTextDrawing, GreekSymbolsBackslashesAndUnknownCodes)
{
    const struct {
        const char* text;
        std::vector<std::string> drawn;
    } cases[] = {
        {"\\ga\\gb", {"\u03B1", "\u03B2"}},
        {"\\gab", {"\u03B1", "b"}},
        {"\\gV\\gJ", {"\u039D", "\u0399"}},
        {"\\g1", {"1"}},
        {"\\m+", {"\u00B1"}},
        {"\\mq", {"q"}},
        {"a\\\\b", {"a\\b"}},
        {"a\\qb", {"ab"}},
        {"\\q", {}},
        {"\\{hidden\\}shown", {"shown"}},
        {"\\{never closed", {}},
        {"a\\b\\ib", {"a", "b"}},
        {"\\c(1+1)x", {"x"}},   // no evaluator: no colour
    };
    for (const auto& c : cases) {
        Draw(c.text);
        EXPECT_EQ(surface.texts, c.drawn) << c.text;
    }
    painter.SetCharset(3);
    Draw("\\gax");
    EXPECT_EQ(painter.SetCharset(4), 1);   // the text ends in the normal set
    Draw("\\b\\ix");
    EXPECT_EQ(surface.Calls("font").back(), "font 320 0 700 100 0");   // bold and italic
    EXPECT_EQ(window.Page().Canvas().SetFontStyle(0xF, 2), 0);   // cleared at the end
}

TEST(DiagramCharset, KeepsAndReportsTheKind)
{
    Diagram d(DT_2D);
    DiagramPainter painter(d, nullptr);
    EXPECT_EQ(painter.SetCharset(2), 1);
    EXPECT_EQ(painter.SetCharset(4), 2);   // changes nothing
    EXPECT_EQ(painter.SetCharset(3), 2);
    EXPECT_EQ(painter.SetCharset(1), 3);
}

TEST_F(RichTextDrawing, LinesSpacingAndAlignment)
{
    EXPECT_EQ(Draw("a\\nb\nc"), (std::vector<std::string>{"text 0.5000 0.5000 a", "text 0.5000 0.4600 b",
                                                         "text 0.5000 0.4200 c"}));
    placement.lineSpacing = 0;
    EXPECT_EQ(Draw("first\\nsecond"), (std::vector<std::string>{"text 0.5000 0.5000 first"}));
    placement.lineSpacing = 1;
    // Alignment 4: the last of three baselines lies at the anchor.
    placement.flags = 4 << TA_AlignShift;
    EXPECT_EQ(Draw("a\\nb\\nc"), (std::vector<std::string>{"text 0.5000 0.5800 a", "text 0.5000 0.5400 b",
                                                          "text 0.5000 0.5000 c"}));
    // Centred and right-aligned lines, and alignment 3 (top of the first line).
    placement.flags = TA_Centred | (3 << TA_AlignShift);
    EXPECT_EQ(Draw("ab\\ncdef"), (std::vector<std::string>{"text 0.4800 0.4700 ab", "text 0.4600 0.4300 cdef"}));
    placement.flags = TA_End;
    EXPECT_EQ(Draw("ab\\l2\\ncdef"), (std::vector<std::string>{"text 0.4600 0.5000 ab", "text 0.4200 0.4200 cdef"}));
    EXPECT_NEAR(bounds.x0, 0.42, 1e-12);
    EXPECT_NEAR(bounds.x1, 0.5, 1e-12);
    EXPECT_NEAR(bounds.y1, 0.53, 1e-12);
}

TEST_F(RichTextDrawing, ArrowsAndTheTextAtTheirTip)
{
    diagram.s.axisLineWidth = 100;
    EXPECT_EQ(Draw("a\\>(,2,0)b"), (std::vector<std::string>{"text 0.5000 0.5000 a", "text 0.5600 0.5000 b"}));
    EXPECT_EQ(surface.Calls("move"), (std::vector<std::string>{"move 0.5200 0.5000"}));
    EXPECT_EQ(surface.Calls("line"), (std::vector<std::string>{"line 0.5600 0.5000"}));
    // Head size 120: m = 0.024; the notch 0.018 behind the tip, the barbs
    // 0.006 further back and 0.008 to each side.
    EXPECT_EQ(surface.Calls("polygon "),
              (std::vector<std::string>{"polygon 0.5600 0.5000 0.5360 0.5080 0.5420 0.5000 0.5360 0.4920"}));
    // Flag 8 keeps the text where it was; a gap longer than the arrow
    // leaves nothing; an unevaluable argument makes it plain text.
    EXPECT_EQ(Draw("a\\>(9,2,0)b"), (std::vector<std::string>{"text 0.5000 0.5000 a", "text 0.5200 0.5000 b"}));
    EXPECT_TRUE(surface.Calls("polyline").empty());
    Draw("\\>(1027,2,0)b");   // a gap of eight half digit widths
    EXPECT_TRUE(surface.Calls("line").empty());
    EXPECT_EQ(Draw("\\>(,q,0)"), (std::vector<std::string>{"text 0.5000 0.5000 >(,q,0)"}));
    EXPECT_FALSE(painter.DrawArrow(0, 0, 0, 0, 120, 1));
}

TEST_F(RichTextDrawing, AnglesColoursAndEmptyTexts)
{
    placement.SetAngleDeg(90);
    EXPECT_EQ(Draw("ab\\nc"), (std::vector<std::string>{"text 0.5000 0.5000 ab", "text 0.5400 0.5000 c"}));
    placement.angle = 0;
    EXPECT_EQ(Draw("a\\/90b\\/c"), (std::vector<std::string>{"text 0.5000 0.5000 a", "text 0.5200 0.5000 b",
                                                            "text 0.5200 0.5200 c"}));
    Draw("\\C255x\\c3y");
    EXPECT_EQ(surface.textColors, (std::vector<uint32_t>{0x0000FF, 0x00FF00}));   // palette 3, green
    placement.color = static_cast<int32_t>(kDiagNoColor);
    EXPECT_FALSE(painter.DrawRichText("x", placement, false, nullptr));
    placement.color = -1;
    EXPECT_FALSE(painter.DrawRichText("\\{only a comment\\}", placement, false, nullptr));
    painter.boxRect = {0.4, 0.4, 0.45, 0.45};
    EXPECT_TRUE(painter.DrawRichText("abc", placement, true, nullptr));
    EXPECT_NEAR(painter.boxRect.x1, 0.56, 1e-12);
    EXPECT_NEAR(painter.boxRect.y1, 0.53, 1e-12);
}

TEST_F(RichTextDrawing, MeasuringLines)
{
    EXPECT_NEAR(RichText::MeasureWidth(painter, "abc\\ndefgh", true, 1), 0.1, 1e-12);
    EXPECT_NEAR(RichText::MeasureWidth(painter, "abc\\ndefgh", false, 1), 0.06, 1e-12);
    EXPECT_NEAR(RichText::MeasureWidth(painter, "a\\^b\\vc", true, 1), 0.056, 1e-12);
    EXPECT_NEAR(RichText::MeasureWidth(painter, "a\\>(,2,0)b", true, 1), 0.08, 1e-12);
    EXPECT_NEAR(RichText::MeasureWidth(painter, "a\\>(,2,0)b", false, 1), 0.02, 1e-12);
    EXPECT_NEAR(RichText::MeasureWidth(painter, "\\ga\\c3\\{x\\}", true, 1), 0.02, 1e-12);
}

TEST_F(RichTextDrawing, HostileTextsStayInBounds)
{
    std::mt19937 rng(1014);
    const char alphabet[] = "\\\\\\(){},>^v_~+-.n/AaCcl0123456789gmxq\n\r\x08\xce\xb1 ";
    for (int round = 0; round < 1500; ++round) {
        std::string text(rng() % 60, ' ');
        for (char& c : text)
            c = alphabet[rng() % (sizeof alphabet - 1)];
        Draw(text.c_str());
        RichText::CountLines(text.c_str());
        RichText::MeasureWidth(painter, text.c_str(), true, 1);
    }
    const std::string longText(10000, 'w');
    Draw(longText.c_str());
    EXPECT_EQ(surface.texts.size(), (10000 + 126) / 127);   // chunks of at most 127 characters
    for (const char* text : {"\\c((((", "\\{", "\\>((,,", "\\l(", "\\/(", "\\"})
        Draw(text);
}

}  // namespace ORV_UNITY_ID
