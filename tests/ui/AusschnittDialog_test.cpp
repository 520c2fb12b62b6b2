// The data-range dialog: the range rules on ascending and descending data,
// limits typed by the user, their conflicts with the element edits, and the
// range applied to the array and its second array.
#include "ui/AusschnittDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <cmath>
#include <limits>

#include "base/Arry.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "ui/NumEditClasses.h"

namespace ORV_UNITY_ID {

namespace {

// Builds a one-dimensional array of doubles, element i taking v[i]. An empty vector gives a
// dimension of size 0.
Arry Values(const std::vector<double>& v)
{
    Arry a;
    const int32_t n = static_cast<int32_t>(v.size());
    a.InitN(ArryElemType::Double, 1, &n);
    for (uint32_t i = 0; i < v.size(); ++i)
        ArryElem::Convert(&v[i], ArryElemType::Double, a.Elem1D(i), ArryElemType::Double);
    return a;
}

// Ten whole numbers: index i holds i + 1 going up and 10 - i going down, so index 3 is 4 in one
// and 7 in the other. The expected indices below rest on this.
std::vector<double> Ramp(bool down)
{
    std::vector<double> v;
    for (int i = 1; i <= 10; ++i)
        v.push_back(down ? 11 - i : i);
    return v;
}

void Type(QWidget* d, int id, const char* text)
{
    auto* e = FindCtrlAs<QLineEdit>(d, id);
    e->setText(text);
    // Must follow setText, which clears the modified flag; without it the text would look set by
    // the program and not typed.
    e->setModified(true);
}

// The scope refers to prompts, so prompts is declared first and destroyed last. TearDown fails a
// test whose driver timed out, even if its own checks passed.
struct RangeTest : testing::Test {
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    ModalDriver driver;
    void TearDown() override { EXPECT_FALSE(driver.TimedOut()); }
};

}  // namespace

TEST(SectionRange, LimitsOnAscendingAndDescendingData)
{
    const std::vector<double> up = Ramp(false), down = Ramp(true);
    EXPECT_FALSE(SectionRange::Descending(up));
    EXPECT_TRUE(SectionRange::Descending(down));
    // Going up, the lower limit picks the start: the first value not below 3.5 is 4, at index 3.
    // The upper limit picks the end: the last value not above 7.2 is 7, at index 6.
    EXPECT_EQ(SectionRange::LowerStart(up, 3.5, false), 3u);
    EXPECT_EQ(SectionRange::UpperLast(up, 7.2, false), 6u);
    EXPECT_EQ(SectionRange::Count(3, 6, 1), 4u);
    // Going down, the limits swap roles: the upper one now gives the start and the lower one the
    // last element.
    EXPECT_EQ(SectionRange::LowerStart(down, 7.2, true), 3u);   // value 7
    EXPECT_EQ(SectionRange::UpperLast(down, 3.5, true), 6u);    // value 4
    // A lower limit above every value: the last element; an upper one above
    // every value: the last element too.
    EXPECT_EQ(SectionRange::LowerStart(up, 99, false), 9u);
    EXPECT_EQ(SectionRange::UpperLast(up, 99, false), 9u);
    EXPECT_EQ(SectionRange::UpperLast(up, 0.5, false), 0u);
    // A last element before the start still counts as one element, so the unsigned difference must
    // not wrap.
    EXPECT_EQ(SectionRange::Count(5, 2, 2), 1u);
    // Step 4 from 0 to 9 takes the elements 0, 4 and 8.
    EXPECT_EQ(SectionRange::Count(0, 9, 4), 3u);
    // NaN at the ends does not decide the order; two finite values are needed.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(SectionRange::Descending({nan, 5, 3, nan, nan}));
    EXPECT_FALSE(SectionRange::Descending({nan, 5, nan}));
    EXPECT_FALSE(SectionRange::Descending({}));
}

TEST_F(RangeTest, SetRangeOnDescendingDataSelectsSevenToFour)
{
    Arry data = Values(Ramp(true));
    AusschnittDialog d(nullptr, 0, &data, nullptr);
    d.Create();
    EXPECT_TRUE(d.Descending());
    d.SetRange(3.5, 7.2);
    EXPECT_EQ(d.Start(), 3u);
    EXPECT_EQ(d.Last(), 6u);
    // The edits show the values of the elements chosen, 7 and 4, not the limits 7.2 and 3.5 passed
    // in.
    EXPECT_DOUBLE_EQ(FindCtrlAs<DblEdit>(&d, IDC_RANGE_UPPER)->M().Value, 7);
    EXPECT_DOUBLE_EQ(FindCtrlAs<DblEdit>(&d, IDC_RANGE_LOWER)->M().Value, 4);
}

TEST_F(RangeTest, TypedLimitsApplyToBothArrays)
{
    Arry data = Values(Ramp(false));
    Arry x = Values(Ramp(false));
    // Queued before Execute, which doesn't return until the dialog closes; the step runs while it
    // is open.
    driver.Then([](QWidget* d) {
        EXPECT_EQ(FromQ(d->windowTitle()), "Datenausschnitt");
        Type(d, IDC_RANGE_LOWER, "3.5");
        Type(d, IDC_RANGE_UPPER, "7.2");
        ModalDriver::ClickCtrl(d, IDOK);
    });
    EXPECT_EQ(AusschnittDialog(nullptr, 0, &data, &x).Execute(), IDOK);
    uint32_t start, count, step, extent;
    data.GetDimInfo(0, &start, &count, &step, &extent);
    EXPECT_EQ(start, 3u);
    EXPECT_EQ(count, 4u);
    // The extent stays 10: the range selects four elements without shortening the stored
    // dimension.
    EXPECT_EQ(extent, 10u);
    // Indices now count from the start of the range, so element 0 reads the stored element 3,
    // whose value is 4.
    EXPECT_DOUBLE_EQ(data.GetDouble1D(0), 4);
    x.GetDimInfo(0, &start, &count, &step, &extent);
    EXPECT_EQ(start, 3u);
    EXPECT_EQ(count, 4u);
}

// Both inputs would fix the start of the range, so OK reports the conflict and leaves the dialog
// open until the driver cancels it.
TEST_F(RangeTest, LowerLimitWithFirstElementIsAConflict)
{
    Arry data = Values(Ramp(false));
    std::string first;
    driver.Then([&](QWidget* d) {
        Type(d, IDC_RANGE_LOWER, "3.5");
        Type(d, IDC_RANGE_FIRST, "2");
        ModalDriver::ClickCtrl(d, IDOK);
        // Read inside the step, as the dialog is a temporary that is gone once Execute has
        // returned.
        first = FromQ(FindCtrlAs<QLineEdit>(d, IDC_RANGE_FIRST)->text());
        ModalDriver::ClickCtrl(d, IDCANCEL);
    });
    EXPECT_EQ(AusschnittDialog(nullptr, 0, &data, nullptr).Execute(), IDCANCEL);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].caption, "Fehler - unverträgliche Eingaben:");
    EXPECT_NE(prompts.Boxes()[0].text.find("Untergrenze und erstes Element nicht zugleich angeben!"),
              std::string::npos);
    EXPECT_EQ(first, "0");  // the old value shown again
    uint32_t start, count;
    // Neither the refused input nor the cancel touched the array: all ten elements are still
    // selected.
    data.GetDimRange(0, &start, &count);
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(count, 10u);
}

TEST_F(RangeTest, EmptyArrayMakesOkDoNothing)
{
    Arry empty;
    bool stillOpen = false;
    driver.Then([&](QWidget* d) {
        ModalDriver::ClickCtrl(d, IDOK);
        // Noted between the two clicks, since only then does it show that OK alone didn't close
        // the dialog; Cancel is what ends Execute.
        stillOpen = d->isVisible();
        EXPECT_FALSE(FindCtrl(d, IDC_RANGE_LOWER)->isEnabled());
        ModalDriver::ClickCtrl(d, IDCANCEL);
    });
    EXPECT_EQ(AusschnittDialog(nullptr, 0, &empty, nullptr).Execute(), IDCANCEL);
    EXPECT_TRUE(stillOpen);
}

}  // namespace ORV_UNITY_ID
