// The histogram control's diagram from known display bitmaps: the bin
// counts of the total and the colours, the transfer function with its axes
// and legend, the free curve on the gradation axes, the level bar, the log
// axes, and the page positions the mouse is read at.
#include "imagewin/HistogramDiagram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/ArryDoubles.h"
#include "diagram/Axis.h"
#include "diagram/Curve.h"
#include "plot/DiagControlCore.h"
#include "diagram/Diagram.h"
#include "image/Dib.h"
#include "image/ImageDataFormat.h"
#include "image/ImageViewParams.h"
#include "imagedoc/GradationCurveEdit.h"
#include "support/RecordingWindow.h"

namespace ORV_UNITY_ID {

namespace {

// 256 x 3 pixels of 24 bits, column x grey x: three of each level in every
// histogram.
std::unique_ptr<Dib> GreyRamp()
{
    // Each pixel has three equal bytes x, so the grey total (1 + 3 * x) / 3 is x again in whole
    // numbers. That is why the total also shows three per level, like the colours.
    std::unique_ptr<Dib> dib = Dib::Create(256, 3, 24);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 256; ++x)
            std::fill_n(dib->Row(y) + 3 * x, 3, static_cast<uint8_t>(x));
    return dib;
}

std::vector<double> Ys(const Curve& c)
{
    // Array 0 of a curve holds its x values and array 1 its y values.
    return ArryDoubles1D(*c.GetArray(1));
}

// Parameters with linear y axes and the given levels.
void Levels(ImageViewParams& p, uint32_t black, uint32_t white)
{
    // Counts are drawn logarithmically by default, so the bit has to be cleared for linear axes.
    // black and white are 16-bit values, 256 units to a level in the legend's text.
    p.displayFlags &= static_cast<uint16_t>(~kDisplayLogCount);
    p.black = black;
    p.white = white;
}

// A histogram without any real window: the drawing goes to a recording surface. control refers to
// window, which therefore has to be declared first. The bitmap is the grey ramp unless a test
// replaces it before calling Build.
struct Fixture {
    RecordingWindow window;
    DiagControlCore control{window};
    HistogramDiagram histogram;
    ImageViewParams params;
    std::unique_ptr<Dib> dib = GreyRamp();

    // The source holds only a plain pointer to the bitmap, which stays with the fixture. Tests do
    // not delete the returned diagram, and they must not use it after another Build.
    Diagram* Build(uint16_t format = 0x0002, bool pending = false)
    {
        HistogramSource source;
        source.dib = dib.get();
        source.format = format;
        source.previewPending = pending;
        source.title = "M42.fit";
        return histogram.Build(control, params, source);
    }
    std::vector<std::string> PaintedTexts()
    {
        // Texts of an earlier painting are dropped first, so the result holds those of this one
        // only. Build must have been called before.
        window.surface.Clear();
        window.Page().SetDevice(nullptr);
        control.DrawAll(window.surface, {0, 0, RecordingWindow::kPage, RecordingWindow::kPage});
        return window.surface.texts;
    }
};

bool HasText(const std::vector<std::string>& texts, const std::string& part)
{
    // A part of a text is enough, so a legend is found even when it is painted together with other
    // text.
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(part) != std::string::npos; });
}

}  // namespace

TEST(HistogramDiagram, GreyBitmapGivesFourEqualHistograms)
{
    Fixture f;
    // Gamma 1 with the full range of levels makes the transfer function a straight line, and it is
    // then left out together with the level bar.
    f.params.gamma = 1.0;
    Diagram* d = f.Build(kKindRGB8);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->s.title, "M42.fit");
    EXPECT_EQ(f.histogram.Countings(), 1);
    // Linear levels: no transfer function, no level bar.
    ASSERT_EQ(d->CurveCount(), 4);
    EXPECT_EQ(f.histogram.CurveIndex(), -1);
    for (int i = 0; i < 4; ++i) {
        // 256 columns by 3 rows give exactly three pixels for each level, in the total as in each
        // colour.
        EXPECT_EQ(Ys(*d->GetCurve(i)), std::vector<double>(256, 3.0)) << i;
        EXPECT_EQ(d->GetCurve(i)->style.colorNumber, i == 0 ? d->GetCurve(0)->style.colorNumber : i + 1);
    }
    // The upper limit is 65535 / 256 = 255.996, shown without decimals as 256.
    EXPECT_EQ(d->GetCurve(0)->legend.text, "Stretch-Bereich: 0 - 256");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(d->GetCurve(i)->form.groupMask, 1);
    // "&Log Y" is on by default.
    EXPECT_EQ(d->GetAxisAt(1, 0)->type, AT_LogPlain);
    EXPECT_EQ(d->GetAxisAt(0, 0)->type, AT_Linear);
}

TEST(HistogramDiagram, TransferFunctionAndLevelBar)
{
    Fixture f;
    Levels(f.params, 0, 12800);
    f.params.gamma = 2.0;
    Diagram* d = f.Build(kKindRGB8);
    ASSERT_NE(d, nullptr);
    // Total, three colours, the transfer function, the bar.
    ASSERT_EQ(d->CurveCount(), 6);
    // 12800 / 256 = 50, and this narrower range is given with one decimal.
    EXPECT_EQ(d->GetCurve(0)->legend.text, "Stretch-Bereich: 0.0 - 50.0");
    const Curve& transfer = *d->GetCurve(4);
    EXPECT_EQ(transfer.form.groupMask, 2);
    EXPECT_EQ(transfer.style.colorNumber, 5);
    std::string described;
    ASSERT_TRUE(f.params.DescribeGradation(described));
    EXPECT_EQ(transfer.legend.text, described);
    const std::vector<double> t = Ys(transfer);
    ASSERT_EQ(t.size(), 256u);
    // The function maps the 256 levels to the full output range and may never fall, whatever the
    // gamma is.
    EXPECT_EQ(t.front(), 0);
    EXPECT_EQ(t.back(), 65535);
    EXPECT_TRUE(std::is_sorted(t.begin(), t.end()));
    EXPECT_EQ(d->GetAxisAt(0, 1)->text, "Übertragungsfunktion, X");
    EXPECT_EQ(d->GetAxisAt(1, 1)->text, "Übertragungsfunktion, Y");

    const Curve& bar = *d->GetCurve(5);
    // The bar is a single point in the middle of the stretched range, (0 + 50) / 2 = 25. Its width
    // is given as a fraction of the axis: 12800 / 65535 = 0.195.
    EXPECT_EQ(ArryDoubles1D(*bar.GetArray(0)), std::vector<double>{25.0});
    EXPECT_EQ(Ys(bar), std::vector<double>{66666.0});
    EXPECT_EQ(bar.bars.on, 1);
    EXPECT_DOUBLE_EQ(bar.bars.width, 12800 / 65535.0);
    EXPECT_EQ(bar.style.colorNumber, 6);
    EXPECT_LE(bar.line.density, 0);
    EXPECT_EQ(bar.textPlace.texts[0].text, "\\+\\+\\a(2)>");
    EXPECT_EQ(bar.textPlace.texts[1].text, "\\+\\+<");
    EXPECT_DOUBLE_EQ(bar.textPlace.texts[1].x, 12800 / 65535.0);
    EXPECT_EQ(bar.textPlace.flags & 3, 3);

    const std::vector<std::string> texts = f.PaintedTexts();
    EXPECT_TRUE(HasText(texts, "Stretch-Bereich: 0.0 - 50.0"));
}

TEST(HistogramDiagram, StretchTextDigitsAndChannelNames)
{
    Fixture f;
    Levels(f.params, 0, 128);
    f.params.displayFlags &= static_cast<uint16_t>(~kDisplayGradationG);
    Diagram* d = f.Build(kKindRGB8);
    ASSERT_NE(d, nullptr);
    // 128 / 256 = 0.5, a range so small that three decimals are shown. Since the green gradation
    // bit is cleared, a dash stands in green's place between the names of the other two channels.
    EXPECT_EQ(d->GetCurve(0)->legend.text, "Stretch-Bereich: 0.000 - 0.500 (rot,  - , blau)");
}

TEST(HistogramDiagram, FreeCurveOnTheGradationAxes)
{
    Fixture f;
    Levels(f.params, 0, 65535);
    PutCurvePoints(f.params, NewCurvePoints(5, false, f.params));
    f.params.SetCurveType(true);
    Diagram* d = f.Build(kKindRGB8);
    ASSERT_NE(d, nullptr);
    // After the total and its three colours.
    EXPECT_EQ(f.histogram.CurveIndex(), 4);
    const Curve& c = *d->GetCurve(4);
    EXPECT_EQ(c.style.colorNumber, 5);
    EXPECT_EQ(c.style.symbol, 14);
    EXPECT_EQ(c.form.groupMask, 2);
    EXPECT_EQ(Ys(c), (std::vector<double>{0.001, 0.25075, 0.5005, 0.75025, 1}));
    const Axis* gx = d->GetAxisAt(0, 1);
    const Axis* gy = d->GetAxisAt(1, 1);
    ASSERT_TRUE(gx && gy);
    EXPECT_EQ(gx->text, "Gradation-X");
    EXPECT_EQ(gy->text, "Gradation-Y");
    EXPECT_EQ(gx->scale.lower, 0);
    EXPECT_EQ(gx->scale.upper, 1);
    // The free curve has no level bar.
    EXPECT_EQ(d->CurveCount(), 5);

    // Each point's page position reads back as its values.
    const std::vector<std::string> texts = f.PaintedTexts();
    EXPECT_TRUE(HasText(texts, "Stretch-Bereich"));
    // The way from values to the page and back must not lose anything, otherwise a dragged point
    // would jump when it is picked up. Both ends of the curve and its middle are tried.
    for (const double v : {0.001, 0.5005, 1.0}) {
        double px = 0, py = 0, x0 = 0, y = 0;
        ASSERT_TRUE(HistogramDiagram::PagePoint(*d, 4, v, v, px, py));
        HistogramDiagram::GradationValues(*d, px, py, x0, y);
        EXPECT_NEAR(x0, v, 1e-9);
        EXPECT_NEAR(y, v, 1e-9);
    }
    // Above the box y is held at the top, x is read as it comes.
    double x0 = 0, y = 0;
    // One and a half box widths from the left edge read as x 1.5. Two box heights would be y 2,
    // which is cut to 1. Page y grows upwards, so this position is above the box.
    HistogramDiagram::GradationValues(*d, d->s.boxX + 1.5 * d->s.boxWidth, d->s.boxY + 2 * d->s.boxHeight, x0, y);
    EXPECT_NEAR(x0, 1.5, 1e-9);
    EXPECT_EQ(y, 1.0);
}

TEST(HistogramDiagram, LogAxesFollowTheBoxes)
{
    Fixture f;
    PutCurvePoints(f.params, NewCurvePoints(3, false, f.params));
    f.params.SetCurveType(true);
    f.params.displayFlags |= kDisplayLogCount | kDisplayLogLevel;
    Diagram* d = f.Build(kKindRGB8);
    ASSERT_NE(d, nullptr);
    const Axis* x = d->GetAxisAt(0, 0);
    EXPECT_EQ(x->type, AT_LogPlain);
    // On a log axis the limits are decimal exponents. 10 to the power of 2.4066 is about 255, and
    // -0.05 gives 0.89, so level 1 lies just inside the left edge.
    EXPECT_EQ(x->scale.lower, -0.05);
    EXPECT_EQ(x->scale.upper, 2.4066);
    EXPECT_EQ(d->GetAxisAt(1, 0)->type, AT_LogPlain);
    // The exponent -3 stands for 0.001, which is where a newly made curve starts, so its first
    // point can still be shown on the log axis.
    EXPECT_EQ(d->GetAxisAt(0, 1)->scale.lower, -3);
    EXPECT_EQ(d->GetAxisAt(0, 1)->scale.upper, 0);
    EXPECT_EQ(d->GetAxisAt(1, 1)->scale.lower, -2);
    EXPECT_EQ(d->GetAxisAt(1, 1)->scale.upper, 0);

    f.params.displayFlags &= static_cast<uint16_t>(~(kDisplayLogCount | kDisplayLogLevel));
    // Changes the axes of the existing diagram without another Build, so the pointers d and x stay
    // valid and show the new scale.
    HistogramDiagram::ApplyLogAxes(f.control, f.params, true);
    EXPECT_EQ(x->type, AT_Linear);
    EXPECT_EQ(d->GetAxisAt(0, 1)->scale.lower, 0);
    EXPECT_EQ(d->GetAxisAt(1, 1)->scale.upper, 1);
}

TEST(HistogramDiagram, WhichCurvesAreDrawn)
{
    struct Case {
        const char* name;
        uint16_t format;
        uint16_t histogramFlags;
        bool pending;
        int curves;
        int countings;
    };
    const Case cases[] = {
        {"colour", kKindRGB8, 0, false, 4, 1},
        {"total only", kKindRGB8, 0x2, false, 1, 1},
        {"preview pending", kKindRGB8, 0, true, 1, 0},
        {"grey 8.8", kKindGrey88, 0, false, 1, 1},
        {"grey 8.8 mosaic", uint16_t(kKindGrey88) | uint16_t(kFormatBayer), 0, false, 4, 1},
    };
    for (const Case& c : cases) {
        // A new fixture for each case, so the number of countings starts at zero and no setting
        // carries over.
        Fixture f;
        f.params.histogramFlags = c.histogramFlags;
        Diagram* d = f.Build(c.format, c.pending);
        ASSERT_NE(d, nullptr) << c.name;
        EXPECT_EQ(d->CurveCount(), c.curves) << c.name;
        EXPECT_EQ(f.histogram.Countings(), c.countings) << c.name;
        // While a preview is pending the bitmap is not counted. The total is still drawn, with 256
        // zeros, so there is a diagram to show in the meantime.
        const double expected = c.pending ? 0.0 : 3.0;
        EXPECT_EQ(Ys(*d->GetCurve(0)), std::vector<double>(256, expected)) << c.name;
        // In the mosaic format the colour curves leave out level 0 but count level 1 as usual,
        // while the total above still has its three pixels at level 0.
        if (c.format & kFormatBayer) {
            // The zeros of the mosaic's other colours are not counted.
            EXPECT_EQ(Ys(*d->GetCurve(1)).front(), 0.0);
            EXPECT_EQ(Ys(*d->GetCurve(1))[1], 3.0);
        }
    }
}

TEST(HistogramDiagram, PaletteBitmapCountsThePaletteColours)
{
    Fixture f;
    // In an 8-bit bitmap a pixel's byte is an index into the palette. Even columns take entry 0
    // and odd ones entry 1, which makes four pixels of each in the 4 x 2 picture.
    f.dib = Dib::Create(4, 2, 8);
    f.dib->SetPalette({PackColour(10, 200, 0), PackColour(20, 100, 0)});
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 4; ++x)
            f.dib->Row(y)[x] = static_cast<uint8_t>(x & 1);
    Diagram* d = f.Build(kKindRGB8);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->CurveCount(), 4);
    const std::vector<double> red = Ys(*d->GetCurve(1));
    const std::vector<double> green = Ys(*d->GetCurve(2));
    const std::vector<double> total = Ys(*d->GetCurve(0));
    // The counts are found under the colour values of the palette, 10 and 20 for red, and not
    // under the indices 0 and 1.
    EXPECT_EQ(red[10], 4);
    EXPECT_EQ(red[20], 4);
    EXPECT_EQ(green[200], 4);
    EXPECT_EQ(green[100], 4);
    // Both palette entries have blue 0, so all eight pixels fall into that level.
    EXPECT_EQ(Ys(*d->GetCurve(3))[0], 8);
    // (1 + 10 + 200) / 3 and (1 + 20 + 100) / 3.
    EXPECT_EQ(total[70], 4);
    EXPECT_EQ(total[40], 4);
}

TEST(HistogramDiagram, ASelectedRangeReadsTheHistogramAxis)
{
    Fixture f;
    // Levels are read from a linear x axis here. The count given to PagePoint is 1, as the y axis
    // is still logarithmic by default and has no position for 0.
    f.params.displayFlags &= static_cast<uint16_t>(~kDisplayLogLevel);
    Diagram* d = f.Build(kKindRGB8);
    ASSERT_NE(d, nullptr);
    double a = 0, b = 0, y = 0;
    ASSERT_TRUE(HistogramDiagram::PagePoint(*d, 0, 192, 1, b, y));
    ASSERT_TRUE(HistogramDiagram::PagePoint(*d, 0, 64, 1, a, y));
    double x0 = 0, x1 = 0;
    // The range comes back in the order it was dragged, 192 before 64. It is not sorted here, so
    // the caller has to accept a range from right to left.
    ASSERT_TRUE(HistogramDiagram::HistogramRange(*d, b, a, x0, x1));
    EXPECT_NEAR(x0, 192, 1e-9);
    EXPECT_NEAR(x1, 64, 1e-9);
}

TEST(HistogramDiagram, NoBitmapNoDiagram)
{
    Fixture f;
    // The first Build leaves a diagram in the control. Only then does the count of 0 below show
    // that a Build without a bitmap removes the old one instead of just returning null.
    f.Build(kKindRGB8);
    f.dib.reset();
    EXPECT_EQ(f.Build(kKindRGB8), nullptr);
    EXPECT_EQ(f.control.diagrams.Count(), 0);
}

}  // namespace ORV_UNITY_ID
