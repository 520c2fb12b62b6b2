// The deviation histogram's diagram drawn from an image list: the bins with
// their bars, the running sum on its own axis, the course along the list,
// and the note when the values have no spread.
#include "imagewin/DeviationDiagram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/ArryDoubles.h"
#include "diagram/Axis.h"
#include "diagram/Curve.h"
#include "plot/DiagControlCore.h"
#include "diagram/Diagram.h"
#include "stack/DeviationHistogram.h"
#include "stack/ImageList.h"
#include "support/ListEntries.h"
#include "support/RecordingWindow.h"

namespace ORV_UNITY_ID {

namespace {

// A list of a master and frames with these mismatches (1/256 pixel), all
// marked.
ImageList ListOf(const std::vector<uint16_t>& mismatch)
{
    ImageList list;
    for (size_t p = 0; p <= mismatch.size(); ++p) {
        list.SetEntry(static_cast<int32_t>(p), "f" + std::to_string(p) + ".fit");
        ImageListEntry e = GetDefaultEntry();
        e.Number = static_cast<int32_t>(p);
        e.Mismatch = p == 0 ? 0 : mismatch[p - 1];
        e.Select = ImageListEntry::kMarked;
        list.PutEntry(static_cast<int32_t>(p), e);
    }
    list.SetMaster(0);
    return list;
}

std::vector<double> Values(const Curve& c, int d)
{
    return ArryDoubles1D(*c.GetArray(d));
}

struct Fixture {
    RecordingWindow window;
    DiagControlCore control{window};
    DeviationDiagram deviations;

    Diagram* Draw(const std::vector<uint16_t>& mismatch, uint16_t options, int mode)
    {
        list = ListOf(mismatch);
        return deviations.Recompute(control, list, options, mode);
    }
    // The texts a paint of the control draws.
    std::vector<std::string> PaintedTexts()
    {
        window.surface.Clear();
        // A paint takes the device itself.
        window.Page().SetDevice(nullptr);
        control.DrawAll(window.surface, {0, 0, RecordingWindow::kPage, RecordingWindow::kPage});
        return window.surface.texts;
    }
    ImageList list;
};

bool HasText(const std::vector<std::string>& texts, const std::string& part)
{
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(part) != std::string::npos; });
}

}  // namespace

TEST(DeviationDiagram, HistogramWithItsRunningSumOnASecondAxis)
{
    Fixture f;
    // 17 values from 1 to 3 pixels: 16 bins, the largest in the last.
    Diagram* d = f.Draw(SpreadMismatch(17, 256, 768), kDiffHistoOptionsInitial, kDiffHistoBins);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(f.control.diagrams.GetDiagram(0), d);
    ASSERT_EQ(d->CurveCount(), 2);
    // The running sum was moved to the front.
    const Curve& integral = *d->GetCurve(0);
    const Curve& bins = *d->GetCurve(1);
    EXPECT_EQ(integral.style.colorNumber, 4);
    EXPECT_EQ(integral.form.groupMask, 2);
    const std::vector<double> counts = Values(bins, 1);
    ASSERT_EQ(counts.size(), 16u);
    EXPECT_EQ(counts.back(), 2);  // 3.0 px falls in the last bin with its neighbour
    EXPECT_EQ(Values(integral, 1), RunningSum(counts));
    EXPECT_EQ(Values(integral, 0), Values(bins, 0));
    EXPECT_DOUBLE_EQ(Values(bins, 0).front(), 1.0 + 2.0 / 16 / 2);
    // Fewer than 60 points: bars of width 0.4 / 16 in colour 9.
    EXPECT_EQ(bins.bars.on, 1);
    EXPECT_DOUBLE_EQ(bins.bars.width, 0.025);
    EXPECT_EQ(bins.style.colorNumber, 9);
    // The count axis runs 0 .. largest + 1 with a tick every 1; the sum's
    // axis from 0 to its fitted top.
    const Axis* y = d->GetAxisAt(1, 0);
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(y->scale.lower, 0);
    EXPECT_EQ(y->scale.upper, 3);
    EXPECT_EQ(y->scale.step, 1);
    EXPECT_EQ(y->text, kDiffHistoAxisBins);
    const Axis* y2 = d->GetAxis(4);
    ASSERT_NE(y2, nullptr);
    EXPECT_EQ(y2->name, "Y2");
    EXPECT_EQ(y2->text, kDiffHistoAxisIntegral);
    EXPECT_EQ(y2->scale.lower, 0);
    EXPECT_GE(y2->scale.upper, 17);
    EXPECT_NEAR(d->s.boxWidth, 0.88 * 0.9, 1e-9);

    const std::vector<std::string> texts = f.PaintedTexts();
    EXPECT_TRUE(HasText(texts, "Abweichungshistogramm"));
    EXPECT_TRUE(HasText(texts, "Integral"));
}

TEST(DeviationDiagram, WithoutTheIntegralBoxOnlyTheBins)
{
    Fixture f;
    Diagram* d = f.Draw(SpreadMismatch(16, 0, 1500), kDiffHistoUnmarkedToo, kDiffHistoBins);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->CurveCount(), 1);
    EXPECT_EQ(d->GetCurve(0)->form.groupMask, 1);
    EXPECT_NE(d->GetAxis(4) ? d->GetAxis(4)->text : std::string(), kDiffHistoAxisIntegral);
    EXPECT_NEAR(d->s.boxWidth, 0.88, 1e-9);
}

TEST(DeviationDiagram, CourseAlongTheListDrawsEqualValuesFlat)
{
    Fixture f;
    Diagram* d = f.Draw(std::vector<uint16_t>(5, 384), kDiffHistoOptionsInitial, kDiffHistoCourse);
    ASSERT_NE(d, nullptr);
    // No running sum in the course, whatever the box says.
    ASSERT_EQ(d->CurveCount(), 1);
    const Curve& c = *d->GetCurve(0);
    EXPECT_EQ(Values(c, 0), (std::vector<double>{1, 2, 3, 4, 5}));
    EXPECT_EQ(Values(c, 1), std::vector<double>(5, 1.5));
    EXPECT_EQ(d->GetAxisAt(1, 0)->text, kDiffHistoAxisCourse);
    EXPECT_TRUE(HasText(f.PaintedTexts(), "Abweichungen"));
}

TEST(DeviationDiagram, BarsBelowSixtyPointsAndTheLineFromSixty)
{
    for (const int n : {59, 60}) {
        Fixture f;
        Diagram* d = f.Draw(SpreadMismatch(n, 0, 2000), 0, kDiffHistoCourse);
        ASSERT_NE(d, nullptr);
        const Curve& c = *d->GetCurve(0);
        EXPECT_EQ(c.bars.on, n < 60 ? 1 : 0) << n;
        EXPECT_EQ(c.style.colorNumber == 9, n < 60) << n;
    }
}

TEST(DeviationDiagram, NoSpreadShowsTheNote)
{
    struct Case {
        std::vector<uint16_t> mismatch;
        int mode;
    };
    const Case cases[] = {
        {{300}, kDiffHistoBins},
        {{300}, kDiffHistoCourse},
        {{300, 300, 300}, kDiffHistoBins},
    };
    for (const Case& c : cases) {
        Fixture f;
        Diagram* d = f.Draw(c.mismatch, kDiffHistoOptionsInitial, c.mode);
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(d->CurveCount(), 1);
        EXPECT_EQ(Values(*d->GetCurve(0), 0), std::vector<double>{0});
        EXPECT_NE(d->GetCurve(0)->legend.text.find("keine darstellbare Verteilung"), std::string::npos);
        EXPECT_TRUE(HasText(f.PaintedTexts(), "Die Abweichungen haben keine darstellbare Verteilung!"));
    }
}

TEST(DeviationDiagram, RecomputeReplacesTheDiagram)
{
    Fixture f;
    f.Draw(SpreadMismatch(20, 0, 900), kDiffHistoOptionsInitial, kDiffHistoBins);
    Diagram* d = f.Draw(SpreadMismatch(8, 0, 900), 0, kDiffHistoCourse);
    EXPECT_EQ(f.control.diagrams.Count(), 1);
    EXPECT_EQ(f.control.diagrams.GetDiagram(0), d);
}

}  // namespace ORV_UNITY_ID
