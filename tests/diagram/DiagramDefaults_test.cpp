/*
 * Checks the label format that ChooseDateTimeFormat picks for an axis whose limits are day
 * numbers. A table gives the present day, the lower limit and the span; each case fixes the
 * present time, builds a fresh axis and compares the result, the free-format flag and, where one
 * is chosen, the format text. The fixture ends the fixed time after the test.
 */
#include "diagram/DiagramDefaults.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/DayNumber.h"
#include "diagram/Axis.h"
#include "diagram/Diagram.h"
#include "support/DiagramFixtures.h"

namespace ORV_UNITY_ID {

namespace {

class DateTimeFormat : public testing::Test {
protected:
    void TearDown() override { OverrideNowNumber(std::nan("")); }
};

}  // namespace

TEST_F(DateTimeFormat, FollowsTheSpanOfDayNumbersAroundToday)
{
    // Times count in days, so 5.0 / 1440 is a span of five minutes. The format is compared only
    // where chosen is true and may otherwise be null.
    struct Case {
        double today, lower, span;
        bool chosen;
        const char* format;
    };
    const double t = 46000;
    const Case cases[] = {
        {t, t - 1, 0.3, true, "%[hh:mm]"},
        {t, t - 20, 10, true, "%[tt.MM.jj]"},
        {t, t, 5, true, "%[tt.MM.jj]"},
        {t, t, 0.6, true, "\\/-5\\ %[tt.MM.jj hh:mm]"},
        {t, t, 0.02, true, "%[hh:mm:ss]"},
        {t, t, 5.0 / 1440, true, "%[hh:mm:ss]"},
        {t, t, 30.0 / 86400, true, "%[mm:ss]"},
        {t, t, 2.0 / 86400, true, "%[mm:ss.0]"},
        {t, t, 0.5 / 86400, false, nullptr},
        // Outside the window of day numbers: automatic labels.
        {31000, 30000, 10, false, nullptr},
        {31000, 30000.5, 10, true, "%[tt.MM.jj]"},
        {t, t - 3650, 10, false, nullptr},
        {t, t + 364, 1, false, nullptr},
        {49990, 49990, 10, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lower) + " + " + std::to_string(c.span));
        // The added quarter day sets the clock to six in the morning of the case's day.
        OverrideNowNumber(c.today + 0.25);
        Diagram d(DT_2D);
        AddPlainAxes(d, 1);
        Axis* axis = d.GetAxisAt(0, 0);
        ASSERT_NE(axis, nullptr);
        axis->SetLabelFormat("%g");
        axis->scale.lower = c.lower;
        axis->scale.upper = c.lower + c.span;
        EXPECT_EQ(ChooseDateTimeFormat(axis), c.chosen);
        EXPECT_EQ(axis->labelStyle.freeFormatOn != 0, c.chosen);
        if (c.chosen) {
            EXPECT_EQ(axis->labelStyle.labelFormat, c.format);
        }
    }
    EXPECT_FALSE(ChooseDateTimeFormat(nullptr));
}

}  // namespace ORV_UNITY_ID
